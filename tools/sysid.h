// System identifiers of objects in the module's load sequence: the native
// SET-ENTITY-SYSID and the module file that defines set-obj-sysid over it.
#pragma once

#include "host/plugin/laobj.h"

extern "C" {
int sysid_lisp_initialize();
int sysid_initialize(char*, int, LAOBJ*);
}

namespace tools {

// SET-ENTITY-SYSID (entity :sysid text): gives the entity (an instance or a
// contents) the system id made from text; NIL for a NIL text, else T.
LAOBJ* set_sysid_fnc(int narg, LAOBJ** args);

}  // namespace tools
