// The host's own structures and foreign data. Structures (points, selection
// items) are made and read here without a call into Lisp, as their own
// constructor and accessors would; C++ objects handed to Lisp are wrapped
// with a type tag and a deleter the collector's finalizer runs. Every reader
// checks what it is given and raises the host's type error.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/lisp/bridge_internal.h"

namespace lisp {

// ------------------------------------------------------------------ structures

bool is_structure(LAOBJ* x, LAOBJ* type) noexcept {
  if (ECL_IMMEDIATE(x) || Null(x) || !ECL_SYMBOLP(type)) return false;
  // An instance of the type itself, the common case, without the call that
  // walks the including types.
  if (x->d.t == t_instance && ECL_CLASS_NAME(ECL_CLASS_OF(x)) == type) return true;
  return !Null(si_structure_subtype_p(x, type));
}

LAOBJ* structure_slot(LAOBJ* x, LAOBJ* type, int index) {
  if (!is_structure(x, type))
    throw Error(Error::Kind::type, shown(x) + " is not of type " + shown(type) + ".", x, type);
  if (index < 0 || static_cast<cl_index>(index) >= ECL_STRUCT_LENGTH(x))
    throw Error(Error::Kind::formatted, "A " + shown(type) + " has no slot " + std::to_string(index));
  return ECL_STRUCT_SLOT(x, index);
}

namespace {

// The class of a structure type, looked up once per type: finding a class
// takes the class table's lock, and structures are made on every call.
cl_object structure_class(cl_object type) {
  struct Known {
    Ref type, clas;
  };
  static auto* known = new std::vector<Known>();  // lives for the process
  for (const Known& k : *known)
    if (k.type.get() == type) return k.clas;
  cl_object clas = ECL_SYMBOLP(type) ? cl_find_class(2, type, ECL_NIL) : ECL_NIL;
  // STRUCTURE-CLASS is interned: its package keeps it.
  static const cl_object structure_class_name = ecl_make_symbol("STRUCTURE-CLASS", "CL");
  if (Null(clas) || ECL_CLASS_NAME(ECL_CLASS_OF(clas)) != structure_class_name) return ECL_NIL;
  known->push_back({Ref(type), Ref(clas)});
  return clas;
}

}  // namespace

LAOBJ* make_structure(LAOBJ* type, std::initializer_list<LAOBJ*> slots) {
  if (!is_symbol(type)) type_error(type, "SYMBOL");
  // What the structure's own constructor does: SI:MAKE-STRUCTURE of its class.
  cl_object clas = structure_class(type);
  if (Null(clas)) throw Error(Error::Kind::formatted, shown(type) + " names no structure type");
  std::size_t count = 0;
  for (cl_object l = ECL_CLASS_SLOTS(clas); ECL_CONSP(l); l = ECL_CONS_CDR(l)) ++count;
  if (count != slots.size())
    throw Error(Error::Kind::formatted,
                "A " + shown(type) + " has " + std::to_string(count) + " slots, not " + std::to_string(slots.size()));
  cl_object v[8];
  std::size_t n = 0;
  for (LAOBJ* x : slots) {
    if (n == 8) throw Error(Error::Kind::formatted, "Structures of more than 8 slots are made in Lisp");
    v[n++] = x ? x : ECL_NIL;
  }
  switch (n) {
    case 0:
      return si_make_structure(1, clas);
    case 1:
      return si_make_structure(2, clas, v[0]);
    case 2:
      return si_make_structure(3, clas, v[0], v[1]);
    case 3:
      return si_make_structure(4, clas, v[0], v[1], v[2]);
    case 4:
      return si_make_structure(5, clas, v[0], v[1], v[2], v[3]);
    case 5:
      return si_make_structure(6, clas, v[0], v[1], v[2], v[3], v[4]);
    case 6:
      return si_make_structure(7, clas, v[0], v[1], v[2], v[3], v[4], v[5]);
    case 7:
      return si_make_structure(8, clas, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    default:
      return si_make_structure(9, clas, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
}

// ------------------------------------------------------------------ foreign data

namespace {

// The tags of wrapped objects, each with its keyword and deleter. Few tags
// exist and handles are made on nearly every call: a short list, searched by
// text when wrapping and by keyword when finalizing.
struct Tag {
  std::string name;
  Ref keyword;
  void (*deleter)(void*) = nullptr;
};
std::vector<Tag>& tags() {
  static auto* t = new std::vector<Tag>();  // lives for the process
  return *t;
}

}  // namespace

LAOBJ* wrap(void* object, std::string_view tag, void (*deleter)(void*)) {
  auto& all = tags();
  auto it = std::find_if(all.begin(), all.end(), [&](const Tag& t) { return t.name == tag; });
  if (it == all.end()) it = all.insert(all.end(), Tag{std::string(tag), Ref(keyword(tag)), nullptr});
  if (deleter) it->deleter = deleter;
  cl_object f = ecl_make_foreign_data(it->keyword, 0, object);
  if (deleter) {
    static const Ref* finalizer = new Ref(kept_symbol("%FINALIZE-FOREIGN", "HOST-BRIDGE"));  // lives for the process
    si_set_finalizer(f, *finalizer);
  }
  return f;
}

bool is_wrapped(LAOBJ* x, std::string_view tag) noexcept {
  if (ecl_t_of(x) != t_foreign) return false;
  cl_object t = x->foreign.tag;
  if (!ECL_SYMBOLP(t) || Null(t)) return false;
  cl_object name = ecl_symbol_name(t);
  cl_index n = ecl_length(name);
  if (n != tag.size()) return false;
  if (ecl_t_of(name) == t_base_string) return std::memcmp(name->base_string.self, tag.data(), n) == 0;
  for (cl_index i = 0; i < n; ++i)
    if (ecl_char(name, i) != static_cast<unsigned char>(tag[i])) return false;
  return true;
}

void* unwrap(LAOBJ* x, std::string_view tag) {
  if (!is_wrapped(x, tag)) type_error(x, "SI:FOREIGN-DATA");
  return x->foreign.data;
}

void finalize_foreign(cl_object f) {
  if (ecl_t_of(f) != t_foreign || !ECL_SYMBOLP(f->foreign.tag)) return;
  const auto& all = tags();
  auto it = std::find_if(all.begin(), all.end(), [&](const Tag& t) { return t.keyword.get() == f->foreign.tag; });
  if (it != all.end() && it->deleter && f->foreign.data) it->deleter(f->foreign.data);
  f->foreign.data = nullptr;
}

}  // namespace lisp
