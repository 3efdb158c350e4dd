/*
 * Words a message through GET-RESOURCE, fills in its parameters, and offers the same routine to
 * Lisp.
 */
#include "cables/model/keyword_messages.h"

#include "cables/model/package.h"
#include "host/plugin/lisp.h"

namespace cables {

LAOBJ* display_error(LAOBJ* key, LAOBJ* param, bool display) {
  LAOBJ* text = key;
  // A literal string skips lookup and formatting, so its param is ignored.
  if (!lisp::is_string(key)) {
    text = kcall("GET-RESOURCE", {key});
    // A list is spread as the format arguments, so a list meant as one argument must itself be
    // wrapped in a list.
    if (lisp::is_cons(param)) {
      text = format_list(text, param);
    } else if (!lisp::is_nil(param)) {
      text = format_list(text, lisp::list({param}));
    }
  }
  if (display) show_error(text);
  return text;
}

void register_keyword_message_functions() {
  def("KRO-DISPLAY-ERROR", "(key &key param (display t display-p))", [](const lisp::Args& a) {
    // Only an explicit nil suppresses the box.
    bool display = !a.supplied("display") || frame::truthy(a["display"]);
    return display_error(a["key"], a["param"], display);
  });
}

}  // namespace cables
