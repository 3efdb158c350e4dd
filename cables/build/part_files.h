// Catalog part files: finding a connector's or component's model file.
#pragma once

#include "host/plugin/laobj.h"

namespace cables {

void register_part_file_functions();

// The readable file name with its extension (".pkg" first, then ".pkgc"), or nil.
LAOBJ* check_comp_file_exist(LAOBJ* name_without_extension);

}  // namespace cables
