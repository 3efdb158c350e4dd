// A workplane's 2D elements and vertices as the global inquiries see them:
// listed by get_selection (real and construction edges apart, ends that meet
// one vertex), grouped by adjacency, picked at a model point, told apart from
// 3D entities, and read back as kernel geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/plugin/kernel_conversions.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

// On the plane z = 10: an L of two lines from (0, 0) over (30, 0) to
// (30, 20), a construction line, and a circle.
void draw_sketch() {
  test::define_helpers();
  run_step(R"((create_workplane :new :name "wp" :pt_dir :origin (p 0 0 10) :normal (p 0 0 1))
         (defvar *wp* (host-pathname-to-obj "/wp"))
         (host-2d-line (make-gpnt2d :x 0 :y 0) (make-gpnt2d :x 30 :y 0))
         (host-2d-line (make-gpnt2d :x 30 :y 0) (make-gpnt2d :x 30 :y 20))
         (geometry_mode :construction)
         (host-2d-line (make-gpnt2d :x 0 :y 0) (make-gpnt2d :x 0 :y 20))
         (geometry_mode :real)
         (host-2d-circle (make-gpnt2d :x 60 :y 0) 5)
         (defun sel (&rest options) (apply #'get_selection :select :selected_part *wp* options)))");
}

// The ends of a 2D edge (kernel geometry, the workplane's system), or "vertex".
std::string ends(LAOBJ* item) {
  LAOBJ* entity = lisp::call(lisp::symbol("SEL_ITEM-ITEM", "ELAN"), {item}).value();
  if (lisp::symbol_name(lisp::call(lisp::symbol("SEL_ITEM-TYPE", "ELAN"), {item}).value()) == "VERTEX_2D")
    return "vertex";
  arc_on_cv a = object_to_arc_on_cv(entity);
  auto r = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : v; };
  char buf[80];
  std::snprintf(buf, sizeof buf, "(%g %g)-(%g %g)", r(a.start().pos3().x()), r(a.start().pos3().y()),
                r(a.end().pos3().x()), r(a.end().pos3().y()));
  return buf;
}

std::vector<std::string> ends_of(const std::string& form) {
  std::vector<std::string> out;
  lisp::Result r = lisp::eval_string(form, false);
  EXPECT_TRUE(r.ok) << r.error;
  for (const lisp::Ref& item : lisp::to_vector(r.value())) out.push_back(ends(item));
  return out;
}

TEST(WorkplaneEntities, ListedByTypeAndByAdjacency) {
  draw_sketch();
  using V = std::vector<std::string>;
  EXPECT_EQ(ends_of("(sel :edge_2d)"), (V{"(0 0)-(30 0)", "(30 0)-(30 20)", "(65 0)-(65 0)"}));
  EXPECT_EQ(ends_of("(sel :c_edge_2d)"), (V{"(0 0)-(0 20)"}));
  // Vertices: (0, 0), (30, 0) shared by the L's lines, (30, 20), (0, 20); a circle has none.
  EXPECT_EQ(run("(length (sel :vertex_2d))"), "4");
  // The vertices of the L's second line, and the edges at its corner.
  EXPECT_EQ(run("(let ((second (second (sel :edge_2d))))"
                "  (list (length (elan::select_by_grouping second :vertex_2d))"
                "        (mapcar (lambda (v) (length (elan::select_by_grouping v :edge_2d)))"
                "                (elan::select_by_grouping second :vertex_2d))"
                "        (length (elan::select_by_grouping second :edge_2d))))"),
            "(2 (2 1) 1)");
  // 2D and 3D entities are told apart (the wire edge of a part is not 2D).
  EXPECT_EQ(run("(list (ppg::two-d-edge-or-vertex-p (sel_item-item (first (sel :edge_2d))))"
                "      (ppg::two-d-edge-or-vertex-p (first (sel :vertex_2d)))"
                "      (ppg::two-d-edge-or-vertex-p *wp*) (ppg::two-d-edge-or-vertex-p 42))"),
            "(T T NIL NIL)");
}

TEST(WorkplaneEntities, PickedAtAModelPoint) {
  draw_sketch();
  // On the L's second line, at (30, 10) of the plane z = 10.
  EXPECT_EQ(ends_of("(list (get_selection :focus_type :edge_2d :single_selection :select (p 30 10 10)))"),
            std::vector<std::string>{"(30 0)-(30 20)"});
  // At the corner, a vertex comes before the edges and the workplane.
  EXPECT_EQ(
      run("(mapcar #'sel_item-type (get_selection :focus_type '(:vertex_2d :edge_2d :workplane) :select (p 30 0 10)))"),
      "(:VERTEX_2D :EDGE_2D :EDGE_2D :WORKPLANE)");
  // Off the plane nothing of it is found; beside the line only the plane.
  EXPECT_EQ(
      run("(list (get_selection :focus_type :edge_2d :select (p 30 10 12))"
          "      (mapcar #'sel_item-type (get_selection :focus_type '(:edge_2d :workplane) :select (p 20 10 10))))"),
      "(NIL (:WORKPLANE))");
}

}  // namespace
