; The main cable dialog's bend-data files and points commands as a person
; works them: a cable written to a file, the table cleared and the file read
; back, a selected row deleted, a segment picked in mini-toolbar mode and a
; point inserted through the mini toolbar, then cancel. Malformed files are
; refused with one message naming their line, and the dialog goes on.
; Its files go into bnd/ under the settings folder of the run (MODELER_HOME),
; or, run by hand without one, under the temporary folder.
(progn (load "examples/customize.lsp" :verbose nil) (ext:chdir (ensure-directories-exist (format nil "~A/bnd/" (or (ext:getenv "MODELER_HOME") (ext:getenv "TMPDIR") "/tmp")))) :ready)
(in-package "LUMO-CABLES")
(defun rows () (mapcar #'xyz (mapcar #'car (create-points-rad-list))))
(defun xyz (p) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
(defun put-file (name &rest lines) (with-open-file (s name :direction :output :if-exists :supersede) (dolist (l lines) (write-line l s))) name)
(put-file "bad1.BND" "***")
(put-file "bad2.BND" (make-string 52 :initial-element #\*) "C" "    #.(quit)")
(defparameter *before* (host-model-digest))
(put-file "bad3.BND" (make-string 52 :initial-element #\*) "S" "Round" "(:diameter 6 :min_str_dist 30)" "XXX" "P" "     1.0")
rigid_cable
"/cable1"
0,0,0
100,0,0
100,100,0
:part_number "PN-1"
(get-kro-var :part_number)
:write_bnd "cable1.BND"
(and (probe-file "cable1.BND") :written)
:cable_points :clear
(list (kro-num-table-rows) (get-kro-var :spline-mode))
:bnd_file "cable1.BND"
(list (rows) (get-kro-var :part_number) (get-cable-var :bend_rad))
; Malformed files: one message each, the table and the fields unchanged.
:bnd_file "bad1.BND"
:bnd_file "bad2.BND"
:bnd_file "bad3.BND"
:bnd_file "missing.BND"
:bnd_file ""
(list (rows) (get-kro-var :part_number) (get-cable-var :bend_rad))
; The last row selected in the points panel, then deleted.
:points
(modeler:click-rows "KRO-POINTS-21-DT" '(2))
:cable_points :delete
(rows)
:mtbar_mode :on
pick 50,0,0
; The segment picked: no row added, its entries offered.
(rows)
(mapcar #'second (modeler:mtbar "rigid_cable"))
(modeler:press-mtbar "rigid_cable" "Insert Point")
(rows)
cancel
(list (equal *before* (host-model-digest)) (rows))
