; modeler: --module-path {modules} --module-path {cable-test-modules}
; The interpolation-point editor on a spline segment (row 2, through
; (150,50,0) and (160,40,0)), started on the preview vertex of its first
; interpolation point as the main dialog starts it: a typed move, a split,
; moves taken back by Abort, and a copilot drag with its curve preview.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(init-cable-vars)
(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 100 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0)
(kro-write-subpoints-to-ltab 2 (list (make-gpnt3d :x 150 :y 50 :z 0) (make-gpnt3d :x 160 :y 40 :z 0) (make-gpnt3d :x 200 :y 0 :z 0)) :s-type :spline-arc)
(kro-update-cable-feedback)
(defvar *start* (make-points-list nil))
(defun rows () (loop for r below (kro-num-table-rows) collect (list (kro-read-from-ltab r :seg_type) (mapcar (lambda (p) (format nil "~,1F,~,1F,~,1F" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))) (or (kro-read-subpoints-from-ltab r) (list (get-cable-point (1+ r))))))))
; The editor is started on the vertex the preview shows at (150,50,0).
(defun vertex-at (x y z) (setf pet::*i-vertex* (oli:get_selection :single_selection :select :selected_part (get-kro-var-wire-feedback) :vertex_3d (make-gpnt3d :x x :y y :z z))) (inq-feedback-attr pet::*i-vertex*))
(vertex-at 150 50 0)
pet_caller
; A typed X moves the point; the preview is rebuilt through it.
:edit_i
:x_coor 155
:accept
(rows)
(mapcar #'inq-feedback-attr (get-cable-path))
; Split at the first point: two spline segments, one row more.
(vertex-at 155 50 0)
:edit_i
:split_i_pt :next :accept
(rows)
; Several moves and a split, then Abort: the table as it was at the start.
(kro-restore-points *start*)
(kro-update-cable-feedback)
(vertex-at 150 50 0)
:edit_i
:x_coor 152
:y_coor 60
:split_i_pt :next
(rows)
:abort
(list (rows) (equalp *start* (make-points-list nil)))
; A drag along the copilot's second axis (the spline's tangent): the curve
; preview is redrawn at every step and gone once the copilot is let go.
(kro-update-cable-feedback)
(vertex-at 150 50 0)
:edit_i
(progn (modeler:click-polestar 1) :clicked)
150,50,0 151,48,0 152,46,0 release
(modeler:drag-record)
(rows)
:accept
complete
