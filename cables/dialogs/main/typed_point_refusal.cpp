#include "cables/dialogs/main/typed_point_refusal.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "cables/dialogs/main/field_calls.h"
#include "cables/dialogs/main/main_run.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/preview/path_calls.h"
#include "cables/preview/path_refusals.h"
#include "frame/typed_refusal.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/dialog_run.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/way_on.h"

namespace cables {

namespace {

using host::dialogs::DialogRun;

// Whether the cable's part takes the name typed (in its quotes) as the
// cable to start or take: a name its own check passes, as the model stands.
bool cable_part_takes(DialogRun& run, const std::string& typed) {
  plain_data::ReadResult r = plain_data::read(typed);
  if (!r.ok || !lisp::is_string(r.value())) return false;
  const std::string text = lisp::to_utf8(r.value());
  if (text.find_first_not_of(" \t") == std::string::npos || !host::model_name_problem(text).empty()) return false;
  host::dialogs::CheckResult c = main_dialog::check_cable_part(run, r.value());
  return c.is("OK") || c.is("CONFIRM");
}

// Whether the running dialog is right over the cable dialog: the commands
// that run, innermost first, name it second.
bool right_over_cable_dialog() {
  LAOBJ* cmds = host_call("HOST-INQ-CURR-CMDS");
  if (!lisp::is_cons(cmds) || !lisp::is_cons(lisp::cdr(cmds))) return false;
  LAOBJ* beneath = lisp::car(lisp::cdr(cmds));
  return lisp::is_string(beneath) && lisp::to_utf8(beneath) == "RIGID_CABLE";
}

// A new name the cable's part takes, for an example: "/cable1", else the
// first of "/cable2", "/cable3" ... that names nothing in the model.
std::string new_name_example(DialogRun& run) {
  for (int n = 1; n < 100; ++n) {
    const std::string name = "/cable" + std::to_string(n);
    if (lisp::is_nil(host_call("HOST-PATHNAME-TO-OBJ", {lisp::string(name)})) &&
        cable_part_takes(run, "\"" + name + "\""))
      return "\"" + name + "\"";
  }
  return {};
}

// The point typed, entered again at the cable dialog's point input: named
// only where that input would add it. It would not add a point outside the
// modeler's working extent, nor one where the path has a point already (that
// opens the point editor on it, or, on a one-point path, is refused as
// existing), nor any while the path as it stands cannot be drawn; there
// another point is asked for, with the reason. Each is
// asked as point input asks it, the pick offset added, and nothing is drawn
// or shown. offset: the pick offset in force once the way's steps before
// the point are taken; part_first: the way gives the cable its part before
// the point (an empty path).
host::WayStep point_again(const std::string& typed, LAOBJ* offset, bool part_first = false) {
  const host::WayStep again{"the point again", {typed}};
  double c[3];
  const char* at = typed.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    c[i] = std::strtod(at, &end);
    if (end == at || !std::isfinite(c[i])) return again;  // read otherwise: the input's own check answers
    at = end;
    if (i < 2 && *at++ != ',') return again;
  }
  if (*at || !main_dialog_running()) return again;
  LAOBJ* mm[3];
  for (int i = 0; i < 3; ++i) mm[i] = host_call("HOST-USER-TO-SYS-UNITS", {kw("LENGTH"), lisp::real(c[i])});
  for (LAOBJ* v : mm)
    if (!lisp::is_real(v)) return again;
  lisp::Ref p(path::point(lisp::to_double(mm[0]), lisp::to_double(mm[1]), lisp::to_double(mm[2])));
  lisp::Ref moved(host_call("HOST-VEC-ADD", {p.get(), offset}));
  // The point named is the one that lies outside: the point typed, or the
  // point it makes with the offset added.
  if (!path_point_problem(p.get()).empty())
    return {"another point (the point " + typed + " lies outside the modeler's working extent)", {}};
  if (!path_point_problem(moved.get()).empty())
    return {"another point (the point " + point_as_typed(moved.get()) + " lies outside the modeler's working extent)",
            {}};
  if (part_first || table_rows() == 0) return again;
  // A path that cannot be drawn as it stands takes no point until it is
  // mended (its own refusal names how).
  if (!table_refusal().empty()) return {"the point again once the path can be drawn", {}};
  const bool repeats_the_one =
      table_rows() == 1 &&
      frame::truthy(host_call("HOST-VEC-EQUAL-P", {moved.get(), kcall("GET-CABLE-POINT", {kw("LAST")})}));
  if (repeats_the_one ||
      !lisp::is_nil(main_dialog::second_value(main_dialog::kvalues("KRO-DOES-POINT-ON-FDBK-EXIST", {moved.get()}))))
    return {"another point (the path has a point there already)", {}};
  return again;
}

// How point input goes on from the main dialog: by :points, and before the
// cable has its part by naming it (in the part's own field, at once).
std::string points_way_in_main_dialog(DialogRun& run, bool part_field, const std::string& typed) {
  if (run.enabled("points"))
    return "to go on adding points, type " +
           host::said(host::WayOn().type(":points").step(point_again(typed, get_kro_var(kw("PICK_OFFSET")))));
  const std::string example = new_name_example(run);
  return std::string("to add points, first ") + (part_field ? "" : "type :cable_part and ") +
         "give the cable's part, a new name in quotes" + (example.empty() ? "" : " (such as " + example + ")") +
         " or a pick of a part, then type the point again";
}

// How a sub-dialog of the main dialog ends: by its OK option where ok_ends
// (an editor, whose changes were checked as they were made), else by its
// cancel option; the inputs as its declaration names them.
// The sub-dialog's OK and cancel inputs, as its declaration names them.
std::pair<std::string, std::string> end_inputs(DialogRun& run) {
  using host::dialogs::VarDecl;
  std::string ok = "complete", cancel = "cancel";
  for (const VarDecl& v : run.decl().vars) {
    if (v.role == VarDecl::Role::accept) ok = ":" + v.name;
    if (v.role == VarDecl::Role::abort) cancel = ":" + v.name;
  }
  return {ok, cancel};
}

std::string subdialog_end_words(DialogRun& run, bool ok_ends) {
  const auto [ok, cancel] = end_inputs(run);
  // OK ends it only once every field it asks a value for has one.
  const std::string missing = ok_ends ? frame::missing_for_ok(run) : std::string();
  if (!missing.empty())
    return cancel + " to end it without its changes (" + ok + " ends it once " + missing + " has a value)";
  return ok_ends ? ok + " to end it (" + cancel + " ends it without its changes)"
                 : cancel + " to end it without its changes";
}

// The same as the first step of a way.
host::WayStep subdialog_end(DialogRun& run, bool ok_ends) {
  std::string words = subdialog_end_words(run, ok_ends);
  return {words, {words.substr(0, words.find(' '))}};
}

std::string subdialog_title(DialogRun& run) {
  const host::dialogs::DialogDecl& d = run.decl();
  return d.title.empty() ? d.name : d.title;
}

// Finishes a way whose steps so far (`way`: a sub-dialog ended, :done)
// leave for the cable dialog's point input: after `then` (":points and "
// where point input is entered again), the point; where the cable has no
// part yet, once the part is given. offset: the pick offset in force then.
std::string points_way_after(host::WayOn way, const std::string& then, const std::string& typed, LAOBJ* offset) {
  if (!main_dialog_run().enabled("points")) {
    // The points table's commands take any option as a command: :done first.
    if (then.rfind(":done", 0) == 0) way.type(":done");
    const std::string example = new_name_example(main_dialog_run());
    const std::string part = example.empty()
                                 ? ":cable_part with a new name in quotes or a pick of a part"
                                 : ":cable_part " + example + " (or another new name in quotes, or a pick of a part)";
    if (example.empty())
      way.step(part, {});
    else
      way.step(part, {":cable_part " + example}).step(point_again(typed, offset, true));
    return "to add points, type " + host::said(way);
  }
  host::WayStep point = point_again(typed, offset);
  if (!then.empty()) {
    point.words = then + point.words;
    point.inputs.insert(point.inputs.begin(), then.substr(0, then.find(' ')));
  }
  way.step(std::move(point));
  return "to go on adding points, type " + host::said(way);
}

// The same once the sub-dialog has ended as subdialog_end() ends it. Ended
// by its OK, a dialog that sets the pick offset (the offset dialog) leaves
// its own in force.
std::string points_way_after_end(DialogRun& run, bool ok_ends, const std::string& then, const std::string& typed) {
  const host::WayStep end = subdialog_end(run, ok_ends);
  LAOBJ* offset = get_kro_var(kw("PICK_OFFSET"));
  const bool ok = end.inputs.front() != end_inputs(run).second;
  if (ok && run.decl().find("offset_pnt") && !lisp::is_nil(run.get("offset_pnt"))) offset = run.get("offset_pnt");
  host::WayOn way;
  way.step(end);
  // Run on top of whatever prompt waited (`then` given), the sub-dialog
  // leaves the cable dialog there: point input goes on at once at its own
  // prompt, after :done at the points table's commands.
  std::string after = then;
  if (!then.empty() && main_dialog_running()) {
    const std::string waiting = main_dialog_run().waiting_field();
    if (waiting == "points") after.clear();
    if (waiting == "cable_points") after = ":done and ";
  }
  return points_way_after(std::move(way), after, typed, offset);
}

}  // namespace

