; modeler: --module-path {test-modules}
; An expand/shrink button: its value decides whether its group shows; the
; button toggles it, :<var>_expand and :<var>_shrink set it.
tst_values
(pers::describe-dialog-ui 'dt::tst_values)
:more
(pers::describe-dialog-ui 'dt::tst_values)
:more_expand
(pers::describe-dialog-ui 'dt::tst_values)
:more_shrink :more_shrink
(pers::describe-dialog-ui 'dt::tst_values)
:more
(pers::describe-dialog-ui 'dt::tst_values)
:ratio_expand
cancel
