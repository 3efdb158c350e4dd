// The steps that change a part's solid by a tool (an item united into it, a
// face lifted), worked out apart from the model, each recorded in the part's
// history (host/model/solid_history.h); and the history replayed with the
// items of one feature turned, which is how an item already united into a
// part is turned afterwards.
#pragma once

#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/geometry/solid_body.h"
#include "host/model/model.h"

namespace host {

// The outward normal and a point of a planar face; nothing for other faces.
std::optional<gp_Ax1> planar_face_normal(const TopoDS_Face& face);

// Where an entity of a tool placed into a part came from.
struct Origin {
  ItemId contents;
  EntityId id;
};

// A solid whose ids clash with taken ones gets fresh ids; origins records
// where each id it then carries comes from.
SolidBody with_own_ids(const SolidBody& s, ItemId contents, std::vector<EntityId>& taken,
                       std::map<EntityId, Origin>& origins);

// blank fused with the tools (placed in its space, with ids of their own).
SolidBody united_solid(const SolidBody& blank, const std::vector<SolidBody>& tools,
                       std::vector<CarriedEntity>& carried);

// The solid with tool added (or cut away); the face that a lift moves keeps
// its id on the face that lies in the plane afterwards.
using MovedFace = std::pair<EntityId, gp_Pln>;
SolidBody changed_solid(const SolidBody& solid, const TopoDS_Shape& tool, bool add, const char* what,
                        const std::optional<MovedFace>& moved, std::vector<CarriedEntity>& carried);

// The part's history once the step is made: the history goes on when the
// part still holds its result, else it starts from the part as it is now.
// Nothing of the model changes: the caller sets it with the new solid.
// tools are in the part's space, with their ids in it; origins say where
// their data is (tools of a unite).
std::shared_ptr<const SolidHistory> unite_recorded(const Contents& part, const std::vector<SolidBody>& tools,
                                                   const std::map<EntityId, Origin>& origins, const SolidBody& result);
std::shared_ptr<const SolidHistory> change_recorded(const Contents& part, const TopoDS_Shape& tool, bool add,
                                                    const std::optional<MovedFace>& moved, const SolidBody& result);

// Turns, inside the part, the items united into it whose item feature holds
// exactly these faces, by turn (in the part's space): the history is made
// again with those tools turned, and the faces' ids, colours, names,
// attributes and features follow. Refused (the model unchanged) when the
// faces are no united item's, or when the part was changed otherwise since.
void turn_united_item(const Path& part, const std::vector<EntityId>& faces, const gp_Trsf& turn, const char* caller);

}  // namespace host
