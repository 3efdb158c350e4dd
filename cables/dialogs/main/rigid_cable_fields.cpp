#include "cables/dialogs/main/rigid_cable_fields.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "cables/dialogs/main/colour_fields.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

// Calls a function of the cable package and keeps every value it answers.
lisp::Result kvalues(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return lisp::call_checked(ksym(name), args);
}

LAOBJ* second_value(const lisp::Result& r) { return r.values.size() > 1 ? r.values[1].get() : lisp::nil(); }

bool is_status(LAOBJ* x, const char* name) { return lisp::is_keyword(x) && lisp::symbol_name(x) == name; }

long table_rows() { return static_cast<long>(lisp::to_integer(kcall("KRO-NUM-TABLE-ROWS"))); }

// The path preview's vertex of a row or interpolation point at q, or NIL:
// the lookup answers the vertex's segment first and the vertex second.
lisp::Ref path_vertex_at(LAOBJ* q) {
  lisp::Result r = kvalues("KRO-DOES-POINT-ON-FDBK-EXIST", {q});
  return lisp::Ref(second_value(r));
}

bool is_point(LAOBJ* x) { return frame::truthy(frame::call(oli("GPNT3D-P"), {x})); }

LAOBJ* coord(LAOBJ* p, const char* accessor) { return frame::call(oli(accessor), {p}); }

// A call on a control of a panel that may not be built yet (the points
// panel is built when the dialog first needs it): nothing when it is not.
LAOBJ* control_call(const char* function, const char* control) {
  lisp::Result r = lisp::call(oli(function), {lisp::string(control)});
  return r.ok ? r.value() : lisp::nil();
}

}  // namespace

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
  return lisp::princ(host_call("HOST-NUM-TO-STRING", {user, lisp::integer(3)}));
}

CheckResult check_ref_cable(DialogRun&, LAOBJ* item) { return from_values(kvalues("CHECK-KRO-CABLE-OBJ", {item})); }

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
  for (const lisp::Ref& k : lisp::to_vector(resets))
    reset_value(run, lisp::is_symbol(k) ? lisp::symbol_name(k) : lisp::princ(k));
}

void update_cable_matl_var(DialogRun& run) {
  LAOBJ* part = run.get("cable_part");
  LAOBJ* data = is_sel_item(part) ? kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}) : lisp::nil();
  lisp::Ref stored(lisp::plist_get(lisp::plist_get(data, kw("PROP_LIST")), kw("CABLE_MATERIAL")));
  lisp::Ref materials(kcall("KRO-GET-MATERIAL-RANGE"));
  run.set_local("cable_matl_range", materials);
  bool any = !lisp::is_nil(materials);
  if (any) {
    bool listed = false;
    for (const lisp::Ref& m : lisp::to_vector(materials))
      if (lisp::is_string(stored) && frame::truthy(host_call("HOST-STRING=", {m, stored}))) listed = true;
    // A stored material the shape no longer lists is offered first.
    LAOBJ* items = lisp::is_string(stored) && !listed ? lisp::cons(stored, materials) : materials.get();
    run.set_range("cable_material", items);
  } else {
    run.set("cable_material", lisp::nil());
    run.value_to_gui("cable_material");
    set_cable_var(kw("CABLE_MATERIAL"), lisp::nil());
  }
  host::dialogs::GuiOptions o;
  o.visible = any;
  run.value_to_gui("cable_material", o);
}

void end_point_input(DialogRun& run) {
  kcall("KRO-DELETE-FEEDBACK");
  run.set("tot_length", get_cable_var(kw("TOT_LENGTH")));
  run.value_to_gui("tot_length");
  set_points_active(run, false);
}

void start_point_input(DialogRun& run) {
  set_points_active(run, true);
  // The live feedback starts at the last point (or inside an open spline).
  LAOBJ* fback = lisp::nil();
  if (table_rows() > 0) fback = lisp::list({kcall("GET-CABLE-POINT", {kw("LAST")}), lisp::nil()});
  run.set_local("fback-points", fback);
}

std::string check_component(DialogRun& run) {
  std::string next = "points";
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*"))) return next;
  if (frame::truthy(run.local("3d-copilot-edit")))
    next = "call_edit_point";
  else if (frame::truthy(run.local("3d-copilot-i-edit")))
    next = "call_edit_i_point";
  if (next != "points") host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-POINTS"), kw("IGNOREPIN"), lisp::t()});
  return next;
}

