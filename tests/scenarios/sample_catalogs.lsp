; The sample customization as a site installs it: two cable shapes with their
; sizes, bend radii, and connector and component catalogs over the sample
; part files. The shape panel lists the shapes and the sizes of the current
; one; picking the flat cable lists its sizes; a typed size is checked.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(modeler:panel "KRO-SHAPE")
(mapcar (lambda (uid) (list uid (kro::kro-get-shape-info-from-ltab uid :display-name) (kro::kro-get-shape-info-from-ltab uid :allow-spline))) '("Round" "Flat"))
(list (kro::get-cable-var :shape-uid) (kro::get-cable-var :cable_dia) (kro::get-cable-var :current-shape-params) (kro::get-first-bend-rad "Round"))
; The main dialog opens the panel as its size field's input tool.
(oli:host-show-dialog-shell "KRO-SHAPE-DS")
(modeler:pick "KRO-SHAPE-RA" "Flat")
(kro::get-cable-var :shape-uid)
(modeler:table-rows "KRO-SHAPE-DT")
(kro::is-cable-data-valid "Flat" "20 2")
(kro::get-cable-var :current-shape-params)
(kro::is-cable-data-valid "Flat" "20 2)")
(oli:host-read-logical-table-row "Round-connectors" :row 0)
(oli:host-read-logical-table-row "Round-components" :row 0)
(kro::check-valid-conn-for-cable "Round" "plug")
