// The model as one document of the kernel's XCAF format (model_file_xcaf.cpp),
// for the file-level save and open (model_file_store.cpp); both are built
// into the exchange library, and nothing else includes this.
#pragma once

#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>

#include "host/model/model.h"

namespace host {

// The application that reads and writes model documents (quiet: a refusal
// is said once, by the caller).
Handle(TDocStd_Application) model_application();
// The document of model m; lisp::Error when a value cannot be saved.
Handle(TDocStd_Document) make_model_document(const Model& m);
// The model a document holds, built apart, with the largest entity id it
// uses; throws (a std::exception in words) when the document is refused,
// the model read back differing from the one saved among the reasons, then
// naming what differs where the file says.
Model::Data read_model_document(const Handle(TDocStd_Document) & doc, EntityId& largest);

}  // namespace host
