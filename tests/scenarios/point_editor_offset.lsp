; modeler: --module-path {modules}
; The offset-point dialog sets the pick offset the main dialog adds to
; picked points, started by the points panel's texts. Its field shows the
; offset as a person would type it again, in the user's unit; cancel keeps
; the offset; a field text that is not one vector x,y,z starts nothing.
(in-package "LUMO-CABLES")
(progn (oli:host-create-dialog-shell "KRO-POINTS" :title "Cable Points") (oli:host-append-grid-area "KRO-POINTS-AA" "KRO-POINTS-3-GA" :width 250 :height 30) (oli:host-create-text-control "KRO-POINTS-32-TX" "KRO-POINTS-3-GA" 0 0 10 2 :editable t))
rigid_cable_offset_point :offset_pnt 10,0,0 complete
(list (get-kro-var :pick_offset) (oli:host-get-text-control-value "KRO-POINTS-32-TX"))
; In inches the field reads inches and the offset is kept in mm.
(oli:host-set-user-units :length :inch)
rigid_cable_offset_point :offset_pnt 1,0,0 complete
(list (get-kro-var :pick_offset) (oli:host-get-text-control-value "KRO-POINTS-32-TX"))
; Started by its name the dialog waits; cancel changes nothing.
rigid_cable_offset_point
:offset_pnt 5,5,5
cancel
(list (get-kro-var :pick_offset) (oli:host-get-text-control-value "KRO-POINTS-32-TX"))
; The field's text, entered as the panel enters it: one vector, or nothing.
(oli:host-set-text-control-value "KRO-POINTS-32-TX" :text " 2, 0.5 ,-1 ")
(put-offset-field-command "KRO-POINTS-32-TX" "rigid_cable_offset_point :offset_pnt ~A complete")
(list (get-kro-var :pick_offset) (oli:host-get-text-control-value "KRO-POINTS-32-TX"))
(oli:host-set-text-control-value "KRO-POINTS-32-TX" :text "1,0,0 complete rigid_cable")
(put-offset-field-command "KRO-POINTS-32-TX" "rigid_cable_offset_point :offset_pnt ~A complete")
(mapcar (lambda (text) (offset-field-command text ":OFFSET_VEC ~A")) '("1,2" "1,2,3,4" "#x10,0,0" "1e999,0,0" "nan,0,0" "" "1,,2"))
(get-kro-var :pick_offset)
