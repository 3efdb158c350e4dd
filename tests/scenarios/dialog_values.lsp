; modeler: --module-path {test-modules}
; A terminating dialog with a typed value of each kind: checks that fail and
; prompt again, a confirmation answered no and then yes, a range, booleans, a
; mutual-exclusion pair, refused input, OK refused for missing values, then OK.
(setq dt::*refuse-start* "Value Test cannot start now")
tst_values :name "never"
(setq dt::*refuse-start* nil)
tst_values
:name "Box one" :width 0
-5
12.5
30
:count abc
250
:no
250
:yes
:speed :medium
:fast
:mirror :on :mode_b
:locked
:bogus
:notes '(a (b c))
:reset
(pers::describe-dialog-ui 'dt::tst_values)
complete
:width tst_offset_point :offset_pnt 1,1,1 complete
2 45 :level 0.8
complete
; The level is remembered for the next run; cancel ends that run.
tst_values :name "Second"
(pers::describe-dialog-ui 'dt::tst_values)
cancel
(pers::describe-dialog-ui 'dt::tst_values)
; Called from Lisp, a dialog takes its arguments as input and ends with OK.
(dt::tst_values :name "Prog" :width 3 :count 2)
(dt::tst_values :name "No width")
