#include "host/geometry/part_file.h"

#include <zlib.h>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <unistd.h>
#include <fstream>
#include <sstream>

#include "host/geometry/curve.h"

namespace host {
namespace {

namespace fs = std::filesystem;

bool compressed(const fs::path& file) {
  std::string ext = file.extension().string();
  if (ext == ".pkgc") return true;
  if (ext == ".pkg") return false;
  throw GeometryError("\"" + file.string() + "\" is not a part file name (.pkg or .pkgc)");
}

Quantity_Color kernel_color(const PartColor& c) { return Quantity_Color(c.r, c.g, c.b, Quantity_TOC_sRGB); }

PartColor part_color(const Quantity_Color& c) {
  double r, g, b;
  c.Values(r, g, b, Quantity_TOC_sRGB);
  return {r, g, b};
}

// An XCAF document that is closed when it goes.
class Document {
 public:
  Document() : app_(XCAFApp_Application::GetApplication()) {
    app_->NewDocument("MDTV-XCAF", doc_);
    shapes_ = XCAFDoc_DocumentTool::ShapeTool(doc_->Main());
    colors_ = XCAFDoc_DocumentTool::ColorTool(doc_->Main());
  }
  ~Document() {
    if (!doc_.IsNull() && app_->CanClose(doc_) == CDM_CCS_OK) app_->Close(doc_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  Handle(TDocStd_Document) doc() const { return doc_; }
  XCAFDoc_ShapeTool& shapes() const { return *shapes_; }
  XCAFDoc_ColorTool& colors() const { return *colors_; }

 private:
  Handle(XCAFApp_Application) app_;
  Handle(TDocStd_Document) doc_;
  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colors_;
};

void init_step() {
  static bool done = [] {
    // The translator's progress reports are not for the person at the modeler.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPControl_Controller::Init();
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    Interface_Static::SetCVal("write.step.unit", "MM");
    return true;
  }();
  (void)done;
}

// A temporary file next to target, removed when it goes unless kept.
struct TempFile {
  fs::path path;
  explicit TempFile(const fs::path& target, const char* suffix)
      : path(target.string() + "." + std::to_string(::getpid()) + suffix) {}
  ~TempFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

std::string read_gzip(const fs::path& file) {
  gzFile in = gzopen(file.c_str(), "rb");
  if (!in) throw GeometryError("cannot open the part file \"" + file.string() + "\"");
  std::string text;
  char buf[1 << 16];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  bool failed = n < 0;
  gzclose(in);
  if (failed) throw GeometryError("the part file \"" + file.string() + "\" is not a compressed part file");
  return text;
}

void write_gzip(const fs::path& file, const std::string& text) {
  gzFile out = gzopen(file.c_str(), "wb9");
  if (!out) throw GeometryError("cannot write the part file \"" + file.string() + "\"");
  bool ok =
      text.empty() || gzwrite(out, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  ok = gzclose(out) == Z_OK && ok;
  if (!ok) throw GeometryError("cannot write the part file \"" + file.string() + "\"");
}

}  // namespace

void write_part_file(const fs::path& file, const std::vector<PartFileItem>& items) {
  bool gz = compressed(file);
  init_step();
  Document d;
  for (const PartFileItem& item : items) {
    if (item.shape.IsNull()) throw GeometryError("the part \"" + item.name + "\" has no shape to write");
    TDF_Label label = d.shapes().AddShape(item.shape, Standard_False);
    TDataStd_Name::Set(label, TCollection_ExtendedString(item.name.c_str(), Standard_True));
    if (item.color) d.colors().SetColor(label, kernel_color(*item.color), XCAFDoc_ColorSurf);
    for (const auto& [face, color] : item.face_colors) {
      TDF_Label sub = d.shapes().AddSubShape(label, face);
      if (sub.IsNull()) throw GeometryError("a coloured face is not a face of the part \"" + item.name + "\"");
      d.colors().SetColor(sub, kernel_color(color), XCAFDoc_ColorSurf);
    }
  }
  STEPCAFControl_Writer writer;
  writer.SetColorMode(Standard_True);
  writer.SetNameMode(Standard_True);
  if (!writer.Transfer(d.doc(), STEPControl_AsIs)) throw GeometryError("the parts cannot be written as STEP");
  TempFile step(file, ".step");
  if (writer.Write(step.path.c_str()) != IFSelect_RetDone)
    throw GeometryError("cannot write the part file \"" + file.string() + "\"");
  std::error_code ec;
  if (gz) {
    std::ifstream in(step.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TempFile packed(file, ".tmp");
    write_gzip(packed.path, text.str());
    fs::rename(packed.path, file, ec);
  } else {
    fs::rename(step.path, file, ec);
  }
  if (ec) throw GeometryError("cannot write the part file \"" + file.string() + "\": " + ec.message());
}

std::vector<PartFileItem> read_part_file(const fs::path& file) {
  bool gz = compressed(file);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw GeometryError("the part file \"" + file.string() + "\" does not exist");
  init_step();
  STEPCAFControl_Reader reader;
  reader.SetColorMode(Standard_True);
  reader.SetNameMode(Standard_True);
  IFSelect_ReturnStatus status;
  if (gz) {
    std::istringstream text(read_gzip(file));
    status = reader.ChangeReader().ReadStream(file.filename().c_str(), text);
  } else {
    status = reader.ReadFile(file.c_str());
  }
  if (status != IFSelect_RetDone) throw GeometryError("\"" + file.string() + "\" is not a readable STEP part file");
  Document d;
  Handle(TDocStd_Document) doc = d.doc();
  if (!reader.Transfer(doc)) throw GeometryError("\"" + file.string() + "\" holds no parts");

  std::vector<PartFileItem> items;
  TDF_LabelSequence labels;
  d.shapes().GetFreeShapes(labels);
  for (const TDF_Label& label : labels) {
    PartFileItem item;
    item.shape = XCAFDoc_ShapeTool::GetShape(label);
    Handle(TDataStd_Name) name;
    if (label.FindAttribute(TDataStd_Name::GetID(), name)) item.name = TCollection_AsciiString(name->Get()).ToCString();
    Quantity_Color c;
    if (d.colors().GetColor(label, XCAFDoc_ColorSurf, c) || d.colors().GetColor(label, XCAFDoc_ColorGen, c) ||
        d.colors().GetColor(item.shape, XCAFDoc_ColorSurf, c))
      item.color = part_color(c);
    for (TopExp_Explorer x(item.shape, TopAbs_FACE); x.More(); x.Next()) {
      TopoDS_Face face = TopoDS::Face(x.Current());
      if (d.colors().GetColor(face, XCAFDoc_ColorSurf, c)) item.face_colors.emplace_back(face, part_color(c));
    }
    items.push_back(std::move(item));
  }
  if (items.empty()) throw GeometryError("\"" + file.string() + "\" holds no parts");
  return items;
}

}  // namespace host
