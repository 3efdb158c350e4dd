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
    .package = "LUMO-CABLES",
    .nicknames = {"LUMO_CABLES", "KRO", nullptr},
    .manager_name = "LUMO_CABLES",
    .version = "15.1.6",
    .manifest_name = "lumo_cables",
    .build_date = "Mar  3 2024",
    .copyright = "Copyright (c) the lumo_cables developers. All rights reserved.",
    .thread_text = "lumo_cables_module",
    .library_text = "lumo_cables/l",
    .file_prefix = "kro",
    .doctools_path = "lumo_cables/core/lsp/kro_doctools",
    .core_config_path = "lumo_cables/core/lsp/kro_core_config",
    .core_path = "lumo_cables/core/lsp/kro_core",
    .remaining = kFiles,
    .remaining_count = sizeof kFiles / sizeof kFiles[0],
    .images_dir = "bitmaps",
    .ui_takes_application = true,
    .controller_button = true,
    .activate_answers_flag = true,
    .command_groups = R"LISP(((:cables :cables-cmd-group-title
            (:cmd-id "CABLES" :commandtitle :rigid-cables-cmd-title
             :description :rigid-cables-cmd-description :image :rigid-cables-cmd-image
             :action "RIGID_CABLE"))))LISP",
};
