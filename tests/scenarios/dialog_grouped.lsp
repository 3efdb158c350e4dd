; modeler: --module-path {test-modules}
; Grouped booleans with a check and a confirmation: From End asks first (no
; keeps From Start), From Start is refused while the rows are locked.
tst_grouped
:from_end
:no
(pers::describe-dialog-ui 'dt::tst_grouped)
:from_end
:yes
(pers::describe-dialog-ui 'dt::tst_grouped)
:lock :from_start
:from_end :yes
complete