std::string point_not_added(const std::string& typed, const std::string& why, const std::string& how) {
  return "The point " + typed + " was not added: " + why + "; " + how;
}

std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_main_dialog(
    std::string wanted, bool part_field) {
  return [wanted = std::move(wanted), part_field](host::dialogs::DialogRun& run, const std::string& typed) {
    return point_not_added(typed, "the cable dialog asks here for " + wanted,
                           points_way_in_main_dialog(run, part_field, typed));
  };
}

std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_subdialog(
    std::string wanted, bool ok_ends) {
  return [wanted = std::move(wanted), ok_ends](host::dialogs::DialogRun& run, const std::string& typed) {
    const std::string why = "the " + subdialog_title(run) + " dialog is open and asks here for " + wanted;
    if (!main_dialog_running()) {
      host::WayOn way;
      way.step(subdialog_end(run, ok_ends));
      return point_not_added(typed, why, "type " + host::said(way));
    }
    return point_not_added(typed, why, points_way_after_end(run, ok_ends, {}, typed));
  };
}

host::dialogs::TypedRefusalWords typed_refused_in_main_dialog() {
  frame::WaysOn w;
  w.dialog = [](DialogRun&) { return std::string("the cable dialog"); };
  w.asked = [](DialogRun&, const std::string& variable) -> std::string {
    if (variable == "points") return "a point of the cable's path, typed x,y,z";
    if (variable == "cable_part") return "the cable's part, picked or named in quotes";
    if (variable == "ref_cable") return "a cable to compare the length with, picked or named in quotes";
    if (variable == "components")
      return "Components, the number of components listed (the component dialog adds and changes them)";
    if (variable == "cable_points") return "a points table command, such as :delete, :clear or :edit";
    return {};
  };
  w.back = [](DialogRun& run, const std::string& variable) -> std::pair<std::string, std::string> {
    if (variable == "cable_points") return {":done", "to go on adding points"};
    if (run.enabled("points")) {
      if (variable == "points") return {};
      return {":points", "to go on adding points"};
    }
    if (variable == "cable_part") return {};
    return {":cable_part", "to give the cable's part and add points"};
  };
  // Build is offered while the cable has points and something is not built.
  w.unoffered = [](DialogRun& run, const std::string& variable) -> std::string {
    if (variable != "build_cbl" || !run.enabled("points")) return {};
    if (table_rows() == 0) return "the cable has no points to build";
    return "the cable is built as it stands";
  };
  w.offered = [](DialogRun& run, const std::string& variable) -> std::pair<std::string, std::string> {
    if (variable != "build_cbl" || !run.enabled("points")) return {};
    if (table_rows() == 0) return {"a point as x,y,z", "to start its path"};
    return {"complete", "to keep it, or change a point or a value first and Build builds it again"};
  };
  w.point = [](DialogRun& run, const host::dialogs::TypedRefusal& t) {
    // The points table's command field takes any option as a command: :done
    // leaves it for point input.
    if (t.variable == "cable_points")
      return points_way_after(host::WayOn().type(":done"), {}, t.typed, get_kro_var(kw("PICK_OFFSET")));
    return points_way_in_main_dialog(run, t.variable == "cable_part", t.typed);
  };
  w.name = [](DialogRun& run, const host::dialogs::TypedRefusal& t) -> std::string {
    // Where a value of another kind is asked for, the way is that value; a
    // name the cable's part refuses is no way.
    if (!t.variable.empty() && t.variable != "points" && t.variable != "cable_points") return {};
    if (!cable_part_takes(run, t.typed)) return {};
    host::WayOn way;
    if (t.variable == "cable_points") way.type(":done");
    return "to start or take the cable " + t.typed + ", type " + host::said(way.type(":cable_part " + t.typed));
  };
  return frame::typed_refusal_words(std::move(w));
}

