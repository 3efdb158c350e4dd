// A saved model file changed in place, as a test plants what an earlier
// version wrote or damage behind the digest's back: the file's document is
// read in the kernel's format, handed to an edit with the model's own named
// data (its version, digest, ...), and written back over the file. A test
// that includes this links the kernel's document libraries.
#pragma once

#include <gtest/gtest.h>

#include <BinXCAFDrivers.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_NamedData.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace test {

inline TCollection_ExtendedString ext(const std::string& s) { return TCollection_ExtendedString(s.c_str(), true); }

using SavedModelEdit =
    std::function<void(const Handle(TDocStd_Document) & doc, const Handle(TDataStd_NamedData) & model)>;

inline void edit_saved_model(const std::string& file, const SavedModelEdit& edit) {
  Handle(TDocStd_Application) app = new TDocStd_Application();
  BinXCAFDrivers::DefineFormat(app);
  Handle(TDocStd_Document) doc;
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  ASSERT_EQ(app->Open(bytes, doc), PCDM_RS_OK) << file;
  Handle(TDataStd_NamedData) model;
  ASSERT_TRUE(doc->GetData()->Root().FindChild(2).FindAttribute(TDataStd_NamedData::GetID(), model)) << file;
  edit(doc, model);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  ASSERT_EQ(app->SaveAs(doc, out), PCDM_SS_OK) << file;
  app->Close(doc);
}

}  // namespace test
