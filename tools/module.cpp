// The tools plug-in's values for the shared module frame, and its load order.
#include "frame/module_values.h"
#include "tools/approximate_edge.h"
#include "tools/sysid.h"

namespace {
constexpr frame::LoadStep kFiles[] = {
    {"mirt_tools/lsp/mitl_config", nullptr}, {"mirt_tools/lsp/dialogs/mitl_settings_dia", nullptr},
    {nullptr, approximate_lisp_initialize},  {nullptr, sysid_lisp_initialize},
    {"mirt_tools/lsp/mitl", nullptr},
};
}  // namespace

const frame::ModuleValues frame::kModule = {
    "MIRT-TOOLS",
    {"MITL", nullptr, nullptr},
    "MIRT_TOOLS",
    "1.3.4",
    "mirt_tools",
    "May 22 2022",
    "Copyright (c) the mirt_tools developers. All rights reserved.",
    "mirt_tools_module",
    "mirt_tools/l",
    "mitl",
    "mirt_tools/core/lsp/mitl_doctools",
    "mirt_tools/core/lsp/mitl_core_config",
    "mirt_tools/core/lsp/mitl_core",
    kFiles,
    sizeof kFiles / sizeof kFiles[0],
    "images",  // image folder
    false,     // register-module-user-interface takes :application
    false,     // toggle button on the module-controller page
    false,     // activate-module answers T when active already
    "()",
};
