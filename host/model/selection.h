// Selecting entities of parts (`get_selection`) and the seam through which the
// geometry area tells the model which entities a part's geometry has.
//
// The model does not know faces, edges or vertices; the geometry area
// registers a lister that answers, for a part's contents and a filter, the
// ids of the matching entities in the host's order (the order callers see).
// Without a lister, or for a part without geometry, a selection is empty.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/geometry/points.h"
#include "host/model/items.h"
#include "host/model/model.h"

namespace host {

struct EntityFilter {
  SelType type = SelType::edge_3d;
  std::optional<Point3> at;             // only entities at this point (part coordinates)
  std::optional<EntityId> adjacent_to;  // only entities that bound or are bounded by this one
  std::optional<EntityId> only;         // only this entity (when it is of the type)
};

using EntityLister = std::function<std::vector<EntityId>(const Contents& part, const EntityFilter& filter)>;

// Registers the geometry area's lister (replacing any earlier one).
void set_entity_lister(EntityLister lister);
std::vector<EntityId> list_entities(const Contents& part, const EntityFilter& filter);

}  // namespace host
