; The cable settings dialog as a person types it: the panel, refused inputs
; (a switch answered :yes, a label size off the scale or not finite), a colour
; cleared so that OK asks for one, and the tools settings dialog's panel.
KRO_SETTINGS
(pers::describe-dialog-ui 'kro::kro_settings)
:model_tip_dist :yes
:on
:rel_lbl_size 250
1e999
-0.1
abc
0.5
:cable_color none
complete
:cable_color 255,0,0
complete
(list kro::*kro-model-tip-dist* kro::*kro-lbl-rel-size* kro::*kro-cable-color*)
; A keyword the dialog does not know, then Cancel: nothing changes.
KRO_SETTINGS :check_rules :off :bogus
cancel
(list kro::*kro-check-illegal-cond*)
MITL_SETTINGS
(pers::describe-dialog-ui 'mitl::mitl_settings)
cancel
; The modules' entries in the settings menu open the same dialogs.
(progn (kro:activate-module) (mitl:activate-module))
(oli::host-ui-list :ribbon "MAIN" "MAIN" "REGISTERED-SETTINGS" "HOSTEXTENSION")
(oli::host-ui-press-ribbon-button "LUMO_CABLES-MODULE-SETTINGS")
:keep_current_part :off
complete
(list kro::*kro-keep-current-part*)
(oli::host-ui-press-ribbon-button "MIRT_TOOLS-MODULE-SETTINGS")
complete
