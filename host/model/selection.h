// Selecting entities of parts (`get_selection`), picking the element of the
// model nearest to a point, and the seams through which the geometry area
// tells the model which entities a part's geometry has and how far they lie.
//
// The model does not know faces, edges or vertices; the geometry area
// registers a lister that answers, for a part's contents and a filter, the
// ids of the matching entities in the host's order (the order callers see),
// and a finder that answers the entities near a point with their distances.
// Without them, or for a part without geometry, a selection is empty and a
// pick finds only workplanes.
//
// Finding at a point is one search wherever a caller gives a point: the
// lister's `at` filter, get_selection's point forms and the dialog runtime's
// `pick x,y,z` all take what the finder answers, nearest first.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/geometry/points.h"
#include "host/model/items.h"
#include "host/model/model.h"

namespace host {

// How near a point an element must lie to be found there (mm), unless its
// part's resolution is coarser. The resolution alone (1e-6 mm by default)
// would make a typed pick miss: a person types coordinates rounded to what
// they read, in their own unit (4 decimals of an inch are 0.0013 mm apart).
inline constexpr double kPickTolerance = 0.01;

struct EntityFilter {
  SelType type = SelType::edge_3d;
  std::optional<Point3> at;             // only entities near this point (part coordinates), nearest first
  std::optional<EntityId> adjacent_to;  // only entities that bound or are bounded by this one
  std::optional<EntityId> only;         // only this entity (when it is of the type)
};

using EntityLister = std::function<std::vector<EntityId>(const Contents& part, const EntityFilter& filter)>;

// Registers the geometry area's lister (replacing any earlier one).
void set_entity_lister(EntityLister lister);
std::vector<EntityId> list_entities(const Contents& part, const EntityFilter& filter);

// An entity near a point, and how far from it (mm).
struct NearEntity {
  EntityId id = 0;
  double distance = 0;
};
// The entities of a type (an entity type: :plane gives planar faces) within
// the pick tolerance of a point in part coordinates, nearest first (equal
// distances in the host's order).
using EntityFinder = std::function<std::vector<NearEntity>(const Contents& part, SelType type, const Point3& at)>;
void set_entity_finder(EntityFinder finder);
std::vector<NearEntity> entities_near(const Contents& part, SelType type, const Point3& at);

// An element of the model a pick found: a part or workplane (no entity) or
// an entity of a part, at a distance from the point.
struct Picked {
  Path path;
  std::optional<EntityId> entity;
  SelType type = SelType::part;
  double distance = 0;
};
// What lies at a point of the model (model coordinates) among the wanted
// types (none: every type), nearest first. Elements at the same distance
// (within the resolution) come vertex, edge, face, plane, part, workplane,
// then in tree order (a workplane's 2D vertices and edges rank as 3D ones).
// A part lies at the point where any of its geometry does; a workplane where
// its plane passes, its 2D elements and vertices where they lie.
std::vector<Picked> picks_at(const Point3& at, const std::vector<SelType>& types);
// The selection item of a pick (a plane is answered as a face).
LAOBJ* picked_item(const Picked& p);

}  // namespace host
