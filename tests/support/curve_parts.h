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

}  // namespace test
