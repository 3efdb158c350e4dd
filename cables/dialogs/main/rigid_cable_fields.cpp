#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/dialogs/main/opening_held.h"
#include "cables/dialogs/main/rigid_cable_start.h"

#include <string>

#include "cables/build/profile.h"
#include "cables/dialogs/main/colour_fields.h"
#include "cables/dialogs/main/field_calls.h"
#include "cables/dialogs/main/held_items.h"
#include "cables/dialogs/main/radius_advice.h"
#include "cables/dialogs/main/rigid_cable_build.h"
#include "cables/dialogs/main/rule_refusal_ways.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/stored_values.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_feedback.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/action_call.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

bool guarded(const std::function<void()>& step) {
  return host::action_call([&](host::ActionBody&) { step(); }, host::OnFailure::show()).ok;
}

CheckResult from_values(const lisp::Result& r) {
  LAOBJ* status = r.value();
  if (lisp::is_keyword(status) && lisp::symbol_name(status) == "OK") return CheckResult::ok();
  return CheckResult::with_status(status, second_value(r));
}

// ------------------------------------------------------------------ small operations

void set_points_active(DialogRun& run, bool on) {
  run.set_local("points-active", frame::boolean(on));
  frame::call(frame::sym("UI", "SEND-TO-GUI"),
              {kw("VAR-SYMBOL"), frame::sym("LUMO-CABLES", "POINTS-ACTIVE"), kw("VAR-VALUE"), frame::boolean(on)});
}

void enable_pt_ds(bool on) { control_call(on ? "HOST-ENABLE-CONTROL" : "HOST-DISABLE-CONTROL", "KRO-POINTS-DS"); }

void show_point_fback(DialogRun& run) {
  LAOBJ* p = run.local("point-feedback");
  if (is_point(p)) kcall("KRO-SHOW-FEEDBACK-POINT", {lisp::list({p})});
}

void need_cable_build(DialogRun& run, bool flag) {
  bool build = flag && table_rows() > 0;
  run.set_variable_status("build_cbl", {.enable = build});
  set_cable_var(kw("NEED_BUILD"), frame::boolean(build));
  run.value_to_gui("points");
}

void update_points(DialogRun& run, bool flag) {
  if (table_rows() == 0) {
    run.set("points", lisp::nil());
    run.value_to_gui("points");
    run.set("tot_length", lisp::integer(0));
    run.value_to_gui("tot_length");
    return;
  }
  run.set("points", flag ? kcall("GET-CABLE-POINT", {kw("LAST")}) : lisp::nil());
  run.value_to_gui("points");
}

void update_len_display(DialogRun& run) {
  QuietRepeats quiet;
  // The length in the cable's mode, with the connectors' catalog offsets.
  LAOBJ* length = kcall("KRO-CALC-LENGTH", {kw("CHECK-ILLEGAL-COND"),
                                            frame::boolean(!frame::truthy(kvalue("*KRO-ALREADY-CHECKED-COND*")))});
  run.set_value("tot_length", lisp::is_nil(length) ? lisp::integer(0) : length);
}

std::string display_len_value(DialogRun& run) {
  LAOBJ* length = run.get("tot_length");
  double mm = lisp::is_real(length) ? lisp::to_double(length) : 0.0;
  // Against a reference cable the field shows the difference.
  LAOBJ* ref = run.get("ref_cable");
  if (is_sel_item(ref)) {
    LAOBJ* stored = kcall("KRO-READ-CABLE-LENGTH", {ref, kcall("KRO-PHY-LEN-MODE")});
    if (lisp::is_real(stored)) mm -= lisp::to_double(stored);
  }
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(mm)});
  return lisp::is_real(user) ? number_to_places(lisp::to_double(user), 3) : lisp::princ(user);
}

