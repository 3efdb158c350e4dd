; modeler: --module-path {root} --module-path {root}/caller-modules
; What the component dialog refuses, typed as a person would, each refusal
; told and nothing written: a distance before the cable has a length, a
; negative one, one beyond the end; a part number the shape's catalog does
; not have; OK without a component or a colour; an edit or delete of rows
; the table does not have. OK while a placement is asked about answers it no, whichever way OK is said. The panel shows the fields of each distance type.
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(init-cable-vars)
(defun rows () (loop for i below (kro-num-table-rows :table *kro-comps-table*) collect (let ((r (host-read-logical-table-row *kro-comps-table* :row i :units :internal))) (list (getf r :component) (getf r :dist_len) (getf r :dist_type) (getf r :from_end)))))
comp_caller
; No path yet, so no length: a distance cannot be placed.
:comp_edit '(:action :add :row nil) :comp_dist_type :distance :comp_distance 50
:abort
(progn (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0) (kro-insert-points-table-row :position :bottom :x 400 :y 0 :z 0) (kro-update-cable-feedback) (get-cable-var :tot_length))
:comp_edit '(:action :add :row nil) :comp_dist_type :distance :comp_distance -5
:comp_distance 410
:comp_distance 40 :comp_name "bolt"
"clip" :comp_dist_type :position
(pers::describe-dialog-ui 'rigid_cable_edit_comp)
:accept
:comp_position 40,0,0 :accept
(rows)
; OK needs a component: the dialog stays open until one is given.
:comp_edit '(:action :add :row nil) :comp_dist_type :percentage :comp_percent 50 :accept
:comp_name "clip" :accept
(rows)
; No colour (the picker's none) is refused at OK; OK while a placement is
; asked about answers it no: the distance is entered again and confirmed.
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_dist_type :distance :comp_distance 5
:yes
:comp_color none :accept
:comp_color 0,0,255 :comp_distance 396
complete
:comp_distance 396 :yes complete
(rows)
; Edit and delete need rows the table has.
:comp_edit '(:action :edit :row nil)
:abort
:comp_edit '(:action :delete :row (0 3))
:abort
:comp_edit '(:action :delete :row (2 0 2))
(rows)
; Every way of saying OK answers the question no and is used up: the accept
; button's token, and the panel's OK button; the value is entered again.
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_color 0,0,255 :comp_dist_type :distance :comp_distance 395
:accept
:comp_distance 395 :yes :accept
:comp_edit '(:action :add :row nil) :comp_name "clip" :comp_color 0,0,255 :comp_dist_type :distance :comp_distance 394
(modeler:press-shell-button "RIGID_CABLE_EDIT_COMP" :ok)
:comp_distance 394 :yes :accept
(rows)
complete
