// Persistent data: values a module keeps from one run of the modeler to the
// next (the settings dialogs' values, a dialog's remembered inputs), under
// (module id, dialog or none, subkey or none).
//
// One file per module, <settings directory>/<module id in lower case>.lsp,
// holding one printed list of entries (dialog subkey value). It is written
// whole to a temporary file that then replaces the old one, so a crash never
// leaves half a file, and read by the plain data reader (data_reader.h), only
// from a regular file of bounded size. A damaged file is reported once in the
// error box and ignored; before it is overwritten it is kept as
// <file>.damaged. A device, a pipe or the like is reported and left alone.
//
// Lisp: OLI::HOST-GET-PERSISTENT-DATA (module dialog &key subkey) -> value or
// NIL; OLI::HOST-SET-PERSISTENT-DATA (module dialog value &key subkey) -> T,
// or NIL when it could not be stored (reported); the answer is also the
// result of the enclosing action call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/lisp/bridge.h"

namespace host {

// $MODELER_HOME, else $XDG_CONFIG_HOME/modeler, else $HOME/.config/modeler;
// empty when none of them is set.
std::filesystem::path settings_directory();
// The module's file; a lisp::Error for a module id that is no plain name.
std::filesystem::path persistent_data_file(const std::string& module_id);

struct PersistentKey {
  std::string module;
  std::optional<std::string> dialog;  // a dialog name as its symbol's name ("KRO_SETTINGS")
  std::optional<std::string> subkey;  // a keyword's name ("VALUES")
};

// The stored value (a fresh copy), or NIL.
LAOBJ* get_persistent_data(const PersistentKey& key);
// Replaces the stored value. A value that would not read back equal (a
// function, a foreign object, a float that is not finite, a circular list) is
// a lisp::Error and leaves the file as it was; a file that cannot be written
// is reported and answers false.
bool set_persistent_data(const PersistentKey& key, LAOBJ* value);

}  // namespace host
