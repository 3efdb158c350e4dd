// Parts holding curves a person picks for a curve import (read in the cable
// package, over the sample catalogs fixture's pt): (wire name edges) makes
// a part of that name holding the edges and answers it, (line a b) the
// straight edge from a to b, and (spline-part name points) a part holding
// the kernel's spline through the points; points and ends as (x y z) in mm.
#pragma once

namespace test {

inline constexpr const char* kCurveParts = R"LISP(
(defun wire (name edges)
  (create_part :name name)
  (elan-ui::3dcv-update-part (sel_item-item (host-pathname-to-obj (concatenate 'string "/" name))) edges)
  (host-pathname-to-obj (concatenate 'string "/" name)))
(defun line (a b) (k2::edge-from-cv3-and-param (geo::straight :pos (apply #'pt a) :dir (host-vec-normalize (host-vec-subtract (apply #'pt b) (apply #'pt a))))
                                               0 (host-vec-length (host-vec-subtract (apply #'pt b) (apply #'pt a)))))
(defun spline-part (name points)
  (create_part :name name)
  (elan::add_body_to_part (sel_item-item (host-pathname-to-obj (concatenate 'string "/" name)))
                          (k2::make-body-from-cvs (list (geo::bspline-cv-by-interpolation :order 4 :pos (mapcar (lambda (p) (apply #'pt p)) points)))))
  (host-pathname-to-obj (concatenate 'string "/" name)))
)LISP";

// (build-along name rows rad uid row angle): a caller's cable along rows
// ((x y z) straight, (:arc (middle) (x y z)), (:spline (sub-point ...) (x y
// z))), every bend at rad, in the size of the catalog row of shape uid turned
// by angle: what kro-build-rigid-cable answers. (curve-row r rad) is one
// such row as the points table holds it.
inline constexpr const char* kBuildAlong = R"LISP(
(defun curve-row (r rad)
  (case (car r)
    (:arc (list (list (apply #'pt (second r)) (apply #'pt (third r))) rad :circular-arc))
    (:spline (list (mapcar (lambda (p) (apply #'pt p)) (append (second r) (list (third r)))) rad :spline-arc))
    (t (list (apply #'pt r) rad :line))))
(defun build-along (name rows rad uid row angle)
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (curve-row r rad)) rows))
  (kro-update-cable-feedback)
  (kro-build-rigid-cable name :shape-params (list :uid uid :angle angle :bend-rad rad
                                                  :params (host-read-logical-table-row uid :row row :units :internal))))
)LISP";

}  // namespace test
