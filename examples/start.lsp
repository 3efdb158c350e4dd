; A first session: both plug-ins are loaded; the cable module is switched on
; by its toggle on the module-controller page, a site's catalogs are loaded,
; and the shapes and sizes a designer picks from are listed.
(lumo-cables::get-module-manifest)
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(oli::host-ui-list :ribbon)
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(modeler:panel "KRO-SHAPE")
(modeler:table-rows "KRO-SHAPE-DT")
(list (kro::get-cable-var :shape-uid) (kro::get-cable-var :cable_dia))
(kro::is-cable-data-valid "Round" "7.5")
(kro::get-cable-var :current-shape-params)
