; modeler: --module-path {test-modules}
; A pick where two parts lie takes the nearest one the field's check lets
; through: /p2 is nearer but locked, so /p1 is taken.
tst_picks
:part pick 20,0,0
(pers::describe-dialog-ui 'dt::tst_picks)
cancel