// ------------------------------------------------------------------ start and cable data

double stored_revision(LAOBJ* rev) {
  if (!lisp::is_string(rev)) return 0.0;
  std::string s = lisp::to_utf8(rev);
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return 0.0;
  s = s.substr(b, e - b + 1);
  // Decimal digits with at most one point and an optional sign: anything
  // else (reader syntax included) is no revision.
  bool digit = false, point = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == '-' || c == '+') && i == 0) {
    } else {
      return 0.0;
    }
  }
  return digit ? std::strtod(s.c_str(), nullptr) : 0.0;
}

CheckResult is_kro_cable_editable(LAOBJ* part) {
  LAOBJ* data = kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()});
  LAOBJ* props = lisp::plist_get(data, kw("PROP_LIST"));
  LAOBJ* uid = lisp::plist_get(props, kw("SHAPE-UID"));
  double rev = stored_revision(lisp::plist_get(props, kw("LUMOCABLEREV")));
  LAOBJ* fn = host_call("HOST-READ-LOGICAL-TABLE-CELL", {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"),
                                                         lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FUNCTION")});
  if (frame::truthy(fn) || rev <= 5.0) return CheckResult::ok();
  LAOBJ* text = kcall("KRO-DISPLAY-ERROR", {kw("NOT-EDITABLE-CABLE"), kw("DISPLAY"), lisp::nil(), kw("PARAM"), uid});
  return CheckResult::with_status(kw("ERROR"), text);
}

CheckResult is_kro_cable_obj(LAOBJ* part) {
  if (lisp::is_string(part)) return CheckResult::ok();
  if (is_sel_item(part) && frame::truthy(host_call("HOST-INQ-EMPTY-PART-P", {part}))) return CheckResult::ok();
  LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {part});
  // The cable found decides: a member of a cable assembly is judged by the
  // assembly that carries the data.
  if (frame::truthy(found)) return is_kro_cable_editable(found);
  return CheckResult::with_status(kw("ERROR"),
                                  kcall("KRO-DISPLAY-ERROR", {kw("NOT-A-CABLE"), kw("DISPLAY"), lisp::nil()}));
}

void set_cable_state(DialogRun& run, bool show_feedback) {
  kcall("TURN-CABLE-LINE-FEEDBACK-OFF");
  run.set_local("cable_state", host_call("HOST-SET-MODEL-CHECKPOINT"));
  if (show_feedback) kcall("TURN-CABLE-LINE-FEEDBACK-ON");
}

void undo_cable_state(DialogRun& run) {
  set_kro_var(kw("LBL-FEEDBACK"), lisp::nil());
  run.set("col_rot_exp", lisp::nil());
  run.value_to_gui("col_rot_exp");
  LAOBJ* checkpoint = run.local("cable_state");
  if (frame::truthy(checkpoint)) host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
  set_kro_var(kw("I-PTS"), lisp::nil());
  set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());
}

namespace {

void init_cable_data(DialogRun& run, LAOBJ* part, bool initializing) {
  auto read = [&] {
    if (frame::truthy(kcall("KRO-READ-CABLE-DATA", {part})))
      need_cable_build(run, false);
    else
      show_error(format("No Rigid Cable attributes attached to ~a", {host_call("HOST-INQ-OBJ-BASENAME", {part})}));
  };
  bool has_data = is_sel_item(part) && frame::truthy(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}));
  bool same = frame::truthy(kcall("SAME-KRO-CABLE-PART", {part}));
  if (initializing) {
    if (same) {
    } else if (has_data) {
      read();
    } else {
      kcall("INIT-CABLE-VARS");
    }
  } else {
    if (has_data)
      read();
    else if (same || frame::truthy(kvalue("*KRO-USE-PREVIOUS-CABLEDATA*"))) {
    } else
      kcall("INIT-CABLE-VARS");
  }
  update_cable_matl_var(run);
}

