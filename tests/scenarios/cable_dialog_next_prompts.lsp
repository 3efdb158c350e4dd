; What the main cable dialog asks next, and what it keeps: the build method
; leads to the top prompt, also after a method that is no choice; a
; component added through the component dialog leads back to the component
; field at 0; the mini toolbar switched off brings the panel back; an option
; typed at a point's question drops the point and the rest of its line; a
; new size keeps the material; a spline's own point is no new interpolation
; point, and the cable is built and taken by OK; clearing the path shows a
; length of 0, and converting an empty path says there is nothing to convert.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun segs () (loop for r below (kro-num-table-rows) collect (list (kro-read-from-ltab r :seg_type) (length (kro-read-subpoints-from-ltab r)))))
rigid_cable
"/c10"
0,150,0
100,150,0
200,250,0
300,150,0
400,150,0
:build_method :assy
:build_method :bogus
(get-cable-var :build_method)
:col_rot_exp_expand
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_dist_type :distance :comp_distance 50 :accept
(list pers::ext-rigid_cable-components (kro-num-table-rows :table *kro-comps-table*))
:mtbar_mode :on
(oli:host-control-visible-p "RIGID_CABLE")
:mtbar_mode :off
(oli:host-control-visible-p "RIGID_CABLE")
; Too near the bend: the question answered by another option drops the point.
420,150,0
:creator "me"
:insert_point 390,150,0
:cable_points :done
(list (kro-num-table-rows) (get-cable-var :creator))
:cable_material "PVC"
:cable_dia_vals "8"
(list (get-cable-var :cable_material) pers::ext-rigid_cable-cable_material)
(set-point-selection-rows '(1 2))
:call_merge_points
:accept
(segs)
:insert_interpolation_point 0,150,0
:insert_interpolation_point 200,250,0
(segs)
:build_method :part
:build_cbl
(list (> (host-inq-part-volume (host-pathname-to-obj "/c10")) 0) (get-cable-var :need_build))
complete
(host-inq-obj-pathname (frame2::last_transf_result))
rigid_cable :cable_part "/c11"
:cable_points :clear
(list (kro-num-table-rows) pers::ext-rigid_cable-ref_cable (get-cable-var :tot_length))
:cable_points :convert-to-polyline
cancel
