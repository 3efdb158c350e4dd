#include "cables/model/package.h"

namespace cables {

LAOBJ* format_list(LAOBJ* control, LAOBJ* args) {
  LAOBJ* text = lisp::nil();
  // Bound for the call only: the earlier value comes back however it ends.
  lisp::with_bindings({{frame::cl("*PRINT-PRETTY*"), lisp::nil()}}, [&] {
    text = frame::call(frame::cl("APPLY"), {frame::cl("FORMAT"), lisp::nil(), control, args});
  });
  return text;
}

LAOBJ* format(const char* control, std::initializer_list<LAOBJ*> args) {
  return format_list(lisp::string(control), lisp::list(args));
}

}  // namespace cables
