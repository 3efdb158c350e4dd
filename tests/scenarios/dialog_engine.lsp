; modeler: --module-path {test-modules}
; The engine's runtime steps, as a person types them into the engine test dialog.
;
; Values set by a step go through the variable's check: an accepted one is
; stored and its handler told it came without feedback; a refused one is
; shown; one needing confirmation is dropped without a question.
tst_engine
(setq dt::*preset* 40)
:preset
(setq dt::*preset* -3)
:preset
(setq dt::*preset* 400)
:preset
(pers::describe-dialog-ui 'dt::tst_engine)
; OK while a question is open answers it no and is used up: the large size
; is not applied, and OK typed again ends the dialog.
:size 500
complete
complete
; A step runs before the part is entered and when it is cancelled; a new
; name goes through the check; a picked part in use asks first; an accepted
; part enters the size next.
tst_engine :part :size 5
:part "bad"
"newpart"
7
:part pick 10,0,0
:no
pick 10,0,0
:yes
8
; A point whose check asks: no restarts the point input, yes takes the point.
:anchor 2000,0,0
:no
3000,0,0
:yes
; A sub-dialog that ends without rows, then one that fails: each ending has
; its steps and its next variable.
(setq dt::*rows-start* '(:merge-rows (0 3)))
:rows :abort
9
(setq dt::*rows-start* '(:merge-rows (a b)))
:rows
round
; Each answer of a triple choice runs its steps; Keep and Clear take the value.
:shape big
:no
10
:shape big
:yes
:shape big
:other
; A deferred OK keeps the dialog open and cleans up nothing; OK work comes
; before the clean-up, also for cancel.
(setq dt::*defer* t)
complete
(setq dt::*defer* nil)
complete
tst_engine cancel
; A failure with the shape table shown: the exception step and the clean-up
; run, the table is hidden, and the next run shows it again. What was typed
; after the failing input is dropped, named in the failure's message.
tst_engine :shape boom
tst_engine :shape boom :shape flat complete
tst_engine :shape
flat
; Indicators: off remembers and clears, on restores what still passes its
; check; an accepted value switches it on; :on / :off end a running input.
:conn J1
:conn :off
(setq dt::*bad-conn* "J1")
:conn :on
(setq dt::*bad-conn* nil)
:conn J2 :conn :off :conn :on
:offset 1,2,3
(pers::describe-dialog-ui 'dt::tst_engine)
:offset :off
(pers::describe-dialog-ui 'dt::tst_engine)
; Numbers that are not finite are refused.
:size nan
inf
-1e999
cancel