void init_var_visibility(DialogRun& run) {
  if (frame::truthy(run.local("ui_initialized"))) return;
  struct Entry {
    const char* var;
    bool enable, flag;
  };
  static const Entry entries[] = {
      {"mtbar_mode", true, true},      {"check_rules", true, true},  {"creator", true, true},
      {"create_date", true, true},     {"part_number", true, true},  {"part_rev", true, true},
      {"cable_dia_vals", true, false}, {"bend_rad", true, false},    {"conn1", true, false},
      {"conn2", true, false},          {"points", true, false},      {"build_cbl", true, false},
      {"write_bnd", true, true},       {"col_rot_exp", true, false}, {"cable_col", true, false},
      {"cable_material", true, false}, {"conn1_col", true, false},   {"conn1_rot", true, false},
      {"conn2_col", true, false},      {"conn2_rot", true, false},   {"shape_rot", true, false},
      {"build_method", true, false},   {"bnd_file", true, true},     {"copilot_autodir", false, true},
      {"cable_feedback", false, true},
  };
  LAOBJ* visible = kvalue("*KRO-UI-VISIBLE*");
  for (const Entry& e : entries) {
    host::dialogs::GuiOptions o;
    if (e.enable) o.enable = true;
    if (e.flag) {
      o.visible = frame::truthy(lisp::plist_get(visible, kw(text::upper(e.var))));
    }
    run.set_variable_status(e.var, o);
  }
  run.set_local("ui_initialized", lisp::t());
}

void show(DialogRun& run, const char* var, LAOBJ* value) {
  run.set(var, value);
  run.value_to_gui(var);
}

void init_dialog_vars_with_cable_vars(DialogRun& run, bool initializing) {
  show(run, "creator", get_cable_var(kw("CREATOR")));
  show(run, "create_date", get_cable_var(kw("CREATE_DATE")));
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  show(run, "part_number", is_sel_item(part) ? host_call("HOST-INQ-OBJ-CONTENTS-NAME", {part}) : lisp::nil());
  show(run, "part_rev", get_cable_var(kw("PART_REV")));
  LAOBJ* dia = kcall("FORMAT-CABLE-DIA", {get_cable_var(kw("SHAPE-UID")), get_cable_var(kw("CABLE_DIA"))});
  run.set_local("cable_dia", dia);
  LAOBJ* size = lisp::nth(kcall("EXTRACT-CABLE-DIA", {dia}), 1);
  show(run, "cable_dia_vals", lisp::is_nil(size) ? lisp::string("") : size);
  LAOBJ* rad =
      frame::fbound(ksym("KRO-GET-CURR-BEND-RAD")) ? kcall("KRO-GET-CURR-BEND-RAD") : get_cable_var(kw("BEND_RAD"));
  show(run, "bend_rad", rad);
  for (const char* conn : {"conn1", "conn2"}) {
    LAOBJ* value = get_cable_var(kw(text::upper(conn)));
    run.set(conn, value);
    run.set_indicator(conn, frame::truthy(value));
    run.value_to_gui(conn);
  }
  show(run, "write_bnd", kcall("DEFAULT-BND-FILE", {run.get("part_number")}));
  for (const char* key :
       {"cable_col", "cable_material", "conn1_col", "conn1_rot", "conn2_col", "conn2_rot", "shape_rot"}) {
    show(run, key, get_cable_var(kw(text::upper(key))));
  }
  run.set("tot_length", get_cable_var(kw("TOT_LENGTH")));
  LAOBJ* method = get_cable_var(kw("BUILD_METHOD"));
  show(run, "build_method", lisp::is_nil(method) ? kvalue("*KRO-DEFAULT-BUILD-METHOD*") : method);
  if (initializing) set_phy_len_mode(run, frame::truthy(kcall("KRO-PHY-LEN-MODE")));
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  if (frame::truthy(uid))
    host_call("HOST-SET-RANGE-CONTROL-SELECTED-ITEM",
              {lisp::string("KRO-SHAPE-RA"), kw("ITEM"), uid, kw("CALLACTION"), lisp::t()});
}

