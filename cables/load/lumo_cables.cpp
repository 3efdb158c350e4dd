// The cable application: shared tables, events, browser and mini-toolbar entries, dialogs.
#include "frame/template_files.h"
#include "host/lisp/laobj.h"

extern "C" int lumo_cables_initialize(char*, int, LAOBJ*) { return frame::empty_file(); }
