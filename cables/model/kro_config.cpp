// The cable configuration: defaults, table and attribute names, limits, state registries.
#include "frame/template_files.h"
#include "host/lisp/laobj.h"

extern "C" int kro_config_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
