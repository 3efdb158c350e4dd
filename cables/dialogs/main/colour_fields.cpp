#include "cables/dialogs/main/colour_fields.h"

#include <string>

#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/solid_members.h"
#include "cables/preview/path_feedback.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

struct ColourField {
  const char* var;
  const char* feature;
  const char* setting;
};

constexpr ColourField kFields[] = {
    {"cable_col", "SR_Cable", "*KRO-CABLE-COLOR*"},
    {"conn1_col", "Conn1", "*KRO-CONN1-COLOR*"},
    {"conn2_col", "Conn2", "*KRO-CONN2-COLOR*"},
};

const ColourField& field(const char* var) {
  for (const ColourField& f : kFields)
    if (text::equal_ignoring_case(f.var, var)) return f;
  lisp::error("~A is no colour field", {lisp::string(var)});
  return kFields[0];
}

// The faces of a feature of an object, or NIL.
LAOBJ* feature_faces(LAOBJ* object, LAOBJ* feature) {
  if (lisp::is_nil(object)) return lisp::nil();
  LAOBJ* path = format("~A/~A", {host_call("HOST-INQ-OBJ-PATHNAME", {object}), feature});
  lisp::Result found = lisp::call(oli("SELECT_BY_NAME"), {kw("S_FEATURE"), path});
  return found.ok ? found.value() : lisp::nil();
}

double angle_of(LAOBJ* x) { return lisp::is_real(x) ? lisp::to_double(x) : 0.0; }

// The faces of the feature of the cable part being edited that the colour of
// comp (:cable_col, :conn1_col, :conn2_col) colours; NIL for none.
LAOBJ* colour_faces(LAOBJ* part, LAOBJ* feature, LAOBJ* comp) {
  if (!frame::truthy(part)) return lisp::nil();
  lisp::Ref faces(feature_faces(kcall("KRO-FIND-CABLE-OBJ", {part, kw("COMP"), kw("CABLE")}), feature));
  // In a cable built as an assembly a connector's faces are in its own member.
  if (lisp::is_nil(faces) && !lisp::eq(comp, kw("CABLE_COL"))) {
    std::string member = lisp::symbol_name(comp).substr(0, 5);
    faces = lisp::Ref(feature_faces(kcall("KRO-FIND-CABLE-OBJ", {part, kw("COMP"), kw(member)}), feature));
  }
  return faces;
}

}  // namespace

LAOBJ* default_colour(const char* var) { return kvalue(field(var).setting); }

bool change_cable_color(LAOBJ* feature, LAOBJ* comp, LAOBJ* color) {
  lisp::Ref held_feature(feature), held_comp(comp), held_color(color);
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  lisp::Ref faces(colour_faces(part, feature, comp));
  if (frame::truthy(faces) && lisp::is_integer(color)) {
    bool coloured = host::action_call(
                        [&](host::ActionBody& body) {
                          body.call(oli("SET_FACE_COLOR"), {kw("BY_FEATURE"), faces, held_color});
                        },
                        host::OnFailure::show())
                        .ok;
    // Faces that did not take the colour (the host said why) keep the
    // record's: a colour the solid does not show is not stored.
    if (!coloured) return false;
  }
  // The colour is stored at once only where its faces are in the solid: a
  // member deleted, or a connector not built yet, takes it at the next build.
  if (!solid_members::shown_in_solid(part, held_comp)) return true;
  host::action_call(
      [&](host::ActionBody&) {
        kcall("KRO-ATTACH-CABLE-DATA", {kw("CABLE-VAR"), held_comp});
      },
      host::OnFailure::show());
  return true;
}

ColoursShown apply_colours_to_faces() {
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  ColoursShown out;
  if (!frame::truthy(part)) return out;
  for (const ColourField& f : kFields) {
    lisp::Ref comp(kw(text::upper(f.var)));
    lisp::Ref colour(get_cable_var(comp));
    lisp::Ref feature(lisp::string(f.feature));
    lisp::Ref faces(colour_faces(part, feature, comp));
    if (!lisp::is_integer(colour) || !lisp::is_cons(faces)) continue;
    // Faces of the feature another colour takes too (a cable's end faces
    // take its connectors' colours) stand beside those of the colour: a
    // feature none of whose faces shows it was coloured otherwise.
    bool shown = false;
    for (LAOBJ* l = faces; lisp::is_cons(l) && !shown; l = lisp::cdr(l))
      shown = lisp::equal(host_call("HOST-INQ-FACE-COLOR", {lisp::car(l)}), colour);
    if (shown) continue;
    if (change_cable_color(feature, comp, colour))
      out.recoloured = true;
    else
      out.refused = true;
  }
  return out;
}

void after_colour(DialogRun& run, const char* var) {
  const ColourField& f = field(var);
  // No colour chosen ("none") is the field's configured default colour: the
  // host colours nothing with NIL, and the stored data must hold a colour.
  if (lisp::is_nil(run.get(f.var))) {
    run.set(f.var, default_colour(f.var));
    run.value_to_gui(f.var);
  }
  std::string key = text::upper(f.var);
  need_cable_build(run, true);
  set_cable_var(kw(key), run.get(f.var));
  reset_user_vars(run, key.c_str());
  change_cable_color(lisp::string(f.feature), kw(key), run.get(f.var));
}

void after_shape_rot(DialogRun& run) {
  lisp::Ref now(run.get("shape_rot"));
  double delta = angle_of(now) - angle_of(get_cable_var(kw("SHAPE_ROT")));
  if (delta != 0.0) kcall("KRO-ROTATE-SHAPE", {lisp::real(delta)});
  need_cable_build(run, true);
  set_cable_var(kw("SHAPE_ROT"), now);
  reset_user_vars(run, "SHAPE_ROT");
  // A flat section turned reaches another way toward the path's bends.
  word_path_preview_again();
}

}  // namespace cables::main_dialog
