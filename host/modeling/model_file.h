// Model files: the whole model saved as one document of the kernel's XCAF
// format (binary), and opened again as a fresh session's model.
//
// The document is an ordinary XCAF document: every part, assembly and
// workplane is a shape label with its name and colours, assemblies hold
// their instances as located components, faces with a colour or a name of
// their own are sub-shape labels. What XCAF has no place for (system ids,
// attributes and their options, entity ids, features, part resolution,
// wire bodies and workplane geometry with their ids, the current part) is
// named data under labels of the model's own, beside the XCAF tree, with the
// solids and curves as the kernel's shapes. Lisp values of attributes are
// written as plain data (symbols, structures and single floats tagged with
// what they are) and read back by the safe data reader, never the Lisp
// reader.
//
// Saving writes a temporary file next to the target, reads it back as an open
// would and weighs it against the model, then renames it over the target; a
// file that cannot be written or would not open again is refused and the
// target stays as it was. Opening reads the file whole and builds the new
// model apart; the document carries the model's digest (and the hashes of
// its parts), and a file whose model comes out different (damaged; the
// message names what differs), that the kernel cannot read, or that is no
// model file (another format, an XCAF document of another program) is
// refused with a message and the model stays as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/lisp/bridge.h"
#include "host/model/model_values.h"  // the text a value is saved as

namespace host {

// Saves the current model; lisp::Error (a message naming the file) when it
// cannot be written or holds a value that cannot be read back.
void save_model(const std::filesystem::path& file);
// Replaces the model by the file's; lisp::Error, the model unchanged, when
// the file is refused, or when the model is in use (see below).
void open_model(const std::filesystem::path& file);

// Whether the model may be replaced now: empty when it may, else why not,
// in words (a dialog runs on the model open now and would go on over one it
// did not start on). The dialog engine, a floor above, gives the answer; a
// host without one always may.
using ModelInUse = std::string (*)();
void set_model_in_use(ModelInUse answer);

}  // namespace host
