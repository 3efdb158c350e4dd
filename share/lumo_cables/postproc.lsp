;;; Post-processing file of the cable module, loaded at the end of the cable
;;; configuration: a site may put definitions here that must follow the
;;; factory configuration. The factory file defines nothing.
(in-package "LUMO-CABLES")
