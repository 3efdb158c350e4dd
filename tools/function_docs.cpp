#include "tools/function_docs.h"

#include "host/plugin/lisp.h"

namespace tools {

void set_function_documentation(LAOBJ* symbol, const char* text) {
  LAOBJ* setter = lisp::checked(lisp::eval_string("#'(cl:setf cl:documentation)", false)).value();
  lisp::call_checked(setter, {lisp::string(text), symbol, lisp::symbol("FUNCTION", "COMMON-LISP")});
}

}  // namespace tools
