// The cable's cross-section on its own workplane "/rigid_cable_wp" at the
// first path point, drawn by the shape's registered function. The build sweeps
// exactly this workplane; the designer's workplane and geometry mode are put
// back afterwards, also when the shape function fails.
#include "cables/build/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cables/build/path_services.h"
#include "cables/model/cable_state.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/size_limits.h"
#include "host/plugin/action_call.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/model_trial.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

constexpr const char* kProfilePath = "/rigid_cable_wp";

bool wrapped(const host::ActionBodyFn& body) { return host::action_call(body).ok; }

LAOBJ* current_wp_name() {
  LAOBJ* wp = host_call("HOST-INQ-CURR-WP");
  return lisp::is_nil(wp) ? lisp::nil() : host_call("HOST-INQ-OBJ-PATHNAME", {wp});
}

LAOBJ* reset_curr_wp(LAOBJ* pathname) {
  if (!truthy(host_call("HOST-STRING-P", {pathname}))) return lisp::nil();
  LAOBJ* wp = host_call("HOST-PATHNAME-TO-OBJ", {pathname});
  if (lisp::is_nil(wp) || !truthy(host_call("HOST-INQ-WORKPLANE-P", {wp}))) return lisp::nil();
  return host::action_call([&](host::ActionBody& body) { body.set_result(body.call(oli("CURRENT_WP"), {wp})); })
      .result.get();
}

// The designer's workplane as it was before the profile was touched.
struct NotedWorkplane {
  lisp::Ref name;
  bool on_drawlist = true;
};

NotedWorkplane note_workplane() {
  NotedWorkplane noted;
  noted.name = current_wp_name();
  if (!lisp::is_nil(noted.name)) {
    LAOBJ* vp = host_call("HOST-INQ-CURRENT-VP");
    noted.on_drawlist =
        truthy(host_call("HOST-INQ-VP-DRAWLIST-MEMBER-P", {vp, host_call("HOST-PATHNAME-TO-OBJ", {noted.name})}));
  }
  return noted;
}

void restore_workplane(const NotedWorkplane& noted) {
  reset_curr_wp(noted.name);
  if (lisp::is_nil(noted.name) || noted.on_drawlist) return;
  wrapped([&](host::ActionBody& body) {
    body.call(oli("REMOVE_FROM_VP_DRAWLIST"),
              {host_call("HOST-INQ-CURRENT-VP"), host_call("HOST-PATHNAME-TO-OBJ", {noted.name})});
  });
}

double angle_of(LAOBJ* angle) { return lisp::is_real(angle) ? lisp::to_double(angle) : 0.0; }

// The angle the profile on the workplane was turned by since its shape drew
// it (OLD-SHAPE-ANGLE, radians), or NIL where that is not known.
void note_drawn_angle(LAOBJ* angle) { set_kro_var(kw("OLD-SHAPE-ANGLE"), angle); }

// Turns the profile on its workplane by angle about its origin; the angle
// it stands at is noted turned by as much.
LAOBJ* rotate_profile(LAOBJ* angle) {
  LAOBJ* profile = profile_workplane();
  if (lisp::is_nil(angle) || lisp::is_nil(profile)) return lisp::nil();
  lisp::Ref turned(angle);
  NotedWorkplane noted = note_workplane();
  host::ActionOutcome done = host::action_call([&](host::ActionBody& body) {
    body.call(oli("CURRENT_WP"), {profile});
    LAOBJ* origin = host_call("MAKE-GPNT2D", {kw("X"), lisp::integer(0), kw("Y"), lisp::integer(0)});
    body.call(oli("ROTATE_2D"), {kw("SELECT"), kw("ALL_2D"), kw("CENTER_POINT"), origin, kw("ANGLE"), turned});
  });
  restore_workplane(noted);
  LAOBJ* drawn = get_kro_var(kw("OLD-SHAPE-ANGLE"));
  note_drawn_angle(done.ok && lisp::is_real(drawn) ? lisp::real(lisp::to_double(drawn) + angle_of(turned))
                                                   : lisp::nil());
  return done.ok ? done.result.get() : lisp::nil();
}

// The shape function of a registered shape, or NIL.
LAOBJ* shape_function(LAOBJ* uid) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL", {lisp::symbol_value(ksym("+KRO-SHAPE-LTAB+")), kw("PLIST"),
                                                    lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FUNCTION")});
}