// A reference cable is compared by its stored length: a cable whose record
// or length cannot be read is refused in words, and the reference stays as
// it was. The dialog's own cable resets the reference.
CheckResult check_ref_cable(DialogRun& run, LAOBJ* item) {
  CheckResult found = from_values(kvalues("CHECK-KRO-CABLE-OBJ", {item}));
  if (!found.is("OK")) return found;
  LAOBJ* cable = kcall("FIND-KRO-CABLE-OBJ", {item});
  LAOBJ* part = run.get("cable_part");
  if (is_sel_item(part) && frame::truthy(host_call("SAME-ENTITY", {cable, part}))) return found;
  if (LAOBJ* refused = stored_length_refusal(cable); !lisp::is_nil(refused))
    return CheckResult::with_status(kw("ERROR"), refused);
  return found;
}

void after_ref_cable(DialogRun& run) {
  LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {run.get("ref_cable")});
  run.set("ref_cable", found);
  run.value_to_gui("ref_cable");
  lisp::Ref ref(found);
  LAOBJ* part = run.get("cable_part");
  bool same = is_sel_item(ref) && is_sel_item(part) && frame::truthy(host_call("SAME-ENTITY", {ref, part}));
  if (is_sel_item(ref) && !same) {
    run.set_variable_title("ref_cable", "Delta Length");
    // The reference cable's faces stay highlighted while it is compared.
    lisp::Ref object(kcall("KRO-FIND-CABLE-OBJ", {ref, kw("COMP"), kw("CABLE")}));
    lisp::Ref faces;
    guarded([&] {
      faces = lisp::Ref(lisp::call_checked(oli("GET_SELECTION"),
                                           {kw("SELECT"), kw("SELECTED_PART"), object, kw("FACE_3D"), kw("ALL_3D")})
                            .value());
    });
    for (const lisp::Ref& f : lisp::to_vector(faces))
      frame::call(frame::sym("ELAN", "PERSISTENT-HILITE-ENTITY"),
                  {frame::call(frame::sym("ELAN", "SEL_ITEM-PATH"), {f}),
                   frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {f})});
    return;
  }
  run.set_variable_title("ref_cable", "Cable Length");
  frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
  run.set("ref_cable", lisp::nil());
  run.value_to_gui("ref_cable");
}

void set_phy_len_mode(DialogRun& run, bool physical) {
  set_cable_var(kw("LENGTH_MODE"), kw(physical ? "PHYSICAL-LENGTH" : "ELECTRICAL-LENGTH"));
  run.set_variable_title("length_mode", physical ? "Physical Length Mode" : "Electrical Length Mode");
  update_len_display(run);
}

