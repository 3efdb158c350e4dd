// Lisp helpers of the build tests that lay a path out row by row, read in
// the cable package: (lay rows :rad r) lays out the rows and answers the
// preview wire; (centreline) the length of the cable's path.
#pragma once

namespace test {

// rows: (x y z) a straight row, (:spline (sub-point ...) (x y z)) a spline
// row. With :typed-start, the path's first two rows come first, as when
// they are typed: the profile stands from then on.
inline constexpr const char* kLaidRowHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun lay-row (r rad)
  (if (eq (car r) :spline)
      (list (mapcar (lambda (p) (apply #'pt p)) (append (second r) (list (third r)))) rad :spline-arc)
      (list (apply #'pt r) rad :line)))
(defun lay (rows &key (rad 30) typed-start)
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (when typed-start
    (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) (subseq rows 0 2)))
    (kro-update-cable-feedback))
  (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun centreline () (reduce #'+ (mapcar #'elan::prim-edge-length (get-cable-path))))
)LISP";

}  // namespace test