// What the shape function made of a size: its section drawn, or why not in
// the cable's words. The function is customization code called by name: an
// error it signals, or an answer that is neither :ok nor :error with a
// message, is told as the size the shape cannot draw, never as the host's
// message about the call that failed inside it.
struct Section {
  bool drawn = false;
  lisp::Ref refusal;
};

LAOBJ* cannot_draw(LAOBJ* uid, LAOBJ* params) {
  std::string size = lisp::is_string(uid) ? size_as_typed(uid, params) : std::string();
  return format(
      "The shape ~S cannot draw its section at the size ~A: enter another size, or pick one of the "
      "shape's catalog sizes.",
      {uid, lisp::string(size.empty() ? std::string("given") : size)});
}

Section call_shape_function(LAOBJ* uid, LAOBJ* function, LAOBJ* params) {
  lisp::Result r = lisp::call(function, {params});
  Section section;
  section.drawn = r.ok && lisp::eq(r.value(), kw("OK"));
  if (section.drawn) return section;
  LAOBJ* message = r.ok && r.values.size() > 1 ? r.values[1].get() : lisp::nil();
  bool worded = r.ok && lisp::eq(r.value(), kw("ERROR")) && (lisp::is_string(message) || lisp::is_keyword(message));
  section.refusal = worded ? display_error(message, lisp::nil(), false) : cannot_draw(uid, params);
  return section;
}

// The sizes of a shape's catalog, each with how far its section reaches from
// the path, as measured at the catalog's revision. A size its function does
// not draw is left out. A size is kept as its row (millimetres) and named
// when it is offered, in the units the user works in then.
struct MeasuredSize {
  lisp::Ref params;
  double reach = 0;
};
struct MeasuredCatalog {
  std::string uid;
  std::uint64_t revision = 0;
  std::vector<MeasuredSize> sizes;
};

std::vector<MeasuredCatalog>& measured_catalogs() {
  static auto* kept = new std::vector<MeasuredCatalog>();  // lives for the process
  return *kept;
}

// The shape's catalog as measured at its revision now; nothing while it is
// not (a shape named by no text has no catalog to measure).
const MeasuredCatalog* measured_catalog(LAOBJ* uid) {
  static const MeasuredCatalog none;
  if (!lisp::is_string(uid)) return &none;
  const std::string name = lisp::to_utf8(uid);
  const std::uint64_t revision = host::tables::revision(uid);
  for (const MeasuredCatalog& c : measured_catalogs())
    if (c.uid == name) return c.revision == revision ? &c : nullptr;
  return nullptr;
}

// Draws each size of the shape's catalog on the profile workplane (the
// profile drawn after it replaces them) and notes how far it reaches.
void measure_catalog(LAOBJ* uid, const std::function<bool(LAOBJ*)>& draw_size) {
  if (!lisp::is_string(uid) || measured_catalog(uid)) return;
  MeasuredCatalog measured{lisp::to_utf8(uid), host::tables::revision(uid), {}};
  const std::size_t rows = host::tables::row_count(uid);
  for (std::size_t i = 0; i < rows; ++i) {
    lisp::Ref params(host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("ROW"), lisp::integer(static_cast<long long>(i)),
                                                               kw("UNITS"), kw("INTERNAL")}));
    if (!draw_size(params)) continue;
    lisp::Result extent = lisp::call(oli("HOST-INQ-PROFILE-EXTENT"), {profile_workplane()});
    if (extent.ok && lisp::is_real(extent.value()) && lisp::to_double(extent.value()) > 0)
      measured.sizes.push_back({params, lisp::to_double(extent.value())});
  }
  std::erase_if(measured_catalogs(), [&](const MeasuredCatalog& c) { return c.uid == measured.uid; });
  measured_catalogs().push_back(std::move(measured));
}

