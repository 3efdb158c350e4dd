// Customization levels and the file inquiries the modules make.
//
// A site customizes a module with Lisp files at three levels, loaded in this
// order so that a later level overrides an earlier one: corporate
// ($MODELER_CORP_DIR), site ($MODELER_SITE_DIR) and user ($MODELER_USER_DIR).
// A level whose variable is unset, or that has no such file, is skipped. An
// application's files are in its subdirectory named after its id in lower
// case: $MODELER_USER_DIR/lumo_cables/customize.lsp. The stand-in host has no
// customization of its own, so the host level of :host-corp-site-user is empty.
//
// Customization files are code a site runs on purpose: they are loaded with
// the real LOAD, reader evaluation allowed, each with the host's reader and
// printer settings of its own and the debugger off. A file that fails, breaks
// or nests lists deeper than the reader holds is reported in the error box
// with its name, and the next level still loads.
//
// Lisp: OLI::HOST-LOAD-CUSTOMIZATION-FILE (file &key application which order)
// -> the files loaded; OLI::HOST-MULTI-LANG-STRING (name &rest variants);
// OLI::HOST-INQ-FILE-STATUS (path &optional what): :read-access -> T when the
// file can be read; no option -> T when it exists.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The directories of the corporate, site and user levels, in loading order;
// empty for an unset level.
std::vector<std::filesystem::path> customization_directories();

struct CustomizationLoad {
  std::filesystem::path file;
  bool ok = false;
  std::string error;
};

// Loads file from every level that has it, in order (see above). file is a
// relative name; application may be empty (files directly in the level's
// directory).
std::vector<CustomizationLoad> load_customization_file(const std::string& file, const std::string& application);

}  // namespace host
