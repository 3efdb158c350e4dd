// A module of test dialogs for the dialog scenarios: loaded by the modeler
// from the test-modules root, it declares the test dialogs and the test model.
#include "tests/host/dialogs/test_dialogs.h"

extern "C" int init_load_init() {
  dialog_tests::declare_all();
  dialog_tests::install_test_model();
  return 1;
}
