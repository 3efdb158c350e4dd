// The tools settings dialog.
#include "frame/template_files.h"
#include "host/lisp/laobj.h"

extern "C" int mitl_settings_dia_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
