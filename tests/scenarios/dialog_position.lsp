; modeler: --module-path {test-modules}
; An item picked with the point it was picked at: a pick where locked /p2
; lies on /p1 takes /p1; a pick on /p2 alone is refused with the check's
; message and asked again; a pick on nothing is asked again. A check that
; asks: no picks again, yes keeps the item with its position.
tst_position
:anchor pick 20,0,0
(pers::describe-dialog-ui 'dt::tst_position)
; each refused pick drops the rest of its line: the next pick is a line of its own
:anchor pick 10,0,0 pick 5,5,5
pick 5,5,5
pick 0,0,0.5
(pers::describe-dialog-ui 'dt::tst_position)
:target pick 10,0,0 :no pick 0,0,0 :yes
(pers::describe-dialog-ui 'dt::tst_position)
complete
