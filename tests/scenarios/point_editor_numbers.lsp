; The point editor opened from the main dialog on the rows selected in the
; points table. A typed point number is taken as a pick is: past the table
; it is refused; in edit mode it ends the editor with OK and the main dialog
; opens it again on that row; in delete mode Next deletes it and OK goes
; back to point input. The table answers the rows in the order the person
; chose them, and the check of several spline rows follows that order.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun rows () (loop for r below (kro-num-table-rows) collect (let ((p (get-cable-point (1+ r)))) (format nil "~,1F,~,1F" (gpnt3d-x p) (gpnt3d-y p)))))
rigid_cable
"/cable1"
0,0,0
100,0,0
100,100,0
200,100,0
200,200,0
(modeler:click-rows "KRO-POINTS-21-DT" '(1))
:call_edit_point
:point_sel 9
3
(kro-get-selected-row-nums)
(pers::describe-dialog-ui 'rigid_cable_edit_point)
; The editor's panel is a shell a person works in: its offset field moves
; the point, and the field and its indicator show the offset until it is
; switched off; Help opens the editor's page.
(modeler:enter-text "EDIT_POINT_OFFSET_VEC-TX" "0,10,0")
(list (rows) (modeler:panel "OFFSET_CUST"))
:offset_vec :off
(list (rows) (modeler:panel "OFFSET_CUST"))
(modeler:press-shell-button "RIGID_CABLE_EDIT_POINT" :help)
(let ((url (first (car (last (oli::host-ui-list :urls)))))) (subseq url (search "user-manual" url)))
:delete_mode
:point_sel 4
:next
(list (rows) (kro-get-selected-row-nums))
:accept_it
; Rows chosen 3, then 1 are answered in that order.
(modeler:click-rows "KRO-POINTS-21-DT" '(3 1))
(kro-get-selected-row-nums)
; Row 2 ends a spline: it passes only as the last of the rows chosen.
(progn (kro-write-subpoints-to-ltab 2 (list (frame2::make-gpnt3d :x 150 :y 50 :z 0) (frame2::make-gpnt3d :x 100 :y 100 :z 0))) (kro-write-to-ltab 2 :seg_type :spline-arc) :spline)
(loop for chosen in '((1 2) (2 3) (1 2 3) (2 1)) collect (progn (modeler:click-rows "KRO-POINTS-21-DT" chosen) (list chosen (check-edit-multi-bsplines))))
cancel
