// The tools module's configuration: it defines nothing.
#include "frame/template_files.h"
#include "host/lisp/laobj.h"

extern "C" int mitl_config_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
