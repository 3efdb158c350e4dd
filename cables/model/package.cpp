/*
 * Builds message text with Lisp's own FORMAT, and tracks whether named cable functions have been
 * redefined. keep() stores the current definitions as a baseline; intact() compares fresh lookups
 * with it, while own() compares a list taken earlier by in_effect().
 */
#include "cables/model/package.h"

namespace cables {

LAOBJ* format_list(LAOBJ* control, LAOBJ* args) {
  LAOBJ* text = lisp::nil();
  // Bound for the call only: the earlier value comes back however it ends.
  lisp::with_bindings({{frame::cl("*PRINT-PRETTY*"), lisp::nil()}}, [&] {
    // APPLY spreads args into FORMAT's arguments, and the NIL destination makes FORMAT return a
    // string.
    text = frame::call(frame::cl("APPLY"), {frame::cl("FORMAT"), lisp::nil(), control, args});
  });
  return text;
}

LAOBJ* format(const char* control, std::initializer_list<LAOBJ*> args) {
  return format_list(lisp::string(control), lisp::list(args));
}

namespace {
LAOBJ* definition(const char* name) { return frame::call(frame::cl("SYMBOL-FUNCTION"), {ksym(name)}); }
}  // namespace

void OwnDefinitions::keep() {
  kept_.clear();
  for (const char* name : names_) kept_.emplace_back(definition(name));
}

bool OwnDefinitions::intact() const {
  // Until keep() has run, kept_ is empty, so a non-empty set of names answers false here instead
  // of indexing past its end.
  if (kept_.size() != names_.size()) return false;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (!lisp::eq(definition(names_[i]), kept_[i])) return false;
  return true;
}

std::vector<lisp::Ref> OwnDefinitions::in_effect() const {
  std::vector<lisp::Ref> now;
  now.reserve(names_.size());
  for (const char* name : names_) now.emplace_back(definition(name));
  return now;
}

bool OwnDefinitions::own(const std::vector<lisp::Ref>& definitions) const {
  if (kept_.size() != names_.size() || definitions.size() != kept_.size()) return false;
  for (std::size_t i = 0; i < kept_.size(); ++i)
    if (!lisp::eq(definitions[i], kept_[i])) return false;
  return true;
}

}  // namespace cables
