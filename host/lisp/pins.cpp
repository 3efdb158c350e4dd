// The holder, lisp::Ref: a Lisp value kept by C++ beyond the current call is
// pinned in a slot of one Lisp vector (HOST-BRIDGE::*PINNED*), where the
// collector looks, for as long as a Ref holds it. Slots are reused; the vector
// doubles when full.
#include <cstdint>
#include <vector>

#include "host/lisp/bridge_internal.h"

namespace lisp {
namespace {

struct Pins {
  std::vector<std::int32_t> free;
  std::int32_t next = 0;
  std::size_t live = 0;
  cl_object symbol = ECL_NIL;  // HOST-BRIDGE::*PINNED*, interned
  // The symbol's vector, kept here (and registered as a root): a pin is two
  // stores, not a look-up of the symbol's value in the thread's bindings.
  cl_object vec = ECL_NIL;
};
Pins& pins() {
  static Pins* p = new Pins();  // lives for the process, past static destruction
  return *p;
}

// Conses are tagged pointers too, so only fixnums, characters and NIL go
// unpinned: what is_immediate answers from the tags; fixnum_value reads a
// fixnum as ecl_fixnum does.
static_assert(ECL_FIXNUM_TAG == 3 && ECL_CHARACTER_TAG == 2 && ECL_IMMEDIATE_TAG == 3 && ECL_TAG_BITS == 2);

std::int32_t pin(cl_object o) {
  Pins& p = pins();
  cl_object vec = p.vec;
  std::int32_t slot;
  if (!p.free.empty()) {
    slot = p.free.back();
    p.free.pop_back();
  } else {
    slot = p.next++;
    if (static_cast<cl_index>(slot) >= vec->vector.dim) {
      cl_index dim = vec->vector.dim * 2;
      cl_object bigger = ecl_alloc_simple_vector(dim, ecl_aet_object);
      for (cl_index i = 0; i < dim; ++i)
        bigger->vector.self.t[i] = i < vec->vector.dim ? vec->vector.self.t[i] : ECL_NIL;
      cl_set(p.symbol, bigger);
      p.vec = vec = bigger;
    }
  }
  vec->vector.self.t[slot] = o;
  ++p.live;
  return slot;
}

void unpin_slot(std::int32_t slot) {
  Pins& p = pins();
  if (!booted()) return;
  p.vec->vector.self.t[slot] = ECL_NIL;
  p.free.push_back(slot);
  --p.live;
}

}  // namespace

void init_pins() {
  Pins& p = pins();
  p.symbol = bridge_symbol("*PINNED*");
  ecl_register_root(&p.vec);
  p.vec = ecl_symbol_value(p.symbol);
}

// The holder's inline half takes NIL to be the immediate value 1.
static_assert(t_list == 1);

std::int32_t Ref::pin(LAOBJ* object) { return lisp::pin(object); }
Ref& Ref::operator=(const Ref& other) {
  if (this != &other) {
    Ref copy(other);
    *this = std::move(copy);
  }
  return *this;
}
void Ref::unpin(std::int32_t slot) noexcept { unpin_slot(slot); }

std::size_t pinned_count() { return pins().live; }

}  // namespace lisp