// Whether the shape draws its section for these size values: drawn on a
// trial profile at the origin, which goes again with everything the draw
// changed.
bool size_draws(LAOBJ* uid, LAOBJ* params) {
  lisp::Ref held_uid(uid), held_params(params);
  // A shape without a function draws nothing and refuses nothing.
  if (!frame::truthy(host_call(
          "HOST-READ-LOGICAL-TABLE-CELL",
          {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), held_uid}), kw("COLUMN"), kw("FUNCTION")})))
    return true;
  lisp::Ref old_shape(get_kro_var(kw("OLD-SHAPE"))), old_params(get_kro_var(kw("OLD-SHAPE-PARAMS")));
  auto vec = [](int x, int y, int z) {
    return frame::call(oli("MAKE-GPNT3D"),
                       {kw("X"), lisp::integer(x), kw("Y"), lisp::integer(y), kw("Z"), lisp::integer(z)});
  };
  lisp::Ref origin(vec(0, 0, 0));
  lisp::Ref dir(vec(0, 0, 1));
  lisp::Ref checkpoint(host_call("HOST-SET-MODEL-CHECKPOINT"));
  lisp::Result drawn =
      lisp::call(ksym("KRO-DRAW-PROFILE"), {kw("SHAPE-UID"), held_uid, kw("SHAPE-ANGLE"), lisp::integer(0),
                                            kw("SHAPE-PARAMS"), held_params, kw("ORIGIN"), origin, kw("DIR"), dir});
  host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
  set_kro_var(kw("OLD-SHAPE"), old_shape);
  set_kro_var(kw("OLD-SHAPE-PARAMS"), old_params);
  lisp::checked(drawn, "kro-draw-profile");
  return frame::truthy(drawn.value());
}

// The shape cannot carry the path's arcs and splines.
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

}  // namespace

void set_cable_params(DialogRun& run, LAOBJ* part, bool initializing) {
  lisp::Ref held(part);
  init_cable_data(run, part, initializing);
  if (lisp::is_nil(part)) return;
  init_var_visibility(run);
  kcall("SET-KRO-CABLE-VAR-PART", {part});
  init_dialog_vars_with_cable_vars(run, initializing);
  update_points(run);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  update_len_display(run);
  kcall_if_defined("TOGGLE-SPLINE-UI", {get_cable_var(kw("SHAPE-UID"))});
  if (!confirm_spline_conversion_reqd(get_cable_var(kw("SHAPE-UID"))).is("OK"))
    host_call("HOST-PUT-BUFFER", {format(":CABLE_DIA_VALS ~S", {get_cable_var(kw("CABLE_DIA"))})});
  if (is_status(kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SEG-TYPE")}), "SPLINE-ARC") &&
      frame::fbound(ksym("TOGGLE-SPLINE-MODE")))
    kcall("TOGGLE-SPLINE-MODE", {kw("APPEND-SPLINE")});
}

void init_action(DialogRun& run) {
  for (const char* local :
       {"cable_state", "prompt_user_if_needed", "ui_initialized", "confirmation_mesg", "point-feedback", "fback-points",
        "mtbar-options", "3d-copilot-edit", "3d-copilot-i-edit", "points-active", "dialog_cancelled", "prev_cable_dia",
        "prev_cable_dia_vals", "cable_dia_after_input", "cable_dia", "cable_matl_range"})
    run.set_local(local, lisp::nil());
  run.set_local("dynamic-feedback", lisp::nil());
  using host::dialogs::GuiOptions;
  auto status = [&](const char* var, LAOBJ* value, std::optional<bool> enable, std::optional<bool> optional,
                    std::optional<bool> visible) {
    run.set(var, value);
    GuiOptions o;
    o.enable = enable;
    o.optional = optional;
    o.visible = visible;
    run.value_to_gui(var, o);
  };
  LAOBJ* nil = lisp::nil();
  status("mtbar_mode", kvalue("*KRO-MTBAR-MODE*"), false, false, false);
  status("check_rules",
         kcall("KRO-SET-CHECK-DESIGN-RULES", {kvalue("*KRO-CHECK-DESIGN-RULES*"), kw("USER"), lisp::t()}), false, false,
         false);
  // The cable to start with: the current part when it is empty or a cable
  // the dialog may edit.
  LAOBJ* part = nil;
  LAOBJ* current = host_call("HOST-INQ-CURR-PART");
  if (frame::truthy(current)) {
    LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {current});
    if (frame::truthy(found) && is_kro_cable_obj(found).is("OK")) part = found;
  }
  lisp::Ref start_part(part);
  status("cable_part", part, std::nullopt, false, std::nullopt);
  status("creator", nil, false, true, true);
  status("create_date", nil, false, false, true);
  status("part_number", nil, false, true, true);
  status("part_rev", nil, false, false, true);
  run.set_dialog_title("Rigid Cables");
  status("cable_dia_vals", nil, false, false, std::nullopt);
  status("bend_rad", nil, false, false, std::nullopt);
  for (const char* conn : {"conn1", "conn2"}) {
    run.set_indicator(conn, false);
    status(conn, nil, false, true, std::nullopt);
  }
  status("cable_material", nil, false, true, false);
  status("tot_length", lisp::integer(0), std::nullopt, false, std::nullopt);
  status("ref_cable", nil, std::nullopt, true, std::nullopt);
  status("bnd_file", nil, false, true, std::nullopt);
  status("insert_point", nil, std::nullopt, false, false);
  status("insert_interpolation_point", nil, std::nullopt, false, false);
  status("points", nil, false, true, std::nullopt);
  status("build_method", kw("PART"), false, false, std::nullopt);
  status("build_cbl", nil, false, false, std::nullopt);
  status("write_bnd", nil, false, true, true);
  status("col_rot_exp", nil, false, false, std::nullopt);
  LAOBJ* comp_table = kcall("GENERATE-TABLE-NAME", {get_cable_var(kw("SHAPE-UID")), kw("OBJ-TYPE"), kw("COMPONENT")});
  status("components", nil, frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {comp_table})), true, std::nullopt);
  LAOBJ* colour = host_call("HOST-INQ-DEFAULT-PART-COLOR");
  for (const char* col : {"cable_col", "conn1_col", "conn2_col"}) status(col, colour, false, false, std::nullopt);
  for (const char* rot : {"conn1_rot", "conn2_rot", "shape_rot"}) status(rot, nil, false, true, std::nullopt);
  LAOBJ* dirs = kvalue("*KRO-GLOBAL-COPILOT-DIR*");
  bool autodir =
      lisp::is_nil(lisp::plist_get(dirs, kw("FIRST-DIR"))) && lisp::is_nil(lisp::plist_get(dirs, kw("SECOND-DIR")));
  status("copilot_autodir", frame::boolean(autodir), true, true, false);
  status("cable_feedback", kvalue("*KRO-DISPLAY-CABLE-PATH-ONLY*"), true, true, false);
  set_cable_state(run, false);
  set_cable_params(run, run.get("cable_part"), true);
}

