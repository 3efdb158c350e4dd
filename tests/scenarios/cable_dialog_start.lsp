; The main cable dialog as a person starts a cable: with no shape registered
; it refuses to start; with the sample catalogs a new part is named, three
; points laid out, a point that breaks the straight-distance rule declined,
; the bend radius refused and then taken, the point appended, the creator
; typed, another new name kept with the points, a name under a missing
; parent refused, and cancel leaves the model as it was.
rigid_cable
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defparameter *before* (host-model-digest))
rigid_cable
"/cable1"
0,0,0
100,0,0
100,70,0
; Three rows, one 30 mm bend in the preview, and the cable's length.
(list (kro-num-table-rows) (host-inq-obj-pathname (get-kro-var-wire-feedback)) (get-cable-var :tot_length))
200,70,0
:no
(kro-num-table-rows)
:bend_rad 45
:bend_rad 20
200,70,0
(list (kro-num-table-rows) (get-cable-var :bend_rad))
:creator "me"
:cable_part "/cable2"
:yes
:cable_part "/nowhere/cable3"
cancel
(list (equal *before* (host-model-digest)) (kro-num-table-rows) *kro-use-previous-cabledata*)
; OK while a point question is open answers it no and is used up: the point
; is not added, and OK typed again ends the dialog.
rigid_cable "/cable4" 0,0,0 100,0,0 100,70,0
200,70,0
complete
complete
(kro-num-table-rows)
