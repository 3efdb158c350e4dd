; Radius advice a person follows as typed, and builds: a radius the bend
; radius field takes (the minimum straight distance kept, in mm and inches),
; a point's own radius named where each row has one (and where a caller's
; wire bent each corner), and a flat cable bent the easy way at its
; catalog's radius; bent the hard way too tightly it is refused, naming the
; reach toward the bend's centre. Each cable built weighs its section's area
; times its centreline.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defun bent (len turns r) (+ len (* turns (- (* r pi 1/2) (* 2 r)))))
(defun weighs (name area len) (< (abs (- (host-inq-part-volume name) (* area len))) (* 1e-6 area len)))
; At most a radius the field takes: 60 would leave segment 2 no straight.
rigid_cable "/a3" :bend_rad 200 0,0,0 250,0,0 250,60,0
:bend_rad 30
complete
(weighs "/a3" (* pi 9) (bent 310 1 30))
; Each row its own radius: the advice names the point and the point editor.
rigid_cable "/m2" 0,0,0 100,0,0 100,100,0 200,100,0
:cable_points :enable-multi-rad
(set-point-selection-rows '(2))
:call_edit_point
:bend_edit_rad 2
:accept_it
:build_cbl
(set-point-selection-rows '(2))
:call_edit_point
:bend_edit_rad 0
:accept_it
:build_cbl
(set-point-selection-rows '(2))
:call_edit_point
:bend_edit_rad 3.001
:accept_it
:build_cbl
complete
(weighs "/m2" (* pi 9) (bent (bent 300 1 30) 1 3.001))
; Inches: the bound kept to the field's rules, typed as shown.
(host-set-user-units :length :inch)
rigid_cable "/a4" :bend_rad 8 0,0,0 10,0,0 10,2.4,0
:bend_rad 1.2188976771
complete
(weighs "/a4" (* pi 9) (bent (* 25.4 12.4) 1 (* 25.4 1.2188976771)))
(host-set-user-units :length :mm)
; A flat cable bent about its thin side builds at its catalog's radius, in
; the xy plane and, turned, in the xz plane; about its wide side it is
; refused, naming half its width.
(kro-set-default-shape "Flat" 1)
rigid_cable "/f0" :bend_rad 10 0,0,0 200,0,0 200,200,0 :build_cbl
complete
(weighs "/f0" (+ 36 pi) (bent 400 1 10))
rigid_cable "/f3" :bend_rad 10 :shape_rot 90 0,0,0 200,0,0 200,0,200 :build_cbl
complete
(weighs "/f3" (+ 36 pi) (bent 400 1 10))
rigid_cable "/f1" :bend_rad 10 :shape_rot 90 0,0,0 200,0,0 200,200,0
(defparameter *before* (host-model-digest))
:build_cbl
(equal *before* (host-model-digest))
:bend_rad 10.001
:build_cbl
complete
(weighs "/f1" (+ 36 pi) (bent 400 1 10.001))
; A caller's wire bent at 35 but for one sharp corner: its corner is named.
(defun lay-bends (rows rads)
  (init-cable-vars)
  (set-cable-var :shape-uid "Round")
  (set-cable-var :current-shape-params (host-read-logical-table-row "Round" :row 1 :units :internal))
  (set-cable-var :multi-bend t)
  (update-table-with-points-rad-list (mapcar (lambda (r rad) (list (make-gpnt3d :x (first r) :y (second r) :z (third r)) rad :line)) rows rads))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun build-from-wire (name)
  (kro-build-rigid-cable name :wire-feedback (get-kro-var-wire-feedback)
                         :shape-params (list :uid "Round" :params (get-cable-var :current-shape-params))))
(defparameter *rows* '((0 0 0) (100 0 0) (100 100 0) (200 100 0) (200 200 0)))
(progn (lay-bends *rows* '(0 35 0 35 0)) (build-from-wire "/w1"))
(and (lay-bends *rows* '(0 35 3.001 35 0)) (build-from-wire "/w1") t)
(weighs "/w1" (* pi 9) (bent (bent 400 2 35) 1 3.001))