namespace {

// One dependent value reset to its start: the cable state's value and the
// field that shows it (stored and shown, no check or handler).
void reset_value(DialogRun& run, const std::string& key) {
  auto store = [&](const char* var, LAOBJ* value) {
    lisp::Ref held(value);
    set_cable_var(kw(text::upper(var)), held);
    run.set(var, held);
    run.value_to_gui(var);
  };
  if (key == "CREATOR") {
    store("creator", kvalue("*KRO-DEFAULT-CREATOR*"));
  } else if (key == "CREATE_DATE") {
    store("create_date", kcall("GET-CURRENT-ISO-DATE-STRING"));
  } else if (key == "PART_NUMBER") {
    LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
    lisp::Ref number(is_sel_item(part) ? host_call("HOST-INQ-OBJ-CONTENTS-NAME", {part}) : lisp::nil());
    set_cable_var(kw("PART_NUMBER"), number);
    run.set("part_number", lisp::is_nil(number) ? lisp::string("") : number.get());
    run.value_to_gui("part_number");
    set_kro_var(kw("PART_NUMBER"), number);
  } else if (key == "PART_REV") {
    store("part_rev", lisp::string("1"));
  } else if (key == "BEND_RAD") {
    store("bend_rad", kcall("GET-FIRST-BEND-RAD", {get_cable_var(kw("SHAPE-UID"))}));
  } else if (key == "CONN1" || key == "CONN2") {
    std::string var = text::lower(key);
    store(var.c_str(), lisp::string("0000-0000"));
    run.set_indicator(var, true);
  } else if (key == "CABLE_COL" || key == "CONN1_COL" || key == "CONN2_COL") {
    std::string var = text::lower(key);
    store(var.c_str(), default_colour(var.c_str()));
  } else if (key == "CONN1_ROT" || key == "CONN2_ROT" || key == "SHAPE_ROT") {
    store(text::lower(key).c_str(), lisp::integer(0));
  } else if (key == "CABLE_MATERIAL") {
    // The field is emptied; the cable keeps its material until another one
    // is chosen (the colour lookup for no material would clear it).
    lisp::Ref material(get_cable_var(kw("CABLE_MATERIAL")));
    update_cable_matl_var(run);
    run.set("cable_material", lisp::string(""));
    run.value_to_gui("cable_material");
    lisp::Ref colour(kcall("GET-SHAPE-MATERIAL-COLOR", {lisp::string("")}));
    if (!lisp::is_nil(run.local("cable_matl_range"))) set_cable_var(kw("CABLE_MATERIAL"), material);
    run.set_value("cable_col", colour);
  } else if (key == "POINTS") {
    kcall("CLEAR-CABLE-POINTS");
  } else if (key == "COMPS") {
    kcall("CLEAR-CABLE-COMPS");
    set_cable_var(kw("COMP-LIST"), lisp::nil());
  } else if (key == "BUILD_METHOD") {
    store("build_method", kvalue("*KRO-DEFAULT-BUILD-METHOD*"));
  } else if (key == "LENGTH_MODE") {
    set_cable_var(kw("LENGTH_MODE"), kvalue("*KRO-DEFAULT-LEN-MODE*"));
  } else if (key == "MULTI_BEND") {
  } else {
    show_error(format("~A is an unknown var type to reset", {kw(key)}));
  }
}

}  // namespace

void reset_user_vars(DialogRun& run, const char* key) {
  LAOBJ* resets = lisp::plist_get(kvalue("*KRO-RESET-VARS-MAP*"), kw(key));
  const bool new_size = std::string(key) == "CABLE_DIA_VALS";
  for (const lisp::Ref& k : lisp::to_vector(resets)) {
    std::string name = lisp::is_symbol(k) ? lisp::symbol_name(k) : lisp::princ(k);
    if (new_size && (name == "CONN1" || name == "CONN2") && keep_connector_for_new_size(name)) continue;
    reset_value(run, name);
  }
}

void update_cable_matl_var(DialogRun& run) {
  // Only the shape's own materials are offered: a stored material the shape
  // does not list is named and replaced when the cable opens. A shape that
  // lists none offers only "" (no material), so that a material typed for it
  // is refused in the words a material of no list is refused in on any shape.
  lisp::Ref materials(kcall("KRO-GET-MATERIAL-RANGE"));
  run.set_local("cable_matl_range", materials);
  bool any = !lisp::is_nil(materials);
  run.set_range("cable_material", any ? materials.get() : lisp::list({lisp::string("")}));
  if (!any) {
    run.set("cable_material", lisp::nil());
    run.value_to_gui("cable_material");
    set_cable_var(kw("CABLE_MATERIAL"), lisp::nil());
  }
  host::dialogs::GuiOptions o;
  o.visible = any;
  run.value_to_gui("cable_material", o);
}

// ------------------------------------------------------------------ size checks

CheckResult confirm_spline_conversion_reqd(LAOBJ* uid) {
  if (frame::truthy(kcall("KRO-GET-SHAPE-INFO-FROM-LTAB", {uid, kw("ALLOW-SPLINE")}))) return CheckResult::ok();
  long rows = table_rows();
  for (long r = 0; r < rows; ++r) {
    LAOBJ* type = kcall("KRO-READ-FROM-LTAB", {lisp::integer(r), kw("SEG_TYPE")});
    if (is_status(type, "SPLINE-ARC") || is_status(type, "CIRCULAR-ARC"))
      return CheckResult::confirm("CONFIRM-SPLINE-CONVERSION");
  }
  return CheckResult::ok();
}

