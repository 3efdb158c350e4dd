; modeler: --module-path {test-modules}
; The host's input functions inside a dialog, a sub-dialog called for a value,
; and an interrupt action run while the dialog waits.
tst_picks
complete
:part "/nowhere"
"/p2"
pick 10,0,0
pick 5,5,5
pick 0,0,0
:start 1,2
1,2,3 :offset 0.5,0,-1 :colour 300,0,0
255,128,0
; a pick that finds nothing drops the rest of its line: the picks go on on the next
:edges "/e1" pick 1,1,1 "/e3"
"/e3" :conn "J1"
:conn :on
(pers::describe-dialog-ui 'dt::tst_picks)
; The sub-dialog starts from its caller's rows; a wrong end row is refused.
:rows
:end_row 0
5 :accept
; A sub-dialog ended by a token of its caller: the caller goes on with it.
:rows :start_row 2 :colour none
; A wrong value in the sub-dialog, then Abort: the rows stay.
:rows :start_row abc
:abort
; An interrupt action started by buffer text while the dialog waits for a point.
:start tst_offset_point :offset_pnt 0,0,0 complete
4,5,6
; A drag ended by the next option; OK while that option's pick runs takes the pick.
:drag 0,0,0 1,0,0 3,1,0 :edges "/e2" complete
