// Symbols, packages and special variables. Interning refuses a locked
// package cleanly (a lisp::Error) instead of letting the Lisp implementation
// signal its package error from inside a C++ frame; the readers check their
// argument and raise the host's type error.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/lisp/bridge_internal.h"

namespace lisp {

namespace {

cl_object package_symbol() {
  static const cl_object s = ecl_make_symbol("*PACKAGE*", "CL");  // interned: kept by its package
  return s;
}

void require_symbol(cl_object x) {
  if (!ECL_SYMBOLP(x)) type_error(x, "SYMBOL");
}

void require_package(cl_object x) {
  if (ecl_t_of(x) != t_package) type_error(x, "PACKAGE");
}

}  // namespace

// ------------------------------------------------------------------ symbols

// Keywords are named in code on nearly every call; interning them anew each
// time would cost more than most calls.
LAOBJ* keyword(std::string_view name) { return kept_symbol(name, "KEYWORD"); }

// The registrations and calls by name of a start intern the same few
// thousand names again and again. A symbol whose home is the package is
// present there, so interning its name there answers it, until it is
// uninterned (its home is then none): such symbols are kept by package and
// name and checked for their home on every use. Inherited ones (and NIL,
// which is no symbol object) are interned each time, as what a package
// inherits can change.
LAOBJ* symbol(std::string_view name, std::string_view package) {
  cl_object pkg = find_package(package);
  if (Null(pkg)) throw Error(Error::Kind::formatted, "There is no package named " + std::string(package));
  return symbol_in(pkg, name);
}

cl_object symbol_in(cl_object pkg, std::string_view name) {
  static auto* homed = new std::unordered_map<std::string, Ref>();  // lives for the process
  static auto* key = new std::string();
  key->assign(reinterpret_cast<const char*>(&pkg), sizeof pkg).append(name);
  auto it = homed->find(*key);
  if (it != homed->end() && it->second.get()->symbol.hpack == pkg) return it->second.get();
  cl_object text = string(name);
  int flag = 0;
  cl_object found = ECL_NIL;
  // Interning answers a symbol already there as finding it would, so only a
  // locked package, where a new symbol would be a continuable Lisp error, is
  // searched first.
  if (!pkg->pack.locked) {
    found = ecl_intern(text, pkg, &flag);
  } else {
    found = ecl_find_symbol(text, pkg, &flag);
    if (!flag)
      throw Error(Error::Kind::formatted,
                  "Cannot intern " + std::string(name) + " in the locked package " + package_name(pkg));
  }
  if (!Null(found) && ecl_t_of(found) == t_symbol && found->symbol.hpack == pkg) {
    if (it != homed->end())
      it->second = Ref(found);
    else
      homed->emplace(*key, Ref(found));
  }
  return found;
}

LAOBJ* kept_symbol(std::string_view name, std::string_view package) {
  struct Kept {
    std::string package, name;
    Ref symbol;
  };
  // By package, a NUL and the name. The key's buffer is reused: no allocation.
  static auto* table = new std::unordered_map<std::string, Kept>();  // lives for the process
  static auto* key = new std::string();
  // Names are mostly written in code, each passed from one place: a small
  // cache by that place answers without hashing the text. The text is still
  // compared, so a buffer that later holds another name is never mistaken.
  struct Place {
    const char* name = nullptr;
    const char* package = nullptr;
    const Kept* kept = nullptr;
  };
  static auto* places = new std::array<Place, 1024>();
  auto at = [](const char* p) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p)); };
  Place& place = (*places)[((at(name.data()) >> 2) ^ (at(package.data()) >> 4)) % places->size()];
  if (place.name == name.data() && place.package == package.data() && place.kept->name == name &&
      place.kept->package == package)
    return place.kept->symbol;
  key->assign(package).push_back('\0');
  key->append(name);
  auto it = table->find(*key);
  if (it == table->end())
    it = table->emplace(*key, Kept{std::string(package), std::string(name), Ref(symbol(name, package))}).first;
  place = {name.data(), package.data(), &it->second};
  return it->second.symbol;
}

LAOBJ* find_symbol(std::string_view name, LAOBJ* package, bool* found) {
  if (found) *found = false;
  if (Null(package)) return ECL_NIL;
  require_package(package);
  std::u32string chars = decode_utf8(name);
  int flag = 0;
  cl_object s = ecl_find_symbol(make_lisp_string(chars.data(), chars.size()), package, &flag);
  if (found) *found = flag != 0;
  return flag ? s : ECL_NIL;
}

LAOBJ* find_symbol(std::string_view name, std::string_view package, bool* found) {
  return find_symbol(name, find_package(package), found);
}

std::string symbol_name(LAOBJ* symbol) {
  require_symbol(symbol);
  return to_utf8(ecl_symbol_name(symbol));
}

// ------------------------------------------------------------------ packages

std::string package_name(LAOBJ* package) {
  require_package(package);
  return to_utf8(package->pack.name);
}

namespace {

// Whether the package still goes by this name (its name or a nickname).
bool goes_by(cl_object package, std::string_view name) {
  auto same = [name](cl_object s) {
    return ecl_t_of(s) == t_base_string && s->base_string.fillp == name.size() &&
           std::memcmp(s->base_string.self, name.data(), name.size()) == 0;
  };
  if (same(package->pack.name)) return true;
  for (cl_object l = package->pack.nicknames; ECL_CONSP(l); l = ECL_CONS_CDR(l))
    if (same(ECL_CONS_CAR(l))) return true;
  return false;
}

}  // namespace