// ------------------------------------------------------------------ checks

CheckResult check_cable_part(DialogRun&, LAOBJ* value) {
  if (lisp::is_string(value)) {
    std::string name = lisp::to_utf8(value);
    std::size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? "/" : name.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (slash == std::string::npos) name = "/" + name;
    // A refused name leaves the cable being edited as it was.
    auto refuse = [](const char* text) { return CheckResult::error(text); };
    if (has_path_step(name))
      return CheckResult::with_status(kw("ERROR"), format("~S is not a name for a part: ~A; enter a part name",
                                                          {value, lisp::string(kPathStepsAreNoPartNames)}));
    if (!frame::truthy(host_call("IS_LOCAL_NAME", {lisp::string(file)}))) return refuse("Invalid part name specified");
    LAOBJ* item = host_call("HOST-PATHNAME-TO-OBJ", {lisp::string(name)});
    if (lisp::is_nil(item)) {
      if (dir != "/" && lisp::is_nil(host_call("HOST-PATHNAME-TO-OBJ", {lisp::string(dir.substr(0, dir.size() - 1))})))
        return refuse("Invalid parent path specified");
      return table_rows() > 0 ? CheckResult::confirm() : CheckResult::ok();
    }
    if (!is_sel_item(item) || frame::truthy(host_call("HOST-INQ-WORKPLANE-P", {item})))
      return refuse("Must select a part or assembly");
    return is_kro_cable_obj(item);
  }
  return is_kro_cable_obj(value);
}

CheckResult check_cable_data(DialogRun& run, LAOBJ* text) {
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  // The size is checked without changing the cable: the shape parameters
  // it stands for are kept for the after-input, which applies them only
  // once the size is taken (and a conversion question answered yes).
  lisp::Ref before(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  lisp::Result r = kvalues("IS-CABLE-DATA-VALID", {uid, text});
  lisp::Ref params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), before);
  if (!is_status(r.value(), "OK")) return from_values(r);
  // The shape's own function judges the values (it refuses a size it cannot
  // draw, and says why).
  if (LAOBJ* refused = section_refusal(uid, params); !lisp::is_nil(refused))
    return CheckResult::with_status(kw("ERROR"), refused);
  run.set_local("pending-shape-params", params);
  return confirm_spline_conversion_reqd(uid);
}

CheckResult check_bend_radius(DialogRun&, LAOBJ* radius) {
  if (std::string why = bend_radius_problem(radius); !why.empty()) return CheckResult::error(why);
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  lisp::Result valid = kvalues("KRO-VALID-TABLE-VALUE", {table, kw("BEND_RAD"), radius});
  if (!is_status(valid.value(), "OK")) return from_values(valid);
  if (frame::truthy(kcall("KRO-GET-MULTI-BEND-MODE"))) return CheckResult::ok();
  lisp::Ref v(kcall("KRO-CHECK-FOR-VIOLATION", {lisp::nil(), kw("BEND-RAD"), radius}));
  if (is_status(v, "OK")) return CheckResult::ok();
  // The rule's words, then the ways on: the largest radius at which the
  // field takes the radius and the cable builds, where one is proven, and
  // the rules' switch where the radius typed builds with the rules off.
  const double typed = lisp::to_double(radius);
  std::string at_most;
  bool switch_tried = false;
  if (table_rows() >= 3) {
    const LaidPath laid = laid_table_path();
    const double reach = farthest_bend_reach(laid, bend_reaches(&laid));
    at_most = largest_radius_built(typed, reach,
                                   [reach](double r, bool swept) { return radius_builds_whole(r, reach, swept); });
    if (switched_by_rules(v)) {
      RulesOffForAWhile off;
      switch_tried = radius_builds(radius, reach) && path_builds_at(typed, true);
    }
  }
  return CheckResult::error(rule_refusal_with_way(v, at_most, switch_tried, "the bend radius " + length_as_typed(typed),
                                                  ":bend_rad " + length_as_typed(typed)));
}

