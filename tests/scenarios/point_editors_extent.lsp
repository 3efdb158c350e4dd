; Both point editors, opened from the main dialog, meet the points table's
; check before they write: a coordinate or radius beyond the working extent
; (or a radius below 0) is refused in a typed point's or radius's words, the
; field's prompt repeats, the editor goes on with the moves it accepted, and
; the cable is built along them.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun segs () (loop for r below (kro-num-table-rows) collect (list (kro-read-from-ltab r :rad) (mapcar (lambda (p) (format nil "~,1F,~,1F,~,1F" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))) (or (kro-read-subpoints-from-ltab r) (list (get-cable-point (1+ r))))))))
rigid_cable
"/c1"
0,0,0
100,0,0
200,50,0
300,0,0
400,0,0
(set-point-selection-rows '(1 2 3))
:call_merge_points
:accept
(segs)
; The interpolation-point editor on the merged spline: a move, then values
; beyond the working extent, typed and dragged; the move stays.
pick 200,50,0
:y_coor 60
:y_coor -2000000
:x_coor 2000000
:z_coor 1e300
(progn (modeler:click-polestar '(0 1)) :clicked)
200,60,0 20000000,60,0 release
(segs)
:y_coor 70
:accept
(segs)
; The point editor on point 3 with a radius of its own: a radius below 0 or
; beyond the working extent is refused, never printed in hundreds of digits.
:cable_points :enable-multi-rad
(set-point-selection-rows '(2))
:call_edit_point
:bend_edit_rad -1
:bend_edit_rad 1e300
:x_coor 2000000
(progn (modeler:click-polestar 0) :clicked)
400,0,0 20000000,0,0 release
(segs)
:bend_edit_rad 20
:x_coor 420
:accept_it
(segs)
:build_cbl
complete
(list (host-inq-obj-pathname (frame2::last_transf_result)) (> (host-inq-part-volume (host-pathname-to-obj "/c1")) 0))
