; The cable module is switched on by its toggle on the module-controller page,
; shows its ribbon group, tells about itself, and is switched off again.
(oli::host-ui-list :module-controller)
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(oli::host-ui-list :ribbon "HOSTEXTENSION" "LUMO_CABLES")
(oli::host-ui-list :help-menu)
(oli::host-ui-press-ribbon-button "LUMO_CABLES-ABOUT-MODULE")
(oli::host-ui-press-togglebutton "LUMO_CABLES")
(oli::host-ui-list :ribbon "HOSTEXTENSION")
(oli::host-ui-list :module-controller)
