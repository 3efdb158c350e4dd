// The tools module's template constants.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int mitl_core_config_initialize(char*, int, LAOBJ*) { return frame::core_config_file(); }
