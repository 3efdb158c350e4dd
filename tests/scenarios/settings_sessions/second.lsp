; The second session on the same home: the persisted settings are applied at
; load, after the user's customization.
(list kro::*kro-check-illegal-cond* kro::*kro-lbl-rel-size* kro::*kro-cable-color*)
; Reset reloads the customization into the dialog; Cancel leaves the
; settings and the entry as they were.
KRO_SETTINGS
:reset
(list pers::ext-kro_settings-cable_color pers::ext-kro_settings-check_rules)
cancel
(list kro::*kro-check-illegal-cond* kro::*kro-lbl-rel-size* kro::*kro-cable-color*)
(getf (oli::host-get-persistent-data "LUMO_CABLES" "KRO_SETTINGS" :subkey :values) :cable_color)
; The tools settings dialog writes its entry back, the site's key kept.
(oli::host-set-persistent-data "MIRT_TOOLS" "MITL_SETTINGS" '(:site_note "kept") :subkey :values)
MITL_SETTINGS
:reset
complete
(oli::host-get-persistent-data "MIRT_TOOLS" "MITL_SETTINGS" :subkey :values)
; OK without touching a field stores its value as it was typed: the label
; size, shown scaled, is 7.25 again and not a binary neighbour of it.
KRO_SETTINGS
complete
(list kro::*kro-lbl-rel-size* (getf (oli::host-get-persistent-data "LUMO_CABLES" "KRO_SETTINGS" :subkey :values) :rel_lbl_size))