CheckResult check_cable_points(DialogRun&, LAOBJ* option) {
  if (is_status(option, "DELETE")) {
    for (const lisp::Ref& row : lisp::to_vector(kcall("KRO-GET-SELECTED-ROW-NUMS")))
      if (frame::truthy(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {row}))) return CheckResult::confirm("CONFIRM-DELETE");
    return CheckResult::ok();
  }
  if (is_status(option, "EDIT") && frame::fbound(ksym("CHECK-EDIT-MULTI-BSPLINES")))
    return from_values(kvalues("CHECK-EDIT-MULTI-BSPLINES"));
  return CheckResult::ok();
}

// ------------------------------------------------------------------ after-input handlers

void after_cable_part(DialogRun& run) {
  // The stored cable the dialog opened, named again while all stands as
  // its opening left it: reading it again would change nothing, and what
  // the opening said is not said twice.
  if (LAOBJ* value = run.get("cable_part"); is_sel_item(value)) {
    LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {value});
    if (stands_as_opened(run, frame::truthy(found) ? found : value)) {
      run.set("cable_part", kcall("GET-KRO-CABLE-VAR-PART"));
      run.value_to_gui("cable_part");
      return;
    }
  }
  // Another cable is taken where the dialog began or last built: the cable
  // held until now, where its points or changes were not built, and a curve
  // exported since go with what was not built, and are named.
  LAOBJ* taken = run.get("cable_part");
  LAOBJ* held = kcall("GET-KRO-CABLE-VAR-PART");
  const auto path_of = [](LAOBJ* part) {
    LAOBJ* cable = kcall("FIND-KRO-CABLE-OBJ", {part});
    return host_call("HOST-INQ-OBJ-PATHNAME", {is_sel_item(cable) ? cable : part});
  };
  const bool again = is_sel_item(taken) && is_sel_item(held) && lisp::equal(path_of(taken), path_of(held));
  const std::string ended = again ? "The cable part was taken again, and " : "Another cable part was taken, and ";
  const std::string lost = lost_to_part_taken(run, taken, ended);
  const std::string exported = exports_taken_back(run);
  undo_cable_state(run);
  if (!exported.empty()) run.set_local("curves-exported", lisp::nil());
  if (!lost.empty() || !exported.empty()) {
    std::string said = lost.empty() ? ended + exported : exported.empty() ? lost : lost + "; " + exported;
    if (!exported.empty()) said += ": the model went back to where the dialog began or last built";
    show_error(lisp::string(said));
  }
  LAOBJ* value = run.get("cable_part");
  if (is_sel_item(value)) {
    LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {value});
    if (frame::truthy(found)) run.set("cable_part", found);
  }
  run.value_to_gui("cable_part");
  reset_user_vars(run, "CABLE_PART");
  set_cable_params(run, run.get("cable_part"), false);
  hold_members(run);
  note_held_as_kept(run);
}

