; Points typed or picked on the path in the main cable dialog open their
; editors: a corner typed opens the point editor on its row and a typed X
; moves it; a corner picked opens it too and Abort leaves the path; a
; spline's interpolation point typed opens the interpolation-point editor.
; The cable is built after the edits. In mini-toolbar mode a point equal to
; the only one is refused as in table mode, and the next point is taken.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun rows () (loop for r below (kro-num-table-rows) collect (let ((p (get-cable-point (1+ r)))) (list (gpnt3d-x p) (gpnt3d-y p) (length (kro-read-subpoints-from-ltab r))))))
rigid_cable
"/c6"
0,0,0
100,0,0
100,100,0
100,100,0
:x_coor 210
:accept_it
(rows)
pick 100,0,0
:x_coor 50
:abort
(rows)
:cable_points :spline-mode
260,150,0
300,100,0
(rows)
260,150,0
:x_coor 250
:accept
(kro-read-subpoints-from-ltab 3)
:build_cbl
(list (> (host-inq-part-volume (host-pathname-to-obj "/c6")) 0) (get-cable-var :need_build))
cancel
(setq *kro-mtbar-mode* t)
rigid_cable
"/c7"
0,0,0
0,0,0
(kro-num-table-rows)
100,0,0
(rows)
cancel
(setq *kro-mtbar-mode* nil)
