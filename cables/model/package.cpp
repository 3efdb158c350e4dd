#include "cables/model/package.h"

namespace cables {

LAOBJ* format_list(LAOBJ* control, LAOBJ* args) {
  LAOBJ* pretty = frame::cl("*PRINT-PRETTY*");
  // Set, not bound: the earlier value comes back however the call ends.
  struct Restore {
    LAOBJ* symbol;
    lisp::Ref value;
    ~Restore() { lisp::set_symbol_value(symbol, value.get()); }
  } restore{pretty, lisp::symbol_value(pretty)};
  lisp::set_symbol_value(pretty, lisp::nil());
  return frame::call(frame::cl("APPLY"), {frame::cl("FORMAT"), lisp::nil(), control, args});
}

LAOBJ* format(const char* control, std::initializer_list<LAOBJ*> args) {
  return format_list(lisp::string(control), lisp::list(args));
}

}  // namespace cables
