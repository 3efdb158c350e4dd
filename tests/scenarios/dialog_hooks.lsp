; modeler: --module-path {test-modules}
; The panel calls a person's inputs cause, where a dialog names its own
; hooks: Label updates its dependants before it is entered, Size takes a
; cancel as a refusal, Build refreshes like a push, Note is never
; entered or reset; the updater's rows run in
; the order each variable lists them.
(defun tracing (name) (let ((f (symbol-function name))) (setf (symbol-function name) (lambda (&rest a) (format t "~&~(~A~)~{ ~S~}~%" name (rest a)) (apply f a)))) name)
(mapcar 'tracing '(pers::enter-variable-ui pers::reset-variable-ui pers::cancel-variable-ui pers::receive-option-menu-items pers::receive-dialog-title pers::update-variable-ui))
tst_hooks
:label "A"
:size :label "B"
:size 5
:build
:note "x"
complete
