#include "cables/dialogs/main/rigid_cable_start.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cables/build/profile.h"
#include "cables/build/solid_measure.h"
#include "cables/build/sweep_trial.h"
#include "cables/dialogs/curves/rigid_cable_export_curve.h"
#include "cables/dialogs/main/colour_fields.h"
#include "cables/dialogs/main/connector_fields.h"
#include "cables/dialogs/main/field_calls.h"
#include "cables/dialogs/main/held_items.h"
#include "cables/dialogs/main/opening_held.h"
#include "cables/dialogs/main/radius_advice.h"
#include "cables/dialogs/main/rigid_cable_build.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/dialogs/main/stored_measures.h"
#include "cables/dialogs/main/unstamped_clauses.h"
#include "cables/model/bend_radius_rule.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_components.h"
#include "cables/model/stored_record.h"
#include "cables/model/stored_rows.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/error_text.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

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
  // Data that cannot be read at all are refused here, where the part is
  // picked, rather than when the dialog loads them.
  if (LAOBJ* unreadable = stored_data_refusal(part); !lisp::is_nil(unreadable))
    return CheckResult::with_status(kw("ERROR"), unreadable);
  LAOBJ* data = kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()});
  // The shape the cable opens with: a stored one missing or refused is the
  // one its build's stamp names.
  lisp::Ref props(stored_record::mended_shape(lisp::plist_get(data, kw("PROP_LIST")), data).prop_list);
  LAOBJ* uid = lisp::plist_get(props, kw("SHAPE-UID"));
  double rev = stored_revision(lisp::plist_get(props, kw("LUMOCABLEREV")));
  LAOBJ* fn = host_call("HOST-READ-LOGICAL-TABLE-CELL", {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"),
                                                         lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FUNCTION")});
  if (frame::truthy(fn) || rev <= 5.0) return CheckResult::ok();
  if (lisp::is_nil(uid))
    return CheckResult::with_status(kw("ERROR"),
                                    kcall("KRO-DISPLAY-ERROR", {kw("NO-SHAPE-CABLE"), kw("DISPLAY"), lisp::nil()}));
  LAOBJ* text = kcall("KRO-DISPLAY-ERROR", {kw("NOT-EDITABLE-CABLE"), kw("DISPLAY"), lisp::nil(), kw("PARAM"), uid});
  return CheckResult::with_status(kw("ERROR"), text);
}

CheckResult is_kro_cable_obj(LAOBJ* part) {
  if (lisp::is_string(part)) return CheckResult::ok();
  // An empty part is where a new cable is built; one that carries a stored
  // record opens it, and is judged as any cable is.
  if (is_sel_item(part) && frame::truthy(host_call("HOST-INQ-EMPTY-PART-P", {part})) && lisp::is_nil(cable_obj_p(part)))
    return CheckResult::ok();
  LAOBJ* found = kcall("FIND-KRO-CABLE-OBJ", {part});
  // The cable found decides: a member of a cable assembly is judged by the
  // assembly that carries the data.
  if (frame::truthy(found)) return is_kro_cable_editable(found);
  return CheckResult::with_status(kw("ERROR"),
                                  kcall("KRO-DISPLAY-ERROR", {kw("NOT-A-CABLE"), kw("DISPLAY"), lisp::nil()}));
}

CheckResult check_stored_size_mended(DialogRun& run) {
  LAOBJ* part = run.get("cable_part");
  // A size chosen in this run, or a build, mends it; so does the size kept
  // in its place (the one its solid was built at, else one of its shape's
  // catalog), which OK builds. Only a cable that kept no size cannot be
  // built.
  if (frame::truthy(run.local("size-chosen")) || !is_sel_item(part) || lisp::is_nil(stored_size_refused(part)) ||
      !lisp::is_nil(get_cable_var(kw("CURRENT-SHAPE-PARAMS"))))
    return CheckResult::ok();
  return CheckResult::error(
      "The cable's stored size is refused: choose a size and build the cable before OK, or cancel to leave the "
      "cable as it was");
}

void set_cable_state(DialogRun& run, bool show_feedback) {
  // The cable taken anew stands at its own angles.
  forget_refused_turns(run);
  kcall("TURN-CABLE-LINE-FEEDBACK-OFF");
  run.set_local("cable_state", host_call("HOST-SET-MODEL-CHECKPOINT"));
  // Curves exported before the checkpoint stay with it.
  take_curves_exported();
  run.set_local("curves-exported", lisp::nil());
  note_fields_kept(run);
  if (show_feedback) kcall("TURN-CABLE-LINE-FEEDBACK-ON");
}

// The labels and the interpolation-point markers are ended, not only
// forgotten: a label or marker whose handle is dropped would stay on screen
// for good. The labels' anchors are looked for in the wire the return gave
// back, and are simply gone where it has none.
void undo_cable_state(DialogRun& run) {
  run.set("col_rot_exp", lisp::nil());
  run.value_to_gui("col_rot_exp");
  LAOBJ* checkpoint = run.local("cable_state");
  if (frame::truthy(checkpoint)) host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
  kcall("DELETE-LBL-CMP-FDBK");
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("I-PTS")});
  set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());
}

