// Edge interpolation points: the native load step and its module file.
#pragma once

#include "host/plugin/laobj.h"

extern "C" {
int approximate_lisp_initialize();
int approximate_edge_initialize(char*, int, LAOBJ*);
}