// ------------------------------------------------------------------ checks

CheckResult check_cable_part(DialogRun& run, LAOBJ* value) {
  if (lisp::is_string(value)) {
    std::string name = lisp::to_utf8(value);
    std::size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? "/" : name.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (slash == std::string::npos) name = "/" + name;
    auto refuse = [&](const char* text) {
      run.set("cable_part", lisp::nil());
      run.value_to_gui("cable_part");
      return CheckResult::error(text);
    };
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
  if (!size_draws(uid, params)) return CheckResult::with_status(kw("ERROR"));
  run.set_local("pending-shape-params", params);
  return confirm_spline_conversion_reqd(uid);
}

CheckResult check_bend_radius(DialogRun&, LAOBJ* radius) {
  // Zero keeps the corners sharp; a radius below it bends nothing.
  if (!lisp::is_real(radius) || lisp::to_double(radius) < 0.0)
    return CheckResult::error("The bend radius cannot be negative: enter a positive radius");
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  lisp::Result valid = kvalues("KRO-VALID-TABLE-VALUE", {table, kw("BEND_RAD"), radius});
  if (!is_status(valid.value(), "OK")) return from_values(valid);
  if (frame::truthy(kcall("KRO-GET-MULTI-BEND-MODE"))) return CheckResult::ok();
  LAOBJ* v = kcall("KRO-CHECK-FOR-VIOLATION", {lisp::nil(), kw("BEND-RAD"), radius});
  if (is_status(v, "OK")) return CheckResult::ok();
  return CheckResult::with_status(kw("ERROR"), lisp::nth(v, 1));
}

CheckResult check_insert_point(DialogRun& run, LAOBJ* point) {
  LAOBJ* n = kcall("KRO-GET-SELECTED-ROW-NUM");
  if (lisp::is_nil(n)) n = kcall("CHECK-POINT", {point});
  if (lisp::is_integer(n)) n = lisp::integer(lisp::to_integer(n) + 1);
  LAOBJ* v = kcall("KRO-CHECK-FOR-VIOLATION", {point, kw("INDEX"), n, kw("INSERT-MODE"), n});
  run.set_local("confirmation_mesg", v);
  if (is_status(v, "OK")) return CheckResult::ok();
  LAOBJ* key = lisp::car(v);
  LAOBJ* text = lisp::nth(v, 1);
  if (is_status(key, "ERROR") || (is_status(key, "DUPLICATED_POINT") && table_rows() == 1))
    return CheckResult::with_status(kw("ERROR"), text);
  run.set_local("confirmation_mesg", text);
  return CheckResult::confirm();
}

CheckResult check_add_point(DialogRun& run, LAOBJ* value) {
  LAOBJ* p = lisp::is_cons(value) ? lisp::car(value) : value;
  if (!is_point(p)) return CheckResult::with_status(kw("ERROR"));
  lisp::Ref q(host_call("HOST-VEC-ADD", {p, get_kro_var(kw("PICK_OFFSET"))}));
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*"))) {
    // The mini toolbar takes picks on the path as they are; a point that
    // repeats the last one is refused as in table mode.
    if (!lisp::is_nil(path_vertex_at(p)) || table_rows() == 0) return CheckResult::ok();
    lisp::Ref last(kcall("GET-CABLE-POINT", {kw("LAST")}));
    if (!frame::truthy(host_call("HOST-VEC-EQUAL-P", {q, last}))) return CheckResult::ok();
    return check_insert_point(run, q);
  }
  if (!lisp::is_nil(path_vertex_at(q))) return CheckResult::ok();
  return check_insert_point(run, q);
}

