// Running Lisp forms in modeling tests as a plug-in's code does: in a package
// that uses LISP and OLI, so host calls are reached bare.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "tests/support/lisp_eval.h"

namespace test {

// The printed value of the last form, or "error: <text>".
inline std::string run(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODELING-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  return r.ok ? lisp::prin1(r.value()) : "error: " + r.error;
}

// The same as a step: the test stops failed when the forms signal.
inline std::string run_step(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODELING-TEST", {}, {"LISP", "OLI"}));
  return test::step_value(lisp::eval_string(forms, false), forms);
}

// Defines helpers the tests share: (p x y z) makes a 3D point.
inline void define_helpers() {
  run_step(R"((defun p (x y z) (make-gpnt3d :x x :y y :z z))
         (defun xyz (pt) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0))
                                 (list (gpnt3d-x pt) (gpnt3d-y pt) (gpnt3d-z pt)))))");
}

// The path preview's helpers as the cable plug-in writes them, over the wire
// part in *w*: edges built from model points in the part's coordinates,
// added to the part, "cable-path" segment marks, and a fillet at a corner.
inline void define_wire_helpers() {
  run_step(R"((defun part-pt (pt)
           (elan-ui::3dcv-xform-pt-into-part-coordinates pt (elan::get_part_body (sel_item-item *w*))
                                                        (sel_item-path *w*)))
         (defun straight-edge (a b)
           (let* ((pa (part-pt a)) (pb (part-pt b)))
             (k2::edge-3d (geo::straight :pos pa :dir (host-vec-subtract pb pa)) (k2::vertex-3d pa) (k2::vertex-3d pb))))
         (defun add-edge (e)
           (elan-ui::3dcv-update-part (sel_item-item *w*) (list e))
           (make-sel_item :item e :path (sel_item-path *w*) :type *host-edge-3d-seltype*))
         (defun spline-edge (pts)
           (let ((cv (geo::bspline-cv-by-interpolation :order 4 :pos (mapcar #'part-pt pts)))
                 (body (elan::get_part_body (sel_item-item *w*))))
             (if (k2::emptyp body)
                 (setq body (k2::make-body-from-cvs (list cv)))
                 (k2::add-cv-to-wire-body cv body))
             (elan::add_body_to_part (sel_item-item *w*) body)
             (make-sel_item :item (find cv (k2::get-entities body :edges)
                                        :test (lambda (c e) (cust_feat::same-entity-ptr c (k2::k2-inq-edge-curve e))))
                            :path (sel_item-path *w*) :type *host-edge-3d-seltype*)))
         (defun mark (item n)
           (host-attach-item-attribute item "cable-path" :attachment :contents :values (list :segment n)))
         (defun seg (item) (host-inq-item-attribute item "cable-path" :segment :attachment :contents))
         (defun edges () (get_selection :select :selected_part *w* :edge_3d :all_3d))
         (defun fillet (s1 s2 corner pick1 pick2 radius)
           (let* ((xf (elan::parcel_path_xform (sel_item-path *w*)))
                  (e1 (sel_item-item s1)) (e2 (sel_item-item s2))
                  (setup (k2::k2-fillet-curve-setup e1 xf e2 xf corner pick1 pick2)))
             (k2::k2-fillet-curve-create e1 xf e2 xf setup radius (elan::get_part_body (sel_item-item *w*)) xf
                                         :merge nil))))");
}

}  // namespace test