host::dialogs::TypedRefusalWords typed_refused_in_subdialog(bool ok_ends, std::string then, OfferedWay offered) {
  frame::WaysOn w;
  w.offered = std::move(offered);
  w.dialog = [](DialogRun& run) { return "the " + subdialog_title(run) + " dialog is open and"; };
  // An editor waits at its 3D Copilot between options.
  w.asked = [](DialogRun&, const std::string& variable) {
    // The component dialog's start list, as the components table's buttons
    // type it after :comp_edit.
    if (variable == "action") return std::string("what to do with the components, such as '(:action :add :row nil)");
    return variable == "polestar_select" ? std::string("a pick of its 3D Copilot or of an element") : std::string();
  };
  if (!then.empty()) then += " and ";
  w.back = [ok_ends](DialogRun& run, const std::string&) {
    std::string end = subdialog_end_words(run, ok_ends);
    std::size_t space = end.find(' ');
    return std::pair<std::string, std::string>(end.substr(0, space), end.substr(space + 1));
  };
  // The ways through the cable dialog hold only where it runs right beneath
  // (the offset dialog also runs alone, and over another of its dialogs);
  // a name only at the options, and only one the cable's part takes.
  w.point = [ok_ends, then](DialogRun& run, const host::dialogs::TypedRefusal& t) -> std::string {
    if (!main_dialog_running() || !right_over_cable_dialog()) return {};
    return points_way_after_end(run, ok_ends, then, t.typed);
  };
  w.name = [ok_ends](DialogRun& run, const host::dialogs::TypedRefusal& t) -> std::string {
    if (!t.variable.empty() && t.variable != "polestar_select") return {};
    if (!main_dialog_running() || !right_over_cable_dialog() || !cable_part_takes(run, t.typed)) return {};
    host::WayOn way;
    way.step(subdialog_end(run, ok_ends)).type(":cable_part " + t.typed);
    return "to start or take the cable " + t.typed + ", type " + host::said(way);
  };
  return frame::typed_refusal_words(std::move(w));
}

}  // namespace cables