CheckResult check_insert_i_point(DialogRun&, LAOBJ* point) {
  lisp::Ref s(kcall("CHECK-POINT", {point}));
  lisp::Ref sub(lisp::is_integer(s) ? kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {s}) : lisp::nil());
  if (!frame::truthy(sub)) return CheckResult::error("Point does not lie on bspline");
  // The spline's own points (its start, its interpolation points and its
  // end) are no new points of it: a second point on one of them leaves a
  // path without a direction there.
  std::vector<lisp::Ref> own = lisp::to_vector(sub);
  own.emplace_back(kcall("GET-CABLE-POINT", {s}));
  for (const lisp::Ref& q : own)
    if (frame::truthy(host_call("HOST-VEC-EQUAL-P", {point, q})))
      return CheckResult::error("The spline already has this point: pick a point between its points");
  return CheckResult::ok();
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
  undo_cable_state(run);
  LAOBJ* value = run.get("cable_part");
  if (is_sel_item(value)) {
    LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {value});
    if (frame::truthy(found)) run.set("cable_part", found);
  }
  run.value_to_gui("cable_part");
  reset_user_vars(run, "CABLE_PART");
  set_cable_params(run, run.get("cable_part"), false);
}

void after_cable_dia_vals(DialogRun& run) {
  if (!frame::truthy(run.local("cable_dia_after_input"))) return;
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  // The size is taken: its shape parameters become the cable's.
  if (frame::truthy(run.local("pending-shape-params")))
    set_cable_var(kw("CURRENT-SHAPE-PARAMS"), run.local("pending-shape-params"));
  run.set_local("pending-shape-params", lisp::nil());
  LAOBJ* dia = kcall("FORMAT-CABLE-DIA", {uid, run.get("cable_dia_vals")});
  run.set_local("cable_dia", dia);
  reset_user_vars(run, "CABLE_DIA_VALS");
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
}

void after_bend_rad(DialogRun& run) {
  set_cable_var(kw("BEND_RAD"), run.get("bend_rad"));
  reset_user_vars(run, "BEND_RAD");
  kcall("KRO-UPDATE-CABLE-FEEDBACK");
  update_len_display(run);
  need_cable_build(run, true);
}