// The profile drawn at origin facing dir (the path's first point and
// direction when not given). With trial, the size is only tried: the
// section is drawn whatever was drawn before, and a refusal is written to
// *trial instead of being shown.
LAOBJ* preview_shape(LAOBJ* uid, LAOBJ* angle, LAOBJ* params, LAOBJ* origin, LAOBJ* dir, lisp::Ref* trial = nullptr) {
  LAOBJ* rows = kcall("KRO-NUM-TABLE-ROWS");
  if ((!lisp::is_integer(rows) || lisp::to_integer(rows) < 2) && (lisp::is_nil(origin) || lisp::is_nil(dir)))
    return lisp::nil();
  if (lisp::is_nil(origin)) origin = kcall("GET-CABLE-POINT", {lisp::integer(1)});
  // A path whose start has no direction yet (its first points coincide, or
  // its preview was refused) has no plane to draw the profile on: nothing is
  // placed until it has one.
  if (lisp::is_nil(dir)) dir = drawn_path_dir(origin, lisp::integer(1), kw("START"));
  if (lisp::is_nil(origin) || lisp::is_nil(dir)) return lisp::nil();
  lisp::Ref kept_origin(origin), kept_dir(dir);
  lisp::Ref old_shape = get_kro_var(kw("OLD-SHAPE"));
  lisp::Ref old_params = get_kro_var(kw("OLD-SHAPE-PARAMS"));
  NotedWorkplane noted = note_workplane();
  bool real_mode = lisp::eq(host_call("HOST-INQ-GEOMETRY-MODE"), kw("REAL"));
  lisp::Ref shape_uid = lisp::is_nil(uid) ? get_cable_var(kw("SHAPE-UID")) : uid;
  lisp::Ref shape_angle = lisp::is_nil(angle) ? get_cable_var(kw("SHAPE_ROT")) : angle;
  lisp::Ref shape_params = lisp::is_nil(params) ? get_cable_var(kw("CURRENT-SHAPE-PARAMS")) : params;
  // A shape without a registered function has nothing to draw: no workplane
  // is made for it (the build checks the shape before it gets here).
  lisp::Ref function = shape_function(shape_uid);
  if (lisp::is_nil(function)) return lisp::nil();
  // A cable without a size (its stored one refused, none left to keep) has
  // no profile to show until one is chosen; the build says so.
  if (!trial && lisp::is_nil(shape_params)) return lisp::nil();

  LAOBJ* profile = profile_workplane();
  bool is_new = lisp::is_nil(profile);
  bool placed = wrapped([&](host::ActionBody& body) {
    if (!is_new) {
      body.call(oli("POSITION_WP"),
                {kw("WORKPLANE"), profile, kw("PT_DIR"), kw("ORIGIN"), kept_origin, kw("NORMAL"), kept_dir});
      body.call(oli("CURRENT_WP"), {profile});
    } else {
      body.call(oli("CREATE_WORKPLANE"),
                {kw("NEW"), kw("NAME"), lisp::string("rigid_cable_wp"), kw("OWNER"), lisp::string("/"), kw("PT_DIR"),
                 kw("ORIGIN"), kept_origin, kw("NORMAL"), kept_dir});
    }
  });
  profile = profile_workplane();
  if (!placed || lisp::is_nil(profile)) {
    // Without its workplane there is nothing to draw on.
    restore_workplane(noted);
    return lisp::nil();
  }
  if (is_new)
    host_call("PRIM-SHOW-SEL-WP-BORDER",
              {frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {profile}), lisp::integer(0)});

  // A catalog not measured since it changed is measured with this drawing;
  // a profile turned by another angle than the one asked for is drawn anew
  // at that angle (a build sweeps the profile as it stands).
  LAOBJ* drawn_angle = get_kro_var(kw("OLD-SHAPE-ANGLE"));
  bool redraw = trial || is_new || !truthy(host_call("HOST-STRING=", {old_shape, get_cable_var(kw("SHAPE-UID"))})) ||
                !lisp::equal(old_params, shape_params) || !measured_catalog(shape_uid) || !lisp::is_real(drawn_angle) ||
                lisp::to_double(drawn_angle) != angle_of(shape_angle);
  if (redraw) {
    // The profile is real geometry whatever the designer's geometry mode;
    // the mode is put back also when the shape function fails.
    auto draw = [&](host::ActionBody& body, LAOBJ* uid, LAOBJ* function, LAOBJ* params) {
      host::action_call([&](host::ActionBody& inner) { inner.call(oli("DELETE_2D"), {kw("ALL_2D")}); },
                        host::OnFailure::silent());
      if (!real_mode) body.call(oli("GEOMETRY_MODE"), {kw("REAL")});
      Section section = call_shape_function(uid, function, params);
      if (!real_mode)
        host::action_call([&](host::ActionBody& inner) { inner.call(oli("GEOMETRY_MODE"), {kw("CONSTRUCTION")}); });
      return section;
    };
    Section section;
    bool ran = wrapped([&](host::ActionBody& body) {
      if (!trial) measure_catalog(shape_uid, [&](LAOBJ* size) { return draw(body, shape_uid, function, size).drawn; });
      section = draw(body, shape_uid, function, shape_params);
    });
    if (!ran || !section.drawn) {
      lisp::Ref why(ran ? section.refusal.get() : cannot_draw(shape_uid, shape_params));
      if (trial) {
        *trial = why;
      } else {
        show_error(why);
        // The last good profile is drawn again, so the workplane never stays
        // empty; it stands unturned.
        note_drawn_angle(lisp::nil());
        if (!lisp::is_nil(old_shape) && !lisp::is_nil(old_params)) {
          lisp::Ref last = shape_function(old_shape);
          wrapped([&](host::ActionBody& body) {
            if (draw(body, old_shape, last, old_params).drawn) note_drawn_angle(lisp::real(0.0));
          });
        }
      }
      restore_workplane(noted);
      return lisp::nil();
    }
    set_kro_var(kw("OLD-SHAPE"), get_cable_var(kw("SHAPE-UID")));
    set_kro_var(kw("OLD-SHAPE-PARAMS"), shape_params);
    note_drawn_angle(lisp::real(0.0));
    rotate_profile(shape_angle);
  }
  restore_workplane(noted);
  return lisp::t();
}

}  // namespace

