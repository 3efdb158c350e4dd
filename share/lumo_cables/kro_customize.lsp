;;; Factory customization of the cable module, loaded before the corporate,
;;; site and user customization files ("customize.lsp" in each of those
;;; folders), which may override anything set here. Catalogs (shapes,
;;; connectors, components, bend radii) are registered by site files.
;;;
;;; Examples of what a customization file may do:
;;;   (setq *user-interface-integration* :toolbox)  ; commands in the toolbox
;;;   (setq *kro-cable-color* 255)                   ; default cable colour
(in-package "LUMO-CABLES")
