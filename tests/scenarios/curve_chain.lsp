; The edge chain of a curve import, as the import dialog checks picked
; edges: one open chain passes with its two free ends; a branch, a loop
; hanging at a chain, a chain with a separate loop beside it and a closed
; loop are refused with a message. Edges join by the position of their ends.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(progn (defun pt (x y z) (make-gpnt3d :x x :y y :z z))
       (defun xyz (p) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
       (defun line (a b)
         (let ((d (host-vec-subtract (apply #'pt b) (apply #'pt a))))
           (k2::edge-from-cv3-and-param (geo::straight :pos (apply #'pt a) :dir (host-vec-normalize d)) 0 (host-vec-length d))))
       (defun wire (name &rest ends)
         (create_part :name name)
         (elan-ui::3dcv-update-part (sel_item-item (host-pathname-to-obj (format nil "/~A" name)))
                                    (loop for (a b) on ends by #'cddr collect (line a b)))
         (get_selection :select :selected_part (format nil "/~A" name) :edge_3d :all_3d))
       (defun ends (edges) (mapcar (lambda (e) (xyz (host-inq-vertex-geo (second e) :dest-space :global)))
                                   (verify-imported-curve edges)))
       :helpers)
; A chain of three edges, two of them in another part: its free ends.
(ends (append (wire "a" '(0 0 0) '(100 0 0) '(100 0 0) '(100 100 0)) (wire "b" '(0 100 0) '(100 100 0))))
; A T: three arms meet at (400,0,0).
(verify-imported-curve (wire "t" '(300 0 0) '(400 0 0) '(400 0 0) '(500 0 0) '(400 0 0) '(400 100 0)))
; A triangle hanging at the end of a tail: four ends meet at (600,0,0).
(verify-imported-curve (wire "q" '(600 0 0) '(700 0 0) '(700 0 0) '(650 50 0) '(650 50 0) '(600 0 0) '(500 200 0) '(600 0 0)))
; A chain and a separate triangle beside it.
(verify-imported-curve (wire "s" '(0 300 0) '(100 300 0) '(0 400 0) '(100 400 0) '(100 400 0) '(50 450 0) '(50 450 0) '(0 400 0)))
; A closed loop, and no edges at all.
(verify-imported-curve (wire "c" '(0 600 0) '(100 600 0) '(100 600 0) '(50 650 0) '(50 650 0) '(0 600 0)))
(verify-imported-curve nil)
; The lookups of the edge end list: edges at a point (without one), an
; edge's ends, and its other end.
(progn (defvar *l* (mapcar (lambda (e) (list e (list (k2::host-edge-start-pnt (host-inq-edge-geo e :dest-space :global))
                                                       (k2::host-edge-end-pnt (host-inq-edge-geo e :dest-space :global)))))
                           (get_selection :select :selected_part "/a" :edge_3d :all_3d)))
       (list (length (get-edges-of-coord (pt 100 0 0) *l*))
             (length (get-edges-of-coord (pt 100 0 0) *l* :ref-edge (first (first *l*))))
             (get-edges-of-coord (pt 7 7 7) *l*)))
(mapcar #'xyz (get-coords-of-edge (first (first *l*)) *l*))
(xyz (get-coords-of-edge (first (first *l*)) *l* :ref-coord (pt 0 0 0)))
(list (same-vertex-coord-p (pt 1 2 3) (list (pt 1 2 3) nil)) (same-vertex-coord-p (pt 1 2 3) (list (pt 1 2 4) nil)))
