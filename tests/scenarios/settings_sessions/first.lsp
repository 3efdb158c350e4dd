; The first session (the user's customization sets the cable colour to 255):
; cable settings changed in the settings dialog and stored, with a key of the
; site's in the persisted entry that OK keeps.
(oli::host-set-persistent-data "LUMO_CABLES" "KRO_SETTINGS" '(:site_note "kept") :subkey :values)
(list kro::*kro-check-illegal-cond* kro::*kro-lbl-rel-size* kro::*kro-cable-color*)
KRO_SETTINGS
:check_rules :off :rel_lbl_size 7.25
:cable_color 1,2,3
complete
(list kro::*kro-check-illegal-cond* kro::*kro-lbl-rel-size* kro::*kro-cable-color*)
(oli::host-get-persistent-data "LUMO_CABLES" "KRO_SETTINGS" :subkey :values)
