; A Build Cable that fails leaves a working dialog: the model is as it was
; before the build, the radius is changed and the cable built; a new size
; after the build is built by OK. The cable opened again, a radius that
; fails makes OK fail and stay open, and nothing is reported modified; the
; radius, a connector angle and the part number changed after that failure,
; and OK builds the cable.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
; Section area times centreline length: two 100 mm legs around a 30 mm bend.
(defun swept-as-expected (name) (let ((v (host-inq-part-volume (host-pathname-to-obj name))) (d (getf (get-cable-var :current-shape-params) :diameter)) (len (+ 140 (* 15 pi)))) (list d (< (abs (- v (* pi d d 1/4 len))) (* 1e-6 v)))))
rigid_cable
"/c3"
0,0,0
100,0,0
100,100,0
:bend_rad 3
(defparameter *before* (host-model-digest))
:build_cbl
(list (equal *before* (host-model-digest)) (get-kro-cable-var-part :return-name t) (get-cable-var :need_build))
:bend_rad 30
:build_cbl
(list (swept-as-expected "/c3") (get-cable-var :need_build))
:cable_dia_vals "4"
complete
(swept-as-expected "/c3")
rigid_cable :cable_part "/c3"
:bend_rad 1
(defparameter *before* (host-model-digest))
complete
(list (equal *before* (host-model-digest)) (host-inq-obj-pathname (get-kro-cable-var-part)))
:bend_rad 30
:conn1_rot 15
:part_number "PN-7"
complete
(list (swept-as-expected "/c3") (host-inq-obj-contents-name (host-pathname-to-obj "/c3")) (get-cable-var :conn1_rot))
