// System identifiers of objects: the native load step and its module file.
#pragma once

#include "host/plugin/laobj.h"

extern "C" {
int sysid_lisp_initialize();
int sysid_initialize(char*, int, LAOBJ*);
}
