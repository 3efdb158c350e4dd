// Argument readers and handles shared by the Lisp entries of the viewport
// feedback and the 3D copilot. Every complaint names the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry/points.h"
#include "host/lisp/bridge.h"
#include "host/ui/viewport.h"

namespace host::viewport_args {

// Registers package::name; a formatted error of the body that does not start
// with the call's name gets it in front. bare: also reachable through OLI.
LAOBJ* def(const char* package, const char* name, const char* lambda_list, lisp::Body body, bool bare = false);

// A 3D point: a gpnt3d or a list of three reals.
Point3 point(const lisp::Args& a, LAOBJ* x, const char* what);
// A list of points; NIL entries are left out when skip_nil.
std::vector<Point3> points(const lisp::Args& a, LAOBJ* x, const char* what, bool skip_nil);
// A colour: an RGB integer 0xRRGGBB, or an RGB vector (gpnt3d, vector or list
// of three reals 0..1). Nothing for NIL.
std::optional<Rgb> color(const lisp::Args& a, LAOBJ* x);

// Small handles: a wrapped id with its kind as tag. id_of answers nothing
// for NIL and raises a clear error for a value of another kind.
LAOBJ* handle(std::uint64_t id, const char* tag);
// what: how the complaint names the argument ("the label"); made_by: what
// makes such handles ("a label of bl::lbl-stub").
std::optional<std::uint64_t> id_of(const lisp::Args& a, LAOBJ* x, const char* tag, const char* what,
                                   const char* made_by);

LAOBJ* truth(bool b);

}  // namespace host::viewport_args
