; modeler: --module-path {root} --module-path {root}/caller-modules
; The component dialog as a person uses it, started from comp_caller the way
; the main dialog starts it, on an L-shaped cable previewed with a 30 mm
; bend: "clip" added at 50 mm from the start with its label on the preview;
; the same place shown as a percentage of the length; measured from the end,
; mirrored on the other leg; a placement too near a segment's end asked
; about; two rows chosen in the panel deleted, exactly those; the build puts
; each component at its place on the solid.
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(init-cable-vars)
(progn (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0) (kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0) (kro-insert-points-table-row :position :bottom :x 200 :y 150 :z 0) (kro-update-cable-feedback) (get-cable-var :tot_length))
(defun rows () (loop for i below (kro-num-table-rows :table *kro-comps-table*) collect (let ((r (host-read-logical-table-row *kro-comps-table* :row i :units :internal))) (list (getf r :component) (let ((d (getf r :dist_len))) (and d (/ (round (* d 100)) 100.0))) (let ((p (getf r :dist_perc))) (and p (/ (round (* p 100)) 100.0))) (getf r :dist_type) (getf r :from_end)))))
(defun labels-shown () (dolist (l (modeler:viewport :labels) (values)) (format t "~A~%" (subseq l 0 (search " on " l)))))
comp_caller
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_dist_type :distance :comp_distance 50 :accept
(rows)
(labels-shown)
; Shown as a percentage of the cable's length: the same place.
:comp_edit '(:action :edit :row (0)) :comp_dist_type :percentage :accept
(rows)
(labels-shown)
; Measured from the end: mirrored, on the other leg.
:comp_edit '(:action :edit :row (0)) :comp_dist_end :accept
(rows)
(labels-shown)
; Too near the start of the cable for the clip's 10 mm of straight: asked; no asks again, yes keeps it.
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_dist_type :distance :comp_distance 5
:no
6
:yes
:comp_color 255,0,0 :comp_rot_angle 90 :accept
(host-read-logical-table-row *kro-comps-table* :row 1)
; Two more from the panel's Add button.
(progn (show-cable-comps-table) (modeler:press "KRO-COMPS-11-PB") (values))
:comp_name "clip" :comp_dist_type :distance :comp_distance 100 :accept
(progn (show-cable-comps-table) (modeler:press "KRO-COMPS-11-PB") (values))
:comp_name "clip" :comp_dist_type :percentage :comp_percent 75 :accept
(rows)
(labels-shown)
; Rows 2 and 4 chosen in the panel, deleted: exactly those two go.
(progn (show-cable-comps-table) (modeler:click-rows "KRO-COMPS-21-DT" '(1 3)) (modeler:press "KRO-COMPS-13-PB") (rows))
(labels-shown)
complete
(defun origins (name) (mapcar (lambda (c) (list (host-inq-obj-basename c) (let ((p (host-vec-xform (make-gpnt3d :x 0 :y 0 :z 0) :source-space c :dest-space :global))) (mapcar (lambda (v) (/ (round (* v 100)) 100.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))))) (cdr (host-inq-obj-children (host-pathname-to-obj name)))))
(progn (kro-build-rigid-cable "/cable1" :build-method :assy :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 1 :units :internal) :bend-rad 30) :comp-list (get-cable-var :comp-list)) (origins "/cable1"))
