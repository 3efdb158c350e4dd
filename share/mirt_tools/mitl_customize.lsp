;;; Factory customization of the tools module, loaded before the corporate,
;;; site and user customization files. The tools module is switched on by
;;; (mitl:activate-module) in a customization file.
(in-package "MIRT-TOOLS")
