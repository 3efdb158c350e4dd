; The main cable dialog from a new cable to its rebuild, typed as a person
; types it: a connector refused for its short straight end and one taken,
; the other end switched off, the additional parameters opened, the cable
; coloured through its material, built with Build Cable; a recolour after the
; build undone by cancel, which keeps the built cable; the cable opened again
; from its part with what it stored, a fourth point, and OK rebuilds it.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun cable-rows (name) (length (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
(defun face-colours (name) (remove-duplicates (mapcar #'host-inq-face-color (select_by_name :s_feature (format nil "~A/SR_Cable" name)))))
; The model without the dialog's own previews (path wire, profile workplane).
(defun digest-without-previews () (let ((cp (host-set-model-checkpoint))) (dolist (o (host-inq-obj-children (host-pathname-to-obj "/"))) (let ((name (host-inq-obj-basename o))) (when (or (equal name "rigid_cable_wp") (search "cable-fdbk" name)) (delete_3d o)))) (prog1 (host-model-digest) (host-return-to-model-checkpoint cp))))
rigid_cable
"/cable1"
0,0,0
40,0,0
; One 30 mm bend: the first straight is 10 mm, shorter than the size's 30.
40,200,0
:yes
:conn1 "plug"
:no
:conn1 "0000-0000"
:conn2 :off
(list (get-cable-var :conn1) (get-cable-var :conn2) (get-cable-var :tot_length))
:col_rot_exp_expand
:cable_col 255,0,0
:cable_material "PVC"
(list (get-cable-var :cable_material) (get-cable-var :cable_col))
:build_cbl
(list (host-inq-part-volume (host-pathname-to-obj "/cable1")) (face-colours "/cable1") (cable-rows "/cable1") (get-cable-var :need_build))
(defparameter *built* (digest-without-previews))
:shape_rot 30
:cable_col 0,255,0
(face-colours "/cable1")
cancel
(list (equal *built* (host-model-digest)) (face-colours "/cable1"))
rigid_cable :cable_part "/cable1"
(list (kro-num-table-rows) (get-cable-var :conn1) (get-cable-var :cable_material) (get-cable-var :need_build))
40,200,100
:yes
(list (kro-num-table-rows) (get-cable-var :need_build))
complete
(list (cable-rows "/cable1") (face-colours "/cable1") (host-inq-obj-pathname (frame2::last_transf_result)))
