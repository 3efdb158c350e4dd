; Cables built from the modeler as the sample script builds them: the sample
; catalogs, an L laid out and previewed, a cable built as one part with a
; plug at each end and a clip, the same as an assembly, each found again as
; a cable and measured; then a build that is refused (a colour that is not an
; integer) and one whose profile does not hold the path's start, both
; leaving the model as it was; and a rebuild of the first cable at 8 mm.
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(init-cable-vars)
(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 150 :z 0)
(kro-update-cable-feedback)
(defparameter *wire* (get-kro-var-wire-feedback))
(defparameter *clip* '((:component "clip" :dist_len 100 :dist_type :distance :from_end :start)))
(defun round-cable (row) (list :uid "Round" :params (host-read-logical-table-row "Round" :row row :units :internal) :bend-rad 30))
(defun report (name)
  (let ((cable (host-pathname-to-obj name)))
    (format t "~A: ~:[not a cable~;a cable~] ~,1F mm long; its cable part ~A holds ~D mm3~%"
            name (kro-cable-obj-p cable) (kro-read-cable-length cable nil)
            (host-inq-obj-pathname (kro-find-cable-obj cable :comp :cable))
            (round (host-inq-part-volume (kro-find-cable-obj cable :comp :cable)))))
  (values))
(progn (kro-build-rigid-cable "/cable1" :wire-feedback *wire* :shape-params (round-cable 1) :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list *clip*) (report "/cable1"))
(progn (kro-build-rigid-cable "/cable2" :build-method :assy :wire-feedback *wire* :shape-params (round-cable 1) :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list *clip*) (report "/cable2"))
(mapcar #'host-inq-obj-basename (host-inq-obj-children (host-pathname-to-obj "/cable2")))
(defparameter *digest* (host-model-digest))
(kro-build-rigid-cable "/cable3" :wire-feedback *wire* :shape-params (round-cable 1) :cable-color 1.0)
(defun off-centre (params) (declare (ignore params)) (host-2d-circle '(40 0) 3) :ok)
(kro-register-cable "Off" :function 'off-centre :columns '(:diameter) :displaycolumns '(:diameter) :types '(:length) :units '(:mm) :contents '((6)))
(kro-build-rigid-cable "/cable3" :wire-feedback *wire* :shape-params (list :uid "Off" :params '(:diameter 6)))
(string= *digest* (host-model-digest))
; The first cable again, now 8 mm thick and without connectors or clip.
(progn (kro-build-rigid-cable "/cable1" :wire-feedback *wire* :shape-params (round-cable 2)) (report "/cable1"))
