// Edge interpolation points in the module's load sequence: the native
// INQ-ARC-INTERPOLATION-POINTS and the module file that defines
// inq-edge-interpolation-points over it.
#pragma once

#include "host/plugin/laobj.h"

extern "C" {
int approximate_lisp_initialize();
int approximate_edge_initialize(char*, int, LAOBJ*);
}
