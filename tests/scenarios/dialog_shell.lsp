; modeler: --module-path {test-modules}
; The dialog's panel is a host shell: its widgets are controls, its embedded
; area holds controls the dialog makes, and run-time titles end with the run.
tst_shell
(pers::host-get-embedded-area-name 'dt::tst_shell :area_cust)
(pers::host-get-variable-ui-properties 'dt::tst_shell :label :tb)
(oli::host-create-pushbutton-control "SHELL_GO-TB" (pers::host-get-embedded-area-name 'dt::tst_shell :area_cust) :title "Go" :action ":label \"pressed\"")
(oli::host-show-dialog-shell "TST_SHELL")
(pers::describe-dialog-ui 'dt::tst_shell)
; The button acts when it is pressed: its text is read at once.
(modeler:press "SHELL_GO-TB")
:label "typed"
(pers::describe-dialog-ui 'dt::tst_shell)
(oli::host-hide-control (pers::host-get-variable-ui-properties 'dt::tst_shell :label :tb))
(oli::host-control-visible-p "TST_SHELL-OPTIONS-LABEL-TB")
(pers::describe-dialog-ui 'dt::tst_shell)
(oli::host-show-control "TST_SHELL-OPTIONS-LABEL-TB")
(pers::receive-option-menu-items 'dt::tst_shell)
(pers::clear-dialog-polestars 'dt::tst_shell)
(pers::hilite-clear-all)
complete
; The next run shows the declared title again.
tst_shell
(pers::describe-dialog-ui 'dt::tst_shell)
cancel
(oli::host-control-visible-p "TST_SHELL")