// Nearly every registration and call by name names its package: the few the
// host names are kept, each checked to still go by that name (a deleted
// package goes by none), so a look-up is a comparison of names instead of a
// walk over every package. While the current package has local nicknames,
// which may shadow a name, the Lisp implementation answers.
LAOBJ* find_package(std::string_view name) {
  struct Known {
    std::string name;
    Ref package;
  };
  static auto* known = new std::array<Known, 16>();  // lives for the process
  static std::size_t next = 0;
  cl_object current = ECL_SYM_VAL(ecl_process_env(), package_symbol());
  bool plain = ecl_t_of(current) == t_package && Null(current->pack.local_nicknames);
  if (plain) {
    for (const Known& k : *known)
      if (k.name == name && goes_by(k.package.get(), name)) return k.package.get();
  }
  cl_object package = ecl_find_package_nolock(base_string(name));
  if (plain && !Null(package)) {
    Known& slot = (*known)[next++ % known->size()];
    slot.name.assign(name);
    slot.package = Ref(package);
  }
  return package;
}

LAOBJ* make_package(std::string_view name, const std::vector<std::string>& nicknames,
                    const std::vector<std::string>& uses) {
  cl_object nicks = ECL_NIL, use = ECL_NIL;
  for (auto it = nicknames.rbegin(); it != nicknames.rend(); ++it) nicks = ecl_cons(base_string(*it), nicks);
  for (auto it = uses.rbegin(); it != uses.rend(); ++it) use = ecl_cons(base_string(*it), use);
  return call_helper("ENSURE-PACKAGE", {base_string(name), nicks, use});
}

void reserve_symbols(LAOBJ* package, std::size_t count) {
  if (Null(package) || !is_package(package)) throw Error(Error::Kind::formatted, "reserve_symbols: not a package");
  static const cl_object test = ecl_make_symbol("PACKAGE", "CL");  // interned: kept by its package
  // Only an empty table is replaced, so no symbol can be lost; the package
  // keeps the new table, as it kept the one it was made with.
  for (cl_object* table : {&package->pack.internal, &package->pack.external})
    if (ecl_fixnum(cl_hash_table_count(*table)) == 0 &&
        ecl_fixnum(cl_hash_table_size(*table)) < static_cast<cl_fixnum>(count))
      *table = cl__make_hash_table(test, ecl_make_fixnum(static_cast<cl_fixnum>(count)), cl_core.rehash_size,
                                   cl_core.rehash_threshold);
}

void export_symbol(LAOBJ* sym) {
  require_symbol(sym);
  static const cl_object export_fn = ecl_make_symbol("EXPORT", "CL");  // interned: kept by its package
  cl_object out;
  int status = protected_apply(export_fn, cl_list(2, sym, cl_symbol_package(sym)), &out);
  if (status != 0) throw Error(Error::Kind::formatted, result_of(status, out).error);
}

// The symbol made external in its home package and in package too, imported
// there first (shadowing whatever it finds of that name) unless it is already
// what the name finds there.
void reexport(LAOBJ* sym, std::string_view package) {
  export_symbol(sym);
  cl_object p = find_package(package);
  if (Null(p)) throw Error(Error::Kind::formatted, "There is no package named " + std::string(package));
  int flag = 0;
  cl_object found = ecl_find_symbol(ecl_symbol_name(sym), p, &flag);
  static const cl_object shadowing_import = ecl_make_symbol("SHADOWING-IMPORT", "CL");  // interned: kept by its package
  static const cl_object export_fn = ecl_make_symbol("EXPORT", "CL");                   // interned: kept by its package
  cl_object out = ECL_NIL;
  int status = 0;
  if ((flag ? found : ECL_NIL) != sym) status = protected_apply(shadowing_import, cl_list(2, ecl_list1(sym), p), &out);
  if (status == 0) status = protected_apply(export_fn, cl_list(2, ecl_list1(sym), p), &out);
  if (status != 0) throw Error(Error::Kind::formatted, result_of(status, out).error);
}

LAOBJ* current_package() { return ecl_symbol_value(package_symbol()); }
void set_current_package(LAOBJ* package) {
  require_package(package);
  cl_set(package_symbol(), package);
}

// ------------------------------------------------------------------ special variables

void define_special(LAOBJ* sym, LAOBJ* value, Definition kind) {
  require_symbol(sym);
  int k = kind == Definition::every_load ? 0 : kind == Definition::when_unbound ? 1 : 2;
  call_helper("DEFINE-SPECIAL", {sym, value, ecl_make_fixnum(k)});
}

bool boundp(LAOBJ* sym) { return ECL_SYMBOLP(sym) && ecl_boundp(ecl_process_env(), sym); }

LAOBJ* symbol_value(LAOBJ* sym) {
  require_symbol(sym);
  return boundp(sym) ? ecl_symbol_value(sym) : ECL_NIL;
}

// SET done natively: the one error SET can signal, a constant's assignment,
// is checked first, so nothing can unwind; the value goes to the innermost
// dynamic binding of the thread, or the global value when there is none.
void set_symbol_value(LAOBJ* sym, LAOBJ* value) {
  require_symbol(sym);
  if (Null(sym) || (ecl_symbol_type(sym) & ecl_stp_constant)) error("Cannot assign to the constant ~S.", {sym});
  const cl_env_ptr env = ecl_process_env();
  ECL_SETQ(env, sym, value);
}

}  // namespace lisp
