// Wire parts as the cable preview builds them: edges made in the part's own
// coordinates, added to the part, marked with "cable-path" item attributes
// on their contents, rounded by a fillet, found again by selection and
// grouping, and inquired in model or part coordinates of a moved part.
#include <gtest/gtest.h>

#include "host/model/model.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;

// A wire part "/w" turned by 90 degrees about z and moved to (10 20 30), and
// the preview's helpers written as the plug-in writes them.
void make_wire_part() {
  test::define_helpers();
  host::Model& m = host::model();
  host::Path w = m.create_part(m.root_path(), "w");
  // The braces give the origin and then the part's x, y and z axes in model coordinates, so part
  // (x, y, z) stands at model (10 - y, 20 + x, 30 + z). The model point (100, 0, 0) is therefore
  // (-20, -90, -30) in the part.
  m.set_placement(w, host::Placement{{10, 20, 30}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
  test::define_wire_helpers();
  // The two edges meet at the model point (100, 0, 0) and carry segment numbers 1 and 2, which the
  // tests use to tell edges apart. defvar leaves a bound variable as it is, so each test counts on
  // these names being unbound when it starts. A mismatch here ends only this helper, not the test
  // that called it.
  ASSERT_EQ(run(R"(
    (defvar *w* (host-pathname-to-obj "/w"))
    (defvar *s1* (add-edge (straight-edge (p 0 0 0) (p 100 0 0))))
    (defvar *s2* (add-edge (straight-edge (p 100 0 0) (p 100 100 0))))
    (mark *s1* 1)
    (mark *s2* 2)
    t)"),
            "T");
}

// The same end point is read in both spaces, so a mix-up of :global and :local shows at once. The
// tangent (0 1 0) is the second edge's direction in the model; in the part it would be (1 0 0).
// The point (50, 5, 0) falls on the first edge at (50, 0, 0), 5 away.
TEST(WireParts, EdgesStandInModelCoordinatesOfTheMovedPart) {
  make_wire_part();
  EXPECT_EQ(run(R"((list (host-inq-wire-part-p *w*)
                        (xyz (k2::host-edge-end-pnt (host-inq-edge-geo *s1* :dest-space :global)))
                        (xyz (k2::host-edge-end-pnt (host-inq-edge-geo *s1* :dest-space :local)))
                        (xyz (getf (host-inq-edge-pnt *s2* :s 50 :tangent t :dest-space :global) :tangent))
                        (let ((r (host-proj-pnt-on-edge *s1* (p 50 5 0) :source-space :global :dest-space :global)))
                          (list (xyz (k2::host-edge-relax-pnt-pnt r)) (k2::host-edge-relax-pnt-dist r)))
                        (xyz (host-inq-vertex-geo (get_selection :single_selection :select :selected_part *w*
                                                                 :vertex_3d (p 100 100 0))
                                                  :dest-space :global))
                        (elan::prim-edge-length *s2*)))"),
            "(T (100.0 0.0 0.0) (-20.0 -90.0 -30.0) (0.0 1.0 0.0) ((50.0 0.0 0.0) 5.0) (100.0 100.0 0.0) 100.0)");
}

// The fillet cuts both edges back by 10 from the corner, so the first now ends at (90, 0, 0), and
// its arc is a third edge without a segment mark, hence the NIL. *s1* still names the trimmed
// edge. The second script reuses *cp* and *before* from the first, so the two must run in this
// order.
TEST(WireParts, FilletTrimsInPlaceAndACheckpointReturnBringsTheEdgesBack) {
  make_wire_part();
  EXPECT_EQ(run(R"(
    (defvar *cp* (host-set-model-checkpoint))
    (defvar *before* (host-model-digest))
    (fillet *s1* *s2* (p 100 0 0) (p 90 0 0) (p 100 10 0) 10)
    (list (mapcar #'seg (edges))
          (xyz (k2::host-edge-end-pnt (host-inq-edge-geo *s1* :dest-space :global)))
          (string= *before* (host-model-digest))))"),
            "((1 2 NIL) (90.0 0.0 0.0) NIL)");
  // The same selection items name the restored edges, found by id.
  EXPECT_EQ(run(R"((host-return-to-model-checkpoint *cp*)
                  (list (mapcar #'seg (edges))
                        (xyz (k2::host-edge-end-pnt (host-inq-edge-geo *s1* :dest-space :global)))
                        (seg *s1*)
                        (string= *before* (host-model-digest))))"),
            "((1 2) (100.0 0.0 0.0) 1 T)");
}

// An edge grouped by edges answers its neighbours without itself, so the first edge gives only
// segment 2, while the shared corner gives both. The ends come start first, which is why the
// second of them must be the same entity as the picked corner.
TEST(WireParts, GroupingAnswersSelectionItemsOfThePart) {
  make_wire_part();
  EXPECT_EQ(run(R"((let* ((corner (get_selection :single_selection :select :selected_part *w* :vertex_3d (p 100 0 0)))
                         (at-corner (elan::select_by_grouping corner :edge_3d))
                         (ends (elan::select_by_grouping *s1* :vertex_3d)))
                    (list (mapcar #'seg at-corner)
                          (mapcar #'sel_item-type at-corner)
                          (mapcar (lambda (v) (xyz (host-inq-vertex-geo v :dest-space :global))) ends)
                          (cust_feat::same-entity (second ends) corner)
                          (cust_feat::same-entity (first at-corner) *s1*)
                          (mapcar #'seg (elan::select_by_grouping *s1* :edge_3d)))))"),
            "((1 2) (:EDGE_3D :EDGE_3D) ((0.0 0.0 0.0) (100.0 0.0 0.0)) T T (2))");
}

// The free vertex goes in as an edge with no curve and the same vertex at both ends; it adds a
// vertex but is not listed among the edges, so two lines and the spline make 3. The 5 vertices are
// the three of the lines, the spline's far end at (200, 100, 0) and the free one: the spline's
// start shares (100, 100, 0) with the second line, and its middle point is only interpolation
// data. Adding the body again to the part that already holds it is accepted.
TEST(WireParts, FreeVerticesSplinesAndBodies) {
  make_wire_part();
  // A free vertex as the preview makes one for a sub-point, and a spline put
  // into the part's existing body.
  EXPECT_EQ(run(R"((let* ((body (elan::get_part_body (sel_item-item *w*)))
                         (v (k2::vertex-3d (part-pt (p 50 50 0)))))
                    (elan-ui::3dcv-update-part (sel_item-item *w*) (list (k2::edge-3d nil v v)))
                    (let* ((vi (make-sel_item :item v :path (sel_item-path *w*) :type *host-vertex-3d-seltype*))
                           (cv (geo::bspline-cv-by-interpolation :order 4 :pos (list (part-pt (p 100 100 0))
                                                                                (part-pt (p 150 120 0))
                                                                                (part-pt (p 200 100 0))))))
                      (host-attach-item-attribute vi "cable-path" :attachment :contents
                                                  :values '(:segment 2 :sub-point 1))
                      (k2::add-cv-to-wire-body cv body)
                      (elan::add_body_to_part (sel_item-item *w*) body)
                      (list (length (edges))
                            (length (get_selection :select :selected_part *w* :vertex_3d :all_3d))
                            (host-inq-item-attribute
                              (get_selection :single_selection :select :selected_part *w* :vertex_3d (p 50 50 0))
                              "cable-path" :sub-point :attachment :contents)
                            (mapcar #'xyz (getf (host-inq-bspline-edge-interpolation-data
                                                  (car (last (edges))) :coordinates t :dest-space :global)
                                                :coordinates))))))"),
            "(3 5 1 ((100.0 100.0 0.0) (150.0 120.0 0.0) (200.0 100.0 0.0)))");
}

// Edges and bodies stay with one part: offering those of "w" to another is an error, not a move or
// a copy. An existing part without geometry answers NIL for its body, whereas an unknown pathname
// is an error. Each handler-case turns its error into text, so one list can hold all four answers.
TEST(WireParts, BadInputIsRefusedNamingTheCall) {
  make_wire_part();
  EXPECT_EQ(
      run(R"((create_part :name "other")
                  (let ((other (host-pathname-to-obj "/other")))
                    (list (handler-case (elan-ui::3dcv-update-part (sel_item-item other) (list (sel_item-item *s1*)))
                            (error (e) (princ-to-string e)))
                          (handler-case (elan::add_body_to_part other (elan::get_part_body (sel_item-item *w*)))
                            (error (e) (princ-to-string e)))
                          (handler-case (elan::get_part_body "/nothing") (error (e) (princ-to-string e)))
                          (elan::get_part_body other))))"),
      R"(("3DCV-UPDATE-PART: an edge belongs to another wire body" "ADD_BODY_TO_PART: the body already belongs to the part w" "GET_PART_BODY: no item is named \"/nothing\"" NIL))");
}

}  // namespace
