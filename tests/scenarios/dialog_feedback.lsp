; modeler: --module-path {test-modules}
; While the point decoder waits, the dialog's measure feedback follows the
; cursor; a click then takes the point.
tst_picks
:start hover 1,2,3 hover 4,5,6
hover abc
7,8,9
(pers::describe-dialog-ui 'dt::tst_picks)
cancel