namespace {

// The record weighed against the stamp of what its solid was built from:
// what differs is kept for the message once the path is drawn. Rows the
// reading named and mended (a missing radius) are named already. Answers
// whether the part holds the very solid its stamp describes.
bool weigh_against_solid(DialogRun& run, LAOBJ* part) {
  built_stamp::Weighed w = built_stamp::weigh(part);
  std::vector<lisp::Ref> clauses;
  // A member of its assembly deleted while no dialog ran: the build makes
  // it anew.
  const std::vector<std::string> gone = built_stamp::missing_members(part);
  if (!gone.empty()) {
    std::string list;
    for (std::size_t i = 0; i < gone.size(); ++i)
      list += (i == 0 ? "" : i + 1 == gone.size() ? " and " : ", ") + gone[i];
    clauses.emplace_back(
        lisp::string(list + " of its assembly " + (gone.size() == 1 ? "no longer exists" : "no longer exist")));
  }
  // A record its build stamped on a part that holds no solid (the solid
  // deleted, or the record put on an empty part): the build makes it.
  // One without a stamp there was never built (a record a caller put on a
  // part): it is due for its first build.
  const bool empty = !solid_members::is_assembly(part) && truthy(host_call("HOST-INQ-EMPTY-PART-P", {part}));
  const bool no_solid = w.stamped && empty;
  if (no_solid) clauses.emplace_back(lisp::string(built_stamp::kNoSolidClause));
  run.set_local("never-built", frame::boolean(!w.stamped && empty));
  // One whose part holds a solid the build did not make (the record copied
  // onto another cable): the build makes the record's.
  if (w.other_solid) clauses.emplace_back(lisp::string(built_stamp::kOtherSolidClause));
  for (const std::string& c : w.clauses) clauses.emplace_back(lisp::string(c));
  stored_record::Mended rows =
      stored_record::mended_rows(lisp::plist_get(cable_obj_p(part), kw("POINTS")), get_cable_var(kw("BEND_RAD")));
  // Rows the reading named are named already. Rows it mended in silence (a
  // row without a radius takes the cable's) change nothing where, so
  // mended, they are the rows the build stored; otherwise the path was
  // changed after the build, and is named.
  LAOBJ* stamp = lisp::plist_get(cable_obj_p(part), kw("BUILT"));
  const bool mended_as_built =
      rows.changed && lisp::is_string(lisp::plist_get(stamp, kw("POINTS"))) &&
      built_stamp::rows_digest(rows.prop_list) == lisp::to_utf8(lisp::plist_get(stamp, kw("POINTS")));
  bool path = w.path && rows.messages.empty() && !mended_as_built;
  run.set_local("solid-clauses", lisp::list(clauses));
  // A path the record's rows were not found to change is still not the
  // solid's where no cable is built along it (weighed once it is drawn).
  run.set_local("solid-path", path ? lisp::t() : kw("UNLESS-UNBUILDABLE"));
  // A connector other than the one built counts another length: the path
  // is then weighed by its measures alone, as for a connector replaced.
  if (w.ends && lisp::is_nil(run.local("stored-length-replaced"))) run.set_local("stored-length-replaced", kw("ENDS"));
  // So does a bend radius other than the one built: the stamp's digest of
  // the rows weighs the path then, its length and measures (another radius
  // bends other lengths, none leaves the corners sharp) are not.
  if (w.bends) run.set_local("stored-length", lisp::nil());
  // Components other than built, weighed once the path is drawn against
  // those the stamp lists: an entry the reading mended to the built one is
  // named by it, one removed or added since the build is named here.
  lisp::Ref built_comps;
  run.set_local("solid-components", w.components && stored_record::built_components(cable_obj_p(part), &built_comps)
                                        ? lisp::list({built_comps.get()})
                                        : lisp::nil());
  // A record without a stamp is weighed by measuring its solid.
  run.set_local("solid-measure", frame::boolean(!w.stamped));
  // Rows the reading named (a curve's point off its segment's end) are not
  // named again by the length they change.
  run.set_local("rows-named", frame::boolean(!rows.messages.empty()));
  return w.stamped && !w.differs() && gone.empty() && !no_solid;
}

// Answers false when the part's stored cable could not be read: the cable
// state and the tables are then as they were, and the message says why.
bool init_cable_data(DialogRun& run, LAOBJ* part, bool initializing) {
  bool taken = true;
  // A value the record lacks is completed without a word; what the dialog
  // holds then differs from what is built too.
  bool completed = false;
  auto read = [&] {
    LAOBJ* record = is_sel_item(part) ? cable_obj_p(part) : lisp::nil();
    if (!lisp::is_nil(record) && lisp::is_nil(stored_record::record_refusal(record))) {
      stored_record::Mended shape = stored_record::mended_shape(lisp::plist_get(record, kw("PROP_LIST")), record);
      completed = shape.changed || stored_record::mended(shape.prop_list, record, part).changed;
    }
    lisp::Result r = lisp::call(ksym("KRO-READ-CABLE-DATA"), {part});
    if (!r.ok) {
      taken = false;
      std::string why = ::text::without_function_names(r.error);
      // The cable is named: the part picked may not be the one whose
      // record was read.
      const std::string unnamed = "The cable cannot be opened: ";
      if (why.rfind(unnamed, 0) == 0) why = why.substr(unnamed.size());
      LAOBJ* told = why.rfind("The cable ", 0) == 0
                        ? lisp::string(why)
                        : format("The cable ~A cannot be opened: ~A",
                                 {host_call("HOST-INQ-OBJ-BASENAME", {part}), lisp::string(why)});
      // A part given to the running dialog is refused; one the dialog
      // starts with is left out, and the dialog starts without it.
      if (initializing)
        show_error(told);
      else
        refuse_input(told);
    } else if (frame::truthy(r.value())) {
      // A stored value that is refused is not applied: the cable opens
      // with the value it takes instead, and says which. What the dialog
      // holds then differs from what is built, so it can be built.
      bool named = r.values.size() > 1 && lisp::is_string(r.values[1]);
      // The length the record says its cable was built with, weighed
      // against its path once the path is drawn.
      // (the record's own: the cable state's is remade at reading).
      LAOBJ* props = lisp::plist_get(cable_obj_p(part), kw("PROP_LIST"));
      run.set_local("stored-length", lisp::plist_get(props, kw("TOT_LENGTH")));
      // A stored value the length is counted with that the cable did not
      // take as stored (refused and replaced, or missing and completed)
      // changes the length and not the path: the stored length then counts
      // a value the cable no longer has.
      run.set_local("stored-length-replaced", length_values_replaced(props));
      run.set_local("stored-measures", path_measures());
      note_cable_as_found(run, part, weigh_against_solid(run, part));
      run.set_local("size-chosen", lisp::nil());
      // A value completed without a word marks the build due once the
      // solid is weighed: the record, so completed, is still weighed by its
      // solid, and one that is not its solid's is named.
      need_cable_build(run, named);
      run.set_local("completed-silently", frame::boolean(completed && !named));
      // A bend radius the record did not tell is weighed along the path
      // once it is drawn, and the message then names the one taken.
      bool defaulted = stored_record::bend_radius_defaulted(props, cable_obj_p(part));
      run.set_local("radius-defaulted", frame::boolean(defaulted));
      run.set_local("reading-said", defaulted && named ? r.values[1].get() : lisp::nil());
      if (named && !defaulted) show_error(r.values[1]);
    } else {
      show_error(format("No Rigid Cable attributes attached to ~a", {host_call("HOST-INQ-OBJ-BASENAME", {part})}));
    }
  };
  run.set_local("completed-silently", lisp::nil());
  run.set_local("due-as-completed", lisp::nil());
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
  return taken;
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
  note_fields_kept(run);
}

// How an opening message that names what the reading found ends: what OK
// does with the cable the dialog holds (see the definition).
// A stored cable whose stored length is not the length of the path its
// stored points make was not built along them: its record was changed
// after the build (a point moved, left out or added, a bend radius or
// sub-points changed). The dialog holds that path, not the solid's, so it
// says so and builds it: OK then stores the path it built and its length,
// never the record's points with a length nobody built. A stored value the
// length is measured with that was refused and replaced (a connector, the
// length mode, the bend radius) changes the length, and its own message
// names it: then the path's measures alone are weighed, for a replaced
// bend radius those it does not change.
// Answers whether it named the path.
bool stored_length_weighed(DialogRun& run) {
  lisp::Ref stored(run.local("stored-length"));
  lisp::Ref measures(run.local("stored-measures"));
  LAOBJ* replaced = run.local("stored-length-replaced");
  bool length_replaced = !lisp::is_nil(replaced);
  bool bends_replaced = lisp::eq(replaced, kw("BENDS"));
  run.set_local("stored-length", lisp::nil());
  run.set_local("stored-measures", lisp::nil());
  run.set_local("stored-length-replaced", lisp::nil());
  if (lisp::is_nil(stored.get()) || table_rows() == 0) return false;
  // Rows the path cannot draw were named by the preview: no length of
  // theirs to weigh, and OK refuses until they are mended.
  if (lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK"))) return false;
  if (frame::truthy(run.local("rows-named"))) {
    run.set_local("rows-named", lisp::nil());
    return true;
  }
  LAOBJ* now = get_cable_var(kw("TOT_LENGTH"));
  // A stored length that is no length names no length it was built with.
  if (std::string why = stored_record::value_problem(*stored_record::find_key("TOT_LENGTH"), stored.get(), lisp::nil());
      !why.empty()) {
    need_cable_build(run, true);
    show_error(lisp::string("The cable's stored length is refused: " + why + what_ok_does("along its points")));
    return true;
  }
  double a = lisp::to_double(stored.get());
  double b = lisp::is_real(now) ? lisp::to_double(now) : 0.0;
  auto same = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}); };
  // A length mode changed after the build (nothing the solid holds) leaves
  // the stored length the path's length in the other mode. A record without
  // one (an early release's) is counted in the electrical length, which its
  // stored length is then not.
  bool other_mode = false;
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  LAOBJ* record = is_sel_item(part) ? cable_obj_p(part) : lisp::nil();
  LAOBJ* props = lisp::is_cons(record) ? lisp::plist_get(record, kw("PROP_LIST")) : lisp::nil();
  if (lisp::is_real(now) && lisp::is_cons(props) && lisp::plist_has(props, kw("LENGTH_MODE"))) {
    LAOBJ* conn1 = get_cable_var(kw("CONN1"));
    LAOBJ* conn2 = get_cable_var(kw("CONN2"));
    bool physical = frame::truthy(kcall("KRO-PHY-LEN-MODE"));
    lisp::Ref nominal(kcall("KRO-MODE-LEN-TO-NOM-LEN", {now, frame::boolean(physical), conn1, conn2}));
    LAOBJ* other = kcall("KRO-NOM-LEN-TO-MODE-LEN", {nominal, frame::boolean(!physical), conn1, conn2});
    other_mode = lisp::is_real(other) && same(a, lisp::to_double(other));
  }
  // With a value the length is measured with replaced the lengths differ
  // by what it changes, which says nothing of the path: its measures alone
  // weigh it.
  if (length_replaced || other_mode || (lisp::is_real(now) && same(a, b))) {
    // The same length along another path (a point moved across the path,
    // a mirrored bend) shows in the rows' own measures.
    if (same_measures(measures.get(), path_measures(), bends_replaced)) return false;
    need_cable_build(run, true);
    show_error(
        lisp::string("The cable's stored points are not the path it was built along: the cable was changed "
                     "after it was built" +
                     what_ok_does("along its points")));
    return true;
  }
  need_cable_build(run, true);
  show_error(lisp::string("The cable's stored length " + real_length_with_unit(stored.get()) +
                          " is not the length of its stored points" +
                          (lisp::is_real(now) ? ", " + real_length_with_unit(now) : std::string()) +
                          ": the cable was changed after it was built" + what_ok_does("along its points")));
  return true;
}

