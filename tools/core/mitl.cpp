// The tools module's activation file.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_initialize(char*, int, LAOBJ*) { return frame::activation_file(); }
