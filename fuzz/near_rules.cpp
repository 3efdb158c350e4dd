/*
 * Asks the cable plug-in's violation check about a random change to a random path in two ways and
 * compares the printed answers. near_rules_setup evaluates the Lisp helpers once; near_rules_run
 * then draws the numbers in C++, writes them into Lisp forms and runs these through eval. What
 * must last from one form to the next stays on the Lisp side: the cable variables, the points
 * table, the readers' saved definitions and the last whole candidate with its wire. No draw
 * depends on an answer, so a seed repeats the same changes up to the first difference.
 */
#include "fuzz/near_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/model/model.h"

namespace fuzz {
namespace {

// A shape of its own with two connectors, the points table where the plug-in
// has not made it, and the checks: near the change, of the whole candidate
// (its wire kept), and the sweep of the minimum straight distance.
constexpr const char* kHelpers = R"LISP(
(in-package "CL-USER")
(unless (host-logical-table-p "Near-Rules")
  (host-create-logical-table "Near-Rules" :columns '(:diameter :min_str_dist) :keycolumns '(:diameter)
    :types '(:length :length) :contents '((7 20))))
(unless (host-logical-table-p "Near-Rules-connectors")
  (host-create-logical-table "Near-Rules-connectors" :columns '(:part_num :min_str :tip_dist :ref_plane_offset)
    :types '(:string :length :length :length) :contents '(("C-15" 10 5 0) ("C-40" 30 10 0))))
(unless (host-logical-table-p kro::*kro-points-table*)
  (host-create-logical-table kro::*kro-points-table*
    :columns '(:num :x_coor :y_coor :z_coor :rad :feedback :str_seg :bnd_seg :bnd_ang :bnd_plane :sub_points :seg_type)
    :types '(:number :length :length :length :length nil :length :length :angle nil nil nil)))
(defun near-rules-path (rows bend-rad min-str conn)
  (kro::set-cable-var :shape-uid "Near-Rules")
  (kro::set-cable-var :current-shape-params (list :diameter 7 :min_str_dist min-str))
  (kro::set-cable-var :conn1 conn)
  (kro::set-cable-var :conn2 conn)
  (kro::set-kro-var :spline-mode nil)
  (kro::set-cable-var :bend_rad bend-rad)
  (kro::update-table-with-points-rad-list
    (mapcar (lambda (r) (list (make-gpnt3d :x (first r) :y (second r) :z (third r)) (fourth r) :line)) rows))
  (kro::turn-cable-points-feedback-on)
  t)
(defun near-rules-answer (r) (if (consp r) (cadr r) r))
(defun near-rules-near (max p keys)
  (let ((kro::*kro-max-bend-angle* max))
    (near-rules-answer (apply #'kro::kro-check-for-violation p keys))))
(defun near-rules-whole (max p keys)
  (let ((kro::*kro-max-bend-angle* max))
    (multiple-value-bind (r w)
        (apply #'kro::kro-check-for-violation p :delete-wire nil
               :points-rad-list (apply #'kro::create-preview-pts-for-violation p keys) keys)
      (list (near-rules-answer r) w))))
(defun near-rules-sweep (p keys wire)
  (let ((lengths (sort (loop for e in (kro::get-cable-path :wire-part wire)
                             unless (getf (kro::inq-feedback-attr e) :operation)
                               collect (elan::prim-edge-length e))
                       #'<))
        (params (kro::get-cable-var :current-shape-params)))
    (unwind-protect
         (loop for (lo hi) on lengths
               when (or (null hi) (> (- hi lo) 1d-6))
                 do (let ((limit (if hi (/ (+ lo hi) 2) (+ lo 1))))
                      (kro::set-cable-var :current-shape-params (list :diameter 7 :min_str_dist limit))
                      (let ((near (near-rules-answer (apply #'kro::kro-check-for-violation p :check-conn nil keys)))
                            (whole (near-rules-answer (kro::kro-check-cable-min-str-dist wire))))
                        (unless (equal near whole)
                          (return (list :min_str_dist limit :near near :whole whole))))))
      (kro::set-cable-var :current-shape-params params))))
(defun near-rules-end (wire) (when wire (kro::delete-wire-obj wire)) t)
(defvar *near-rules-own* nil)
(defun near-rules-redefine (kind value row)
  (let* ((name (case kind (0 'kro::kro-get-cable-rad) ((1 2) 'kro::create-points-rad-list) (t 'kro::kro-num-table-rows)))
         (own (symbol-function name)))
    (push (cons name own) *near-rules-own*)
    (setf (symbol-function name)
          (case kind
            (0 (lambda (n) (declare (ignore n)) value))
            (1 (lambda (&rest a) (mapcar (lambda (e) (list* (first e) value (cddr e))) (apply own a))))
            (2 (lambda (&rest a)
                 (loop for e in (apply own a) for i from (or (getf a :start) 0)
                       collect (if (= i row)
                                   (let ((p (first e)))
                                     (list* (make-gpnt3d :x (+ (gpnt3d-x p) value) :y (gpnt3d-y p) :z (gpnt3d-z p))
                                            (cdr e)))
                                   e))))
            (t (lambda (&rest a) (max 0 (1- (apply own a)))))))
    (kro::kro-update-cable-feedback)
    t))
(defun near-rules-give-back ()
  (loop for (name . own) in *near-rules-own* do (setf (symbol-function name) own))
  (setf *near-rules-own* nil)
  t)
)LISP";

// A Lisp error becomes an exception that carries the form, which leaves the run half-way with
// whatever it had redefined still in effect. The value comes back as printed text, so callers
// compare strings and test for "NIL".
std::string eval(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  if (!r.ok) throw std::runtime_error(source + ": " + r.error);
  return lisp::prin1(r.value());
}

// The d0 exponent makes Lisp read a double float: 7 becomes 7.000d0. Only three decimals survive,
// so points are rounded to thousandths before they come here; otherwise the C++ rows and the Lisp
// table would differ.
std::string number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3fd0", x);
  return text;
}

struct Row {
  double x, y, z, radius;
};

std::string point_text(const Row& p) {
  return "(make-gpnt3d :x " + number(p.x) + " :y " + number(p.y) + " :z " + number(p.z) + ")";
}

// A random path of straight rows: points anywhere in a box (most bends too
// tight for their legs), a zig-zag along x (most bends fit), or short steps
// that turn hard (bends that fit only some of the time).
std::vector<Row> random_path(std::mt19937_64& rng, double bend_rad) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const int n = 6 + pick(13);
  const int kind = pick(3);
  std::vector<Row> rows;
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < n; ++i) {
    // Kind 0 draws each point anew, kind 1 adds up x alone and so moves forward by at least 40 a
    // row, and kind 2 adds up all three coordinates and may step back.
    if (kind == 0) {
      x = uniform(-200, 200), y = uniform(-200, 200), z = uniform(-200, 200);
    } else if (kind == 1) {
      x += uniform(40, 160), y = uniform(-80, 80), z = uniform(-80, 80);
    } else {
      x += uniform(-30, 60), y += uniform(-60, 60), z += uniform(-40, 40);
    }
    // Of ten rows, about eight take the cable's bend radius, one gets 0 and one a whole radius of
    // its own from 1 to 60.
    int r = pick(10);
    double radius = r < 8 ? bend_rad : r == 8 ? 0.0 : std::round(uniform(1, 60));
    rows.push_back({std::round(x * 1000) / 1000, std::round(y * 1000) / 1000, std::round(z * 1000) / 1000, radius});
  }
  return rows;
}

}  // namespace

// Tables are made only where none of that name stands, so a points table the plug-in already made
// is kept. The runs call these helpers by name and fail without them.
void near_rules_setup() { eval(kHelpers); }

// The rows stay as first drawn: a candidate is asked about, never applied, so the next one starts
// from the same path, apart from what history lists.
NearRulesRun near_rules_run(std::uint64_t seed, int candidates) {
  std::mt19937_64 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  static const double radii[] = {0, 2, 8, 15, 32, 60};
  const double bend_rad = radii[pick(6)];
  std::vector<Row> rows = random_path(rng, bend_rad);
  const double min_str = pick(6) == 0 ? 0.0 : std::round(uniform(1, 40));
  static const char* connectors[] = {"nil", "\"C-15\"", "\"C-40\""};
  const char* conn = connectors[pick(3)];
  std::string path = "(near-rules-path '(";
  for (const Row& r : rows)
    path += "(" + number(r.x) + " " + number(r.y) + " " + number(r.z) + " " + number(r.radius) + ")";
  path += ") " + number(bend_rad) + " " + number(min_str) + " " + conn + ")";
  eval("(near-rules-give-back)");  // a run that stopped half-way leaves no reader redefined
  eval(path);

  NearRulesRun run;
  const int m = static_cast<int>(rows.size());
  std::string history;  // the reader changes and preview updates since the path was laid out
  for (int c = 0; c < candidates && run.difference.empty(); ++c) {
    // A reader redefined around a preview update: given back before the
    // check (the preview's rows were read through the redefinition), or in
    // effect during it (a redefined row count only before: the candidates
    // name rows it leaves out). Or the preview brought up to date.
    bool in_effect = false;
    if (pick(16) == 0) {
      static const double values[] = {0, 2, 8, 15, 32, 60, 140};
      const int kind = pick(4);
      in_effect = kind != 3 && pick(4) == 0;
      // For kind 2 the value is a shift in x of the one row drawn below; for kinds 0 and 1 it is a
      // bend radius for all rows. Kind 3 uses neither: it reports one row fewer, and not less than
      // 0.
      const double value = kind == 2 ? std::round(uniform(0.5, 20) * 1000) / 1000 : values[pick(7)];
      std::string change =
          "(near-rules-redefine " + std::to_string(kind) + " " + number(value) + " " + std::to_string(pick(m)) + ")";
      if (!in_effect) change += " (near-rules-give-back)";
      eval("(progn " + change + ")");
      history += change + "\n";
    } else if (pick(4) == 0) {
      eval("(kro::turn-cable-points-feedback-on)");
      history += "(kro::turn-cable-points-feedback-on)\n";
    }
    // The change: typed at the end, inserted before row i, or row i moved.
    const int op = pick(3);
    // Indexes count from 1. With 6 rows a move takes 1 to 6, while an insertion takes 2 to 7,
    // where 7 is one past the last row, or now and then 1, before the first.
    int i = 0;
    std::string keys = "nil";
    if (op == 1) {
      i = pick(10) == 0 ? 1 : 2 + pick(m);
      keys = "(:index " + std::to_string(i) + " :insert-mode t)";
    } else if (op == 2) {
      i = 1 + pick(m);
      keys = "(:index " + std::to_string(i) + ")";
    }
    // Near the rows it joins (legs just long enough or not), on a row, or anywhere.
    const Row& before = rows[static_cast<std::size_t>(std::clamp(op == 0 ? m - 1 : i - 2, 0, m - 1))];
    // Index i is rows[i - 1] here, so an insertion before row 3 lies between rows[1] and rows[2].
    // The clamp covers the ends: i = 1 gives the first row for both, i = m + 1 the last for both,
    // as for a point typed at the end.
    const Row& at = rows[static_cast<std::size_t>(std::clamp(op == 0 ? m - 1 : i - 1, 0, m - 1))];
    Row p{};
    const int where = pick(5);
    if (where < 2) {
      double spread = uniform(2, 80);
      p = {(before.x + at.x) / 2 + uniform(-spread, spread), (before.y + at.y) / 2 + uniform(-spread, spread),
           (before.z + at.z) / 2 + uniform(-spread, spread), 0};
    } else if (where == 2) {
      p = {at.x + uniform(-3, 3), at.y + uniform(-3, 3), at.z + uniform(-3, 3), 0};
    } else {
      p = {uniform(-250, 250), uniform(-250, 250), uniform(-250, 250), 0};
    }
    p = {std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000, std::round(p.z * 1000) / 1000, 0};
    // The helpers bind this as *kro-max-bend-angle* around both checks. A corner turns by pi at
    // most, so 2 pi lets the other rules decide.
    const std::string max_angle = pick(3) == 0 ? number(uniform(1.0, 3.0)) : "(* 2 pi)";
    const std::string args = max_angle + " " + point_text(p) + " '" + keys;

    // An unchanged model version is the sign that the check built nothing. It has to be compared
    // before the whole candidate is evaluated, since that builds a wire.
    std::uint64_t version = host::model().version();
    std::string near = eval("(near-rules-near " + args + ")");
    const bool was_near = host::model().version() == version;
    // The result is kept in a Lisp variable because its second element is the wire itself, which
    // printed text could not hand back. The check is told not to delete it, as the sweep still
    // measures it.
    eval("(defparameter *near-rules-whole* (near-rules-whole " + args + "))");
    std::string whole = eval("(first *near-rules-whole*)");
    std::string sweep = "NIL";
    // The sweep sorts the wire's segment lengths and sets the minimum straight distance half-way
    // between neighbours more than 1e-6 apart, then 1 above the longest. Lengths 10, 10 and 30
    // give the limits 20 and 31. It returns NIL when both checks agree at each limit, and puts the
    // shape parameters back even after an error.
    if (near == whole && was_near)
      sweep = eval("(near-rules-sweep " + point_text(p) + " '" + keys + " (second *near-rules-whole*))");
    eval("(near-rules-end (second *near-rules-whole*))");
    ++run.candidates;
    run.near += was_near ? 1 : 0;
    if (near != whole || sweep != "NIL") {
      // Setting this text ends the loop. It holds the path form, the changes made since and the
      // call, with the parentheses of keys cut off: "(:index 3)" becomes ":index 3".
      run.difference = "seed " + std::to_string(seed) + ", candidate " + std::to_string(c) + ":\n" + path + "\n" +
                       history + "(kro::kro-check-for-violation " + point_text(p) + (keys == "nil" ? "" : " ") +
                       (keys == "nil" ? "" : keys.substr(1, keys.size() - 2)) + ") with the maximum bend angle " +
                       max_angle + "\nnear the change: " + near + (was_near ? "" : " (whole path built)") +
                       "\nwhole candidate: " + whole + (sweep == "NIL" ? "" : "\nswept: " + sweep);
    }
    // Done after a difference as well, so that no redefined reader outlives its candidate.
    if (in_effect) {
      eval("(near-rules-give-back)");
      history += "(near-rules-give-back)\n";
    }
  }
  return run;
}

}  // namespace fuzz