void after_cable_dia_vals(DialogRun& run) {
  if (!frame::truthy(run.local("cable_dia_after_input"))) return;
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  run.set_local("size-chosen", lisp::t());
  // The shape and size before this input.
  lisp::Ref was_uid(lisp::car(kcall("EXTRACT-CABLE-DIA", {run.local("prev_cable_dia")})));
  lisp::Ref was_params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  // The size is taken: its shape parameters become the cable's.
  if (frame::truthy(run.local("pending-shape-params")))
    set_cable_var(kw("CURRENT-SHAPE-PARAMS"), run.local("pending-shape-params"));
  run.set_local("pending-shape-params", lisp::nil());
  LAOBJ* dia = kcall("FORMAT-CABLE-DIA", {uid, run.get("cable_dia_vals")});
  run.set_local("cable_dia", dia);
  // Another shape or size resets what depends on it; the one the cable has,
  // typed back, is no change: its components, connectors, colours, angles
  // and material stay.
  const bool same_size =
      lisp::is_cons(was_params) && lisp::equal(was_uid, uid) &&
      stored_values::same_plist(lisp::Ref(size_in_columns(uid, was_params)),
                                lisp::Ref(size_in_columns(uid, get_cable_var(kw("CURRENT-SHAPE-PARAMS")))));
  if (!same_size) reset_user_vars(run, "CABLE_DIA_VALS");
  LAOBJ* comp_table = kcall("GENERATE-TABLE-NAME", {uid, kw("OBJ-TYPE"), kw("COMPONENT")});
  run.set_variable_status("components", {.enable = frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {comp_table}))});
  host_call("HOST-PROCESS-EVENT", {lisp::string("point-or-shape-changed")});
  if (frame::fbound(ksym("SET-CABLE-DATA")))
    kcall("SET-CABLE-DATA", {dia});
  else
    set_cable_var(kw("CABLE_DIA"), lisp::nth(kcall("EXTRACT-CABLE-DIA", {dia}), 1));
  need_cable_build(run, true);
  kcall_if_defined("TOGGLE-SPLINE-UI", {uid});
  update_cable_matl_var(run);
  word_path_preview_again();
}

void after_bend_rad(DialogRun& run) {
  set_cable_var(kw("BEND_RAD"), run.get("bend_rad"));
  reset_user_vars(run, "BEND_RAD");
  kcall("KRO-UPDATE-CABLE-FEEDBACK");
  update_len_display(run);
  need_cable_build(run, true);
}

