; The main cable dialog's panels as a person uses them, in inches: the size
; picked in the shape panel reaches the dialog in inches while the cable
; keeps millimetres, the connector and bend windows show the rows of that
; size, a bend radius is applied from its window, rows selected in the
; points panel are deleted, a point typed on an existing one is asked about
; in inches, and Clear empties the table.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(host-set-user-units :length :inch)
; A click's command is read at once, as a person's click is.
(defun click (control &rest args) (prog1 (apply control args) (host-put-buffer "")))
rigid_cable
"/shapes1"
0,0,0
4,0,0
4,4,0
8,4,0
:cable_dia_vals
(modeler:table-rows "KRO-SHAPE-DT")
(modeler:click-rows "KRO-SHAPE-DT" 0)
(modeler:apply-table "KRO-SHAPE-DT")
(list (get-cable-var :current-shape-params) (get-cable-var :cable_dia))
; No connector of 4 mm; the bend radii of 4 mm.
:conn1
(modeler:table-rows (generate-table-name "Round"))
:bend_rad
(modeler:table-rows (generate-bend-dtabname "Round"))
(modeler:click-rows (generate-bend-dtabname "Round") 1)
(click #'modeler:apply-table (generate-bend-dtabname "Round"))
(get-cable-var :bend_rad)
; Rows 2 and 4 selected and deleted.
(modeler:click-rows "KRO-POINTS-21-DT" '(1 3))
(click #'modeler:press "KRO-POINTS-12-PB")
(modeler:table-rows "KRO-POINTS-21-DT")
(set-point-selection-rows 0)
:insert_point 4,4,0
:no
(click #'modeler:pick "KRO-POINTS-13-RA" "Clear")
(kro-num-table-rows)
cancel
