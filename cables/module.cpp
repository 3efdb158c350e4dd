// The cable plug-in's values for the shared module frame, and its load order.
#include <iterator>

#include "frame/module_values.h"

namespace {
// The steps stand in load order, so a new file goes after those it needs while loading. kModule
// takes the count from this array's size.
constexpr frame::LoadStep kFiles[] = {
    {"lumo_cables/lsp/kro_config", nullptr},
    {"lumo_cables/lsp/dialogs/kro_settings_dia", nullptr},
    {"lumo_cables/lsp/lumo_cables", nullptr},
    {"lumo_cables/lsp/kro", nullptr},
};
}  // namespace

// Designated initializers must keep the order in which frame::ModuleValues declares its members,
// so a new value goes in at its declared place. The command groups are Lisp source in a raw
// string: the C++ compiler does not check their parentheses.
const frame::ModuleValues frame::kModule = {
    .package = "LUMO-CABLES",
    .nicknames = {"LUMO_CABLES", "KRO", nullptr},
    .manager_name = "LUMO_CABLES",
    .version = "15.1.6",
    .manifest_name = "lumo_cables",
    .build_date = "Mar  3 2024",
    .copyright = "Copyright (c) the lumo_cables developers. All rights reserved.",
    FRAME_MODULE_FILES("lumo_cables", "kro"),
    .remaining = kFiles,
    .remaining_count = std::size(kFiles),
    .images_dir = "bitmaps",
    .ui_takes_application = true,
    .controller_button = true,
    .activate_answers_flag = true,
    .command_groups = R"LISP(((:cables :cables-cmd-group-title
            (:cmd-id "CABLES" :commandtitle :rigid-cables-cmd-title
             :description :rigid-cables-cmd-description :image :rigid-cables-cmd-image
             :action "RIGID_CABLE"))))LISP",
};
