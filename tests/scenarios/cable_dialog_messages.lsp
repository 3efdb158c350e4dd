; What the main cable dialog and its export dialog tell a person: OK before
; a cable part is named, Build Cable and OK with one point, editing with no
; point selected; the prompts of the copilot mode and of Keep Bends. Export
; refuses the new cable's own name before its first build and a name under
; a part that does not exist, and exports into a new part; the written BND
; file's field shows its name. The cable is built afterwards.
; Its files go into bnd/ under the settings folder of the run (MODELER_HOME),
; or, run by hand without one, under the temporary folder.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(progn (ext:chdir (ensure-directories-exist (format nil "~A/bnd/" (or (ext:getenv "MODELER_HOME") (ext:getenv "TMPDIR") "/tmp")))) :ready)
rigid_cable
complete
"/c12"
0,0,0
:build_cbl
complete
:call_edit_point
100,0,0
100,100,0
:copilot_autodir :off
:call_export_points
:export_part "/c12"
:export_part "/nowhere/e"
:export_part "/e1"
:start_row 1
:end_row 3
:keep_bends :off
:accept
(length (get_selection :select :selected_part "/e1" :edge_3d :all_3d))
:write_bnd "c12.BND"
(list pers::ext-rigid_cable-write_bnd (and (probe-file "c12.BND") :written))
:build_cbl
(list (> (host-inq-part-volume (host-pathname-to-obj "/c12")) 0) (host-inq-obj-pathname (get-kro-cable-var-part)))
complete
