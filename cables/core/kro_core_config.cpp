// The cable module's template constants.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int kro_core_config_initialize(char*, int, LAOBJ*) { return frame::core_config_file(); }