LAOBJ* draw_profile(LAOBJ* shape_uid, LAOBJ* angle, LAOBJ* params) {
  return preview_shape(shape_uid, angle, params, lisp::nil(), lisp::nil());
}

namespace {

// Draws the size on a trial profile (at the origin facing z, unturned,
// unless placed at origin facing dir turned by angle) on a scratch copy of
// the model, and lets measure look at it while it stands (drawn: the shape
// drew it).
LAOBJ* trial_section(LAOBJ* uid, LAOBJ* params, const std::function<void(bool drawn)>& measure, LAOBJ* at = lisp::nil(),
                     LAOBJ* facing = lisp::nil(), LAOBJ* turned = lisp::nil()) {
  lisp::Ref held_uid(uid), held_params(params);
  // A shape without a function draws nothing and refuses nothing.
  if (lisp::is_nil(shape_function(held_uid))) {
    measure(false);
    return lisp::nil();
  }
  lisp::Ref old_shape(get_kro_var(kw("OLD-SHAPE"))), old_params(get_kro_var(kw("OLD-SHAPE-PARAMS")));
  lisp::Ref old_angle(get_kro_var(kw("OLD-SHAPE-ANGLE")));
  auto vec = [](int x, int y, int z) {
    return frame::call(oli("MAKE-GPNT3D"),
                       {kw("X"), lisp::integer(x), kw("Y"), lisp::integer(y), kw("Z"), lisp::integer(z)});
  };
  const bool placed = !lisp::is_nil(at) && !lisp::is_nil(facing);
  lisp::Ref origin(placed ? at : vec(0, 0, 0));
  lisp::Ref dir(placed ? facing : vec(0, 0, 1));
  lisp::Ref angle(lisp::is_nil(turned) ? lisp::integer(0) : turned);
  lisp::Ref why;
  // Drawn on a scratch copy of the model: the model, and every handle held
  // into it (the preview's edges while its bends are worded), stays as it is.
  auto restore_vars = [&] {
    set_kro_var(kw("OLD-SHAPE"), old_shape);
    set_kro_var(kw("OLD-SHAPE-PARAMS"), old_params);
    set_kro_var(kw("OLD-SHAPE-ANGLE"), old_angle);
  };
  try {
    host::on_scratch_model([&] {
      // A profile that could not even be placed says nothing about the size.
      bool drawn = truthy(preview_shape(held_uid, angle, held_params, origin, dir, &why));
      measure(drawn && lisp::is_nil(why.get()));
    });
  } catch (...) {
    restore_vars();
    throw;
  }
  restore_vars();
  return why.get();
}

}  // namespace

