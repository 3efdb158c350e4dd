#include "cables/build/part_files.h"

#include "cables/model/package.h"
#include "host/plugin/lisp.h"

namespace cables {

LAOBJ* check_comp_file_exist(LAOBJ* name) {
  for (const char* control : {"~A.pkg", "~A.pkgc"}) {
    LAOBJ* file = frame::call(frame::sym("CL", "FORMAT"), {lisp::nil(), lisp::string(control), name});
    if (frame::truthy(frame::call(oli("HOST-INQ-FILE-STATUS"), {file, kw("READ-ACCESS")}))) return file;
  }
  return lisp::nil();
}

void register_part_file_functions() {
  def("CHECK-COMP-FILE-EXIST", "(name)", [](const lisp::Args& a) { return check_comp_file_exist(a["name"]); });
}

}  // namespace cables
