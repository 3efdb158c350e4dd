// The exchange library: part files (STEP with XCAF names and colours) and
// model files (XCAF documents) are read and written by libhost_exchange, a
// library of their own that the host opens on first use. The kernel's
// translator and document framework bring most of the shared libraries a
// start would otherwise load (the 3D viewer's and the image libraries among
// them), and a session that never reads or writes such a file needs none.
#pragma once

namespace host {

// The address of an entry of the exchange library, which is opened (from the
// folder libhost is in) the first time one is asked for. GeometryError when
// the library or the entry cannot be found.
void* exchange_entry(const char* name);

}  // namespace host
