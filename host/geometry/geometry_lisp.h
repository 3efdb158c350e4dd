// The geometry area at the Lisp boundary: the handles Lisp holds for curves,
// vertices, edges and wire bodies, and the two hooks through which the model
// lets entity arguments be selection items of parts (with the part's
// transformation) and transformation arguments be its own transform values.
//
// Without hooks, an entity argument is a bare vertex or edge handle in global
// space and a transformation argument is NIL (identity).
#pragma once

#include <gp_Trsf.hxx>

#include <functional>
#include <optional>

#include "host/geometry/curve_fillet.h"
#include "host/geometry/wire_body.h"
#include "host/lisp/bridge.h"

namespace host {

LAOBJ* curve_to_lisp(const CurvePtr& c);
LAOBJ* vertex_to_lisp(const VertexPtr& v);
LAOBJ* edge_to_lisp(const EdgePtr& e);
LAOBJ* body_to_lisp(const WireBodyPtr& b);
bool is_lisp_curve(LAOBJ* x);
bool is_lisp_vertex(LAOBJ* x);
bool is_lisp_edge(LAOBJ* x);
bool is_lisp_body(LAOBJ* x);
// The object behind a handle; a type error naming the caller otherwise.
CurvePtr curve_of(LAOBJ* x, const char* caller);
VertexPtr vertex_of(LAOBJ* x, const char* caller);
EdgePtr edge_of(LAOBJ* x, const char* caller);
WireBodyPtr body_of(LAOBJ* x, const char* caller);

// An entity argument: the entity and the transformation of its body's
// space into global space.
struct EntityArg {
  std::shared_ptr<Entity> entity;
  gp_Trsf to_global;
};
// The model's reading of an entity argument (a selection item ...); nothing
// when x is not one of its values.
using EntityResolver = std::function<std::optional<EntityArg>(LAOBJ* x)>;
void set_entity_resolver(EntityResolver resolver);
// The model's reading of a transformation value; nothing when x is not one.
using TransformReader = std::function<std::optional<gp_Trsf>(LAOBJ* x)>;
void set_transform_reader(TransformReader reader);

std::optional<EntityArg> resolve_entity(LAOBJ* x);

// The model's answers for entity arguments the wire calls do not know by
// themselves: elan::select_by_grouping of a selection item (answers selection
// items) and host-inq-geo-props of a face. Nothing: not one of its values.
using GroupingHook = std::function<std::optional<lisp::Ref>(LAOBJ* entity, LAOBJ* type)>;
void set_grouping_hook(GroupingHook hook);
using GeoPropsHook = std::function<std::optional<lisp::Ref>(LAOBJ* entity, bool global)>;
void set_geo_props_hook(GeoPropsHook hook);
gp_Trsf transform_of(LAOBJ* x, const char* caller);
// A transformation value through the model's reader; nothing for anything
// else (NIL included).
std::optional<gp_Trsf> read_transform_value(LAOBJ* x);

}  // namespace host
