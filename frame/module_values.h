// The per-module values of the shared frame. The frame is compiled once; each
// plug-in defines frame::kModule with its own values.
#pragma once

#include "host/plugin/laobj.h"

namespace frame {

// One step of the load order: a module file (path, no extension), or a native
// step of the module's own that loads its file itself.
struct LoadStep {
  const char* path;
  int (*native)();  // null for a plain file load
};

struct ModuleValues {
  const char* package;           // "LUMO-CABLES"
  const char* nicknames[3];      // null-terminated
  const char* manager_name;      // "LUMO_CABLES"
  const char* version;           // "15.1.6"
  const char* manifest_name;     // "lumo_cables"
  const char* build_date;        // "Mar  3 2024"
  const char* copyright;         // the maker's notice
  const char* thread_text;       // "lumo_cables_module"
  const char* library_text;      // "lumo_cables/l"
  const char* file_prefix;       // "kro"
  const char* doctools_path;     // "lumo_cables/core/lsp/kro_doctools"
  const char* core_config_path;  // "lumo_cables/core/lsp/kro_core_config"
  const char* core_path;         // "lumo_cables/core/lsp/kro_core"
  const LoadStep* remaining;     // the files after the template functions, in order
  int remaining_count;
  // The module template's values.
  const char* images_dir;      // "bitmaps": the image folder under the installation folder
  bool ui_takes_application;   // register-module-user-interface takes :application
  bool controller_button;      // a toggle button on the module-controller page
  bool activate_answers_flag;  // activate-module answers T also when active already
  // The module's own command groups, after the help group: Lisp text read in
  // the main package, a list of (group-id label-key command-plist ...).
  const char* command_groups;
};

extern const ModuleValues kModule;

}  // namespace frame

// The members every module derives from its installation name and its file
// prefix (thread_text .. core_path), in a module's definition of kModule:
//   .copyright = "...", FRAME_MODULE_FILES("lumo_cables", "kro"), .remaining = ...
#define FRAME_MODULE_FILES(manifest, prefix)                                               \
  .thread_text = manifest "_module", .library_text = manifest "/l", .file_prefix = prefix, \
  .doctools_path = manifest "/core/lsp/" prefix "_doctools",                               \
  .core_config_path = manifest "/core/lsp/" prefix "_core_config", .core_path = manifest "/core/lsp/" prefix "_core"
