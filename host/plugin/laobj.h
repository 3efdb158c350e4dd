// The host's name for a Lisp object, usable in any header without the Lisp
// implementation's own headers. A Lisp value is always handled as `LAOBJ*`.
#pragma once

union cl_lispunion;
using LAOBJ = union cl_lispunion;
