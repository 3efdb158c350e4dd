// The cable package's names and the small helpers every cable unit shares:
// calls by name, registration, tolerance tests, messages in the error box.
#pragma once

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/host_calls.h"
#include "host/plugin/dialog_run.h"
#include "host/plugin/lisp.h"

namespace cables {

inline constexpr std::string_view kPackage = "LUMO-CABLES";

// A symbol of the cable package.
inline LAOBJ* ksym(std::string_view name) { return frame::sym(kPackage, name); }
// A host function or variable of the OLI package.
inline LAOBJ* oli(std::string_view name) { return frame::sym("OLI", name); }
inline LAOBJ* kw(std::string_view name) { return frame::sym("KEYWORD", name); }
// The value of a global variable of the cable package.
inline LAOBJ* kvalue(std::string_view name) { return lisp::symbol_value(ksym(name)); }
// Calls a host function of OLI by name.
inline LAOBJ* host_call(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return frame::call(oli(name), args);
}
// Calls a function of the cable package by name, so that a customization
// file that redefines it is obeyed.
inline LAOBJ* kcall(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return frame::call(ksym(name), args);
}
// Calls a function of the cable package when it is defined (one of an area
// that may not be loaded); NIL otherwise.
inline LAOBJ* kcall_if_defined(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return frame::call_if_defined(ksym(name), args);
}
// Whether x is one of the host's selection items.
inline bool is_sel_item(LAOBJ* x) { return frame::truthy(frame::call(frame::sym("ELAN", "SEL_ITEM-P"), {x})); }
// Disables the named controls of a panel.
inline void disable_controls(std::initializer_list<const char*> names) {
  for (const char* name : names) host_call("HOST-DISABLE-CONTROL", {lisp::string(name)});
}
// Registers a C++ function as name (with its lambda list) in the cable package.
inline void def(std::string_view name, std::string_view lambda_list, lisp::Body body) {
  lisp::defun(kPackage, name, lambda_list, std::move(body));
}
// Lisp's truth: anything but NIL.
inline bool truthy(LAOBJ* x) { return frame::truthy(x); }
// A real number that is neither infinite nor NaN.
inline bool finite_real(LAOBJ* x) { return lisp::is_real(x) && std::isfinite(lisp::to_double(x)); }
// Vectors and numbers equal within the host's tolerance.
inline bool vec_equal(LAOBJ* a, LAOBJ* b) { return frame::truthy(host_call("HOST-VEC-EQUAL-P", {a, b})); }
inline bool num_equal(LAOBJ* a, LAOBJ* b) { return frame::truthy(host_call("HOST-NUM-EQUAL-P", {a, b})); }
// (format nil control args...), printed for a person on one line: lists in
// messages are not broken over lines by the pretty printer.
LAOBJ* format(const char* control, std::initializer_list<LAOBJ*> args);
LAOBJ* format_list(LAOBJ* control, LAOBJ* args);

// A message in the host's error box.
inline void show_error(LAOBJ* text) { host_call("HOST-DISPLAY-ERROR", {text}); }
// A message refusing an input a person gave: what was typed after it on its
// line is dropped and named in the same message, and the dialog goes on.
inline void refuse_input(LAOBJ* text) {
  host::dialogs::refuse_input(lisp::is_string(text) ? lisp::to_utf8(text) : lisp::princ(text));
}
// A refused call: control formatted with args shown in the error box, NIL answered.
inline LAOBJ* refuse(const char* control, std::initializer_list<LAOBJ*> args) {
  show_error(format(control, args));
  return lisp::nil();
}

// Functions of this package as the plug-in defines them, kept once they are
// registered: where a customization redefines one, a native shortcut steps
// aside and the function is asked by name.
class OwnDefinitions {
 public:
  OwnDefinitions(std::initializer_list<const char*> names) : names_(names) {}
  // Keeps the definitions the functions have now.
  void keep();
  // Whether every function still has the definition kept.
  bool intact() const;
  // The definitions the functions have now, in the order named: what a
  // value worked out through them was made by.
  std::vector<lisp::Ref> in_effect() const;
  // Whether definitions (as in_effect answered them) are the ones kept: a
  // redefinition that was later given back made other values than these.
  bool own(const std::vector<lisp::Ref>& definitions) const;

 private:
  std::vector<const char*> names_;
  std::vector<lisp::Ref> kept_;
};

}  // namespace cables
