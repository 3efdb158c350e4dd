// The geometry tests evaluate Lisp through the shared test helpers.
#pragma once

#include "tests/support/lisp_eval.h"
