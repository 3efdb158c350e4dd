// The documentation macros, loaded by the first module of a host process.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_doctools_initialize(char*, int, LAOBJ*) { return frame::doctools_file(); }
