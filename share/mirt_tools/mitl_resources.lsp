;;; The tools module's texts in English.
(in-package "MIRT-TOOLS")

(register-module-resource
 :module-title "MIRT Tools"
 :mirt-cmd-group-title "MIRT Extensions"
 :extension-modules-page-title "Extension Modules"
 :help-cmd-group-title "Help"
 :display-doc-cmd-description "Open the tools module's documentation"
 :display-doc-cmd-image "module_docs.bmp"
 :module-about-cmd-title "About"
 :module-about-cmd-description "Show the tools module's version in the output box"
 :module-about-cmd-image "about_module.bmp"
 :settings-cmd-title "Tools Settings"
 :settings-cmd-description "Edit the settings of the tools module"
 :settings-cmd-image "mitl_settings.bmp"
 :factory-customization-not-found "The factory customization file '~A' is missing!"
 :reset-var-title "Reset")
