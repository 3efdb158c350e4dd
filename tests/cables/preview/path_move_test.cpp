// A point of the path moved while the preview stands: the preview is moved
// in place (the segments and bends next to the moved rows made again, the
// rest of the wire kept), and what stands afterwards is, to the last bit,
// what a full rebuild from the same table makes: the walked edges with their
// end points, lengths, angles, normals and marks, every vertex with its
// marks, the edge count, the length and the measures written back to the
// table. The lengths read right after a move
// follow the walk kept from before it and must be what a fresh walk and a
// fresh build answer. Also: the host's native build of a straight path
// against the preview's step-by-step build.
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "host/model/items.h"
#include "host/model/model.h"
#include "host/modeling/wire_changes.h"
#include "host/plugin/wire_walk.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/restore.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "CL-USER")
(defun xyz (p) (and p (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
(defun elems (w type) (get_selection :select :selected_part w type :all_3d))
(defun ends (e)
  (let ((g (host-inq-edge-geo e :dest-space :global)))
    (list (xyz (k2::host-edge-start-pnt g)) (xyz (k2::host-edge-end-pnt g)))))
;; The standing preview as a person would check it, entity ids and order aside.
(defun preview ()
  (let ((w (kro::get-kro-var-wire-feedback)))
    (list (mapcar (lambda (e) (list (kro::inq-feedback-attr e) (ends e))) (kro::get-cable-path :wire-part w))
          (sort (mapcar (lambda (v) (format nil "~S ~S" (xyz (host-inq-vertex-geo v :dest-space :global))
                                            (kro::inq-feedback-attr v)))
                        (elems w :vertex_3d))
                #'string<)
          (length (elems w :edge_3d))
          (kro::get-cable-length)
          (loop for i below (kro::kro-num-table-rows)
                collect (mapcar (lambda (c) (let ((v (kro::kro-read-from-ltab i c))) (if (gpnt3d-p v) (xyz v) v)))
                                '(:str_seg :bnd_seg :bnd_ang :bnd_plane))))))
(defun move-row (row x y z) (kro::kro-write-coord-to-ltab row x y z))
(defun append-row (x y z) (kro::kro-insert-points-table-row :position :bottom :x x :y y :z z :rad 10 :seg-type :line))
(defun moved (&rest moves)
  (loop for (row x y z) in moves do (move-row row x y z))
  (kro::turn-cable-wire-feedback-on))
;; The path's length and every row's measures as written back.
(defun lengths ()
  (list (kro::get-cable-length)
        (loop for i below (kro::kro-num-table-rows)
              collect (mapcar (lambda (c) (let ((v (kro::kro-read-from-ltab i c))) (if (gpnt3d-p v) (xyz v) v)))
                              '(:str_seg :bnd_seg :bnd_ang :bnd_plane)))))
;; A wire part's path and marks as (preview) shows them, for any wire part.
(defun wire-of (w)
  (list (mapcar (lambda (e) (list (kro::inq-feedback-attr e) (ends e))) (kro::get-cable-path :wire-part w))
        (sort (mapcar (lambda (v) (format nil "~S ~S" (xyz (host-inq-vertex-geo v :dest-space :global))
                                          (kro::inq-feedback-attr v)))
                      (elems w :vertex_3d))
              #'string<)
        (sort (mapcar (lambda (e) (format nil "~S ~S" (ends e) (kro::inq-feedback-attr e))) (elems w :edge_3d))
              #'string<)))
;; Rows of (x y z) points with radius r, the last row with a sub-point half
;; way along its segment: a host point, or a plain list of coordinates, which
;; the host's native build leaves to the step-by-step one.
(defun rows-for (points r as-list)
  (let* ((n (length points))
         (before (nth (- n 2) points)) (end (nth (- n 1) points))
         (middle (mapcar (lambda (a b) (/ (+ a b) 2.0)) before end)))
    (append (mapcar (lambda (p) (list (apply #'pt p) r :line)) (butlast points))
            (list (list (list (if as-list middle (apply #'pt middle)) (apply #'pt end)) r :line)))))
(defun build-into (name points r as-lists &rest keys)
  (create_part :name name)
  (let ((w (host-pathname-to-obj (format nil "/~A" name))))
    (apply #'kro::calc-wire-feedback w :points-list (rows-for points r as-lists) :fdbk-pts nil keys)
    w))
)LISP";

class PathMove : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    std::string loaded = test::printed(kHelpers);
    ASSERT_EQ(loaded.rfind("ERROR", 0), std::string::npos) << loaded;
  }
  // The standing preview's path as the host answers its edges, every number in full.
  static std::string facts() {
    lisp::Result start =
        lisp::eval_string("(kro::select-path-vertex 0 :wire-part (kro::get-kro-var-wire-feedback))", false);
    if (!start.ok) return start.error;
    std::optional<host::wire::WalkedPath> walked = host::wire::walk_marked_edge_facts(
        start.value(), "cable-path", lisp::keyword("SEGMENT"), {lisp::keyword("SEGMENT"), lisp::keyword("OPERATION")});
    if (!walked) return "refused";
    std::string out;
    char buffer[512];
    for (const host::wire::WalkedEdgeFacts& e : **walked) {
      const host::wire::EdgeFacts& f = e.facts;
      std::snprintf(buffer, sizeof buffer,
                    " %d %.17g (%.17g %.17g %.17g) (%.17g %.17g %.17g) %.17g (%.17g %.17g %.17g)\n",
                    static_cast<int>(f.curve), f.length, f.start[0], f.start[1], f.start[2], f.end[0], f.end[1],
                    f.end[2], f.angle, f.normal[0], f.normal[1], f.normal[2]);
      out += lisp::prin1(e.marks[0]) + " " + lisp::prin1(e.marks[1]) + buffer;
    }
    return out;
  }
  // The preview part's path in the model.
  static host::Path preview_path() {
    lisp::Result part = lisp::eval_string("(kro::get-kro-var-wire-feedback)", false);
    if (!part.ok) return {};
    std::optional<host::ResolvedItem> r = host::resolve_item(part.value(), "test", host::Missing::nil, false);
    return r ? r->target.path : host::Path{};
  }
  // The preview part's contents handed out writable: a change of the part
  // the walk cannot look into, so the next read walks the whole path.
  static void touch_preview() { host::model().contents(host::model().contents_of(preview_path()).id); }
};

// Interior, first and last points moved, two points at once, a move that
// makes two bends use a whole segment up (rebuilt in full: the part and its
// far edge are new), and moves back. Each time the moved preview is compared with a preview
// built afresh from the same table.
TEST_F(PathMove, AMovedPointGivesWhatAFullRebuildGives) {
  struct Case {
    const char* move;
    const char* kept_edge;  // an edge far from the move: in place it stays the same edge
    bool in_place;
  } cases[] = {
      {"(move-row 3 200 130 0)", "(first (kro::get-cable-path))", true},
      {"(move-row 0 -20 10 0)", "(car (last (kro::get-cable-path)))", true},
      {"(move-row 6 320 150 10)", "(first (kro::get-cable-path))", true},
      {"(progn (move-row 2 110 90 5) (move-row 3 190 110 0))", "(car (last (kro::get-cable-path)))", true},
      // Segment 4 becomes 20 long between two bends of radius 10: they use it up.
      {"(progn (move-row 3 200 100 0) (move-row 4 200 80 0) (move-row 5 300 80 0))", "(first (kro::get-cable-path))",
       false},
      // A preview with a used-up segment is rebuilt in full; the one after it moves in place again.
      {"(move-row 5 300 0 0)", "(first (kro::get-cable-path))", false},
      {"(move-row 4 200 0 0)", "(first (kro::get-cable-path))", true},
      // A point appended at the end: its segment and the bend before it are made.
      {"(append-row 400 100 0)", "(first (kro::get-cable-path))", true},
      {"(progn (move-row 2 110 100 0) (append-row 450 0 20))", "(first (kro::get-cable-path))", true},
      // Skew segments either side of the moved point, whose bends are made
      // again at one end while the bend at the other end stays.
      {"(move-row 3 217 93 7)", "(first (kro::get-cable-path))", true},
      {"(move-row 4 193 -11 3)", "(first (kro::get-cable-path))", true},
      {"(progn (move-row 2 105 97 4) (move-row 3 190 104 -2))", "(car (last (kro::get-cable-path)))", true},
  };
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0) (300 0 0) (300 100 0)) :rad 10)");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    test::step(std::string("(defparameter *kept* ") + c.kept_edge + ")");
    test::step("(defparameter *marks* (kro::inq-feedback-attr *kept*))");
    test::step("(host-attach-item-attribute (kro::get-kro-var-wire-feedback) \"probe\" :values '(:standing t))");
    host::message_log().clear();
    test::step(c.move);
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    // In place, the part and the far edge with its marks are the ones that stood.
    EXPECT_EQ(test::printed("(and (host-inq-item-attribute (kro::get-kro-var-wire-feedback) \"probe\")"
                            "     (equal (kro::inq-feedback-attr *kept*) *marks*))"),
              c.in_place ? "T" : "NIL");
    std::string moved = test::printed("(preview)"), walked = facts();
    std::vector<std::string> told = errors();  // a bend that does not fit is told either way
    host::message_log().clear();
    test::step("(kro::turn-cable-wire-feedback-off)");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    EXPECT_EQ(moved, test::printed("(preview)"));
    EXPECT_EQ(walked, facts());
    EXPECT_EQ(told, errors());
  }
}

// The lengths read right after the preview moved in place follow the walk
// kept from before the move (only the steps next to the moved rows walked
// again). They must be exactly what a fresh walk of the same wire answers,
// edge by edge, and what a preview built afresh answers: for interior, first
// and last points, several points, two moves with no read between, a move
// that makes bends use a segment up (the preview rebuilt in full), and
// changes someone else makes before or after a move, which leave nothing to
// follow (the path walked again).
TEST_F(PathMove, LengthsAfterAMoveAreThoseOfAFreshWalkAndAFreshBuild) {
  using host::wire::WalkAnswer;
  struct Case {
    const char* change;
    WalkAnswer how;
    bool as_built;  // what a fresh build of the table makes (no mark changed by hand)
  } cases[] = {
      {"(moved '(5 250 130 0))", WalkAnswer::followed, true},
      {"(moved '(0 -20 10 0))", WalkAnswer::followed, true},
      {"(moved '(11 560 140 0))", WalkAnswer::followed, true},
      {"(moved '(3 150 60 5) '(4 200 -20 0))", WalkAnswer::followed, true},
      {"(progn (moved '(6 300 120 0)) (moved '(8 400 110 0)))", WalkAnswer::followed, true},
      {"(progn (append-row 600 0 0) (kro::turn-cable-wire-feedback-on))", WalkAnswer::followed, true},
      // Segment 5 becomes 20 long between two bends of radius 10: they use it
      // up, and the preview is built afresh.
      {"(moved '(4 200 100 0) '(5 200 80 0) '(6 300 80 0))", WalkAnswer::handed, true},
      // The path's last edge taken off it by hand, after a move and before one.
      {"(progn (moved '(5 250 120 0)) (kro::detach-feedback-attr (car (last (kro::get-cable-path)))))",
       WalkAnswer::walked, false},
      {"(progn (kro::detach-feedback-attr (car (last (kro::get-cable-path)))) (moved '(5 250 140 0)))",
       WalkAnswer::walked, false},
      // A vertex added to the wire after a move.
      {"(progn (moved '(5 250 110 0)) (kro::create-wire-vtx (kro::get-kro-var-wire-feedback) (pt 5 5 5)))",
       WalkAnswer::walked, true},
  };
  test::step(R"LISP((defparameter *zigzag*
    '((0 0 0) (50 100 0) (100 0 0) (150 100 0) (200 0 0) (250 100 0) (300 0 0) (350 100 0) (400 0 0) (450 100 0)
      (500 0 0) (550 100 0))))LISP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    test::step("(path *zigzag* :rad 10)");
    test::step("(kro::delete-cable-wire-feedback)");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    test::step("(kro::get-cable-length)");  // the walk kept before the change
    std::string changed = test::printed(c.change);
    ASSERT_EQ(changed.rfind("ERROR", 0), std::string::npos) << changed;
    std::string after = test::printed("(lengths)");
    EXPECT_EQ(host::wire::last_walk_answer(), c.how);
    std::string walked_after = facts();
    EXPECT_EQ(host::wire::last_walk_answer(), WalkAnswer::kept);
    // Any change of the preview part: the next read walks the whole path again.
    touch_preview();
    EXPECT_EQ(test::printed("(lengths)"), after);
    EXPECT_EQ(host::wire::last_walk_answer(), WalkAnswer::walked);
    EXPECT_EQ(facts(), walked_after);
    if (!c.as_built) continue;
    test::step("(kro::delete-cable-wire-feedback)");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    EXPECT_EQ(test::printed("(lengths)"), after);
  }
}

// Turned on again, the preview reads again only the table's rows that no
// longer hold what it stands for, and what stands afterwards is what a
// preview built afresh from the same table shows, whatever changed the
// table: the same rows written again, a row inserted, removed (first, inner,
// last), moved or written cell by cell, sub-points, a row's own radius, a
// curved segment, the cable's radius, and the path's reader redefined by a
// customization (obeyed: here the whole path leaves out its last row). A point moved
// with the change makes the preview move in place.
TEST_F(PathMove, ATableChangedAnyWayGivesWhatAFullRebuildGives) {
  test::Restore keep;
  keep.function("KRO", "CREATE-POINTS-RAD-LIST");
  const char* changes[] = {
      "(path *zigzag* :rad 10)",
      "(kro::kro-insert-points-table-row :position :above-specific :row 3 :x 120 :y 60 :z 0 :rad 10 :seg-type :line)",
      "(kro::kro-remove-ltab-row 0)",
      "(kro::kro-remove-ltab-row 4)",
      "(kro::kro-remove-ltab-row 11)",
      "(progn (move-row 0 -20 10 0) (move-row 11 560 140 0))",
      "(host-write-logical-table-cell kro::*kro-points-table* :row 3 :column :x_coor :value 160)",
      "(kro::kro-write-subpoints-to-ltab 5 (list (pt 225 50 0) (pt 250 100 0)) :s-type :line)",
      "(progn (kro::set-cable-var :multi-bend t) (kro::kro-write-to-ltab 6 :rad 30) (move-row 2 100 20 0))",
      "(kro::kro-write-subpoints-to-ltab 5 (list (pt 225 60 0) (pt 250 100 0)) :s-type :spline-arc)",
      "(progn (kro::set-cable-var :bend_rad 20) (move-row 5 250 120 0))",
      "(let ((own #'kro::create-points-rad-list))"
      "  (setf (symbol-function 'kro::create-points-rad-list) (lambda (&rest keys)"
      "    (if (getf keys :num-rows) (apply own keys) (butlast (apply own keys)))))"
      "  (move-row 5 250 120 0))",
  };
  test::step(R"LISP((defparameter *zigzag*
    '((0 0 0) (50 100 0) (100 0 0) (150 100 0) (200 0 0) (250 100 0) (300 0 0) (350 100 0) (400 0 0) (450 100 0)
      (500 0 0) (550 100 0))))LISP");
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    test::step("(kro::set-cable-var :multi-bend nil)");
    test::step("(path *zigzag* :rad 10)");
    test::step("(kro::delete-cable-wire-feedback)");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    std::string changed = test::printed(change);
    ASSERT_EQ(changed.rfind("ERROR", 0), std::string::npos) << changed;
    host::message_log().clear();
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    // Points moved next (one in x alone): the rows found unchanged before are known by their cells now.
    test::step("(progn (move-row 9 460 100 0) (move-row 2 100 10 0))");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    std::string again = test::printed("(list (preview) (length (kro::get-cable-path)))");
    std::vector<std::string> told = errors();
    host::message_log().clear();
    test::step("(kro::turn-cable-wire-feedback-off)");
    ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
    EXPECT_EQ(again, test::printed("(list (preview) (length (kro::get-cable-path)))"));
    EXPECT_EQ(told, errors());
  }
}

// Rows a customized reader gave the preview are not known by the table's
// cells: once the customization is taken back, the next preview reads the
// table's own rows again, as a fresh build does.
TEST_F(PathMove, RowsACustomizedReaderGaveAreReadAgainWhenItGoes) {
  test::Restore keep;
  keep.function("KRO", "CREATE-POINTS-RAD-LIST");
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0)) :rad 10)");
  test::step("(kro::delete-cable-wire-feedback)");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  // A point moved: the rows found unchanged are known by their cells now.
  test::step("(move-row 4 220 0 0)");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  std::string own = test::printed("(preview)");
  // A customization that moves every point but the first up by 20.
  test::step(
      "(let ((own #'kro::create-points-rad-list))"
      "  (setf (symbol-function 'kro::create-points-rad-list) (lambda (&rest keys)"
      "    (let ((rows (apply own keys)))"
      "      (cons (first rows) (mapcar (lambda (r) (let ((p (first r)))"
      "                                               (cons (pt (gpnt3d-x p) (+ 20 (gpnt3d-y p)) (gpnt3d-z p)) (rest "
      "r))))"
      "                                 (rest rows)))))))");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  ASSERT_NE(test::printed("(preview)"), own);
  keep.undo();
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  EXPECT_EQ(test::printed("(preview)"), own);
}

// The first lengths read after a preview was built take the path the build
// hands over (checked to make one open chain, not looked for vertex by
// vertex), and answer exactly what a fresh walk of the same wire answers: on
// paths with bends, bends that use segments up, a bend that does not fit,
// repeated points, the sharp and export forms, a path through an earlier
// rounded corner, and one through an earlier sharp corner, whose edges branch
// there: the check fails and the walk refuses the path.
TEST_F(PathMove, LengthsAfterABuildAreThoseOfAFreshWalk) {
  using host::wire::WalkAnswer;
  struct Case {
    const char* points;
    int radius;
    const char* keys;
    WalkAnswer how;
  } cases[] = {
      {"((0 0 0) (100 0 0) (100 100 0) (200 100 50) (200 0 50))", 10, ":with-bends t", WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 30 0) (200 30 0) (200 100 0))", 30, ":with-bends t", WalkAnswer::handed},
      {"((0 0 0) (30 0 0) (30 100 0))", 30, ":with-bends t", WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 5 0) (200 5 0))", 10, ":with-bends t", WalkAnswer::handed},
      {"((0 0 0) (0 0 0) (100 0 0) (100 0 0) (100 80 0))", 10, ":with-bends t", WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 100 0) (0 100 0))", 10, ":with-bends nil", WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 100 0) (0 100 0))", 10, ":with-bends :for-export", WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 100 0) (50 100 0) (50 -50 0) (100 0 0) (200 0 0))", 10, ":with-bends t",
       WalkAnswer::handed},
      {"((0 0 0) (100 0 0) (100 100 0) (50 100 0) (50 -50 0) (100 0 0) (200 0 0))", 0, ":with-bends t",
       WalkAnswer::walked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    test::step(std::string("(path '") + c.points + " :rad " + std::to_string(c.radius) + ")");
    ASSERT_NE(test::printed(std::string("(kro::turn-cable-wire-feedback-on ") + c.keys + ")"), "NIL");
    std::string lengths = test::printed("(lengths)");
    EXPECT_EQ(host::wire::last_walk_answer(), c.how);
    std::string built = facts();
    if (c.how == WalkAnswer::walked) {
      EXPECT_EQ(built, "refused");
    }
    touch_preview();
    EXPECT_EQ(test::printed("(lengths)"), lengths);
    EXPECT_EQ(host::wire::last_walk_answer(), WalkAnswer::walked);
    EXPECT_EQ(facts(), built);
  }
}

// The preview turned on again, the lengths and the duplicate-point rule keep
// what they read of the points table and follow its changes, and the lengths
// write only the rows whose edges or cells changed. After random runs of
// changes (points typed at the end, inserted, deleted and moved, length cells
// written by hand, the cable's radius, a checkpoint and the return to it),
// each followed by the preview turned on again and now and then the lengths
// read, what stands (the preview and its walked edges, the lengths written,
// all to the last bit, the duplicates found) is what a whole read of the
// table gives: the table's
// contents put back whole (the same values), which nothing kept can follow,
// and the preview built afresh.
TEST_F(PathMove, WhatFollowsTheTableIsWhatAWholeReadGives) {
  test::step(R"LISP(
    (defun whole-read ()
      (let* ((table kro::*kro-points-table*)
             (rows (loop for r below (host-get-logical-table-number-of-rows table)
                         collect (loop for (nil v) on (host-read-logical-table-row table :row r) by #'cddr collect v))))
        (host-change-logical-table-contents table :contents rows)))
    (defun dups (points) (mapcar (lambda (p) (kro::kro-check-duplicated-point (apply #'pt p))) points)))LISP");
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0) (300 0 0)) :rad 10)");
  test::step("(kro::delete-cable-wire-feedback)");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  std::mt19937 random(4601);
  auto coordinate = [&](int span) { return std::to_string(static_cast<int>(random() % static_cast<unsigned>(span))); };
  int compared = 0;
  std::uint64_t checkpoint = 0;  // 0: none set
  for (int step = 0; step < 160; ++step) {
    SCOPED_TRACE(step);
    int rows = std::stoi(test::printed("(kro::kro-num-table-rows)"));
    std::string row = std::to_string(random() % static_cast<unsigned>(rows));
    std::string point = "(+ 400 (* 150 " + std::to_string(step) + ")) " + coordinate(200) + " " + coordinate(200);
    std::string change;
    switch (random() % 9) {
      case 0:
      case 1:
      case 2:
        change = "(append-row " + point + ")";
        break;
      case 8:
        // A checkpoint, and at the next such step the return to it.
        if (checkpoint != 0) {
          host::model().return_to_checkpoint(checkpoint);
          checkpoint = 0;
        } else {
          checkpoint = host::model().set_checkpoint();
        }
        change = "nil";
        break;
      case 3:
        change = "(kro::kro-insert-points-table-row :position :above-specific :row " + row + " :x " + coordinate(900) +
                 " :y 500 :z " + coordinate(300) + " :rad 10 :seg-type :line)";
        break;
      case 4:
        change = rows > 4 ? "(kro::kro-remove-ltab-row " + row + ")" : "nil";
        break;
      case 5:
        change = "(move-row " + row + " " + coordinate(900) + " " + coordinate(300) + " 700)";
        break;
      case 6:
        change = "(host-write-logical-table-cell kro::*kro-points-table* :row " + row + " :column " +
                 (random() % 2 ? ":str_seg" : ":bnd_ang") + " :value " + coordinate(50) + ")";
        break;
      default:
        change = "(kro::set-cable-var :bend_rad " + std::to_string(5 + random() % 3 * 5) + ")";
    }
    SCOPED_TRACE(change);
    std::string changed = test::printed(change);
    ASSERT_EQ(changed.rfind("ERROR", 0), std::string::npos) << changed;
    // The lengths read now and then: of the preview as it stood, and as it
    // stands again. Those of the preview as it stood are, to the last bit,
    // what they are where nothing is kept: the walk made afresh, the table
    // read whole.
    if (random() % 2) test::printed("(kro::get-cable-length)");
    if (random() % 4 == 0) {
      std::string lengths = test::printed("(lengths)");
      test::step("(whole-read)");
      touch_preview();
      EXPECT_EQ(test::printed("(lengths)"), lengths);
    }
    bool on = test::printed("(kro::turn-cable-wire-feedback-on)") != "NIL";
    if (on && random() % 2) test::printed("(kro::get-cable-length)");
    if (step % 6 != 5) continue;
    // An existing point of the table, and two others.
    std::string now = "(list (preview) (dups (list (or (xyz (kro::get-cable-point " + row +
                      ")) (list 5 5 5)) (list 0 0 0) (list 1 2 3))))";
    std::string followed = test::printed(now), walked = on ? facts() : "";
    // And those of the preview turned on again, where nothing is kept.
    std::string lengths = test::printed("(lengths)");
    test::step("(whole-read)");
    if (on) {
      touch_preview();
      EXPECT_EQ(test::printed("(lengths)"), lengths);
    }
    test::step("(kro::delete-cable-wire-feedback)");
    ASSERT_EQ(test::printed("(kro::turn-cable-wire-feedback-on)") != "NIL", on);
    if (!on) continue;
    EXPECT_EQ(test::printed(now), followed);
    EXPECT_EQ(facts(), walked);
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// Whatever happened since the walk was kept (points typed at the end, moved,
// inserted and deleted, a return to a checkpoint, another part, a workplane
// or the model's settings changed, the wire or its part's placement changed
// by hand), the path read next is exactly what a fresh whole walk answers,
// and so are the lengths. Changes that leave the preview part alone keep the
// walk; a change of the part or its placement walks again.
TEST_F(PathMove, TheKeptWalkIsWhatAFreshWalkAnswers) {
  using host::wire::WalkAnswer;
  test::Restore restore;
  restore.then([colour = host::model().default_part_color()] { host::model().set_default_part_color(colour); });
  std::uint64_t checkpoint = 0;
  host::Placement moved_place;
  moved_place.origin = {5, -3, 2};
  moved_place.x = {0, 1, 0};
  moved_place.y = {-1, 0, 0};
  auto run = [](const char* lisp) {
    return [lisp] {
      std::string out = test::printed(lisp);
      ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
    };
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    WalkAnswer how;
    bool path_changes = true;  // the walked path is another afterwards
  } steps[] = {
      {"typed at the end", run("(progn (append-row 600 0 0) (kro::turn-cable-wire-feedback-on))"),
       WalkAnswer::followed},
      {"typed twice, read once",
       run("(progn (append-row 650 100 0) (kro::turn-cable-wire-feedback-on)"
           "       (append-row 700 0 30) (kro::turn-cable-wire-feedback-on))"),
       WalkAnswer::followed},
      {"moved", run("(moved '(5 250 130 0))"), WalkAnswer::followed},
      {"another part changed",
       run("(progn (create_part :name \"other\")"
           "       (host-attach-item-attribute (host-pathname-to-obj \"/other\") \"probe\" :values '(:a 1)))"),
       WalkAnswer::kept, false},
      {"another part placed", [&] { host::model().set_placement(*host::model().find("/other"), moved_place); },
       WalkAnswer::kept, false},
      {"the model's settings", [] { host::model().set_default_part_color(0x102030); }, WalkAnswer::kept, false},
      // The preview is no longer its owner's last child: it is built afresh.
      {"moved after all that", run("(moved '(3 150 60 5))"), WalkAnswer::handed},
      {"inserted",
       run("(progn (path (append (subseq *zigzag* 0 4) '((170 50 0)) (nthcdr 4 *zigzag*)) :rad 10)"
           "       (kro::turn-cable-wire-feedback-on))"),
       WalkAnswer::handed},
      {"moved after the insertion", run("(moved '(2 100 10 0))"), WalkAnswer::followed},
      {"deleted",
       run("(progn (path (remove '(300 0 0) *zigzag* :test #'equal) :rad 10)"
           "       (kro::turn-cable-wire-feedback-on))"),
       WalkAnswer::handed},
      {"a checkpoint, a move and the return to it",
       [&] {
         checkpoint = host::model().set_checkpoint();
         run("(moved '(7 420 100 20))")();
         host::model().return_to_checkpoint(checkpoint);
       },
       WalkAnswer::walked, false},
      // The preview that stood is not the one the return put back: it is built afresh.
      {"moved after the return", run("(moved '(4 200 20 0))"), WalkAnswer::handed},
      {"moved again", run("(moved '(4 200 10 0))"), WalkAnswer::followed},
      {"the part placed elsewhere", [&] { host::model().set_placement(preview_path(), moved_place); },
       WalkAnswer::walked},
      {"moved where the part is placed", run("(moved '(6 300 -10 0))"), WalkAnswer::followed},
      {"the part placed back", [&] { host::model().set_placement(preview_path(), host::Placement{}); },
       WalkAnswer::walked},
      {"the wire changed by hand", run("(kro::create-wire-vtx (kro::get-kro-var-wire-feedback) (pt 5 5 5))"),
       WalkAnswer::walked, false},
      {"a mark taken off by hand after a move",
       run("(progn (moved '(2 100 30 0)) (kro::detach-feedback-attr (car (last (kro::get-cable-path)))))"),
       WalkAnswer::walked},
  };
  test::step(R"LISP((defparameter *zigzag*
    '((0 0 0) (50 100 0) (100 0 0) (150 100 0) (200 0 0) (250 100 0) (300 0 0) (350 100 0) (400 0 0) (450 100 0)
      (500 0 0) (550 100 0))))LISP");
  test::step("(path *zigzag* :rad 10)");
  ASSERT_NE(test::printed("(kro::turn-cable-wire-feedback-on)"), "NIL");
  test::step("(lengths)");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::string before = facts();
    step.change();
    std::string lengths = test::printed("(lengths)");
    EXPECT_EQ(host::wire::last_walk_answer(), step.how);
    std::string kept = facts();
    EXPECT_EQ(host::wire::last_walk_answer(), WalkAnswer::kept);
    if (step.path_changes) {
      EXPECT_NE(kept, before);
    }
    touch_preview();
    EXPECT_EQ(facts(), kept);
    EXPECT_EQ(host::wire::last_walk_answer(), WalkAnswer::walked);
    EXPECT_EQ(test::printed("(lengths)"), lengths);
  }
}

// A moved preview leaves nothing of the old wire behind: after moving a
// point away and back, the model is the one the first preview made, but for
// the new entities' ids.
TEST_F(PathMove, MovingAPointAwayAndBackLeavesNoTrace) {
  test::step("(path '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 0 0)) :rad 10)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  std::string before = test::printed("(preview)");
  std::size_t attributes = host::model()
                               .contents(host::model().contents_of(*host::model().find("/cable-fdbk1")).id)
                               ->entity_attributes.size();
  test::step("(move-row 2 120 80 0)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  test::step("(move-row 2 100 100 0)");
  test::step("(kro::turn-cable-wire-feedback-on)");
  EXPECT_EQ(test::printed("(preview)"), before);
  EXPECT_EQ(host::model()
                .contents(host::model().contents_of(*host::model().find("/cable-fdbk1")).id)
                ->entity_attributes.size(),
            attributes);
}

// The host's native build of a straight path makes what the preview's
// step-by-step calls make (a sub-point given as a plain list of coordinates
// takes that way): the same edges, vertices and marks, and the same messages, on
// paths with bends that use segments up, a bend that does not fit, a path
// through an earlier corner, repeated points, the export and sharp forms.
TEST_F(PathMove, TheNativeBuildIsTheStepByStepBuild) {
  struct Case {
    const char* points;
    int radius;
    const char* keys;
  } cases[] = {
      {"((0 0 0) (100 0 0) (100 100 0))", 10, ":with-bends t"},
      {"((0 0 0) (100 0 0) (100 100 0))", 10, ":with-bends :for-export"},
      {"((0 0 0) (100 0 0) (100 100 0))", 10, ":with-bends nil"},
      {"((0 0 0) (100 0 0) (100 100 50) (0 100 80) (0 0 0.5) (40 -20 30))", 12, ":with-bends t"},
      {"((0 0 0) (100 0 0) (100 60 0) (200 60 0))", 30, ":with-bends t"},
      {"((0 0 0) (30 0 0) (30 100 0))", 30, ":with-bends t"},
      {"((0 0 0) (200 0 0) (200 30 0))", 30, ":with-bends t"},
      {"((0 0 0) (100 0 0) (100 30 0) (200 30 0) (200 100 0))", 30, ":with-bends t"},
      {"((0 0 0) (100 0 0) (100 5 0) (200 5 0))", 10, ":with-bends t"},
      {"((0 0 0) (100 0 0) (100 100 0) (50 100 0) (50 -50 0) (100 0 0) (200 0 0))", 10, ":with-bends t"},
      {"((0 0 0) (50 0 0) (100 0 0) (60 0 0))", 10, ":with-bends t"},
      {"((0 0 0) (0 0 0) (100 0 0) (100 0 0) (100 80 0))", 10, ":with-bends t"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    std::string name = "p" + std::to_string(++i) + "-";
    auto build = [&](const std::string& part, bool as_lists) {
      host::message_log().clear();
      std::string made = test::printed("(defparameter *" + part + "* (build-into \"" + name + part + "\" '" + c.points +
                                       " " + std::to_string(c.radius) + (as_lists ? " t " : " nil ") + c.keys + "))");
      EXPECT_EQ(made.rfind("ERROR", 0), std::string::npos) << made;
      return errors();
    };
    std::vector<std::string> native = build("n", false);
    EXPECT_EQ(native, build("s", true));
    EXPECT_EQ(test::printed("(wire-of *n*)"), test::printed("(wire-of *s*)"));
  }
}

}  // namespace
