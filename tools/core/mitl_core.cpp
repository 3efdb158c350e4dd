// The tools module's template functions.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_core_initialize(char*, int, LAOBJ*) { return frame::core_file(); }