namespace {

void add_point_to_table(DialogRun& run, LAOBJ* q) {
  LAOBJ* rad = run.get("bend_rad");
  LAOBJ* spline = get_kro_var(kw("SPLINE-MODE"));
  LAOBJ* x = coord(q, "GPNT3D-X");
  LAOBJ* y = coord(q, "GPNT3D-Y");
  LAOBJ* z = coord(q, "GPNT3D-Z");
  long rows = table_rows();
  if (!lisp::is_integer(spline) || rows == 0) {
    kcall("KRO-INSERT-POINTS-TABLE-ROW", {kw("POSITION"), kw("BOTTOM"), kw("X"), x, kw("Y"), y, kw("Z"), z, kw("RAD"),
                                          rad, kw("SEG-TYPE"), kw("LINE")});
    return;
  }
  LAOBJ* sub = lisp::list({q});
  if (lisp::to_integer(spline) == 0) {
    kcall_if_defined("SET-SPLINE-APPEND-MODE", {lisp::t()});
  } else {
    std::vector<lisp::Ref> points = lisp::to_vector(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {lisp::integer(rows - 1)}));
    points.emplace_back(q);
    sub = lisp::list(points);
    if (rows > 1) kcall("KRO-REMOVE-LTAB-ROW", {lisp::integer(rows - 1)});
  }
  lisp::Ref held(sub);
  set_kro_var(kw("SPLINE-MODE"), lisp::integer(static_cast<long long>(lisp::length(sub))));
  kcall("KRO-INSERT-POINTS-TABLE-ROW", {kw("POSITION"), kw("BOTTOM"), kw("X"), x, kw("Y"), y, kw("Z"), z, kw("RAD"),
                                        rad, kw("SUB-POINTS"), sub, kw("SEG-TYPE"), kw("SPLINE-ARC")});
}

void insert_row_above(DialogRun& run, LAOBJ* target, LAOBJ* q) {
  kcall("KRO-INSERT-POINTS-TABLE-ROW",
        {kw("POSITION"), kw("ABOVE-SPECIFIC"), kw("ROW"), target, kw("X"), coord(q, "GPNT3D-X"), kw("Y"),
         coord(q, "GPNT3D-Y"), kw("Z"), coord(q, "GPNT3D-Z"), kw("RAD"), run.get("bend_rad"), kw("SEG-TYPE"),
         kw("LINE")});
  run.set_local("3d-copilot-edit", target);
  kcall("SET-POINT-SELECTION-CMDS-INSENSITIVE");
}

void insert_i_point_data(LAOBJ* row, LAOBJ* edge, LAOBJ* point) {
  LAOBJ* sub = kcall("CALC-I-POINT-DATA", {row, edge, point});
  kcall("KRO-WRITE-SUBPOINTS-TO-LTAB", {row, sub, kw("S-TYPE"), kw("SPLINE-ARC")});
}

