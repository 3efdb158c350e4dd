// Small calls the main cable dialog's handlers share: a cable-package call
// that keeps every value, the status keywords of the cable model, the points
// table's row count, 3D point parts, and calls on panel controls that may
// not be built yet.
#pragma once

#include <initializer_list>
#include <string_view>

#include "cables/model/package.h"
#include "host/plugin/lisp.h"

namespace cables::main_dialog {

// Calls a function of the cable package and keeps every value it answers.
inline lisp::Result kvalues(std::string_view name, std::initializer_list<LAOBJ*> args = {}) {
  return lisp::call_checked(ksym(name), args);
}

inline LAOBJ* second_value(const lisp::Result& r) { return r.values.size() > 1 ? r.values[1].get() : lisp::nil(); }

inline bool is_status(LAOBJ* x, const char* name) { return lisp::is_keyword(x) && lisp::symbol_name(x) == name; }

inline long table_rows() { return static_cast<long>(lisp::to_integer(kcall("KRO-NUM-TABLE-ROWS"))); }

inline bool is_point(LAOBJ* x) { return frame::truthy(frame::call(oli("GPNT3D-P"), {x})); }

inline LAOBJ* coord(LAOBJ* p, const char* accessor) { return frame::call(oli(accessor), {p}); }

// A call on a control of a panel that may not be built yet (the points
// panel is built when the dialog first needs it): nothing when it is not.
inline LAOBJ* control_call(const char* function, const char* control) {
  lisp::Result r = lisp::call(oli(function), {lisp::string(control)});
  return r.ok ? r.value() : lisp::nil();
}

}  // namespace cables::main_dialog