LAOBJ* section_refusal(LAOBJ* uid, LAOBJ* params) {
  return trial_section(uid, params, [](bool) {});
}

std::optional<SectionArea> section_area(LAOBJ* uid, LAOBJ* params) {
  std::optional<SectionArea> found;
  trial_section(uid, params, [&](bool drawn) {
    if (!drawn) return;
    lisp::Result r = lisp::call(oli("HOST-INQ-PROFILE-AREA"), {profile_workplane()});
    if (!r.ok || r.values.size() < 2 || !lisp::is_real(r.values[0]) || !lisp::is_real(r.values[1])) return;
    double area = lisp::to_double(r.values[0]), off = lisp::to_double(r.values[1]);
    if (std::isfinite(area) && area > 0 && std::isfinite(off)) found = SectionArea{area, off};
  });
  return found;
}

LAOBJ* profile_workplane() { return host_call("HOST-PATHNAME-TO-OBJ", {lisp::string(kProfilePath)}); }

namespace {

// How far the profile drawn on the profile workplane reaches; 0 where the
// workplane bounds no profile yet.
double drawn_reach() {
  LAOBJ* profile = profile_workplane();
  if (lisp::is_nil(profile)) return 0;
  lisp::Result extent = lisp::call(oli("HOST-INQ-PROFILE-EXTENT"), {profile});
  return extent.ok && lisp::is_real(extent.value()) ? std::max(lisp::to_double(extent.value()), 0.0) : 0;
}

}  // namespace

