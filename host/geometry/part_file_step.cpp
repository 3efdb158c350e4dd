// Part files in the kernel's STEP translator (see part_file.h). Built into
// the exchange library (exchange.h), which the host opens on first use: the
// translator and the document framework it needs are most of the libraries a
// start would otherwise load.
#include "host/geometry/part_file.h"

#include <zlib.h>
#include <BinTools.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <Standard_Failure.hxx>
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

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/geometry/curve.h"
#include "host/geometry/kernel_guard.h"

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
    // A reader made once sets up the translator's tables (the schema's types,
    // its libraries), so a reading process forked from here starts with them.
    STEPCAFControl_Reader warm;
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

// Reads the file in this process: what the reading child does.
std::vector<PartFileItem> read_here(const fs::path& file, bool gz) {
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

// The child's answer: "E" and an error text, or "P" and the parts, each its
// name, colour, shape (the kernel's binary form, exact) and coloured faces
// by their place in the shape's faces.
void put_size(std::string& out, std::uint64_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
void put_bytes(std::string& out, const std::string& bytes) {
  put_size(out, bytes.size());
  out += bytes;
}
void put_color(std::string& out, const PartColor& c) {
  for (double v : {c.r, c.g, c.b}) out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string answer_of(const std::vector<PartFileItem>& items) {
  std::string out = "P";
  put_size(out, items.size());
  for (const PartFileItem& item : items) {
    put_bytes(out, item.name);
    out += item.color ? '1' : '0';
    if (item.color) put_color(out, *item.color);
    std::ostringstream shape;
    BinTools::Write(item.shape, shape);
    put_bytes(out, shape.str());
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer x(item.shape, TopAbs_FACE); x.More(); x.Next()) faces.push_back(x.Current());
    put_size(out, item.face_colors.size());
    for (const auto& [face, color] : item.face_colors) {
      std::size_t index = 0;
      while (index < faces.size() && !faces[index].IsSame(face)) ++index;
      put_size(out, index);
      put_color(out, color);
    }
  }
  return out;
}

// Reads what answer_of() wrote; throws on anything else.
class Answer {
 public:
  explicit Answer(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() {
    std::uint64_t n;
    take(&n, sizeof n);
    return n;
  }
  std::string bytes() {
    std::uint64_t n = size();
    if (n > bytes_.size() - at_) throw std::runtime_error("short answer");
    std::string b = bytes_.substr(at_, n);
    at_ += n;
    return b;
  }
  PartColor color() {
    PartColor c;
    for (double* v : {&c.r, &c.g, &c.b}) take(v, sizeof *v);
    return c;
  }
  char flag() {
    char c;
    take(&c, 1);
    return c;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  void take(void* to, std::size_t n) {
    if (n > bytes_.size() - at_) throw std::runtime_error("short answer");
    std::memcpy(to, bytes_.data() + at_, n);
    at_ += n;
  }
  const std::string& bytes_;
  std::size_t at_ = 0;
};

std::vector<PartFileItem> items_of(const std::string& bytes) {
  Answer a(bytes);
  if (a.flag() != 'P') throw std::runtime_error("no parts");
  std::vector<PartFileItem> items;
  for (std::uint64_t n = a.size(), i = 0; i < n; ++i) {
    PartFileItem item;
    item.name = a.bytes();
    if (a.flag() == '1') item.color = a.color();
    std::istringstream shape(a.bytes());
    BinTools::Read(item.shape, shape);
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer x(item.shape, TopAbs_FACE); x.More(); x.Next()) faces.push_back(TopoDS::Face(x.Current()));
    for (std::uint64_t k = a.size(), j = 0; j < k; ++j) {
      std::uint64_t index = a.size();
      PartColor c = a.color();
      if (index < faces.size()) item.face_colors.emplace_back(faces[index], c);
    }
    items.push_back(std::move(item));
  }
  if (!a.done()) throw std::runtime_error("trailing bytes");
  return items;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A reading that takes longer than this is a translator gone round in circles.
constexpr std::chrono::seconds kReadingTime{300};

}  // namespace

void write_part_file_step(const fs::path& file, const std::vector<PartFileItem>& items) {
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

// The kernel's STEP translator may crash or loop on a damaged file, so the
// file is read by a child process of its own that answers the parts (or an
// error text) through a pipe; a child that dies or answers nothing sound
// means a damaged file, and this process stays as it was.
std::vector<PartFileItem> read_part_file_step(const fs::path& file) {
  bool gz = compressed(file);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw GeometryError("the part file \"" + file.string() + "\" does not exist");
  const std::string damaged = "\"" + file.string() + "\" is damaged or no part file: it cannot be read";
  // What every reading needs is made once, here: each child starts with it.
  init_step();
  XCAFApp_Application::GetApplication();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw GeometryError("cannot read \"" + file.string() + "\": " + std::strerror(errno));
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw GeometryError("cannot read \"" + file.string() + "\": " + std::strerror(errno));
  }
  if (child == 0) {
    ::close(fds[0]);
    // The translator's crash is the answer "damaged": no core file, and no
    // sanitizer report of a fault in the kernel's library (the default set
    // beneath the kernel's net, which still takes a guarded call's fault).
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) set_signal_handler(sig, SIG_DFL);
    std::string answer;
    try {
      answer = answer_of(read_here(file, gz));
    } catch (const GeometryError& e) {
      answer = std::string("E") + e.what();
    } catch (const Standard_Failure& e) {
      answer = "E" + damaged + " (" + e.GetMessageString() + ")";
    } catch (...) {
      answer = "E" + damaged;
    }
    write_all(fds[1], answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  auto deadline = std::chrono::steady_clock::now() + kReadingTime;
  bool timed_out = false;
  char buffer[1 << 16];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (timed_out) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited || answer.empty()) throw GeometryError(damaged);
  if (answer[0] == 'E') throw GeometryError(answer.substr(1));
  try {
    return items_of(answer);
  } catch (const std::exception&) {
    throw GeometryError(damaged);
  } catch (const Standard_Failure&) {
    throw GeometryError(damaged);
  }
}

}  // namespace host

// The exchange library's entries (exchange.h).
extern "C" void host_exchange_write_part_file(const std::filesystem::path* file,
                                              const std::vector<host::PartFileItem>* items) {
  host::write_part_file_step(*file, *items);
}
extern "C" void host_exchange_read_part_file(const std::filesystem::path* file,
                                             std::vector<host::PartFileItem>* items) {
  *items = host::read_part_file_step(*file);
}
