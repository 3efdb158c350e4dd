#include "fuzz/session_typist.h"

#include <sstream>

#include "fuzz/session_findings.h"
#include "fuzz/session_lines.h"
#include "fuzz/shown_text.h"
#include "host/lisp/bridge.h"
#include "host/tables/units.h"

namespace fuzz::session {

using namespace host::dialogs;

namespace {

// The path's corners, then the points its splines pass (x y z lists).
constexpr const char* kTypistLisp = R"LISP(
(in-package "LUMO-CABLES")
(defun fuzz-xyz (p) (if (gpnt3d-p p) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)) p))
(defun fuzz-path-points ()
  (ignore-errors
    (let ((n (kro-num-table-rows)))
      (append (loop for i from 1 to n collect (fuzz-xyz (get-cable-point i)))
              (loop for r below n append (mapcar #'fuzz-xyz (kro-read-subpoints-from-ltab r)))))))
;; The points panel's cells take typed values from now on.
(defun fuzz-cells-on ()
  (unless *kro-enable-cell-editing*
    (setq *kro-enable-cell-editing* t)
    (kro-create-dt)
    (show-cable-points-table))
  t)
)LISP";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string xyz(double x, double y, double z) {
  std::ostringstream o;
  o.precision(12);
  o << x << "," << y << "," << z;
  return o.str();
}

bool is_point(ValueType t) {
  return t == ValueType::point_3d || t == ValueType::measure_point || t == ValueType::measure_vector;
}

bool numeric(ValueType t) {
  return t == ValueType::length || t == ValueType::number || t == ValueType::scale || t == ValueType::angle ||
         t == ValueType::integer;
}

bool is_editor(const std::string& dialog) {
  return dialog == "RIGID_CABLE_EDIT_POINT" || dialog == "RIGID_CABLE_EDIT_I_POINT";
}

}  // namespace

void load_typist() { load_lisp(kTypistLisp); }

std::vector<const VarDecl*> offered_options(const DialogDecl& d) {
  std::vector<const VarDecl*> options;
  for (const VarDecl& v : d.vars) {
    if (v.ui == UiType::subtitle || v.ui == UiType::separator || v.ui == UiType::label_text) continue;
    if (v.ui == UiType::invisible && v.input.kind != InputKind::subdialog && v.name != "cable_points") continue;
    if (v.ui == UiType::none || v.type == ValueType::display_only) continue;
    options.push_back(&v);
  }
  return options;
}

bool takes_edge_values(const VarDecl& v) {
  return (numeric(v.type) || is_point(v.type)) && v.ui != UiType::push_action && v.input.kind != InputKind::subdialog &&
         v.ui != UiType::expand_shrink;
}

std::string Typist::other_unit() { return host::units().length() == host::LengthUnit::inch ? kMm : kInch; }

std::string Typist::cable_part(bool base) {
  if (base && chance(80)) return one<std::string>({"\"/base\"", "pick 50,0,0"});
  if (chance(85)) return quoted("/c" + std::to_string(run_));
  return one<std::string>({"\"\"", "\"/no/such/part\"", "42", "\"c d\"", "pick 0,0,0", "cancel"});
}

// The values at the edges of every numeric field: beyond the working extent
// both ways, overflowing, underflowing, below zero, zero, a text and an
// empty field; an integer of 22 digits and one of 30 (no double holds them
// exactly), where fixed-point text ends, and a small value that is not 0.
// In inches, also just inside and just beyond the extent (1000000 mm is
// 39370.0787 in).
std::string Typist::edge_number() {
  if (inch() && chance(25)) return one<std::string>({"39370.078", "39370.079", "-39370.079"});
  return one<std::string>({"2000000", "-2000000", "1e300", "1e-300", "-1", "0", "abc", "\"\"", "1180591620717411303424",
                           "123456789012345678901234567890", "1e15", "0.00001"});
}

std::string Typist::edge_point() {
  if (inch() && chance(25)) return extent_in_inches();
  return one<std::string>({"2000000,0,0", "0,-2000000,0", "0,0,1e300", "1e-300,1e-300,0", "-1,-1,-1", "0,0,0",
                           "abc,0,0", "\"\"", "20000000,50,0", "999999.9,0,0"});
}

bool Typist::inch() { return host::units().length() == host::LengthUnit::inch; }

std::string Typist::extent_in_inches() {
  return one<std::string>({"39370.078,0,0", "39370.079,0,0", "0,-39370.079,0", "39370,39370,0"});
}

std::string Typist::point() {
  static const std::vector<double> steps = {0, 5, 10, 20, 30, 40, 60, 100, 150, 250};
  if (chance(8))
    return one<std::string>(
        {"1,2", "a,b,c", "1e999,0,0", "nan,0,0", "1,2,3,4", "\"1,2,3\"", ",,", "-0,-0,-0", "1e6,0,0"});
  if (chance(4)) return edge_point();
  if (!chance(8)) {
    int axis = static_cast<int>(pick(3));
    double d = steps[pick(steps.size())] * (chance(30) ? -1 : 1);
    if (chance(15)) {
      at_[0] += d;
      at_[1] += steps[pick(steps.size())];
    } else {
      at_[axis] += d;
    }
  }
  return xyz(at_[0], at_[1], at_[2]);
}

std::string Typist::value(DialogRun& run, const VarDecl& v) {
  edge_ = takes_edge_values(v) && chance(30);
  if (edge_) return numeric(v.type) ? edge_number() : edge_point();
  bool good = chance(70);
  if (good && v.proposals && chance(70)) {
    std::vector<std::string> offered;
    for (LAOBJ* l = v.proposals(run).get(); lisp::is_cons(l); l = lisp::cdr(l))
      offered.push_back(lisp::prin1(lisp::car(l)));
    if (!offered.empty()) return one(offered);
  }
  if (!v.range.empty() && (good || chance(50))) return ":" + one(v.range).keyword;
  switch (v.type) {
    case ValueType::length:
    case ValueType::number:
    case ValueType::scale:
      return good ? one<std::string>({"0", "5", "10", "12.5", "30", "50", "100"})
                  : one<std::string>({"-10", "abc", "1e999", "nan", "\"5\"", "1,2,3", "100000000", "-0"});
    case ValueType::angle:
      return good ? one<std::string>({"0", "30", "45", "90", "-90", "180", "359"})
                  : one<std::string>({"abc", "1e999", "\"9\"", "1,2", "7200", "-1e308"});
    case ValueType::integer:
      return good ? one<std::string>({"0", "1", "2", "3"}) : one<std::string>({"-1", "1000", "x", "2.5", "1/2"});
    case ValueType::rgb_color:
      return good ? one<std::string>({"255,0,0", "0,0,255", "16711680", "none"})
                  : one<std::string>({"300,0,0", "-1", "1,2", "red", "1.5,0,0", "1180591620717411303424"});
    case ValueType::point_3d:
    case ValueType::measure_point:
    case ValueType::measure_vector:
      return good ? point() : one<std::string>({"1,2", "x,y,z", "1e999,0,0", "pick 0,0,0"});
    case ValueType::part_assembly:
    case ValueType::part_incl_new:
    case ValueType::edge:
      return good ? one<std::string>({quoted("/c" + std::to_string(run_)), "\"/base\"", "pick 50,0,0", "pick 0,0,0"})
                  : one<std::string>({"\"\"", "\"/no/such/part\"", "42", "\"c d\""});
    case ValueType::filename:
      return file_name(good);
    case ValueType::boolean:
    case ValueType::grouped_boolean:
      return good ? one<std::string>({":on", ":off"}) : one<std::string>({":maybe", "1", "\"on\""});
    case ValueType::keyword:
      if (v.name == "cable_points") {
        std::vector<std::string> commands = fuzz::points_table_commands();
        commands.push_back(":nonsense");
        return one(commands);
      }
      return good ? one<std::string>({":part", ":assy", ":on", ":off"}) : ":nonsense";
    case ValueType::string:
      return good ? one<std::string>({"\"Ann\"", "\"P-100\"", "\"A\"", "\"2026-12-13\"", "\"0000-0000\""})
                  : one<std::string>({"\"\"", "42", "\"" + std::string(300, 'x') + "\"", "\"a\\\"b\"", ":x"});
    default:
      return one<std::string>({"\"x\"", "1", ":x"});
  }
}

std::string Typist::file_name(bool good) {
  const std::string dir = kDirToken;
  if (good) return quoted(dir + "/b" + std::to_string(pick(4)) + ".bnd");
  return one<std::string>(
      {"\"\"", quoted(dir + "/missing.bnd"), "\"/nowhere/at/all.bnd\"", quoted(dir), quoted(dir + "/junk.bnd"), "42"});
}

// A corner of the path or a point a spline passes, typed or picked in the
// session's unit: the dialog opens the point editor or the
// interpolation-point editor on it.
std::string Typist::on_the_path() {
  std::vector<std::string> points;
  auto typed = [](LAOBJ* mm) { return host::units().length_to_user(lisp::to_double(mm)); };
  for (LAOBJ* l = cables_call("FUZZ-PATH-POINTS", {}).get(); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* p = lisp::car(l);
    if (lisp::length(p) != 3 || !lisp::is_real(lisp::nth(p, 0)) || !lisp::is_real(lisp::nth(p, 1)) ||
        !lisp::is_real(lisp::nth(p, 2)))
      continue;
    points.push_back(xyz(typed(lisp::nth(p, 0)), typed(lisp::nth(p, 1)), typed(lisp::nth(p, 2))));
  }
  if (points.empty()) return point();
  // The points a spline passes come after the corners: half the time one
  // of them, when there are any, for the interpolation-point editor.
  std::size_t corners = static_cast<std::size_t>(lisp::to_integer(cables_call("KRO-NUM-TABLE-ROWS", {}).get()));
  std::string chosen =
      corners < points.size() && chance(50) ? points[corners + pick(points.size() - corners)] : one(points);
  return (chance(40) ? "pick " : "") + chosen;
}

// A drag of the editor's copilot along one of its parts, to a near place
// or beyond the working extent; let go at the end.
std::string Typist::drag() {
  std::string to = !chance(60)            ? point()
                   : inch() && chance(30) ? extent_in_inches()
                                          : one<std::string>({"20000000,50,0", "2000000,0,0", "0,-2000000,0",
                                                              "0,0,1e300", "999999.9,0,0", "-2000000,-2000000,0"});
  next_.push_back(point() + " " + to + " release");
  if (innermost_dialog()) tell('C', "a drag in " + innermost_dialog()->name());
  return "(modeler:click-polestar " + std::to_string(pick(3)) + ")";
}

// A cell of one of the rows the points panel shows, edited as a person
// types into it.
std::string Typist::cell_edit(std::size_t rows) {
  return "(progn (kro::fuzz-cells-on) (modeler:edit-cell \"KRO-POINTS-21-DT\" " + std::to_string(pick(rows)) + " " +
         one<std::string>({":x_coor", ":y_coor", ":z_coor", ":rad"}) + " " +
         (inch() && chance(25) ? one<std::string>({"39370.078d0", "39370.079d0", "-39370.079d0"})
                               : one<std::string>({"2000000", "-2000000", "1d300", "1d-300", "-1", "0", "\"abc\"",
                                                   "nil", "\"\"", "5"})) +
         "))";
}

// A caller writes the points table as a program may: a spline row that
// doubles back on one line (its middle point from on the line to beside
// it), a radius or a coordinate out of range.
std::string Typist::caller_write() {
  std::string row = std::to_string(1 + pick(2));
  switch (pick(3)) {
    case 0:
      return "(progn (kro::kro-write-subpoints-to-ltab " + row + " (list (kro::fuzz-pt " +
             one<std::string>({"0", "1d-6", "1d-4", "1d-3", "5"}) +
             " 100 0) (kro::fuzz-pt 0 10 0))) (kro::kro-write-to-ltab " + row +
             " :seg_type :spline-arc) (kro::kro-update-cable-feedback))";
    case 1:
      return "(kro::kro-write-to-ltab " + row + " :rad " + one<std::string>({"1d300", "-1", "2000000", "\"abc\""}) +
             ")";
    default:
      return "(kro::kro-write-to-ltab " + row + " " + one<std::string>({":x_coor", ":y_coor", ":z_coor"}) + " " +
             one<std::string>({"1d300", "-2000000", "2000000", "\"abc\""}) + ")";
  }
}

// The model saved while a dialog runs, or opened again once saved.
std::string Typist::model_file() {
  if (saved_ && chance(15)) return kOpenModel;
  saved_ = true;
  return kSaveModel;
}

std::string Typist::line() {
  DialogAction* dialog = innermost_dialog();
  if (!dialog && !question_waits()) next_.clear();
  if (!next_.empty()) {
    std::string queued = next_.front();
    next_.pop_front();
    return queued;
  }
  if (question_waits())
    return one<std::string>({":yes", ":yes", ":no", ":no", ":other", "cancel", "complete", ":bend_rad", "0,0,0", "yse",
                             "50,50,0", "hello", "1", ":bend_rad 20", ":insert_point", "pick 0,0,0"});
  if (!dialog) return "";
  const DialogDecl& d = dialog->decl();
  std::size_t roll = pick(100);
  if (is_editor(dialog->name()) && roll < 10) return drag();
  if (dialog->name() == "RIGID_CABLE") {
    std::size_t rows = static_cast<std::size_t>(lisp::to_integer(cables_call("KRO-NUM-TABLE-ROWS", {}).get()));
    if (roll < 6) return on_the_path();
    if (roll < 8 && rows > 0) return cell_edit(rows);
    if (roll < 9 && rows >= 3) return caller_write();
    if (roll < 9) return ":cable_points :spline-mode";
    if (roll < 10) return ":call_merge_points :start_row 1 :end_row " + std::to_string(2 + pick(3)) + " :accept";
    if (roll < 11) {  // a component close to the path's start
      next_ = {":yes", ":accept"};
      return ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance " +
             one<std::string>({"5", "50", "-1", "2000000", "1e300"});
    }
    if (roll < 13) return model_file();
    if (roll < 14 && rows > 0) {
      // A point of the path inserted again above a row, often beside
      // itself: two rows at one place, which the question lets in.
      next_ = {":yes"};
      std::string at = on_the_path();
      if (at.rfind("pick ", 0) == 0) at.erase(0, 5);
      return ":insert_point " + at;
    }
  }
  roll = pick(100);
  if (roll < 25) return point();
  if (roll < 30) return click(dialog->name());
  if (roll < 36) return one<std::string>({"complete", "cancel", "complete", "cancel", "rigid_cable_offset_point"});
  if (roll < 39)
    return one<std::string>({":nonsense", "hello", "\"text\"", "1,2", ":points", "pick 0,0,0", ":build_cbl"});
  // An option of the dialog, with a value where it takes one.
  std::vector<const VarDecl*> options = offered_options(d);
  if (options.empty()) return "complete";
  const VarDecl& v = *one(options);
  if (v.ui == UiType::push_action) return v.push_token.empty() ? ":" + v.name : v.push_token;
  if (v.ui == UiType::expand_shrink) return ":" + v.name + one<std::string>({"_expand", "_shrink", ""});
  if (v.input.kind == InputKind::subdialog) return ":" + v.name;
  if ((v.ui == UiType::boolean || v.type == ValueType::boolean) && chance(40)) return ":" + v.name;
  if (chance(5)) return ":" + v.name;  // entered, the value comes next
  std::string typed = ":" + v.name + " " + value(*dialog, v);
  if (edge_) tell('C', dialog->name() + " " + v.name);
  return typed;
}

std::string Typist::click(const std::string& dialog) {
  const char* table = dialog == "RIGID_CABLE_EDIT_COMP" || chance(20) ? "KRO-COMPS-21-DT" : "KRO-POINTS-21-DT";
  return std::string("(modeler:click-rows \"") + table + "\" '(" + std::to_string(pick(5)) + "))";
}

}  // namespace fuzz::session
