// The cable plug-in's values for the shared module frame, and its load order.
#include "frame/module_values.h"

namespace {
constexpr frame::LoadStep kFiles[] = {
    {"lumo_cables/lsp/kro_config", nullptr},
    {"lumo_cables/lsp/dialogs/kro_settings_dia", nullptr},
    {"lumo_cables/lsp/lumo_cables", nullptr},
    {"lumo_cables/lsp/kro", nullptr},
};
}  // namespace

const frame::ModuleValues frame::kModule = {
    "LUMO-CABLES",
    {"LUMO_CABLES", "KRO", nullptr},
    "LUMO_CABLES",
    "15.1.6",
    "lumo_cables",
    "Mar  3 2024",
    "Copyright (c) the lumo_cables developers. All rights reserved.",
    "lumo_cables_module",
    "lumo_cables/l",
    "kro",
    "lumo_cables/core/lsp/kro_doctools",
    "lumo_cables/core/lsp/kro_core_config",
    "lumo_cables/core/lsp/kro_core",
    kFiles,
    sizeof kFiles / sizeof kFiles[0],
    "bitmaps",  // image folder
    true,  // register-module-user-interface takes :application
    true,  // toggle button on the module-controller page
    true,  // activate-module answers T when active already
    R"LISP(((:cables :cables-cmd-group-title
            (:cmd-id "CABLES" :commandtitle :rigid-cables-cmd-title
             :description :rigid-cables-cmd-description :image :rigid-cables-cmd-image
             :action "RIGID_CABLE"))))LISP",
};
