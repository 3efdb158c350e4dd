// The tools plug-in's values for the shared module frame, and its load order.
#include <iterator>

#include "frame/module_values.h"
#include "tools/approximate_edge.h"
#include "tools/sysid.h"

namespace {
// Each row fills one of its two members and leaves the other null: a module path to load or a
// native initializer to run. The native rows stand ahead of the mitl row.
constexpr frame::LoadStep kFiles[] = {
    {"mirt_tools/lsp/mitl_config", nullptr}, {"mirt_tools/lsp/dialogs/mitl_settings_dia", nullptr},
    {nullptr, approximate_lisp_initialize},  {nullptr, sysid_lisp_initialize},
    {"mirt_tools/lsp/mitl", nullptr},
};
}  // namespace

// The frame gets a pointer to kFiles, not a copy, so the table needs static storage. std::size
// keeps the count right when rows change.
const frame::ModuleValues frame::kModule = {
    .package = "MIRT-TOOLS",
    .nicknames = {"MITL", nullptr, nullptr},
    .manager_name = "MIRT_TOOLS",
    .version = "1.3.4",
    .manifest_name = "mirt_tools",
    .build_date = "May 22 2022",
    .copyright = "Copyright (c) the mirt_tools developers. All rights reserved.",
    FRAME_MODULE_FILES("mirt_tools", "mitl"),
    .remaining = kFiles,
    .remaining_count = std::size(kFiles),
    .images_dir = "images",
    .ui_takes_application = false,
    .controller_button = false,
    .activate_answers_flag = false,
    .command_groups = "()",
};
