#include "cables/dialogs/main/colour_fields.h"

#include <string>
#include <vector>

#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_record.h"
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

// Whether any of faces shows colour.
bool shown_on(LAOBJ* faces, LAOBJ* colour) {
  for (LAOBJ* l = faces; lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::equal(host_call("HOST-INQ-FACE-COLOR", {lisp::car(l)}), colour)) return true;
  return false;
}

// The faces of component entry n of the cable part being edited: its item
// feature "Comp<n>" in the cable part, else in its own member of an
// assembly; NIL where the entry shows none (not built, skipped, deleted, or
// the member numbered n is another entry's).
LAOBJ* component_faces(LAOBJ* part, long long n, LAOBJ* entry) {
  if (!frame::truthy(part) || !built_stamp::entry_is_member(part, n, entry)) return lisp::nil();
  lisp::Ref feature(lisp::string("Comp" + std::to_string(n)));
  lisp::Ref faces(feature_faces(kcall("KRO-FIND-CABLE-OBJ", {part, kw("COMP"), kw("CABLE")}), feature));
  if (lisp::is_nil(faces))
    faces = lisp::Ref(
        feature_faces(kcall("KRO-FIND-CABLE-OBJ", {part, kw("COMP"), kw("COMP" + std::to_string(n))}), feature));
  return faces;
}

// The component entries of the cable state whose colour none of the faces
// of their item shows, each by its number, with those faces.
struct ComponentOff {
  long long n;
  lisp::Ref entry;
  lisp::Ref faces;
};
std::vector<ComponentOff> components_off(LAOBJ* part) {
  std::vector<ComponentOff> off;
  long long n = 0;
  std::vector<lisp::Ref> entries = stored_record::proper_list(get_cable_var(kw("COMP-LIST")))
                                       ? lisp::to_vector(get_cable_var(kw("COMP-LIST")))
                                       : std::vector<lisp::Ref>{};
  for (const lisp::Ref& entry : entries) {
    ++n;
    std::size_t length = 0;
    if (!stored_record::proper_list(entry, &length) || length % 2 != 0) continue;
    lisp::Ref colour(lisp::plist_get(entry, kw("COLOR")));
    if (!lisp::is_integer(colour)) continue;
    lisp::Ref faces(component_faces(part, n, entry));
    if (!lisp::is_cons(faces) || shown_on(faces, colour)) continue;
    off.push_back({n, entry, faces});
  }
  return off;
}

}  // namespace

LAOBJ* default_colour(const char* var) { return kvalue(field(var).setting); }

std::vector<std::string> colours_not_shown() {
  std::vector<std::string> named;
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  if (!frame::truthy(part)) return named;
  for (const ColourField& f : kFields) {
    lisp::Ref comp(kw(text::upper(f.var)));
    lisp::Ref colour(get_cable_var(comp));
    lisp::Ref faces(colour_faces(part, lisp::Ref(lisp::string(f.feature)), comp));
    if (!lisp::is_integer(colour) || !lisp::is_cons(faces) || shown_on(faces, colour)) continue;
    lisp::Ref kind(solid_members::kind_of_key(comp));
    lisp::Ref shown(solid_members::shown_colour(part, kind));
    const std::string item = lisp::eq(kind, kw("CABLE")) ? "the cable" : solid_members::kind_words(kind);
    named.push_back("the colour " + colour_value_text(colour) + " of " + item +
                    (lisp::is_integer(shown) ? " (its faces show " + colour_value_text(shown) + ")" : std::string()));
  }
  for (const ComponentOff& c : components_off(part)) {
    LAOBJ* name = lisp::plist_get(c.entry, kw("COMPONENT"));
    lisp::Ref shown(solid_members::shown_colour(part, kw("COMP" + std::to_string(c.n))));
    named.push_back("the colour " + colour_value_text(lisp::plist_get(c.entry, kw("COLOR"))) + " of " +
                    solid_members::kind_words(kw("COMP" + std::to_string(c.n))) +
                    (lisp::is_string(name) ? " (" + lisp::to_utf8(name) + ")" : std::string()) +
                    (lisp::is_integer(shown) ? " (its faces show " + colour_value_text(shown) + ")" : std::string()));
  }
  return named;
}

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
  // A component's colour, on the faces of its item that show the colour
  // most of them show (faces its part file keeps in their own colour stay).
  for (const ComponentOff& c : components_off(part)) {
    lisp::Ref was(solid_members::shown_colour(part, kw("COMP" + std::to_string(c.n))));
    std::vector<lisp::Ref> painted;
    for (LAOBJ* l = c.faces; lisp::is_cons(l); l = lisp::cdr(l))
      if (lisp::equal(host_call("HOST-INQ-FACE-COLOR", {lisp::car(l)}), was)) painted.emplace_back(lisp::car(l));
    if (painted.empty()) continue;
    lisp::Ref faces(lisp::list(painted));
    lisp::Ref colour(lisp::plist_get(c.entry, kw("COLOR")));
    bool coloured = host::action_call(
                        [&](host::ActionBody& body) {
                          body.call(oli("SET_FACE_COLOR"), {kw("BY_FEATURE"), faces, colour});
                        },
                        host::OnFailure::show())
                        .ok;
    if (coloured)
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

// A stored colour that none of its item's faces shows (the record changed
// after the build: the cable's, a connector's, a component's) is named, and
// OK paints it. A cable due for a build (named already) is built in it.
void stored_colours_weighed() {
  if (frame::truthy(get_cable_var(kw("NEED_BUILD")))) return;
  const std::vector<std::string> off = colours_not_shown();
  if (off.empty()) return;
  std::string named;
  for (std::size_t i = 0; i < off.size(); ++i) named += (i == 0 ? "" : i + 1 == off.size() ? " and " : ", ") + off[i];
  show_error(lisp::string("The cable's stored " + std::string(off.size() == 1 ? "colour is" : "colours are") +
                          " not shown on its solid: " + named + ". OK paints its faces in " +
                          (off.size() == 1 ? "it" : "them")));
}

}  // namespace cables::main_dialog
