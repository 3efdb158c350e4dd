// The geometry in the model: what the modeling commands share. A part's
// contents hold a wire body (a path preview), a solid (a cable, a connector)
// or, for a workplane, its 2D geometry; an instance's placement says where
// its contents stand. Everything here works on model paths and contents and
// hands kernel work to host/geometry.
//
// Commands registered through modeling_command() throw lisp::Error with the
// call's name in front (a GeometryError from the kernel layer included) and
// leave their answer as the action result, so the action-call wrapper
// answers it.
#pragma once

#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <memory>
#include <string>

#include "host/geometry/solid_body.h"
#include "host/geometry/wire_body.h"
#include "host/lisp/bridge.h"
#include "host/model/items.h"
#include "host/model/model.h"

namespace host {

// ------------------------------------------------------------ spaces

gp_Trsf trsf_of(const Placement& p);
Placement placement_of(const gp_Ax3& frame);
// The transformation of the item's own space into model (global) space.
gp_Trsf to_global_trsf(const Path& path);
gp_Pnt to_pnt(const Point3& p);
Point3 to_point(const gp_XYZ& p);

// ------------------------------------------------------------ geometry of contents

// The contents' geometry as that kind, or null.
std::shared_ptr<WireBody> wire_of(const Contents& c);
std::shared_ptr<SolidBody> solid_of(const Contents& c);
// The part's geometric resolution (mm): its own, else the host's default.
double part_resolution(const Contents& c);
// How far from a point a pick in the part reaches (mm).
double pick_tolerance(const Contents& c);
inline constexpr double kDefaultResolution = 1.0e-6;

namespace wire {
// An entity's attribute at the contents, as the model's find_attribute finds
// it; null when it has none.
const Attribute* stored_attribute(const Contents& part, EntityId id, std::string_view attribute);
}  // namespace wire

// ------------------------------------------------------------ Lisp registration and arguments

// Registers a modeling command in package, re-exported bare through OLI; its
// first answer becomes the action result.
void modeling_command(const char* package, const char* name, const char* lambda_list, lisp::Body body);
// The same for an inquiry (no action result).
void modeling_inquiry(const char* package, const char* name, const char* lambda_list, lisp::Body body);

[[noreturn]] void fail(const char* caller, const std::string& text);
double real_arg(LAOBJ* x, const char* caller, const char* what);
gp_Pnt pnt_arg(LAOBJ* x, const char* caller, const char* what);
gp_Vec vec_arg(LAOBJ* x, const char* caller, const char* what);
LAOBJ* lisp_point(const gp_XYZ& p);
// A part (its path) or fail naming the caller.
Path part_arg(LAOBJ* x, const char* caller);

// A command's keyword options as callers write them: keywords that stand
// alone (":new", ":all_2d", arity 0) or take a fixed number of values
// (":name" 1, ":two_pta" 2), in any order. Values are pinned for the call. An
// unknown keyword or a missing value is an error naming the call; other
// values before any option are positional.
class Options {
 public:
  struct Spec {
    const char* name;  // keyword name in upper case
    int arity;
  };
  Options(LAOBJ* list, const char* caller, std::initializer_list<Spec> specs);
  bool has(const char* name) const;
  LAOBJ* value(const char* name, int index = 0) const;  // NIL when absent
  const std::vector<lisp::Ref>& positional() const { return positional_; }

 private:
  std::vector<std::pair<std::string, std::vector<lisp::Ref>>> given_;
  std::vector<lisp::Ref> positional_;
};

}  // namespace host
