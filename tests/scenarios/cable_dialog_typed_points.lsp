; Points a person types come back in messages as they were typed, x,y,z in
; the user's length unit, in millimetres and in inches alike. A point typed
; on one line after a point that raises a design-rule question is no answer
; to it: it is refused by name as not added, the question is asked again,
; and the point typed once more after the answer is added; the cable builds.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun table-points () (mapcar (lambda (r) (let ((p (first r))) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))) (create-points-rad-list)))
rigid_cable
"/tp"
0,0,0
2000000,0,0
(host-set-user-units :length :inch)
78740.2,0,-3.5
0,-1e20,0
(host-set-user-units :length :mm)
100,0,0
100,10,0 300,300,0
:no
300,300,0
(table-points)
complete
(list (table-points) (> (host-inq-part-volume (host-pathname-to-obj "/tp")) 0))
