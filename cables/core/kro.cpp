// The cable module's activation file: command groups and the module toggle.
#include "frame/template_files.h"
#include "host/plugin/laobj.h"

extern "C" int kro_initialize(char*, int, LAOBJ*) { return frame::activation_file(); }
