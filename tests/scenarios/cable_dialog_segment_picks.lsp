; Points put into the path's segments in the main cable dialog. A pick on a
; straight segment with no row selected inserts the point as that segment's
; row, marks it and opens the point editor on it, and a typed X moves it; a
; pick on a spline segment adds an interpolation point and opens the editor
; on the segment's start row. However the editor ends (OK, Abort, an option
; of the main dialog typed in it) the points panel is usable again. A point
; inserted with :insert_point opens no editor later, in table mode nor after
; the mini toolbar's "Insert Point", and one that lies on no segment is
; refused with the reason.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun rows () (loop for r below (kro-num-table-rows) collect (let ((p (get-cable-point (1+ r)))) (list (gpnt3d-x p) (gpnt3d-y p) (length (kro-read-subpoints-from-ltab r))))))
(defun panel-usable () (not (search "(disabled)" (first (modeler:panel "KRO-POINTS-DS")))))
rigid_cable
"/c1"
0,0,0
300,0,0
300,300,0
pick 150,0,0
(list (rows) (panel-usable))
:x_coor 140
:accept_it
(list (rows) (panel-usable))
; An option of the main dialog typed in the editor ends it and is carried out.
pick 220,0,0
:cable_points :spline-mode
(list (rows) (panel-usable) (get-kro-var :spline-mode))
400,300,0
500,300,0
pick 450,300,0
:abort
(list (rows) (panel-usable))
:cable_points :polyline-mode
; Inserted with :insert_point: point input goes on, and the next point is appended.
:insert_point 70,0,0
600,300,0
(rows)
:insert_point 900,900,0
300,100,0
(rows)
:mtbar_mode :on
pick 300,200,0
(modeler:press-mtbar "rigid_cable" "Insert Point")
700,300,0
:mtbar_mode :off
800,300,0
(rows)
cancel
