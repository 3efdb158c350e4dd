#include "tools/sysid.h"

#include "frame/loadmodule.h"
#include "frame/template_files.h"

extern "C" int sysid_lisp_initialize() {
  make_keyword("SYSID");
  return hcl_load_and_compile_lisp("mirt_tools/lsp/sysid", "mirt_tools/l", false, true);
}

extern "C" int sysid_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
