; The settings dialog's colours are needed by OK: where one was set to none,
; a value typed that a field refuses is answered with the way out that is
; taken (cancel), not OK, which asks for the colour; with every colour given
; again, OK is named and ends the dialog.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
KRO_SETTINGS
:cable_color none
:comp_color 300,0,0
complete
:cable_color 204,204,204
:comp_color 300,0,0
complete
KRO_SETTINGS
:cable_color none
abc
cancel
(list (oli::host-inq-curr-cmds) lumo-cables::*kro-cable-color*)
