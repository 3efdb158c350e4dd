// Model items as Lisp sees them.
//
//  - An item handle is a small foreign object holding an instance or contents
//    id; the same id always gives the same (eq) handle. It never owns
//    anything, so a handle of a deleted item simply names nothing (and names
//    it again when a checkpoint return brings the item back).
//  - An entity handle names an entity of a part's geometry: contents id,
//    entity id and its selection type.
//  - A selection item (`elan::sel_item`, a real Lisp structure) is item +
//    path + type; the path is the list of item handles from the root to the
//    part, so an item under shared contents keeps its place in the tree.
//
// Host calls take any of these (and, where a person would type one, a
// pathname string) and resolve them here, with errors that name the call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/lisp/bridge.h"
#include "host/model/model.h"

namespace host {

// The host's selection types, as keywords (`:part`, `:edge_3d` ...).
enum class SelType { part, assembly, workplane, face_3d, edge_3d, vertex_3d, plane, edge_2d, c_edge_2d, vertex_2d };
LAOBJ* seltype_keyword(SelType type);
std::optional<SelType> seltype_of(LAOBJ* keyword);
// A selection type as dialogs write it: "EDGE_3D", ":edge_3d", "edge-3d" or
// the variable "*host-edge-3d-seltype*" ("*host-face-seltype*" is FACE_3D).
std::optional<SelType> seltype_named(std::string_view name);
bool is_entity_type(SelType type);

LAOBJ* item_handle(ItemId id);
LAOBJ* entity_handle(const EntityRef& entity, SelType type);
// The entity of an entity handle, or nullopt for anything else.
std::optional<std::pair<EntityRef, SelType>> entity_of_handle(LAOBJ* x);

// Selection items. The structure is defined by the first one made; its
// functions stand ready from the model's start-up step on.
void define_sel_item_type();
LAOBJ* make_sel_item(const Path& path);  // an instance: its type from its contents
LAOBJ* make_sel_item(const Path& path, const EntityRef& entity, SelType type);
bool is_sel_item(LAOBJ* x);
LAOBJ* sel_item_item(LAOBJ* sel_item);
LAOBJ* sel_item_path(LAOBJ* sel_item);
LAOBJ* path_list(const Path& path);  // the list of item handles
// The path a list of item handles names, when it is a path of the tree now.
std::optional<Path> path_of_list(LAOBJ* list);
// The instance or contents id of an item handle.
std::optional<ItemId> id_of_handle(LAOBJ* x);

// An entity the geometry area hands to Lisp as a handle of its own (an edge
// or a vertex of a wire body): its id, its selection type and the geometry
// that holds it (null while it stands alone). A selection item may carry such
// a handle as its item; resolve_item finds its part through the item's path,
// else through the geometry.
struct ForeignEntity {
  EntityId id = 0;
  SelType type = SelType::edge_3d;
  const Geometry* geometry = nullptr;
};
using ForeignEntityReader = std::function<std::optional<ForeignEntity>(LAOBJ* x)>;
void set_foreign_entity_reader(ForeignEntityReader reader);

// What a caller passed for an item, resolved.
struct ResolvedItem {
  ItemTarget target;
  SelType type = SelType::part;
};

enum class Missing { nil, error };
// Resolves a selection item, an item or entity handle, or (when
// allow_pathname) a pathname string. Something that names nothing in the
// model (an unknown pathname, a deleted item) answers nullopt with
// Missing::nil and throws with Missing::error; a value of a wrong type always
// throws. caller names the host call in the message.
std::optional<ResolvedItem> resolve_item(LAOBJ* x, const char* caller, Missing missing, bool allow_pathname = true);
// The same, for the many calls that need an instance in the tree (a part,
// an assembly or a workplane, not an entity nor a bare contents).
Path resolve_path(LAOBJ* x, const char* caller, bool allow_pathname = true);

// Runs a host function's body and puts the call's name in front of a model
// error that lacks it ("CREATE_PART: the name ...").
lisp::Body named_call(const char* caller, lisp::Body body);

// The message callers see for a value of a wrong type.
[[noreturn]] void bad_argument(const char* caller, const char* what, LAOBJ* value);

}  // namespace host
