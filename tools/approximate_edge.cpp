#include "tools/approximate_edge.h"

#include "frame/loadmodule.h"
#include "frame/template_files.h"

extern "C" int approximate_lisp_initialize() {
  for (const char* name : {"TM", "ACCURACY", "POINTS", "TYPE", "LINE", "CIRCULAR-ARC", "CLOSED-CIRCLE", "SPLINE-ARC",
                           "CLOSED-SPLINE", "UNKNOWN", "POS", "RESOLUTION"})
    make_keyword(name);
  return hcl_load_and_compile_lisp("mirt_tools/lsp/approximate_edge", "mirt_tools/l", false, true);
}

extern "C" int approximate_edge_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