bool profile_is_cables() {
  return !lisp::is_nil(profile_workplane()) &&
         truthy(host_call("HOST-STRING=", {get_kro_var(kw("OLD-SHAPE")), get_cable_var(kw("SHAPE-UID"))})) &&
         lisp::equal(get_kro_var(kw("OLD-SHAPE-PARAMS")), get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
}

double section_reach() {
  // The profile drawn last tells the cable's reach where it was drawn for
  // the cable's own shape and size; else (a build or another size drawn
  // since) the cable's own size is drawn on a trial profile and measured.
  if (profile_is_cables()) return drawn_reach();
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID"))), params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  if (lisp::is_nil(uid) || lisp::is_nil(params)) return 0;
  double reach = 0;
  trial_section(uid, params, [&](bool drawn) { reach = drawn ? drawn_reach() : 0; });
  return reach;
}

std::vector<std::optional<double>> section_corner_reach(const std::vector<std::array<double, 3>>& points) {
  std::vector<std::optional<double>> reaches;
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID"))), params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  if (points.size() < 3 || lisp::is_nil(uid) || lisp::is_nil(params)) return reaches;
  auto gpnt = [](double x, double y, double z) {
    return host_call("MAKE-GPNT3D", {kw("X"), lisp::real(x), kw("Y"), lisp::real(y), kw("Z"), lisp::real(z)});
  };
  // The section stands at the first point facing along the first leg of
  // some length: points at one place make no leg (the path is built
  // without it), and give the section no direction to face.
  std::size_t leaves = 1;
  while (leaves < points.size() && host::wire::same_point(points[leaves], points[0])) ++leaves;
  if (leaves + 1 >= points.size()) return reaches;
  const std::array<double, 3>&a = points[0], &b = points[leaves];
  lisp::Ref at(gpnt(a[0], a[1], a[2])), facing(gpnt(b[0] - a[0], b[1] - a[1], b[2] - a[2]));
  std::vector<lisp::Ref> rows;
  for (const std::array<double, 3>& p : points)
    rows.emplace_back(lisp::list({lisp::real(p[0]), lisp::real(p[1]), lisp::real(p[2])}));
  lisp::Ref listed(lisp::list(rows));
  lisp::Ref angle(get_cable_var(kw("SHAPE_ROT")));
  trial_section(
      uid, params,
      [&](bool drawn) {
        if (!drawn) return;
        lisp::Result r = lisp::call(oli("HOST-INQ-PROFILE-CORNER-REACH"), {profile_workplane(), listed.get()});
        if (!r.ok || r.values.empty()) return;
        for (LAOBJ* l = r.values.front().get(); lisp::is_cons(l); l = lisp::cdr(l)) {
          LAOBJ* reach = lisp::car(l);
          reaches.push_back(lisp::is_real(reach) ? std::optional<double>(lisp::to_double(reach)) : std::nullopt);
        }
      },
      at, facing, angle);
  return reaches;
}

std::string size_narrower_than(double radius) {
  const MeasuredCatalog* catalog = measured_catalog(get_cable_var(kw("SHAPE-UID")));
  const MeasuredSize* widest = nullptr;
  if (catalog)
    for (const MeasuredSize& size : catalog->sizes)
      if (radius > size.reach && (!widest || size.reach > widest->reach)) widest = &size;
  if (!widest) return std::string();
  lisp::Ref params(widest->params);
  return size_as_typed(get_cable_var(kw("SHAPE-UID")), params);
}

std::string widest_size_fitting(LAOBJ* origin, LAOBJ* dir, const std::function<bool(double reach)>& fits) {
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID")));
  lisp::Ref held_origin(origin), held_dir(dir);
  const MeasuredCatalog* catalog = measured_catalog(uid);
  if (!catalog || catalog->sizes.empty()) return std::string();
  // The catalog is copied: a trial drawing may measure it again.
  std::vector<MeasuredSize> sizes = catalog->sizes;
  std::stable_sort(sizes.begin(), sizes.end(),
                   [](const MeasuredSize& a, const MeasuredSize& b) { return a.reach > b.reach; });
  const double own = section_reach();
  // A size chosen in the dialog turns the section back to 0: the size named
  // fits unturned, and turned by the cable's angle too (a caller that keeps
  // its angle builds it as well).
  lisp::Ref angle(get_cable_var(kw("SHAPE_ROT")));
  const bool turned = lisp::is_real(angle.get()) && lisp::to_double(angle.get()) != 0;
  for (const MeasuredSize& size : sizes) {
    if (own > 0 && !(size.reach < own)) continue;
    bool fit = false;
    trial_section(
        uid, size.params, [&](bool drawn) { fit = drawn && fits(size.reach); }, held_origin, held_dir,
        lisp::integer(0));
    if (fit && turned)
      trial_section(
          uid, size.params, [&](bool drawn) { fit = drawn && fits(size.reach); }, held_origin, held_dir, angle);
    if (fit) {
      lisp::Ref params(size.params);
      return size_as_typed(uid, params);
    }
  }
  return std::string();
}

void register_profile_functions() {
  def("KRO-PROFILE", "()", [](const Args&) -> Values { return profile_workplane(); });
  // The trial drawing of a size, for the readers below the build (a stored cable).
  def("KRO-SECTION-REFUSAL", "(uid params)",
      [](const Args& a) -> Values { return section_refusal(a["uid"], a["params"]); });
  def("KRO-INQ-CURR-WP", "()", [](const Args&) -> Values { return current_wp_name(); });
  def("KRO-RESET-CURR-WP", "(pathname)", [](const Args& a) -> Values { return reset_curr_wp(a["pathname"]); });
  def("KRO-ROTATE-SHAPE", "(angle)", [](const Args& a) -> Values { return rotate_profile(a["angle"]); });
  def("KRO-DELETE-PREVIEW-SHAPE", "()", [](const Args&) -> Values {
    LAOBJ* profile = profile_workplane();
    if (lisp::is_nil(profile)) return lisp::nil();
    set_kro_var(kw("OLD-SHAPE"), lisp::nil());
    set_kro_var(kw("OLD-SHAPE-PARAMS"), lisp::nil());
    set_kro_var(kw("OLD-SHAPE-ANGLE"), lisp::nil());
    wrapped([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {profile}); });
    return lisp::t();
  });
  // One drawing for the build and for the preview that follows the designer's
  // points, shape and size (the subscriber of "point-or-shape-changed").
  auto preview = [](const Args& a) -> Values {
    return preview_shape(a["shape-uid"], a["shape-angle"], a["shape-params"], a["origin"], a["dir"]);
  };
  def("KRO-DRAW-PROFILE", "(&key shape-uid shape-angle shape-params origin dir)", preview);
  def("KRO-PREVIEW-SHAPE", "(&key shape-uid shape-angle shape-params origin dir)", preview);
}

}  // namespace cables
