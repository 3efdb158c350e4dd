; modeler: --module-path {test-modules}
; A range whose items the dialog sets at run time: an item not among them is
; refused and the field asks again, as for any value it cannot take; the
; value stays.
tst_ranges
:material "PVC"
:material "Steel"
:metal
:material "Steel"
:material :fast
(pers::host-set-range 'dt::tst_ranges :material '("Glass"))
:material "Glass"
complete
; Proposals of a number field, and the panel entry keys; a value that is no
; proposal is taken too.
tst_ranges
(pers::describe-dialog-ui 'dt::tst_ranges)
:accuracy 0.05
complete
