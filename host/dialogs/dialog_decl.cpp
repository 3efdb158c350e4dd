// The declaration types' own functions: check results, default titles and
// finding a declaration's variables.
#include "host/plugin/dialog_decl.h"

#include <algorithm>

#include "host/dialogs/engine_internal.h"
#include "host/plugin/text.h"

namespace host::dialogs {

CheckResult CheckResult::ok() { return with_status(lisp::keyword("OK")); }

CheckResult CheckResult::error(const std::string& message) {
  return with_status(lisp::keyword("ERROR"), lisp::string(message));
}

CheckResult CheckResult::confirm(const std::string& status) { return with_status(lisp::keyword(text::upper(status))); }

// A null message leaves the member's default untouched, so statuses with and without text come
// from this one builder.
CheckResult CheckResult::with_status(LAOBJ* status, LAOBJ* message) {
  CheckResult c;
  c.status = status;
  if (message) c.message = message;
  return c;
}

// Sets a separate flag, so a checked value of NIL can be told from no value given.
CheckResult& CheckResult::checked_value(LAOBJ* v) {
  value = v;
  has_value = true;
  return *this;
}

bool CheckResult::is(const char* keyword_name) const {
  return lisp::is_keyword(status) && lisp::symbol_name(status) == keyword_name;
}

// Separators stay in the title: bend_rad becomes Bend_Rad.
std::string default_title(const std::string& name) {
  std::string t = name;
  bool word_start = true;
  for (char& c : t) {
    if (word_start) c = text::upper(c);
    word_start = c == '_' || c == ' ' || c == '-';
  }
  return t;
}

// The reference points into vars, so set further members through it at once and don't hold it
// across another add, which may move the elements.
VarDecl& DialogDecl::add(std::string var_name, UiType ui, ValueType type) {
  vars.emplace_back();
  VarDecl& v = vars.back();
  v.name = std::move(var_name);
  v.ui = ui;
  v.type = type;
  return v;
}

const VarDecl* DialogDecl::find(const std::string& var_name) const {
  int i = index_of(var_name);
  return i < 0 ? nullptr : &vars[static_cast<std::size_t>(i)];
}

// Lowers the argument alone, so a name in vars matches only if it is stored in lower case.
int DialogDecl::index_of(const std::string& var_name) const {
  std::string n = text::lower(var_name);
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (vars[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace detail {

std::string title_of(const VarDecl& v) { return v.title.empty() ? default_title(v.name) : v.title; }

// Falls back twice: to the title, then to the default made from the name.
std::string long_name_of(const VarDecl& v) { return v.long_name.empty() ? title_of(v) : v.long_name; }

bool in_exclusion(const DialogDecl& d, const std::string& var) {
  return std::find(d.exclusion.begin(), d.exclusion.end(), var) != d.exclusion.end();
}

// Group membership alone is not enough; the variable must also be a grouped boolean.
bool is_exclusive(const DialogDecl& d, const VarDecl& v) {
  return v.type == ValueType::grouped_boolean && in_exclusion(d, v.name);
}

}  // namespace detail

}  // namespace host::dialogs
