// Shared helpers of the modeling commands (see modeling.h).
#include "host/modeling/modeling.h"

#include <Standard_Failure.hxx>

#include <algorithm>

#include "host/geometry/points.h"
#include "host/model/selection.h"
#include "host/runtime/action_call.h"

namespace host {

// Shared ground of the modeling commands: it turns model placements into kernel types and back,
// registers Lisp functions and decodes their arguments. A registered body runs inside a wrapper
// that hands kernel exceptions to fail() as Lisp errors naming the call. The argument readers take
// the same caller name for their own errors, and Options splits a free argument list into leading
// positional values and keyword options.
gp_Trsf trsf_of(const Placement& p) {
  gp_Trsf t;
  t.SetValues(p.x[0], p.y[0], p.z[0], p.origin[0],  //
              p.x[1], p.y[1], p.z[1], p.origin[1],  //
              p.x[2], p.y[2], p.z[2], p.origin[2]);
  return t;
}

// gp_Ax3 keeps its axes perpendicular and of unit length, so trsf_of() turns the result into a
// transformation without scaling.
Placement placement_of(const gp_Ax3& f) {
  auto v = [](const gp_Dir& d) { return Vec3{d.X(), d.Y(), d.Z()}; };
  return {to_point(f.Location().XYZ()), v(f.XDirection()), v(f.YDirection()), v(f.Direction())};
}

gp_Trsf to_global_trsf(const Path& path) { return trsf_of(model().global_placement(path)); }

gp_Pnt to_pnt(const Point3& p) { return gp_Pnt(p[0], p[1], p[2]); }
Point3 to_point(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }

// Empty contents give null as well; a body that is found shares ownership with the contents, so
// changes made through it reach the model.
std::shared_ptr<WireBody> wire_of(const Contents& c) { return std::dynamic_pointer_cast<WireBody>(c.geometry); }
std::shared_ptr<SolidBody> solid_of(const Contents& c) { return std::dynamic_pointer_cast<SolidBody>(c.geometry); }
double part_resolution(const Contents& c) { return c.resolution.value_or(kDefaultResolution); }
// A part coarser than kPickTolerance widens the pick to its own resolution; a finer one never
// narrows it.
double pick_tolerance(const Contents& c) { return std::max(kPickTolerance, part_resolution(c)); }

void fail(const char* caller, const std::string& text) {
  lisp::error("~A: ~A", {lisp::string(caller), lisp::string(text)});
}

namespace {

void define(const char* package, const char* name, const char* lambda_list, lisp::Body body, bool command) {
  // The wrapper keeps the name pointer, not a copy, so the name must outlive the registration, as
  // a string literal does.
  auto run = [name, command, body = std::move(body)](const lisp::Args& a) -> lisp::Values {
    // Holds the message past the handler, where the exception object ends; fail() runs after the
    // try block. Exceptions of other types pass through unchanged.
    std::string failure;
    try {
      lisp::Values v = body(a);
      // A body that returns no values sets NIL as the action result, and v.v[0] is not read.
      if (command) set_action_result(v.n > 0 ? v.v[0] : lisp::nil());
      return v;
    } catch (const GeometryError& e) {
      failure = e.what();
    } catch (const Standard_Failure& e) {
      failure = std::string("the kernel failed: ") + e.GetMessageString();
    }
    fail(name, failure);
  };
  lisp::reexport(lisp::defun(package, name, lambda_list, named_call(name, std::move(run))), "OLI");
}

}  // namespace

void modeling_command(const char* package, const char* name, const char* lambda_list, lisp::Body body) {
  define(package, name, lambda_list, std::move(body), true);
}

void modeling_inquiry(const char* package, const char* name, const char* lambda_list, lisp::Body body) {
  define(package, name, lambda_list, std::move(body), false);
}

double real_arg(LAOBJ* x, const char* caller, const char* what) {
  if (!lisp::is_real(x)) lisp::error("~A: ~A ~S is not a number", {lisp::string(caller), lisp::string(what), x});
  return lisp::to_double(x);
}

gp_Pnt pnt_arg(LAOBJ* x, const char* caller, const char* what) {
  if (std::optional<Point3> p = as_point(x)) return to_pnt(*p);
  lisp::error("~A: ~A ~S is not a 3D point", {lisp::string(caller), lisp::string(what), x});
}

gp_Vec vec_arg(LAOBJ* x, const char* caller, const char* what) { return gp_Vec(pnt_arg(x, caller, what).XYZ()); }

LAOBJ* lisp_point(const gp_XYZ& p) { return make_point(to_point(p)); }

Path part_arg(LAOBJ* x, const char* caller) {
  if (lisp::is_nil(x)) bad_argument(caller, "a part", x);
  Path p = resolve_path(x, caller);
  if (model().contents_of(p).kind != ContentsKind::part) bad_argument(caller, "a part", x);
  return p;
}

Options::Options(LAOBJ* list, const char* caller, std::initializer_list<Spec> specs) {
  for (LAOBJ* l = list; lisp::is_cons(l);) {
    LAOBJ* x = lisp::car(l);
    l = lisp::cdr(l);
    if (!lisp::is_keyword(x)) {
      // Positional values must come first: in (1 :name "a" 2) the 1 is positional, "a" goes to
      // :name, and 2 is refused.
      if (!given_.empty()) lisp::error("~A: ~S follows no option that takes it", {lisp::string(caller), x});
      positional_.emplace_back(x);
      continue;
    }
    std::string name = lisp::symbol_name(x);
    auto spec = std::find_if(specs.begin(), specs.end(), [&](const Spec& s) { return name == s.name; });
    if (spec == specs.end()) lisp::error("~A: unknown option ~S", {lisp::string(caller), x});
    std::vector<lisp::Ref> values;
    // Values are taken unexamined, so a keyword can be one: with arity 1, :in_3d_obj :current
    // stores :current as the value.
    for (int i = 0; i < spec->arity; ++i) {
      if (!lisp::is_cons(l))
        lisp::error("~A: ~S needs ~D value~:P", {lisp::string(caller), x, lisp::integer(spec->arity)});
      values.emplace_back(lisp::car(l));
      l = lisp::cdr(l);
    }
    given_.emplace_back(std::move(name), std::move(values));
  }
}

bool Options::has(const char* name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

LAOBJ* Options::value(const char* name, int index) const {
  // For a repeated option the first occurrence that has this index wins. NIL may also be a value
  // the caller gave; has() tells the two apart.
  for (const auto& [n, values] : given_)
    if (n == name && index < static_cast<int>(values.size())) return values[static_cast<std::size_t>(index)];
  return lisp::nil();
}

}  // namespace host
