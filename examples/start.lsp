; A first session: the cable module is switched on by its toggle on the
; module-controller page, a site's catalogs are loaded, an L-shaped path is
; laid out and previewed, and two cables are built along it: one as a single
; part with a plug at each end and a clip, one as an assembly of cable,
; plugs and clip. Each is then found again as a cable and measured.
(progn (oli::host-ui-press-togglebutton "LUMO_CABLES") (values))
(progn (load "examples/customize.lsp" :verbose nil) (format t "Loaded the sample catalogs~%") (values))
(progn (in-package "LUMO-CABLES") (values))
(progn (init-cable-vars) (values))
; The path: 200 mm along x, then 150 mm along y, the corner bent at 30 mm.
(progn (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0) (kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0) (kro-insert-points-table-row :position :bottom :x 200 :y 150 :z 0) (values))
(progn (kro-update-cable-feedback) (format t "Path preview ~A: ~,1F mm long~%" (host-inq-obj-pathname (get-kro-var-wire-feedback)) (get-cable-var :tot_length)) (values))
; The preview drew the cable's section, a round of 6 mm, on a workplane of
; its own at the first point, looking along the path.
(progn (format t "Profile preview ~A at ~{~,1F~^, ~}~%" (host-inq-obj-pathname (kro-profile)) (let ((o (host-vec-xform (make-gpnt3d :x 0 :y 0 :z 0) :source-space (kro-profile) :dest-space :global))) (list (gpnt3d-x o) (gpnt3d-y o) (gpnt3d-z o)))) (values))
(progn (defparameter *wire* (get-kro-var-wire-feedback)) (defparameter *round-6* (list :uid "Round" :params (get-cable-var :current-shape-params) :bend-rad 30)) (defparameter *clip* '((:component "clip" :dist_len 100 :dist_type :distance :from_end :start))) (values))
; What a person reads of a built cable: its name, its length and its volume.
(progn (defun report (name)
  (let ((cable (host-pathname-to-obj name)))
    (format t "~A: ~:[not a cable~;a cable~] ~,1F mm long; its cable part ~A holds ~D mm3~%"
            name (kro-cable-obj-p cable) (kro-read-cable-length cable nil)
            (host-inq-obj-pathname (kro-find-cable-obj cable :comp :cable))
            (round (host-inq-part-volume (kro-find-cable-obj cable :comp :cable)))))
  (values)) (values))
(progn (kro-build-rigid-cable "/cable1" :build-method :part :wire-feedback *wire* :shape-params *round-6* :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list *clip*) (report "/cable1"))
(progn (kro-build-rigid-cable "/cable2" :build-method :assy :wire-feedback *wire* :shape-params *round-6* :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list *clip*) (report "/cable2"))
; The assembly's members: the cable, its two plugs and the clip.
(progn (format t "~{~A~^, ~}~%" (mapcar #'host-inq-obj-pathname (host-inq-obj-children (host-pathname-to-obj "/cable2")))) (values))
; Opening the first cable again for editing reads its path and connectors back.
(progn (kro-read-cable-data (host-pathname-to-obj "/cable1")) (format t "~D points, connectors ~A and ~A, size ~A mm~%" (kro-num-table-rows) (get-cable-var :conn1) (get-cable-var :conn2) (get-cable-var :cable_dia)) (values))
; The model is saved as one file and opened again, as a later session would:
; both cables are found again as cables with their lengths and volumes.
(progn (defparameter *file* (format nil "~A/cables-sample.mdl" (or (ext:getenv "TMPDIR") "/tmp"))) (values))
(progn (oli::host-save-model *file*) (format t "Saved the model as ~A~%" *file*) (values))
(progn (oli::host-open-model *file*) (format t "Opened ~A~%" *file*) (values))
(progn (report "/cable1") (report "/cable2") (values))
(progn (kro-read-cable-data (host-pathname-to-obj "/cable2")) (format t "~D points, connectors ~A and ~A, components ~{~A~^, ~}~%" (kro-num-table-rows) (get-cable-var :conn1) (get-cable-var :conn2) (mapcar (lambda (c) (getf c :component)) (get-cable-var :comp-list))) (values))
