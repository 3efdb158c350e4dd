; modeler: --module-path {modules} --module-path {cable-test-modules}
; The point editor started on a row of a three-point path, as the main dialog
; starts it (here from the editors' caller dialog): a typed move, an offset
; taken back and the editor aborted, a deletion, and copilot drags, one onto
; another point of the path. The table is written at once, and an aborted
; editor leaves it exactly as it found it.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(init-cable-vars)
(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 100 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 100 :y 100 :z 0)
(kro-update-cable-feedback)
(defun rows () (loop for r below (kro-num-table-rows) collect (let ((p (get-cable-point (1+ r)))) (format nil "~,1F,~,1F,~,1F" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))))
(setf pet::*edit-rows* 1)
pet_caller
; A typed X moves row 1 at once; OK hands back "points", the point input.
:edit
:x_coor 120
:accept_it
(rows)
; An offset moves the row, Back takes it back, and Abort restores the table.
(defvar *before* (make-points-list nil))
:edit
:offset_vec 0,10,0
(rows)
:back
:offset_vec 0,10,0
(rows)
:abort
(list (rows) (equalp *before* (make-points-list nil)))
; Delete mode: Next deletes the edited point; OK closes the editor.
:edit
:delete_mode :next :accept_it
(rows)
; Back to three rows (the table of before); a drag along the copilot's x axis moves row 1 by 10.
(kro-restore-points *before*)
(rows)
:edit
(modeler:click-polestar 0)
120,0,0 125,0,0 130,0,0 release
; The band follows the drag from the next point through the moved one to
; the point before, and is gone once the copilot is let go.
(modeler:drag-record)
(rows)
; A drag onto row 0's point is refused: the table stays.
(modeler:click-polestar 0)
130,0,0 0,0,0 release
(rows)
:accept_it
(modeler:drag-record)
(rows)
complete
