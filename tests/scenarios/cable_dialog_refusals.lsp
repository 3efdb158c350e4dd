; Values the main cable dialog refuses are never stored: a negative bend
; radius, a size the shape cannot draw and an empty part number are asked
; again with the cable, its fields and the model as they were; so is a
; cable part under a missing parent. A radius
; too large for its legs is kept with sharp corners and the build names the
; corner. A connector angle after a build waits for the next build, and OK
; builds the cable with the values that were taken.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun state () (list (get-cable-var :bend_rad) (get-cable-var :cable_dia) (get-cable-var :current-shape-params) (get-kro-var :part_number) pers::ext-rigid_cable-bend_rad pers::ext-rigid_cable-cable_dia_vals pers::ext-rigid_cable-part_number))
; Section area times centreline length: two 100 mm legs around a 30 mm bend.
(defun swept-as-expected (name) (let ((v (host-inq-part-volume (host-pathname-to-obj name))) (d (getf (get-cable-var :current-shape-params) :diameter)) (len (+ 140 (* 15 pi)))) (list d (< (abs (- v (* pi d d 1/4 len))) (* 1e-6 v)))))
rigid_cable
"/c8"
0,0,0
100,0,0
100,100,0
(defparameter *before* (list (state) (host-model-digest)))
:bend_rad -5
:bend_rad -1e-9
:bend_rad 1e-6
:bend_rad 1e-300
:cable_dia_vals "-3"
:cable_dia_vals "0"
(equal *before* (list (state) (host-model-digest)))
; A radius the legs cannot hold: kept, the corner stays sharp, the build refuses.
:bend_rad 200
:build_cbl
(get-cable-var :bend_rad)
:bend_rad 30
:cable_dia_vals "8"
:build_cbl
(swept-as-expected "/c8")
:part_number "PN-1"
(defparameter *before* (list (state) (host-model-digest)))
:part_number ""
(list (equal *before* (list (state) (host-model-digest))) (host-inq-obj-contents-name (host-pathname-to-obj "/c8")))
:conn1_rot -30
(list (get-cable-var :conn1_rot) (get-cable-var :need_build))
; A part name under a missing parent leaves the cable being edited.
:cable_part "/nowhere/c8"
(list pers::ext-rigid_cable-cable_part)
complete
(list (swept-as-expected "/c8") (get-cable-var :conn1_rot))
