; Another module's callbacks on the main cable dialog, registered from a
; script: each hears the dialog's values at its moment (an input ended, an
; OK refused, an OK done); one that answers NIL before OK keeps the dialog
; open, and one that fails is shown and counts as NIL.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(defvar *heard* nil)
(defun heard () (prog1 (reverse *heard*) (setq *heard* nil)))
(defun hear (key) (lambda (values) (push (list key (length values) (getf values :creator) (getf values :tot_length)) *heard*) t))
(progn
  (pers:add-dialog-callback 'rigid_cable :creator (lambda (values) (push (loop for k in values by #'cddr collect k) *heard*) t))
  (pers:add-dialog-callback 'rigid_cable :after-ok-action-defer-termination (hear :refused))
  (pers:add-dialog-callback 'rigid_cable :after-ok-action (hear :done))
  (pers:add-dialog-callback 'rigid_cable :before-ok-action (lambda (values) (or (getf values :creator) (progn (host-display-error "Who made this cable?") nil))))
  :registered)
rigid_cable
"/cable1"
0,0,0
100,0,0
100,100,0
; No creator yet: the veto keeps the dialog open, and nothing is built.
complete
(list (heard) (host-pathname-to-obj "/cable1"))
:creator "me"
(heard)
; A callback that fails is shown and refuses as well.
(progn (pers:add-dialog-callback 'rigid_cable :before-ok-action (lambda (values) (declare (ignore values)) (error "The rule book is missing"))) :registered)
complete
(heard)
(pers:remove-dialog-callback 'rigid_cable :before-ok-action)
complete
(list (heard) (not (null (host-pathname-to-obj "/cable1"))))
