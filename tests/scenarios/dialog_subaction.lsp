; modeler: --module-path {test-modules}
; A caller dialog calls a sub-dialog for a value: start data from Lisp, the
; sub-dialog ended by its OK, by its cancel and by an input of its caller,
; and the caller's extract state applying the result.
(setf (symbol-value 'dt::*caller-rows*) '(1 4))
tst_caller
; Accept: the result (exit-input value) is decoded and stored.
:rows :end_row 6 :accept
; Abort: nothing produced, the stored rows stay.
:rows :abort
; An option of the caller ends the sub-dialog; the caller enters it.
:rows :start_row 3 :name "x1"
; A sub-dialog that is not declared is told; the caller goes on.
:missing
; The sub-dialog function called from Lisp with the call-setup value: with
; no input left it ends by its OK.
:lisp_call
complete
; The protocol's functions as a dialog's own code calls them.
(pers::extract-subaction-return-value 'dt::tst_rows '(:name (2 3)))
(pers::extract-subaction-return-value 'dt::tst_rows nil)
(pers::extract-subaction-return-value 'frame2-ui::get_rgb_color 'qualifiers::none)
(frame2::get-subaction-result nil :x)
(pers::get-after-subaction-transition-token 5)
(dt::tst_rows (frame2::setup-subaction-args nil nil nil) :exit-state-inputs '(:rows) :default '(:merge-rows (0 1)))
