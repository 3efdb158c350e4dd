; modeler: --module-path {test-modules}
; Host calls the dialogs make. A question box opened by a form is answered by
; the script's next line, as a person answers it.
(oli::host-display-warning "Add the components?")
:yes
(oli::host-display-question "Show the preview?")
:no
; No answer line: the box answers no and the next form still runs.
(oli::host-display-warning "Add the components?")
(+ 1 2)
; File names: a folder is no file; an existing output file asks first.
(pers::check-file-status "CMakeLists.txt" :direction :input :if-exists :confirm-overwrite)
(pers::check-file-status "tests" :direction :input)
(pers::check-file-status "no-such-file.bnd" :direction :input)
(pers::check-file-status "CMakeLists.txt" :direction :output :if-exists :confirm-overwrite)
(pers::check-file-status "no-such-folder/x.bnd" :direction :output :if-exists :confirm-overwrite)
(pers::check-file-status "new.bnd" :direction :output :if-exists :confirm-overwrite)
(progn (create_part :name "p") t)
(pers::check-modifiable "/p" :contents t)
(pers::check-modifiable "/nothing" :contents t)
(pers::check-modifiable "new name" :contents t :secondary-transition-pattern :string)
(pers::set-path-modified :contents (host-pathname-to-obj "/p") :part-assembly :no-timestamp)
(elan::update-feat-browser)
(oli::host-call-win-command-by-sysid 32894)
; A point printed for a person reads back as typed input.
(format nil "~A" (make-gpnt3d :x 1 :y 2.5d0 :z -3))
tst_picks
(oli::host-put-buffer (format nil ":start ~A" (make-gpnt3d :x 1 :y 2.5d0 :z -3)))
(pers::describe-dialog-ui 'dt::tst_picks)
cancel
