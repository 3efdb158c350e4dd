// The cable plug-in's own C++ entries, reached by symbol, for the tests that
// stand in for the main dialog.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/plugin/dialog_run.h"
#include "tests/support/modules.h"

namespace test {

// A C++ entry of the plug-in, by its symbol.
template <typename Fn>
Fn plugin_entry(const char* symbol) {
  return reinterpret_cast<Fn>(dlsym(open_module("lumo_cables").handle, symbol));
}

// Makes a run the main dialog's, as the main dialog's start and clean-up do.
inline void set_main_dialog_run(host::dialogs::DialogRun* run) {
  using Fn = void (*)(host::dialogs::DialogRun*);
  static Fn fn = plugin_entry<Fn>("_ZN6cables19set_main_dialog_runEPN4host7dialogs9DialogRunE");
  ASSERT_NE(fn, nullptr);
  fn(run);
}

}  // namespace test