// A cable opened with the bend radius a new cable of its shape starts with
// (the record told none it was built at) that its points do not build at:
// it takes the smallest radius that builds along them, and the reading's
// message names that one.
void buildable_radius_taken(DialogRun& run) {
  bool defaulted = frame::truthy(run.local("radius-defaulted"));
  lisp::Ref said(run.local("reading-said"));
  run.set_local("radius-defaulted", lisp::nil());
  run.set_local("reading-said", lisp::nil());
  if (!defaulted) return;
  lisp::Ref now(get_cable_var(kw("BEND_RAD")));
  // No radius at all is one a straight path builds at: it has no bend.
  const bool none_needed =
      lisp::is_nil(now) && straight_line(laid_table_path(), lisp::to_double(path_tangency_tolerance()));
  const LaidPath laid = laid_table_path();
  const double farthest = table_rows() >= 3 ? farthest_bend_reach(laid, bend_reaches(&laid)) : 0;
  if (table_rows() >= 3 && !none_needed && !radius_builds(now, farthest)) {
    for (double r : radii_to_try(farthest)) {
      lisp::Ref radius(lisp::real(r));
      if (!radius_builds(radius, farthest)) continue;
      set_cable_var(kw("BEND_RAD"), radius);
      show(run, "bend_rad", radius);
      // The rows that took the radius the cable opened with take this one,
      // as a row without one takes the cable's.
      for (long long i = 0, n = table_rows(); i < n; ++i) {
        LAOBJ* row = kcall("KRO-READ-FROM-LTAB", {lisp::integer(i), kw("RAD")});
        if (lisp::is_nil(row) ||
            (lisp::is_real(row) && lisp::is_real(now) && lisp::to_double(row) == lisp::to_double(now)))
          kcall("KRO-WRITE-TO-LTAB", {lisp::integer(i), kw("RAD"), radius});
      }
      kcall("KRO-UPDATE-CABLE-FEEDBACK");
      update_points(run);
      need_cable_build(run, true);
      // The stored length counts other bends: the corners alone are weighed.
      run.set_local("stored-length-replaced", kw("BENDS"));
      if (lisp::is_string(said)) {
        std::string text = lisp::to_utf8(said);
        const std::string was = "The cable takes " + stored_record::bend_radius_taken_text(now) + " until";
        if (std::size_t at = text.find(was); at != std::string::npos)
          text.replace(at, was.size(),
                       "The cable takes " + stored_record::bend_radius_taken_text(radius) +
                           ", the smallest bend radius its points build at, until");
        said = lisp::Ref(lisp::string(text));
      } else {
        said = lisp::Ref(lisp::string("The cable stores no bend radius its points build at: it takes " +
                                      stored_record::bend_radius_taken_text(radius) +
                                      ", the smallest that builds, until you choose another: build the cable to "
                                      "keep it."));
      }
      break;
    }
  }
  if (lisp::is_string(said)) show_error(said);
}

