// The dialogs' hold of a step's last error (host/runtime/held_error.h) for a
// plug-in's step that ends refused deep inside the work it called.
#pragma once

#include "host/plugin/dialog_run.h"

namespace host::dialogs {

// While one lives, the last error shown is held back: refuse() shows it
// with what was typed after the input on its line, dropped and named in it
// (that alone without an error held). Ended otherwise, the error held is
// shown as it is. A question asked meanwhile, or any prompt, shows it first:
// an error is never held past the input a prompt asks for.
class HeldError {
 public:
  HeldError();
  ~HeldError();
  HeldError(const HeldError&) = delete;
  HeldError& operator=(const HeldError&) = delete;
  void refuse(DialogRun& run);
};

}  // namespace host::dialogs
