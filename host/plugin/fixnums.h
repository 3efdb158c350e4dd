// Fixnums read where they are held: in the pointer itself, for plug-in loops
// over many values (the segment marks of a long path) that would otherwise
// call the bridge once for each.
#pragma once

#include <cstdint>
#include <optional>

#include "host/plugin/laobj.h"

namespace lisp {

// A fixnum's value (tag 3, the value above the two tag bits, as the pins'
// tags are checked where they live); nothing for any other value.
inline std::optional<long long> fixnum_value(LAOBJ* x) noexcept {
  auto bits = reinterpret_cast<std::intptr_t>(x);
  if ((bits & 3) != 3) return std::nullopt;
  return static_cast<long long>(bits >> 2);
}

}  // namespace lisp
