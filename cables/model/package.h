// The cable package's names, for the cable plug-in's C++ code.
#pragma once

#include <string_view>

#include "frame/lisp_calls.h"

namespace cables {

inline constexpr std::string_view kPackage = "LUMO-CABLES";

// A symbol of the cable package.
inline LAOBJ* ksym(std::string_view name) { return frame::sym(kPackage, name); }
// A host function or variable of the OLI package.
inline LAOBJ* oli(std::string_view name) { return frame::sym("OLI", name); }
inline LAOBJ* kw(std::string_view name) { return frame::kw(name); }

}  // namespace cables
