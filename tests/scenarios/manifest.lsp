; Both plug-ins load at start; each reports its manifest and serves its texts.
(lumo-cables::get-module-manifest)
(mirt-tools::get-module-manifest)
(lumo-cables::get-resource :no-such-key)
(kro::register-module-resource :greeting "Hello" :greeting "ignored")
(kro::get-resource :greeting)
