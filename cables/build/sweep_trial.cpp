// The build's sweep tried on scratch geometry: the section drawn at the
// path's start and swept along the preview as the build sweeps it, in a copy
// of the model that the trial leaves as it found it.
#include "cables/build/sweep_trial.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cables/build/end_faces.h"
#include "cables/build/path_services.h"
#include "cables/build/profile.h"
#include "cables/build/sweep_failure.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/model_trial.h"

namespace cables {
namespace {

LAOBJ* str(const char* s) { return lisp::string(s); }

// A value of a property list; NIL when the list is none.
LAOBJ* entry(LAOBJ* plist, const char* key) {
  return lisp::is_list(plist) ? lisp::plist_get(plist, kw(key)) : lisp::nil();
}

// The box (model space: the low corner's x, y, z, then the high one's) of
// the one planar face of body through the path's first point; nothing
// where there is none, or more than one.
std::optional<std::array<double, 6>> start_face_box(LAOBJ* body) {
  lisp::Ref held(body);
  if (!is_sel_item(held)) return std::nullopt;
  std::vector<lisp::Ref> faces = planar_faces_through(held, kcall("GET-CABLE-POINT", {lisp::integer(1)}));
  if (faces.size() != 1) return std::nullopt;
  lisp::Result geometry = lisp::call(oli("HOST-INQ-FACE-GEO"), {faces.front(), kw("DEST-SPACE"), kw("GLOBAL")});
  if (!geometry.ok) return std::nullopt;
  lisp::Ref geo(geometry.value());
  std::array<double, 6> box{};
  std::size_t i = 0;
  for (const char* corner : {"HOST-FACE-LL-PNT", "HOST-FACE-UR-PNT"}) {
    lisp::Ref point(host_call(corner, {geo}));
    for (const char* axis : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
      LAOBJ* c = host_call(axis, {point});
      if (!lisp::is_real(c)) return std::nullopt;
      box[i++] = lisp::to_double(c);
    }
  }
  return box;
}

// The build's sweep of the section of shape_params (:uid, :angle, :params)
// along wire, tried on a scratch copy of the model: after(part, swept) runs
// inside the copy once the sweep was tried (part: the trial part; swept:
// whether the sweep made its solid). It does not run where the section or
// the path's start cannot be drawn. Drawing the profile notes what the
// profile workplane shows: those notes are put back as they were.
void on_trial_sweep(LAOBJ* wire, LAOBJ* shape_params, const std::function<void(LAOBJ*, bool)>& after) {
  lisp::Ref held_wire(wire), sp(shape_params);
  LAOBJ* uid = entry(sp, "UID");
  LAOBJ* params = entry(sp, "PARAMS");
  lisp::Ref old_shape(get_kro_var(kw("OLD-SHAPE"))), old_params(get_kro_var(kw("OLD-SHAPE-PARAMS")));
  lisp::Ref old_angle(get_kro_var(kw("OLD-SHAPE-ANGLE")));
  auto restore_vars = [&] {
    set_kro_var(kw("OLD-SHAPE"), old_shape);
    set_kro_var(kw("OLD-SHAPE-PARAMS"), old_params);
    set_kro_var(kw("OLD-SHAPE-ANGLE"), old_angle);
  };
  try {
    host::on_scratch_model([&] {
      if (lisp::is_nil(drawn_path_dir(kcall("GET-CABLE-POINT", {lisp::integer(1)}), lisp::integer(1), kw("START"))))
        return;
      LAOBJ* angle = entry(sp, "ANGLE");
      if (lisp::is_nil(draw_profile(uid, lisp::is_nil(angle) ? lisp::integer(0) : angle, params))) return;
      lisp::Ref profile(profile_workplane());
      lisp::Result holds =
          lisp::call(oli("HOST-INQ-PROFILE-CONTAINS-P"), {profile, lisp::integer(0), lisp::integer(0)});
      if (!holds.ok || lisp::is_nil(holds.value())) return;
      lisp::Ref base(host_call("HOST-GEN-OBJ-BASENAME", {kw("PART"), kw("PREFIX"), str("cable-trial")}));
      lisp::Ref name(lisp::string("/" + lisp::to_utf8(base)));
      lisp::Ref path, part;
      const bool ready =
          host::action_call(
              [&](host::ActionBody& body) {
                path = body.call(oli("GET_SELECTION"), {kw("CHECK_FUNCTION"), ksym("IS-PATH-ELEM"), kw("SELECT"),
                                                        kw("SELECTED_PART"), held_wire, kw("EDGE_3D"), kw("ALL_3D")});
                body.call(oli("CREATE_PART"), {kw("NAME"), base});
                part = host_call("HOST-PATHNAME-TO-OBJ", {name});
                body.call(oli("CURRENT_PART"), {part});
              },
              host::OnFailure::silent())
              .ok;
      if (!ready || lisp::is_nil(path) || lisp::is_nil(part)) return;
      const bool swept = host::action_call(
                             [&](host::ActionBody& body) {
                               body.call(oli("GENERAL_SWEEP_DIA"), {kw("ADD_MATERIAL"), kw("BLANK_PART"), part,
                                                                    kw("WP"), profile, kw("SPINE"), path});
                             },
                             host::OnFailure::silent())
                             .ok;
      after(part.get(), swept);
    });
  } catch (...) {
    restore_vars();
    throw;
  }
  restore_vars();
}

// Whether shape_params names a section the build would sweep.
bool sweepable(LAOBJ* wire, LAOBJ* shape_params) {
  LAOBJ* uid = entry(shape_params, "UID");
  LAOBJ* params = entry(shape_params, "PARAMS");
  return is_sel_item(wire) && lisp::is_string(uid) && lisp::is_cons(params) &&
         lisp::is_nil(section_refusal(uid, params));
}

// The sweep tried: false where it refused the path (why, when given, takes
// its refusal in the build's words), true where it made the solid or the
// build would refuse before it sweeps.
bool sweep_tried(LAOBJ* wire, LAOBJ* shape_params, std::string* why) {
  lisp::Ref held_wire(wire), sp(shape_params);
  if (!sweepable(held_wire, sp)) return true;
  bool refused = false;
  on_trial_sweep(held_wire, sp, [&](LAOBJ*, bool swept) {
    if (swept) return;
    refused = true;
    if (!why) return;
    LAOBJ* text = host_call("HOST-INQ-ERROR-OBJ", {kw("MESSAGE")});
    *why = sweep_failure_text(lisp::is_string(text) ? lisp::to_utf8(text) : "", held_wire, false);
  });
  return !refused;
}

}  // namespace

std::optional<bool> start_face_as_swept(LAOBJ* body, LAOBJ* wire, LAOBJ* shape_params) {
  lisp::Ref held_body(body), held_wire(wire), sp(shape_params);
  std::optional<std::array<double, 6>> built = start_face_box(held_body);
  if (!built || !sweepable(held_wire, sp)) return std::nullopt;
  std::optional<std::array<double, 6>> tried;
  on_trial_sweep(held_wire, sp, [&](LAOBJ* part, bool swept) {
    if (swept) tried = start_face_box(part);
  });
  if (!tried) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i)
    if (!(std::abs((*built)[i] - (*tried)[i]) <= 1e-3)) return false;
  return true;
}

std::string sweep_refusal(LAOBJ* wire, LAOBJ* shape_params) {
  std::string why;
  sweep_tried(wire, shape_params, &why);
  return why;
}

bool sweep_builds(LAOBJ* wire, LAOBJ* shape_params) { return sweep_tried(wire, shape_params, nullptr); }

}  // namespace cables
