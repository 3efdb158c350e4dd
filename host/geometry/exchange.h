// The host's libraries opened on first use. Part files (STEP with XCAF names
// and colours) and model files (XCAF documents) are read and written by
// libhost_exchange; the kernel's translator and document framework bring most
// of the shared libraries a start would otherwise load (the 3D viewer's and
// the image libraries among them), and a session that never reads or writes
// such a file needs none. The solid operations live in libhost_solids in the
// same way (see solid_ops.h).
#pragma once

namespace host {

// The address of entry name of the host's library file (a file name, found
// in the folder libhost is in), opened the first time one of its entries is
// asked for; what names the library in a refusal. GeometryError when the
// library or the entry cannot be found.
void* library_entry(const char* file, const char* what, const char* name);

// An entry of the exchange library.
void* exchange_entry(const char* name);

}  // namespace host
