// The cable settings dialog and its persisted settings.
#include "frame/template_files.h"
#include "host/lisp/laobj.h"

extern "C" int kro_settings_dia_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