// The entries of comps of these numbers as a person names them, "component
// 1 (clip), component 2 (clip) and component 3 (clip)"; empty for none.
std::string entries_named(const std::vector<long long>& numbers, LAOBJ* comps) {
  std::vector<lisp::Ref> entries = lisp::to_vector(comps);
  std::string named;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const long long n = numbers[i];
    std::string label = solid_members::kind_words(kw("COMP" + std::to_string(n)));
    LAOBJ* name = n >= 1 && static_cast<std::size_t>(n) <= entries.size()
                      ? lisp::plist_get(entries[static_cast<std::size_t>(n - 1)], kw("COMPONENT"))
                      : lisp::nil();
    if (lisp::is_string(name)) label += " (" + lisp::to_utf8(name) + ")";
    named += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + label;
  }
  return named;
}

// A record that carries the stamp of its build is also weighed against it:
// a stored size, shape, profile angle or path that is not what the solid
// was built from (the whole path moved or turned, which no row measure
// shows, among them) is named, and the cable is due for a build.
void stored_path_weighed(DialogRun& run) {
  lisp::Ref clause_list(run.local("solid-clauses"));
  lisp::Ref solid_path(run.local("solid-path"));
  const bool measure = frame::truthy(run.local("solid-measure"));
  lisp::Ref components(run.local("solid-components"));
  const bool never_built = frame::truthy(run.local("never-built"));
  for (const char* local : {"solid-clauses", "solid-path", "solid-measure", "solid-components", "never-built"})
    run.set_local(local, lisp::nil());
  // A cable whose part holds no solid of its own was never built: no
  // length or solid of a build to weigh it against.
  if (never_built) {
    for (const char* local : {"stored-length", "stored-measures", "stored-length-replaced", "rows-named"})
      run.set_local(local, lisp::nil());
    need_cable_build(run, true);
    show_error(lisp::string(std::string("The cable has not been built: ") + built_stamp::kNoSolidClause +
                            what_ok_does("as it is stored")));
    return;
  }
  std::vector<std::string> clauses;
  for (LAOBJ* l = clause_list.get(); lisp::is_cons(l); l = lisp::cdr(l)) clauses.push_back(lisp::to_utf8(lisp::car(l)));
  bool path = lisp::eq(solid_path, lisp::t());
  // No solid was built along points no cable is built along (one point, two
  // at one place) or that cannot be drawn: such a record was changed after
  // its build, with or without the stamp that weighs its rows. (A record of
  // no points at all holds no path to weigh.)
  if (lisp::eq(solid_path, kw("UNLESS-UNBUILDABLE")) && table_rows() > 0)
    path = !points_refusal(kcall("GET-KRO-CABLE-VAR-PART")).empty() ||
           (table_rows() >= 2 && lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK")));
  const bool stored_length = !lisp::is_nil(run.local("stored-length"));
  if (lisp::is_cons(components) && !built_stamp::same_components(lisp::car(components), get_cable_var(kw("COMP-LIST"))))
    clauses.emplace_back(built_stamp::kComponentsClause);
  // The path, when its length or measures have not named it already.
  bool length_named = stored_length_weighed(run);
  // Components other than built that are the ones built and entries stored
  // and not built (a build's question answered no) are named each.
  std::string not_built;
  std::size_t not_built_count = 0;
  for (std::string& c : clauses) {
    if (c != built_stamp::kComponentsClause) continue;
    const std::vector<long long> numbers =
        built_stamp::entries_not_built(get_cable_var(kw("COMP-LIST")), cable_obj_p(kcall("GET-KRO-CABLE-VAR-PART")));
    not_built_count = numbers.size();
    not_built = entries_named(numbers, get_cable_var(kw("COMP-LIST")));
    if (!not_built.empty()) c = "its solid was built without " + not_built + " of its stored components";
  }
  // Entries removed from the stored list since the build are named each,
  // as its solid holds them: alone where the list is otherwise the one
  // built, beside the components clause where it differs otherwise too.
  std::string removed;
  std::size_t removed_count = 0;
  bool removed_only = false;
  auto components_clause = std::find(clauses.begin(), clauses.end(), built_stamp::kComponentsClause);
  if (components_clause != clauses.end() && lisp::is_cons(components)) {
    const std::vector<long long> gone = stored_record::entries_removed(cable_obj_p(kcall("GET-KRO-CABLE-VAR-PART")));
    if (!gone.empty()) {
      lisp::Ref built(lisp::car(components));
      removed = entries_named(gone, built);
      removed_count = gone.size();
      std::vector<lisp::Ref> kept;
      long long n = 0;
      for (LAOBJ* l = built; lisp::is_cons(l); l = lisp::cdr(l))
        if (std::find(gone.begin(), gone.end(), ++n) == gone.end()) kept.emplace_back(lisp::car(l));
      lisp::Ref standing(lisp::list(kept));
      removed_only = built_stamp::same_components(standing, get_cable_var(kw("COMP-LIST")));
      std::string clause = "its stored components do not hold " + removed + " its solid was built with";
      if (removed_only)
        *components_clause = clause;
      else
        clauses.insert(components_clause + 1, clause);
    }
  }
  if (!length_named && path) clauses.emplace_back(built_stamp::kPathClause);
  // A record without a stamp that nothing named so far: its solid measured.
  if (measure && clauses.empty() && !length_named && !frame::truthy(get_cable_var(kw("NEED_BUILD"))))
    if (std::string c = measured_clause(kcall("GET-KRO-CABLE-VAR-PART"), stored_length); !c.empty())
      clauses.push_back(c);
  // Its profile angle, where its size and path are its solid's.
  if (measure && clauses.empty() && !length_named)
    if (std::string c = angle_clause(kcall("GET-KRO-CABLE-VAR-PART")); !c.empty()) clauses.push_back(c);
  // And whatever else was named: its build method, an assembly or a part,
  // which its solid's volume does not tell.
  if (measure)
    if (std::string c = method_clause(kcall("GET-KRO-CABLE-VAR-PART")); !c.empty()) clauses.push_back(c);
  if (clauses.empty()) return;
  need_cable_build(run, true);
  if (clauses.size() == 1 && !not_built.empty()) {
    show_error(lisp::string(std::string("The cable is stored with ") +
                            (not_built_count == 1 ? "a component" : "components") +
                            " its solid was built without: " + not_built + what_ok_does("as it is stored")));
    return;
  }
  if (clauses.size() == 1 && removed_only) {
    show_error(lisp::string(std::string("The cable is stored without ") +
                            (removed_count == 1 ? "a component" : "components") +
                            " its solid was built with: " + removed + what_ok_does("as it is stored")));
    return;
  }
  std::string said;
  for (const std::string& c : clauses) said += (said.empty() ? "" : "; ") + c;
  show_error(lisp::string("The cable was changed after it was built: " + said + what_ok_does("as it is stored")));
}

}  // namespace

