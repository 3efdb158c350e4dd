// The component dialog's caller as a module of its own, for the component
// scenarios: the modeler loads it beside the cable plug-in.
#include "tests/cables/dialogs/components/component_caller.h"

extern "C" int init_load_init() {
  component_tests::declare_component_caller();
  return 1;
}
