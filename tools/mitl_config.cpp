// The tools module's configuration: it defines nothing.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_config_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
