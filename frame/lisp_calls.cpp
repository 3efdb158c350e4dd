/*
 * Calls Lisp functions and reads or sets symbol values by package and name. The forms that take
 * names go through sym, which keeps every symbol it has looked up in one process-wide table.
 */
#include "frame/lisp_calls.h"

#include <unordered_map>

namespace frame {
namespace {

std::unordered_map<std::string, lisp::Ref>& symbols() {
  static auto* table = new std::unordered_map<std::string, lisp::Ref>();  // lives for the process
  return *table;
}

}  // namespace

LAOBJ* sym(std::string_view package, std::string_view name) {
  // The key joins both names, so KEYWORD and LINE give KEYWORD::LINE, 13 characters with 2 for the
  // separator. Names differing only in case get separate entries.
  std::string key;
  key.reserve(package.size() + name.size() + 2);
  key.append(package).append("::").append(name);
  auto& table = symbols();
  auto it = table.find(key);
  if (it != table.end()) return it->second.get();
  LAOBJ* s = lisp::symbol(name, package);
  table.emplace(std::move(key), lisp::Ref(s));
  return s;
}

LAOBJ* kw(std::string_view name) { return sym("KEYWORD", name); }

lisp::Result call_values(LAOBJ* function, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(function, args);
  // Turns a failed result into an exception, so a returned Result is one whose call succeeded.
  if (!r.ok) throw lisp::Error(lisp::Error::Kind::formatted, r.error);
  return r;
}

LAOBJ* call(LAOBJ* function, std::initializer_list<LAOBJ*> args) { return call_values(function, args).value(); }

LAOBJ* call(std::string_view package, std::string_view name, std::initializer_list<LAOBJ*> args) {
  return call(sym(package, name), args);
}

LAOBJ* value_of(std::string_view package, std::string_view name) { return lisp::symbol_value(sym(package, name)); }

void set_value(std::string_view package, std::string_view name, LAOBJ* value) {
  lisp::set_symbol_value(sym(package, name), value);
}

}  // namespace frame
