; The merge and export dialogs called by a program, as the main dialog
; calls them: the start data give the rows, and with no input left each
; ends by its OK. Merge hands back the new path and changes nothing; export
; writes the rows as wire into the current part when that one is empty.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(progn (defun pt (x y z) (make-gpnt3d :x x :y y :z z))
       (defun xyz (p) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
       (defun shown (rows) (mapcar (lambda (r) (list (if (consp (first r)) (mapcar #'xyz (first r)) (xyz (first r))) (second r) (third r))) rows))
       (defun lay-out (rows rad)
         (set-cable-var :bend_rad rad)
         (update-table-with-points-rad-list (mapcar (lambda (r) (list (apply #'pt r) rad :line)) rows))
         (kro-update-cable-feedback))
       (defun call (dialog default)
         (funcall dialog (frame2::setup-subaction-args nil nil nil) :exit-state-inputs '(:cable_points) :default default))
       :helpers)
(init-cable-vars)
(lay-out '((0 0 0) (100 0 0) (150 50 0) (200 0 0) (300 0 0)) 0)
; Rows 3 and 4 selected (0-based 3 2): the segments ending at rows 3 and 4
; become one spline from row 2 through row 3 to row 4.
(defvar *merged* (call 'rigid_cable_merge_curve '(:merge-rows (3 2))))
(list (first *merged*) (shown (second *merged*)))
; The table is the caller's to write: it is unchanged, until written.
(length (create-points-rad-list))
(progn (update-table-with-points-rad-list (second *merged*)) (kro-update-cable-feedback) (mapcar #'inq-feedback-attr (get-cable-path)))
; A shape without splines: the merge is refused and nothing is handed back.
(progn (set-cable-var :shape-uid "Flat") (call 'rigid_cable_merge_curve '(:merge-rows (2 1))))
(set-cable-var :shape-uid "Round")
; Export: an L with a 20 mm bend into the empty current part "exp1".
(lay-out '((0 0 0) (100 0 0) (100 100 0)) 20)
(progn (create_part :name "exp1") (elan::set_curr_nparcel (sel_item-path (host-pathname-to-obj "/exp1"))) :current)
(first (call 'rigid_cable_export_curve '(:export-rows nil :cable-part "cable1")))
(mapcar (lambda (e) (let ((g (host-inq-edge-geo e :dest-space :global)))
                      (list (xyz (k2::host-edge-start-pnt g)) (xyz (k2::host-edge-end-pnt g)) (inq-feedback-attr e :key :operation))))
        (get_selection :select :selected_part "/exp1" :edge_3d :all_3d))
(list (host-inq-obj-pathname (host-inq-curr-part)) (length (create-points-rad-list)))
; The current part holds the wire now: it is no target, and the export has
; no part to write to.
(call 'rigid_cable_export_curve '(:export-rows nil :cable-part "cable1"))
