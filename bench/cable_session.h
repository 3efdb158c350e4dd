// The set-up the cable benchmarks share: a Lisp form evaluated for its
// printed value, and the host started as a person's modeler starts it (both
// plug-ins loaded, the cable plug-in switched on, the sample catalogs).
// Benchmarks are built with MODULE_ROOT and SOURCE_ROOT defined.
#pragma once

#include <stdexcept>
#include <string>

#include "host/app/host.h"
#include "host/lisp/bridge.h"

namespace bench {

// Evaluates every form of source; the last one's value, printed.
inline std::string run(const std::string& source) {
  lisp::Result r = lisp::eval_string(source, false);
  if (!r.ok) throw std::runtime_error(source + ": " + r.error);
  return lisp::prin1(r.value());
}

// The host with the cable plug-in switched on and the sample catalogs; once
// per process.
inline void start_cable_model() {
  static bool started = false;
  if (started) return;
  started = true;
  for (const host::LoadReport& r : host::load_plugins({MODULE_ROOT}))
    if (!r.ok) throw std::runtime_error("the module " + r.module + " failed to load: " + r.error);
  run("(oli::host-ui-press-togglebutton \"LUMO_CABLES\")");
  run(std::string("(load \"") + SOURCE_ROOT + "/examples/customize.lsp\" :verbose nil)");
}

}  // namespace bench