void set_cable_params(DialogRun& run, LAOBJ* part, bool initializing) {
  lisp::Ref held(part);
  // What the preview tells while the cable opens the opening's own message
  // does not tell again.
  PreviewTold told;
  note_as_opened(run, nullptr);
  if (!init_cable_data(run, part, initializing)) {
    // The dialog goes on without the part, with what was being entered.
    run.set("cable_part", lisp::nil());
    run.value_to_gui("cable_part");
    return;
  }
  if (lisp::is_nil(part)) return;
  init_var_visibility(run);
  kcall("SET-KRO-CABLE-VAR-PART", {part});
  init_dialog_vars_with_cable_vars(run, initializing);
  // The components field counts the rows of the components table, which
  // holds this cable's components only now that its data are loaded.
  run.value_to_gui("components");
  update_points(run);
  kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
  buildable_radius_taken(run);
  update_len_display(run);
  stored_path_weighed(run);
  // A value completed without a word makes the cable due for a build, so
  // Build is there to store it; where nothing else made it due (the record
  // weighed as its solid, every colour shown), the record's values stand
  // as it is stored, and OK with nothing typed keeps it so.
  const bool completed = frame::truthy(run.local("completed-silently"));
  const bool due = frame::truthy(get_cable_var(kw("NEED_BUILD")));
  run.set_local("due-as-completed", frame::boolean(completed && !due && colours_not_shown().empty()));
  if (completed) need_cable_build(run, true);
  run.set_local("completed-silently", lisp::nil());
  stored_colours_weighed();
  kcall_if_defined("TOGGLE-SPLINE-UI", {get_cable_var(kw("SHAPE-UID"))});
  if (!confirm_spline_conversion_reqd(get_cable_var(kw("SHAPE-UID"))).is("OK"))
    host_call("HOST-PUT-BUFFER", {format(":CABLE_DIA_VALS ~S", {get_cable_var(kw("CABLE_DIA"))})});
  if (is_status(kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SEG-TYPE")}), "SPLINE-ARC") &&
      frame::fbound(ksym("TOGGLE-SPLINE-MODE")))
    kcall("TOGGLE-SPLINE-MODE", {kw("APPEND-SPLINE")});
  note_as_opened(run, held);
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
    if (frame::truthy(found)) {
      // A current cable the dialog cannot open: the dialog starts without
      // it and says why.
      CheckResult check = is_kro_cable_obj(found);
      if (check.is("OK"))
        part = found;
      else if (lisp::is_string(check.message))
        show_error(format("~A The dialog starts without the current part.", {check.message}));
    }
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
  hold_members(run);
}

}  // namespace cables::main_dialog