void after_cable_points(DialogRun& run) {
  LAOBJ* option = run.get("cable_points");
  std::string o = lisp::is_keyword(option) ? lisp::symbol_name(option) : "";
  auto toggle = [](const char* mode) { kcall_if_defined("TOGGLE-SPLINE-MODE", {kw(mode)}); };
  if (o == "CLEAR") {
    kcall("CLEAR-CABLE-POINTS");
    update_points(run);
    update_len_display(run);
    toggle("POLYLINE-MODE");
    kcall("KRO-DELETE-PREVIEW-SHAPE");
  } else if (o == "POINT-FBACK") {
    show_point_fback(run);
  } else if (o == "ENABLE-MULTI-RAD" || o == "DISABLE-MULTI-RAD") {
    bool on = o == "ENABLE-MULTI-RAD";
    kcall_if_defined("KRO-SET-MULTI-BEND-MODE", {frame::boolean(on)});
    set_kro_var(kw("ALLOW-MULTIPLE-BENDS"), frame::boolean(on));
    kcall("KRO-UPDATE-CABLE-FEEDBACK", {kw("UPDATE-SHAPE"), frame::boolean(on)});
    host_call("HOST-REQUEST-REDRAW-VP");
  } else if (o == "UPDATE-SHAPE") {
    // The path was drawn anew after a change (a cell edit among them): its
    // length and the build's need follow it, as after :edit.
    update_len_display(run);
    need_cable_build(run, true);
    kcall("KRO-PREVIEW-SHAPE");
  } else if (o == "DELETE") {
    kcall_if_defined("DELETE-CABLE-POINT");
    kcall("KRO-DELETE-FEEDBACK");
    need_cable_build(run, true);
    update_len_display(run);
    update_points(run, false);
    if (!is_status(kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SEG-TYPE")}), "SPLINE-ARC"))
      toggle("POLYLINE-MODE");
    kcall("KRO-PREVIEW-SHAPE");
    kcall("KRO-DISPLAY-VIOLATED-DESIGN-RULES");
  } else if (o == "EDIT") {
    update_len_display(run);
    need_cable_build(run, true);
  } else if (o == "POLYLINE-MODE" || o == "SPLINE-MODE" || o == "APPEND-SPLINE") {
    toggle(o.c_str());
  } else if (o == "CONVERT-TO-POLYLINE") {
    if (table_rows() == 0) {
      run.refuse("The path has no points: there is nothing to convert to a polyline");
    } else if (frame::truthy(kcall("CONVERT-PATH-TO-POLYLINE"))) {
      kcall("KRO-UPDATE-CABLE-FEEDBACK", {kw("UPDATE-SHAPE"), lisp::nil()});
      kcall("KRO-PREVIEW-SHAPE");
      need_cable_build(run, true);
      update_len_display(run);
    } else {
      LAOBJ* uid = lisp::car(kcall("EXTRACT-CABLE-DIA", {run.local("prev_cable_dia")}));
      if (frame::truthy(uid)) kcall("KRO-SET-SHAPE", {uid});
      run.set_value("cable_dia_vals", run.local("prev_cable_dia_vals"));
    }
  } else if (o == "DONE") {
  } else {
    // A command the points table does not have: named as typed, with the
    // commands it has; point input goes on.
    std::string typed = lisp::is_keyword(option) ? ":" + text::lower(lisp::symbol_name(option)) : lisp::princ(option);
    host::dialogs::refuse_input(
        "The option " + typed + " was not taken: the points table has no command " + typed +
        " (it takes :delete, :clear, :edit, :convert-to-polyline and the like); point input goes on: type a "
        "point as x,y,z");
  }
}

void after_cable_material(DialogRun& run) {
  // The material the field showed and the cable has, typed back ("" and
  // none are one), is no change: its colour and what depends on it stay.
  lisp::Ref typed(run.get("cable_material"));
  if (stored_values::same_value_of(kw("CABLE_MATERIAL"), typed, run.local("prev_cable_material")) &&
      stored_values::same_value_of(kw("CABLE_MATERIAL"), typed, get_cable_var(kw("CABLE_MATERIAL"))))
    return;
  reset_user_vars(run, "CABLE_MATERIAL");
  run.set_value("cable_col", kcall("GET-SHAPE-MATERIAL-COLOR", {run.get("cable_material")}));
}

void after_part_data(DialogRun& run, const char* var) {
  std::string key = text::upper(var);
  set_cable_var(kw(key), run.get(var));
  reset_user_vars(run, key.c_str());
}

CheckResult check_part_number(DialogRun&, LAOBJ* number) {
  if (!lisp::is_string(number)) return CheckResult::error("Enter the part number as a text");
  if (lisp::to_utf8(number).find_first_not_of(" \t") == std::string::npos)
    return CheckResult::error("The part number cannot be empty: enter the number the cable's part is to carry");
  // A built cable's part takes the number at once: the field keeps its
  // number when the part cannot take the new one.
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  if (!is_sel_item(part)) return CheckResult::ok();
  lisp::Ref n(number);
  bool renamed = host::action_call(
                     [&](host::ActionBody& body) {
                       body.call(frame::sym("ELAN", "CHANGE_PA_ID"), {part, n});
                     },
                     host::OnFailure::silent())
                     .ok;
  if (renamed) return CheckResult::ok();
  return CheckResult::with_status(
      kw("ERROR"), format("The cable's part cannot take the part number ~S: it keeps its number", {number}));
}

void after_part_number(DialogRun& run) {
  LAOBJ* number = run.get("part_number");
  set_kro_var(kw("PART_NUMBER"), number);
  reset_user_vars(run, "PART_NUMBER");
  run.set("write_bnd", kcall("DEFAULT-BND-FILE", {number}));
  run.value_to_gui("write_bnd");
}

void after_build_method(DialogRun& run) {
  need_cable_build(run, true);
  set_cable_var(kw("BUILD_METHOD"), run.get("build_method"));
  reset_user_vars(run, "BUILD_METHOD");
}

void after_check_rules(DialogRun& run) {
  kcall("KRO-SET-CHECK-DESIGN-RULES", {run.get("check_rules"), kw("USER"), lisp::t()});
  kcall("KRO-DISPLAY-VIOLATED-DESIGN-RULES");
  // The straight the rules leave beside each bend is in the preview's advice.
  word_path_preview_again();
}

}  // namespace cables::main_dialog
