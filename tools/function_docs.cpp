#include "tools/function_docs.h"

#include "host/plugin/lisp.h"

namespace tools {

void set_function_documentation(LAOBJ* symbol, const char* text) {
  // The host's Lisp keeps the texts of natively defined functions in its own
  // documentation table; (setf documentation) on such a function stores
  // nothing there that documentation reads back.
  bool found = false;
  LAOBJ* setter = lisp::find_symbol("SET-DOCUMENTATION", "SI", &found);
  if (found) {
    lisp::call_checked(setter, {symbol, lisp::symbol("FUNCTION", "COMMON-LISP"), lisp::string(text)});
    return;
  }
  setter = lisp::checked(lisp::eval_string("#'(cl:setf cl:documentation)", false)).value();
  lisp::call_checked(setter, {lisp::string(text), symbol, lisp::symbol("FUNCTION", "COMMON-LISP")});
}

}  // namespace tools
