// The cable package's names, for the cable plug-in's C++ code.
#pragma once

#include <string_view>

#include "frame/host_calls.h"
#include "host/plugin/lisp.h"

namespace cables {

inline constexpr std::string_view kPackage = "LUMO-CABLES";

// A symbol of the cable package.
inline LAOBJ* ksym(std::string_view name) { return frame::sym(kPackage, name); }
// A host function or variable of the OLI package.
inline LAOBJ* oli(std::string_view name) { return frame::sym("OLI", name); }
inline LAOBJ* kw(std::string_view name) { return frame::sym("KEYWORD", name); }
// Calls a host function of OLI by name.
inline LAOBJ* host_call(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return frame::call(oli(name), args);
}
// (format nil control args...), printed for a person on one line: lists in
// messages are not broken over lines by the pretty printer.
LAOBJ* format(const char* control, std::initializer_list<LAOBJ*> args);
LAOBJ* format_list(LAOBJ* control, LAOBJ* args);

}  // namespace cables
