// The cable module's template functions.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int kro_core_initialize(char*, int, LAOBJ*) { return frame::core_file(); }
