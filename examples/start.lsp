; A first session: both plug-ins are loaded; the cable module is switched on
; by its toggle on the module-controller page, a site's catalogs are loaded,
; a new cable is started and an L-shaped path is laid out, previewed with
; its bend, measured and checked against the design rules.
(lumo-cables::get-module-manifest)
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(modeler:table-rows "KRO-SHAPE-DT")
(in-package "LUMO-CABLES")
(init-cable-vars)
(mapcar #'get-cable-var '(:shape-uid :cable_dia :bend_rad :length_mode))
(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 150 :z 0)
(kro-update-cable-feedback)
(mapcar #'inq-feedback-attr (get-cable-path))
(loop for r below (kro-num-table-rows) collect (mapcar (lambda (c) (kro-read-from-ltab r c)) '(:str_seg :bnd_seg :bnd_ang)))
(get-cable-var :tot_length)
(list (kro-check-for-violation nil) (kro-check-for-violation nil :bend-rad 130))
(modeler:viewport)