void add_point_orig(DialogRun& run, LAOBJ* p) {
  lisp::Ref snapshot(kcall("MAKE-POINTS-LIST", {lisp::nil()}));
  lisp::Ref selected(kcall("KRO-GET-SELECTED-ROW-NUM"));
  lisp::Ref q(host_call("HOST-VEC-ADD", {p, get_kro_var(kw("PICK_OFFSET"))}));
  lisp::Ref vertex(path_vertex_at(q));
  if (!lisp::is_nil(vertex)) {
    LAOBJ* attr = kcall("INQ-FEEDBACK-ATTR", {vertex});
    if (frame::truthy(lisp::plist_get(attr, kw("SUB-POINT"))))
      run.set_local("3d-copilot-i-edit", vertex);
    else
      run.set_local("3d-copilot-edit", lisp::plist_get(attr, kw("SEGMENT")));
    return;
  }
  lisp::Ref target(selected);
  bool spline = false;
  lisp::Ref edge;
  if (lisp::is_nil(selected)) {
    lisp::Result seg = kvalues("CHECK-POINT", {q});
    if (lisp::is_integer(seg.value())) {
      long s = static_cast<long>(lisp::to_integer(seg.value()));
      edge = lisp::Ref(second_value(seg));
      run.set_local("point-feedback", q);
      spline = frame::truthy(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {seg.value()}));
      run.set_local("3d-copilot-edit", lisp::integer(s - 1));
      host_call("HOST-PUT-BUFFER", {lisp::string(":cable_points :point-fback")});
      target = lisp::Ref(seg.value());
    }
  }
  LAOBJ* table = kvalue("*KRO-POINTS-TABLE*");
  host_call("HOST-LOGICAL-TABLE-SUSPEND-DISPLAY-TABLE-UPDATES", {table});
  if (lisp::is_nil(target))
    add_point_to_table(run, q);
  else if (!spline)
    insert_row_above(run, target, q);
  else
    insert_i_point_data(target, edge, q);
  host_call("HOST-LOGICAL-TABLE-RESUME-DISPLAY-TABLE-UPDATES", {table});
  if (frame::truthy(kcall("TURN-CABLE-POINTS-FEEDBACK-ON"))) {
    update_len_display(run);
    need_cable_build(run, true);
  } else {
    kcall("KRO-RESTORE-POINTS", {snapshot});
  }
  if (frame::truthy(control_call("HOST-TOGGLEBUTTON-SET-P", "KRO-POINTS-32-TB"))) {
    set_kro_var(kw("PICK_OFFSET"), frame::call(oli("MAKE-GPNT3D"), {kw("X"), lisp::integer(0), kw("Y"),
                                                                    lisp::integer(0), kw("Z"), lisp::integer(0)}));
    host_call("HOST-SET-TEXT-CONTROL-VALUE", {lisp::string("KRO-POINTS-32-TX"), kw("TEXT"), lisp::string("0,0,0")});
  }
}

}  // namespace

void after_points(DialogRun& run, bool without_feedback) {
  if (!without_feedback) end_point_input(run);
  LAOBJ* value = run.get("points");
  LAOBJ* p = lisp::is_cons(value) ? lisp::car(value) : value;
  lisp::Ref held(p);
  if (frame::truthy(kvalue("*KRO-MTBAR-MODE*")) && frame::fbound(ksym("ADD-POINT-MTBAR")))
    kcall("ADD-POINT-MTBAR", {p});
  else
    add_point_orig(run, p);
}

void after_insert_point(DialogRun& run) {
  lisp::Ref p(run.get("insert_point"));
  lisp::Ref target(kcall("KRO-GET-SELECTED-ROW-NUM"));
  if (lisp::is_nil(target)) {
    LAOBJ* s = kcall("CHECK-POINT", {p});
    if (lisp::is_integer(s)) {
      target = lisp::Ref(s);
      run.set_local("point-feedback", p);
      host_call("HOST-PUT-BUFFER", {lisp::string(":cable_points :point-fback")});
    }
  }
  if (frame::truthy(target)) insert_row_above(run, target, p);
  need_cable_build(run, true);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  update_len_display(run);
}

void after_insert_i_point(DialogRun& run) {
  lisp::Ref p(run.get("insert_interpolation_point"));
  lisp::Result seg = kvalues("CHECK-POINT", {p});
  if (lisp::is_integer(seg.value())) insert_i_point_data(seg.value(), second_value(seg), p);
  need_cable_build(run, true);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  update_len_display(run);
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
    LAOBJ* p = run.local("point-feedback");
    if (is_point(p)) kcall("KRO-SHOW-FEEDBACK-POINT", {lisp::list({p})});
  } else if (o == "ENABLE-MULTI-RAD" || o == "DISABLE-MULTI-RAD") {
    bool on = o == "ENABLE-MULTI-RAD";
    kcall_if_defined("KRO-SET-MULTI-BEND-MODE", {frame::boolean(on)});
    set_kro_var(kw("ALLOW-MULTIPLE-BENDS"), frame::boolean(on));
    kcall("KRO-UPDATE-CABLE-FEEDBACK", {kw("UPDATE-SHAPE"), frame::boolean(on)});
    host_call("HOST-REQUEST-REDRAW-VP");
  } else if (o == "UPDATE-SHAPE") {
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
      show_error(lisp::string("The path has no points: there is nothing to convert to a polyline"));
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
    show_error(format("Unknown CABLE_POINTS option ~A", {option}));
  }
}

void after_cable_material(DialogRun& run) {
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
}

void append_point_to_table(DialogRun& run, LAOBJ* q) { add_point_to_table(run, q); }

}  // namespace cables::main_dialog
