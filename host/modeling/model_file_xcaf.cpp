// Model files in the kernel's XCAF documents (see model_file.h). Built into
// the exchange library (host/geometry/exchange.h), opened on first use.
//
// OLI: (host-save-model file) -> T; (host-open-model file) -> T.
//
// Layout of the document, besides the XCAF tree under the main label:
//   0:2          the model: "format", "version", "root", "current",
//                "workplane" (instance numbers), "digest"
//   0:2:1:n      one label per contents: number, kind, names, system id,
//                children, colours, entity names, features, resolution,
//                its XCAF label; :1 its attributes, :2 its geometry, :3 the
//                history of its solid: the digest of the solid it made,
//                :3:1 the solid before it, :3:k+1 its k-th step (kind, the
//                face a lift moved), :3:k+1:j the step's j-th tool; each
//                solid with its entities' data as a contents keeps it
//   0:2:2:n      one label per instance: number, contents, owner, name,
//                system id, placement; :1 its attributes
// Numbers (item numbers, entity ids) are stored as reals, which hold them
// exactly; geometry numbers are stored as the kernel's reals, so a model
// comes back bit for bit.
#include "host/modeling/model_file.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinXCAFDrivers.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_Color.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_NamedData.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>
#include <TNaming_Builder.hxx>
#include <TNaming_NamedShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/geometry/sketch.h"
#include "host/modeling/model_file.h"
#include "host/modeling/modeling.h"
#include "host/plugin/data_reader.h"

namespace host {
namespace {

// read_document compares this text, held in the field "format" of label 0:2, letter for letter
// before it reads any table. Changing it would make every file already saved count as no model
// file.
constexpr const char* kFormat = "modeler model";
// Version 2: attribute values as plain data (version 1 held Lisp text).
// Version 3: the history of a part's solid (versions 1 and 2 have none).
constexpr int kVersion = 3;
// NewDocument knows this name because application() registers the binary XCAF drivers first; the
// two must stay in step.
constexpr const char* kDocumentFormat = "BinXCAF";

// The text goes in as the argument of "~A" and never as the format string itself, so a tilde in a
// file name or a kernel message is printed and not taken as a directive.
[[noreturn]] void raise(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

// A refusal of the file being read: caught once and reported with its name.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The kernel's reader reports what it cannot read on its own messenger,
// printed to the terminal by default; the refusal we raise says it once.
class QuietApplication : public TDocStd_Application {
 public:
  Handle(Message_Messenger) MessageDriver() override { return quiet_; }

 private:
  // A new messenger comes with a printer to the standard output; taking away the printers of that
  // type leaves one that accepts messages and shows nothing.
  Handle(Message_Messenger) quiet_ = [] {
    Handle(Message_Messenger) m = new Message_Messenger;
    m->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return m;
  }();
};

// Built on the first call and shared from then on, so saving and opening work through one
// application. The drivers are registered before the handle is given out, as both NewDocument and
// Open look the format up there.
Handle(TDocStd_Application) application() {
  static Handle(TDocStd_Application) app = [] {
    Handle(TDocStd_Application) a = new QuietApplication;
    BinXCAFDrivers::DefineFormat(a);
    return a;
  }();
  return app;
}

// ------------------------------------------------------------ named data

TCollection_ExtendedString ext(const std::string& utf8) { return TCollection_ExtendedString(utf8.c_str(), true); }

// LengthOfCString counts the UTF-8 bytes without the closing null, which ToUTF8CString writes too;
// hence one byte more at first, cut off again by the resize to the count it returns. The pointer
// is a variable of its own because the kernel takes it by reference.
std::string utf8(const TCollection_ExtendedString& s) {
  std::string out(static_cast<std::size_t>(s.LengthOfCString()) + 1, '\0');
  Standard_PCharacter p = out.data();
  out.resize(static_cast<std::size_t>(s.ToUTF8CString(p)));
  return out;
}

// Below 2^53 a double holds each whole number exactly; 2^53 + 1 would already round to its
// neighbour and come back as another id. Such an id stops the save. Reader::id_of keeps the same
// bound on the way back.
double as_real(std::uint64_t id) {
  if (id >= (1ull << 53)) raise("an id is too large to be saved");
  return static_cast<double>(id);
}

// Set finds the named data of the label or makes it, so building a Writer is enough for a later
// Reader on the same label to find its data. Each field is kept under its key and type, and
// putting the same key again replaces the value.
class Writer {
 public:
  explicit Writer(const TDF_Label& label) : data_(TDataStd_NamedData::Set(label)) {}
  void text(const std::string& key, const std::string& value) { data_->SetString(ext(key), ext(value)); }
  void integer(const std::string& key, int value) { data_->SetInteger(ext(key), value); }
  void real(const std::string& key, double value) { data_->SetReal(ext(key), value); }
  // The kernel's array runs from 1, so value i goes to place i + 1. As an empty list leaves no
  // trace, a caller that must tell an empty list from none has to store its size beside it, as
  // write_entity_data does for features.
  void reals(const std::string& key, const std::vector<double>& values) {
    if (values.empty()) return;  // absent means empty
    Handle(TColStd_HArray1OfReal) a = new TColStd_HArray1OfReal(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) a->SetValue(static_cast<int>(i) + 1, values[i]);
    data_->SetArrayOfReals(ext(key), a);
  }

 private:
  Handle(TDataStd_NamedData) data_;
};

// Unlike Writer, this makes nothing: a null label, which FindChild(tag, false) gives for a missing
// child, or one without named data is refused at once. The methods below can therefore use data_
// without testing it. A field asked for by name and type but not there is a Refused as well.
class Reader {
 public:
  explicit Reader(const TDF_Label& label) {
    if (label.IsNull() || !label.FindAttribute(TDataStd_NamedData::GetID(), data_))
      throw Refused("a label of the model is missing");
  }
  bool has_text(const std::string& key) const { return data_->HasString(ext(key)); }
  std::string text(const std::string& key) const {
    if (!data_->HasString(ext(key))) throw Refused("the field \"" + key + "\" is missing");
    return utf8(data_->GetString(ext(key)));
  }
  int integer(const std::string& key) const {
    if (!data_->HasInteger(ext(key))) throw Refused("the field \"" + key + "\" is missing");
    return data_->GetInteger(ext(key));
  }
  bool has_real(const std::string& key) const { return data_->HasReal(ext(key)); }
  double real(const std::string& key) const {
    if (!data_->HasReal(ext(key))) throw Refused("the field \"" + key + "\" is missing");
    return data_->GetReal(ext(key));
  }
  std::uint64_t id(const std::string& key) const { return id_of(real(key)); }
  // An absent field gives an empty list, which passes for any group. Otherwise the length must be
  // a multiple of group: with a group of 4, eight values are two vertices and seven are refused,
  // so callers may step through whole records without checking the end.
  std::vector<double> reals(const std::string& key, std::size_t group = 1) const {
    std::vector<double> out;
    if (data_->HasArrayOfReals(ext(key))) {
      const Handle(TColStd_HArray1OfReal)& a = data_->GetArrayOfReals(ext(key));
      for (int i = a->Lower(); i <= a->Upper(); ++i) out.push_back(a->Value(i));
    }
    if (out.size() % group != 0) throw Refused("the field \"" + key + "\" has a wrong length");
    return out;
  }
  // Every string field whose key starts with prefix: (rest of the key, value).
  std::vector<std::pair<std::string, std::string>> texts_with(const std::string& prefix) const {
    std::vector<std::pair<std::string, std::string>> out;
    // The fields come in the order of the kernel's map, not the order they were written in, so
    // callers must not rely on it. With the prefix "attr:" the key "attr:12:finish" is answered as
    // "12:finish".
    for (TDataStd_DataMapIteratorOfDataMapOfStringString it(data_->GetStringsContainer()); it.More(); it.Next()) {
      std::string key = utf8(it.Key());
      if (key.rfind(prefix, 0) == 0) out.emplace_back(key.substr(prefix.size()), utf8(it.Value()));
    }
    return out;
  }
  std::vector<std::pair<std::string, std::vector<double>>> reals_with(const std::string& prefix) const {
    std::vector<std::pair<std::string, std::vector<double>>> out;
    // The same walk over the arrays of reals. An empty list was never stored, so no entry comes
    // back for it.
    for (TDataStd_DataMapIteratorOfDataMapOfStringHArray1OfReal it(data_->GetArraysOfRealsContainer()); it.More();
         it.Next()) {
      std::string key = utf8(it.Key());
      if (key.rfind(prefix, 0) != 0) continue;
      std::vector<double> values;
      for (int i = it.Value()->Lower(); i <= it.Value()->Upper(); ++i) values.push_back(it.Value()->Value(i));
      out.emplace_back(key.substr(prefix.size()), std::move(values));
    }
    return out;
  }
  // The range test is written as a negation so that a NaN, for which each comparison is false, is
  // refused too. 0 and 7 pass; -1, 1.5 and 2^53 do not.
  static std::uint64_t id_of(double x) {
    if (!(x >= 0 && x < 9007199254740992.0) || std::floor(x) != x) throw Refused("an id of the model is no id");
    return static_cast<std::uint64_t>(x);
  }

 private:
  Handle(TDataStd_NamedData) data_;
};

// Reads ids that stand inside field names, where they are decimal text. At most 19 digits are
// taken, and the largest such number is below 2^64, so v cannot overflow. No sign or blank is
// accepted.
std::uint64_t parse_id(const std::string& text) {
  std::uint64_t v = 0;
  if (text.empty() || text.size() > 19) throw Refused("an entity id of the model is no id");
  for (char c : text) {
    if (c < '0' || c > '9') throw Refused("an entity id of the model is no id");
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// The shape is recorded as a naming attribute on the label, apart from the label's named data, so
// one label can hold both; write_geometry and read_geometry count on this. get_shape is the
// counterpart.
void put_shape(const TDF_Label& label, const TopoDS_Shape& shape) {
  TNaming_Builder builder(label);
  builder.Generated(shape);
}

TopoDS_Shape get_shape(const TDF_Label& label) {
  Handle(TNaming_NamedShape) ns;
  if (!label.FindAttribute(TNaming_NamedShape::GetID(), ns)) throw Refused("a shape of the model is missing");
  return ns->Get();
}

// ------------------------------------------------------------ Lisp values

// Attribute values as plain data (model_file.cpp); a file of version 1 held
// them as Lisp text, which the safe data reader still takes where it is plain
// (numbers, strings, keywords, plain symbols, lists) and refuses otherwise.
int g_reading_version = kVersion;

lisp::Ref read_value(const std::string& text) {
  // Versions 2 and 3 share the tagged plain data form. The version is a global set by
  // read_document, which must happen before the first attribute is read.
  if (g_reading_version != 1) return read_saved_value(text);
  plain_data::Limits limits;
  limits.keep_negative_zero = true;  // as the file's writer wrote it
  plain_data::ReadResult data = plain_data::read(text, lisp::find_package("KEYWORD"), limits);
  if (!data.ok) throw Refused("an attribute value cannot be read: " + data.error);
  return data.value();
}

// The digest as a file keeps it: the same whatever package is current; with
// parts, the hashes of its parts too, as a file keeps them (one text). An
// earlier digest is the one files saved before solids were told at their own
// resolution carry.
std::string file_digest(const Model& m, std::vector<Model::DigestPart>* parts = nullptr, bool earlier = false) {
  std::string out;
  // The package is bound only while the digest is computed, and the caller's own comes back
  // afterwards. Saving and opening must both go through here, or symbols in attribute values could
  // be written differently and equal models give different digests.
  lisp::with_bindings({{lisp::symbol("*PACKAGE*", "COMMON-LISP"), lisp::find_package("KEYWORD")}},
                      [&] { out = earlier ? m.earlier_digest() : m.digest(parts); });
  return out;
}

// Each hash is followed by one blank, so "ab" and "cd" give "ab cd ". what_differs splits the text
// at white space again, which needs hashes that hold none.
std::string part_hashes(const std::vector<Model::DigestPart>& parts) {
  std::string out;
  for (const Model::DigestPart& p : parts) out += p.hash + " ";
  return out;
}

// What differs between the model read back and the one whose digest parts
// the file keeps (hashes, as part_hashes writes them): the first part that
// differs, named; empty when the file keeps no parts (an earlier version).
std::string what_differs(const Model& read_back, const std::string& saved_hashes) {
  if (saved_hashes.empty()) return {};
  // The parts are computed afresh from the model read back and compared with the saved hashes by
  // position, not by name. With "a b c" saved and "a x c" read back, the second part is the one
  // named. Where one list ends early, the message says which side holds more.
  std::vector<Model::DigestPart> parts;
  file_digest(read_back, &parts);
  std::istringstream saved(saved_hashes);
  std::string hash;
  for (const Model::DigestPart& p : parts) {
    if (!(saved >> hash)) return p.what + " is not in the model saved";
    if (hash != p.hash) return p.what + " differs";
  }
  if (saved >> hash) return "the model saved holds more than the model read back";
  return {};
}

// ------------------------------------------------------------ saving

void write_attributes(const TDF_Label& under, const Attributes& list, std::optional<EntityId> entity, int& tag) {
  for (const Attribute& a : list) {
    // The tag is raised before use, so children start at 1 and follow without a gap;
    // read_attributes stops at the first missing one. It is the caller's counter, which lets
    // several lists follow one another under one label.
    Writer w(under.FindChild(++tag));
    std::string text = saved_value_text(a.values, a.name);
    w.text("name", a.name);
    w.text("value", text);
    w.text("on-copy", a.options->on_copy);
    w.text("on-merge", a.options->on_merge);
    w.text("on-split", a.options->on_split);
    w.text("on-xform", a.options->on_xform);
    w.text("filing", a.options->filing);
    // This field alone tells an entity's attribute from one of the item itself: attributes_for
    // takes its absence to mean the item's own.
    if (entity) w.real("entity", as_real(*entity));
  }
}

// One counter runs through all lists. Two attributes of the item and three of a face become
// children 1 to 5, the last three with the face's id.
void write_all_attributes(const TDF_Label& under, const Attributes& own, const EntityAttributes& of_entities) {
  int tag = 0;
  write_attributes(under, own, std::nullopt, tag);
  for (const auto& [e, list] : of_entities) write_attributes(under, list, e, tag);
}

// The index is the curve's place among the curves of the wire body, not the edge's id. A curve
// without interpolation points leaves no field, and reading then gives it an empty list.
void write_curve_points(Writer& w, std::size_t index, const Curve& c) {
  std::vector<double> pts;
  for (const gp_Pnt& p : c.interpolation_points()) pts.insert(pts.end(), {p.X(), p.Y(), p.Z()});
  w.reals("points:" + std::to_string(index), pts);
}

// The geometry under label; answers the kernel shape XCAF is given.
TopoDS_Shape write_geometry(const TDF_Label& label, const Geometry& g) {
  Writer w(label);
  // Here the branch is chosen by the C++ type, but read_geometry chooses by this text, so a new
  // kind of geometry needs a branch in both and a text they agree on.
  w.text("kind", g.kind());
  if (const auto* solid = dynamic_cast<const SolidBody*>(&g)) {
    put_shape(label, solid->shape());
    // Ids are stored as bare lists; what ties an id to its face or edge is its position alone. The
    // reader hands the lists in the same order to the SolidBody it builds and compares their
    // lengths with the shape.
    std::vector<double> faces, edges;
    for (EntityId id : solid->face_ids()) faces.push_back(as_real(id));
    for (EntityId id : solid->edge_ids()) edges.push_back(as_real(id));
    w.reals("faces", faces);
    w.reals("edges", edges);
    return solid->shape();
  }
  if (const auto* wire = dynamic_cast<const WireBody*>(&g)) {
    BRep_Builder builder;
    TopoDS_Compound curves;
    builder.MakeCompound(curves);
    std::vector<double> vertices, edges;
    std::size_t curve_count = 0;
    // The entity's id and the attribute's name both go into the key, as "attr:12:finish". The id
    // comes first because it holds no colon, so the reader can cut at the first one even when the
    // name has colons of its own.
    auto attributes = [&](const Entity& e) {
      for (const auto& [name, value] : e.attributes()) {
        std::string text = saved_value_text(value, name);
        w.text("attr:" + std::to_string(e.id()) + ":" + name, text);
      }
    };
    // Four numbers a vertex: id, x, y, z. The reader groups the list by four, so the record's
    // length must change on both sides together.
    for (const VertexPtr& v : wire->vertices()) {
      vertices.insert(vertices.end(), {as_real(v->id()), v->position().X(), v->position().Y(), v->position().Z()});
      attributes(*v);
    }
    for (const EdgePtr& e : wire->edges()) {
      // -1 stands for an edge without a curve; real indexes start at 0.
      double curve = -1;
      if (e->curve()) {
        // The curve itself goes as a kernel edge over its range; the
        // parameters of our edge are kept apart, exactly.
        TopoDS_Edge edge;
        builder.MakeEdge(edge, e->curve()->geom(), kResolution);
        // A kernel edge's range must run upwards, while s_start may lie above s_end. An edge from
        // 5 to 2 gets the range 2 to 5 here, and its record below keeps 5 and 2, so the direction
        // is not lost.
        builder.Range(edge, std::min(e->s_start(), e->s_end()), std::max(e->s_start(), e->s_end()));
        builder.Add(curves, edge);
        write_curve_points(w, curve_count, *e->curve());
        // Only edges with a curve are counted: with a curve, none and a curve, the indexes are 0,
        // -1 and 1. The index is also the place of the kernel edge in the compound, which the
        // reader walks to rebuild its list of curves.
        curve = static_cast<double>(curve_count++);
      }
      // Six numbers an edge: id, start vertex, end vertex, the two parameters, curve index.
      // Vertices are named by id, which is why the reader restores them first.
      edges.insert(edges.end(), {as_real(e->id()), as_real(e->start()->id()), as_real(e->end()->id()), e->s_start(),
                                 e->s_end(), curve});
      attributes(*e);
    }
    put_shape(label, curves);
    w.reals("vertices", vertices);
    w.reals("edges", edges);
    return curves;
  }
  if (const auto* sketch = dynamic_cast<const Sketch*>(&g)) {
    // Twelve numbers an element, the same for each kind, whether or not the kind uses them all.
    // The null shape answered below tells make_document that there is nothing to show in the XCAF
    // tree.
    std::vector<double> elements;
    for (const SketchElement& e : sketch->elements())
      elements.insert(elements.end(),
                      {static_cast<double>(e.kind), as_real(e.id), e.a.X(), e.a.Y(), e.b.X(), e.b.Y(), e.center.X(),
                       e.center.Y(), e.radius, e.start, e.end, e.construction ? 1.0 : 0.0});
    w.reals("elements", elements);
    return {};
  }
  // Reached only by a type with no branch above. The error ends the save before any file has been
  // written.
  raise("the model holds geometry of a kind that cannot be saved");
}

// The data a contents (or a solid of a history) keeps on its entities.
template <class Data>
void write_entity_data(Writer& w, const Data& c) {
  // An absent colour means none was set, which differs from black, the value 0.
  if (c.color) w.integer("color", *c.color);
  std::vector<double> face_colors;
  for (const auto& [e, rgb] : c.face_colors) face_colors.insert(face_colors.end(), {as_real(e), double(rgb)});
  w.reals("face-colors", face_colors);
  for (const auto& [e, name] : c.entity_names) w.text("name:" + std::to_string(e), name);
  for (const auto& [name, faces] : c.features) {
    std::vector<double> ids;
    for (EntityId e : faces) ids.push_back(as_real(e));
    // reals() drops an empty list, so the size is what keeps a feature without faces: one named
    // "slot" leaves just "feature-size:slot" with 0. For the others the reader checks the size
    // against the list.
    w.integer("feature-size:" + name, static_cast<int>(ids.size()));
    w.reals("feature:" + name, ids);
  }
}

// A snapshot is laid out like a contents, with attributes in child 1 and geometry in child 2, so
// the same helpers serve both. It has no attributes of its own, only those of entities; hence the
// empty list.
void write_snapshot(const TDF_Label& label, const SolidSnapshot& s) {
  Writer w(label);
  write_entity_data(w, s.data);
  write_all_attributes(label.FindChild(1), {}, s.data.entity_attributes);
  write_geometry(label.FindChild(2), *s.solid);
}

void write_history(const TDF_Label& label, const SolidHistory& h) {
  Writer w(label);
  // Only the digest of the solid the history made is kept, not the solid again. On opening, it is
  // weighed against the part's own geometry; an empty text means there was no result.
  w.text("result", h.result ? h.result->digest() : "");
  w.integer("steps", static_cast<int>(h.steps.size()));
  write_snapshot(label.FindChild(1), h.base);
  // Child 1 is taken by the base, so the first step goes to child 2. The step's tools are numbered
  // from 1 under the step's own label.
  int tag = 1;
  for (const SolidStep& step : h.steps) {
    TDF_Label at = label.FindChild(++tag);
    Writer s(at);
    s.integer("kind", static_cast<int>(step.kind));
    s.integer("tools", static_cast<int>(step.tools.size()));
    if (step.moved) {
      const auto& m = *step.moved;
      // Seven numbers: the face's id, a point and a normal. The field is left out when the step
      // moved no face.
      s.reals("moved", {as_real(m.id), m.point[0], m.point[1], m.point[2], m.normal[0], m.normal[1], m.normal[2]});
    }
    int j = 0;
    for (const SolidSnapshot& tool : step.tools) write_snapshot(at.FindChild(++j), tool);
  }
}

// Takes the colour as 0xRRGGBB: 0xFF8000 gives 1.0, about 0.502 and 0. The sRGB type lets the
// kernel convert the values to its own linear form.
Quantity_Color color_of(int rgb) {
  return Quantity_Color(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        Quantity_TOC_sRGB);
}

// Contents come first, because the components of the assemblies need the XCAF label of both the
// parent and the child's contents. The instances follow, then the structure, and last the fields
// at the top with the digest. A value that cannot be saved leaves by an exception, and no document
// is handed out.
Handle(TDocStd_Document) make_document(const Model& m) {
  Handle(TDocStd_Document) doc;
  application()->NewDocument(kDocumentFormat, doc);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  // Child 1 of the root is the main label with the XCAF tree, so the model's own data stands
  // beside it and is not touched by the XCAF tools.
  TDF_Label model_label = doc->GetData()->Root().FindChild(2);
  TDF_Label contents_table = model_label.FindChild(1), instance_table = model_label.FindChild(2);

  Model::Data data = m.data();
  std::map<ItemId, TDF_Label> xcaf;
  // Tags are given in the order of the map and have nothing to do with the item's id, which is a
  // field. They must run on without a gap, since reading ends at the first missing label.
  int tag = 0;
  for (const auto& [id, c] : data.contents) {
    TDF_Label label = contents_table.FindChild(++tag);
    Writer w(label);
    w.real("id", as_real(id));
    w.integer("kind", static_cast<int>(c.kind));
    w.text("name", c.name);
    w.text("sysid", c.sysid);
    w.integer("read-only", c.read_only ? 1 : 0);
    std::vector<double> children;
    for (ItemId child : c.children) children.push_back(as_real(child));
    w.reals("children", children);
    if (c.resolution) w.real("resolution", *c.resolution);
    write_entity_data(w, c);
    write_all_attributes(label.FindChild(1), c.attributes, c.entity_attributes);
    // Stays null for contents without geometry and for workplanes; those get an empty XCAF shape.
    // Otherwise the shape is added with the assembly option off, so the compound of a wire body
    // stays one shape and is not split into components.
    TopoDS_Shape shape;
    if (c.geometry) shape = write_geometry(label.FindChild(2), *c.geometry);
    if (c.history) write_history(label.FindChild(3), *c.history);

    // The XCAF view of the same contents: a shape with its name and colours.
    TDF_Label x = shape.IsNull() ? shapes->NewShape() : shapes->AddShape(shape, false);
    TDataStd_Name::Set(x, ext(c.name));
    if (c.color) colors->SetColor(x, color_of(*c.color), XCAFDoc_ColorSurf);
    if (auto solid = std::dynamic_pointer_cast<SolidBody>(c.geometry)) {
      // Remembers the label of each face so that a face with both a colour and a name gets one
      // sub-shape. An id for which the solid gives no face is kept as a null label and skipped;
      // its data was already written by write_entity_data.
      std::map<EntityId, TDF_Label> faces;
      auto face_label = [&](EntityId e) {
        if (auto it = faces.find(e); it != faces.end()) return it->second;
        TopoDS_Face f = solid->face(e);
        TDF_Label sub = f.IsNull() ? TDF_Label() : shapes->AddSubShape(x, f);
        return faces[e] = sub;
      };
      for (const auto& [e, rgb] : c.face_colors)
        if (TDF_Label sub = face_label(e); !sub.IsNull()) colors->SetColor(sub, color_of(rgb), XCAFDoc_ColorSurf);
      for (const auto& [e, name] : c.entity_names)
        if (TDF_Label sub = face_label(e); !sub.IsNull()) TDataStd_Name::Set(sub, ext(name));
    }
    // The entry is the label's path in the tree, such as 0:1:1:2.
    TCollection_AsciiString entry;
    TDF_Tool::Entry(x, entry);
    w.text("xcaf", entry.ToCString());
    xcaf[id] = x;
  }
  tag = 0;
  for (const auto& [id, i] : data.instances) {
    TDF_Label label = instance_table.FindChild(++tag);
    Writer w(label);
    w.real("id", as_real(id));
    w.real("contents", as_real(i.contents));
    w.real("owner", as_real(i.owner));
    w.text("name", i.name);
    w.text("sysid", i.sysid);
    w.integer("read-only", i.read_only ? 1 : 0);
    const Placement& p = i.placement;
    // The twelve numbers are the origin and the three axes as the model holds them. Going through
    // a kernel transform instead could change their last bits, and with them the digest.
    w.reals("placement", {p.origin[0], p.origin[1], p.origin[2], p.x[0], p.x[1], p.x[2], p.y[0], p.y[1], p.y[2], p.z[0],
                          p.z[1], p.z[2]});
    write_all_attributes(label.FindChild(1), i.attributes, i.entity_attributes);
  }
  // The assembly structure in XCAF: each instance a located component.
  for (const auto& [id, c] : data.contents)
    for (ItemId child : c.children) {
      const Instance& i = data.instances.at(child);
      gp_Trsf t;
      // Some placements cannot be turned into a kernel transform. The component then stands
      // untransformed in the XCAF view, while the model's own placement, saved above, is
      // unaffected.
      try {
        t = trsf_of(i.placement);
      } catch (const Standard_Failure&) {
        t = gp_Trsf();
      }
      TDF_Label component = shapes->AddComponent(xcaf.at(id), xcaf.at(i.contents), TopLoc_Location(t));
      if (!component.IsNull()) TDataStd_Name::Set(component, ext(i.name));
    }
  // Adding components does not rebuild the compounds of the assemblies above them; this does it
  // once for all of them.
  shapes->UpdateAssemblies();

  Writer w(model_label);
  w.text("format", kFormat);
  w.integer("version", kVersion);
  w.real("root", as_real(data.root));
  w.real("current", as_real(data.current));
  w.real("workplane", as_real(data.current_wp));
  std::vector<Model::DigestPart> parts;
  // This call also fills parts, so it must come before the hashes are written. The digest decides
  // whether a file opens; the hashes only help to name what differs.
  w.text("digest", file_digest(m, &parts));
  w.text("digest-parts", part_hashes(parts));
  return doc;
}

// ------------------------------------------------------------ opening

Attributes* attributes_for(EntityAttributes& entities, Attributes& own, const Reader& r) {
  if (!r.has_real("entity")) return &own;
  // The entity's list is made by its first attribute, so an entity without attributes gets no
  // entry.
  return &entities[r.id("entity")];
}

void read_attributes(const TDF_Label& under, Attributes& own, EntityAttributes& entities) {
  for (int tag = 1;; ++tag) {
    // The false asks for the label without making it, which is what lets the loop end. Attributes
    // are appended in tag order and so keep the order they were saved in.
    TDF_Label label = under.FindChild(tag, false);
    if (label.IsNull()) break;
    Reader r(label);
    Attribute a;
    a.name = r.text("name");
    a.values = read_value(r.text("value"));
    a.options = AttributeOptions{r.text("on-copy"), r.text("on-merge"), r.text("on-split"), r.text("on-xform"),
                                 r.text("filing")};
    attributes_for(entities, own, r)->push_back(std::move(a));
  }
}

std::shared_ptr<Geometry> read_geometry(const TDF_Label& label, EntityId& largest) {
  Reader r(label);
  std::string kind = r.text("kind");
  // Passes an id through and raises largest on the way. open_model_xcaf reserves ids up to that
  // number before it replaces the model, so an id read here without seen() could later be given
  // out a second time.
  auto seen = [&](std::uint64_t id) {
    largest = std::max(largest, id);
    return id;
  };
  if (kind == "solid") {
    TopoDS_Shape shape = get_shape(label);
    std::vector<EntityId> faces, edges;
    for (double x : r.reals("faces")) faces.push_back(seen(Reader::id_of(x)));
    for (double x : r.reals("edges")) edges.push_back(seen(Reader::id_of(x)));
    auto solid = std::make_shared<SolidBody>(shape, faces, edges);
    // Ids belong to faces and edges by position, so a differing count would shift them onto the
    // wrong ones. Equal counts do not prove the order; the digest at the end of read_document has
    // to speak for that.
    if (static_cast<std::size_t>(solid->face_map().Extent()) != faces.size() ||
        static_cast<std::size_t>(solid->edge_map().Extent()) != edges.size())
      throw Refused("a solid's faces do not match their ids");
    return solid;
  }
  if (kind == "wire") {
    TopoDS_Shape compound = get_shape(label);
    std::vector<CurvePtr> curves;
    // The compound's edges give the curves in the order they were added, and curves.size() is at
    // once the index of the next curve and the key of its points. The range read with each edge is
    // not used: the parameters come from the edge records.
    for (TopoDS_Iterator it(compound); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_EDGE) throw Refused("a curve of a wire body is no edge");
      double first = 0, last = 0;
      Handle(Geom_Curve) geom = BRep_Tool::Curve(TopoDS::Edge(it.Value()), first, last);
      if (geom.IsNull()) throw Refused("a curve of a wire body is missing");
      std::vector<gp_Pnt> points;
      std::vector<double> p = r.reals("points:" + std::to_string(curves.size()), 3);
      for (std::size_t i = 0; i < p.size(); i += 3) points.emplace_back(p[i], p[i + 1], p[i + 2]);
      curves.push_back(std::make_shared<Curve>(geom, std::move(points)));
    }
    auto body = std::make_shared<WireBody>();
    std::map<EntityId, VertexPtr> vertices;
    // Vertices and edges share this map because an attribute's key names just an id. The map above
    // holds vertices alone, so that an edge cannot take another edge as its end.
    std::map<EntityId, Entity*> entities;
    std::vector<double> v = r.reals("vertices", 4);
    for (std::size_t i = 0; i < v.size(); i += 4) {
      EntityId id = seen(Reader::id_of(v[i]));
      VertexPtr vertex = Vertex::restore(id, gp_Pnt(v[i + 1], v[i + 2], v[i + 3]));
      if (!vertices.emplace(id, vertex).second) throw Refused("a wire body lists a vertex twice");
      body->add_vertex(vertex);
      entities[id] = vertex.get();
    }
    std::vector<double> e = r.reals("edges", 6);
    for (std::size_t i = 0; i < e.size(); i += 6) {
      EntityId id = seen(Reader::id_of(e[i]));
      auto start = vertices.find(Reader::id_of(e[i + 1])), end = vertices.find(Reader::id_of(e[i + 2]));
      if (start == vertices.end() || end == vertices.end()) throw Refused("an edge of a wire body has no vertex");
      CurvePtr curve;
      // Any negative number counts as no curve; only others must be a whole index within the list.
      if (e[i + 5] >= 0) {
        std::uint64_t index = Reader::id_of(e[i + 5]);
        if (index >= curves.size()) throw Refused("an edge of a wire body has no curve");
        curve = curves[index];
      }
      EdgePtr edge = Edge::restore(id, curve, e[i + 3], e[i + 4], start->second, end->second);
      body->add_edge(edge);
      // Fails when the id is already taken by an edge or by a vertex, since either would make the
      // attribute keys ambiguous.
      if (!entities.emplace(id, edge.get()).second) throw Refused("a wire body lists an entity twice");
    }
    for (const auto& [key, text] : r.texts_with("attr:")) {
      // The first colon ends the id: "12:a:b" is attribute "a:b" of entity 12.
      std::size_t colon = key.find(':');
      if (colon == std::string::npos) throw Refused("an entity attribute has no name");
      auto it = entities.find(parse_id(key.substr(0, colon)));
      if (it == entities.end()) throw Refused("an entity attribute names no entity");
      it->second->attributes()[key.substr(colon + 1)] = read_value(text);
    }
    return body;
  }
  if (kind == "workplane") {
    auto sketch = std::make_shared<Sketch>();
    std::vector<double> x = r.reals("elements", 12);
    for (std::size_t i = 0; i < x.size(); i += 12) {
      SketchElement el;
      // Tested as a real before the cast, so a value such as 1.5 is refused rather than cut down
      // to 1.
      if (x[i] != 0 && x[i] != 1 && x[i] != 2) throw Refused("a workplane element is of no known kind");
      el.kind = static_cast<SketchElement::Kind>(static_cast<int>(x[i]));
      el.id = seen(Reader::id_of(x[i + 1]));
      el.a.SetCoord(x[i + 2], x[i + 3]);
      el.b.SetCoord(x[i + 4], x[i + 5]);
      el.center.SetCoord(x[i + 6], x[i + 7]);
      el.radius = x[i + 8];
      el.start = x[i + 9];
      el.end = x[i + 10];
      el.construction = x[i + 11] != 0;
      sketch->restore(el);
    }
    return sketch;
  }
  throw Refused("geometry of an unknown kind \"" + kind + "\"");
}

template <class Data>
void read_entity_data(const TDF_Label& label, const Reader& r, Data& c) {
  // Looks into the named data directly, as Reader::integer would refuse the file when the colour
  // is absent, which is a valid state here.
  if (Handle(TDataStd_NamedData) d; label.FindAttribute(TDataStd_NamedData::GetID(), d) && d->HasInteger(ext("color")))
    c.color = d->GetInteger(ext("color"));
  std::vector<double> fc = r.reals("face-colors", 2);
  for (std::size_t i = 0; i < fc.size(); i += 2) c.face_colors[Reader::id_of(fc[i])] = static_cast<int>(fc[i + 1]);
  for (const auto& [key, name] : r.texts_with("name:")) c.entity_names[parse_id(key)] = name;
  for (const auto& [name, ids] : r.reals_with("feature:"))
    for (double x : ids) c.features[name].push_back(Reader::id_of(x));
  if (Handle(TDataStd_NamedData) d; label.FindAttribute(TDataStd_NamedData::GetID(), d)) {
    // A feature without faces is kept by its size alone.
    for (TColStd_DataMapIteratorOfDataMapOfStringInteger it(d->GetIntegersContainer()); it.More(); it.Next()) {
      std::string key = utf8(it.Key());
      if (key.rfind("feature-size:", 0) != 0) continue;
      // 13 is the length of "feature-size:". The lists read above have the prefix "feature:",
      // which does not match these keys.
      std::string name = key.substr(13);
      // The lookup makes the feature when no list was read for it, which restores one without
      // faces. A saved size of 3 with only two faces read is refused.
      std::vector<EntityId>& faces = c.features[name];
      if (static_cast<int>(faces.size()) != it.Value()) throw Refused("a feature has lost faces");
    }
  }
}

template <class Data>
void see_entity_ids(const Data& c, EntityId& largest) {
  // Names, colours, attributes and features may hold ids that the geometry no longer lists, so the
  // ids seen by read_geometry are not enough.
  for (const auto& [e, rgb] : c.face_colors) largest = std::max(largest, e);
  for (const auto& [e, n] : c.entity_names) largest = std::max(largest, e);
  for (const auto& [e, list] : c.entity_attributes) largest = std::max(largest, e);
  for (const auto& [name, faces] : c.features)
    for (EntityId e : faces) largest = std::max(largest, e);
}

SolidSnapshot read_snapshot(const TDF_Label& label, EntityId& largest) {
  Reader r(label);
  SolidSnapshot s;
  read_entity_data(label, r, s.data);
  Attributes none;
  read_attributes(label.FindChild(1), none, s.data.entity_attributes);
  // The saving side writes entity attributes only; an attribute without an entity would have no
  // place in a snapshot and be lost silently.
  if (!none.empty()) throw Refused("a solid of a part's history has attributes of its own");
  see_entity_ids(s.data, largest);
  // A missing child gives a null label here, which the Reader inside read_geometry refuses.
  std::shared_ptr<Geometry> g = read_geometry(label.FindChild(2, false), largest);
  if (!std::dynamic_pointer_cast<SolidBody>(g)) throw Refused("a part's history holds no solid");
  s.solid = std::move(g);
  return s;
}

// The history of the part c's solid; it speaks for the part when the part
// still holds the solid the history made.
std::shared_ptr<const SolidHistory> read_history(const TDF_Label& label, const Contents& c, EntityId& largest) {
  Reader r(label);
  // The result stays null unless the saved digest matches the geometry of c, in its present or
  // earlier form. The caller must therefore have read c's geometry before its history.
  auto h = std::make_shared<SolidHistory>();
  h->base = read_snapshot(label.FindChild(1, false), largest);
  int steps = r.integer("steps");
  for (int k = 0; k < steps; ++k) {
    // Step k, counted from 0, is child k + 2, as child 1 is the base. The saved count drives the
    // loop, so a missing step is refused by the Reader instead of ending the history early.
    TDF_Label at = label.FindChild(k + 2, false);
    Reader s(at);
    SolidStep step;
    int kind = s.integer("kind");
    if (kind < 0 || kind > 2) throw Refused("a step of a part's history is of no known kind");
    step.kind = static_cast<SolidStep::Kind>(kind);
    for (int j = 1; j <= s.integer("tools"); ++j) step.tools.push_back(read_snapshot(at.FindChild(j, false), largest));
    // A uniting step may have several tools, the other kinds exactly one; none at all is refused
    // for each kind.
    if (step.tools.empty() || (step.kind != SolidStep::Kind::unite && step.tools.size() != 1))
      throw Refused("a step of a part's history has no tool");
    std::vector<double> m = s.reals("moved");
    if (!m.empty()) {
      if (m.size() != 7) throw Refused("the field \"moved\" has a wrong length");
      step.moved = SolidStep::MovedFace{Reader::id_of(m[0]), {m[1], m[2], m[3]}, {m[4], m[5], m[6]}};
    }
    h->steps.push_back(std::move(step));
  }
  // Files saved before solids were told at their own resolution carry the
  // earlier form of the digest.
  if (std::string result = r.text("result");
      c.geometry && !result.empty() && (c.geometry->digest() == result || c.geometry->earlier_digest() == result))
    h->result = c.geometry;
  return h;
}

// The model a document holds, with the largest entity id it uses.
Model::Data read_document(const Handle(TDocStd_Document) & doc, EntityId& largest) {
  TDF_Label model_label = doc->GetData()->Root().FindChild(2, false);
  if (model_label.IsNull()) throw Refused("it is no model file");
  // The marker is looked up by hand because a Reader would complain of a missing label or field,
  // where a document of another program should simply be called no model file.
  Handle(TDataStd_NamedData) marker;
  if (!model_label.FindAttribute(TDataStd_NamedData::GetID(), marker) || !marker->HasString(ext("format")) ||
      utf8(marker->GetString(ext("format"))) != kFormat)
    throw Refused("it is no model file");
  Reader top(model_label);
  // Set before any table is read, since read_value depends on it. The range is checked next, so a
  // file of a newer version is refused by number and not by some field it lacks.
  g_reading_version = top.integer("version");
  if (g_reading_version < 1 || g_reading_version > kVersion)
    throw Refused("it is a model file of version " + std::to_string(top.integer("version")) +
                  ", which this modeler does not read");
  Model::Data data;
  data.root = top.id("root");
  data.current = top.id("current");
  data.current_wp = top.id("workplane");

  TDF_Label contents_table = model_label.FindChild(1, false), instance_table = model_label.FindChild(2, false);
  if (contents_table.IsNull() || instance_table.IsNull()) throw Refused("the model's tables are missing");
  for (int tag = 1;; ++tag) {
    TDF_Label label = contents_table.FindChild(tag, false);
    if (label.IsNull()) break;
    Reader r(label);
    Contents c;
    c.id = r.id("id");
    int kind = r.integer("kind");
    // Checked before the cast, as an enum with a value outside its names would pass unnoticed
    // until some later switch.
    if (kind < 0 || kind > 2) throw Refused("contents of an unknown kind");
    c.kind = static_cast<ContentsKind>(kind);
    c.name = r.text("name");
    c.sysid = r.text("sysid");
    c.read_only = r.integer("read-only") != 0;
    for (double x : r.reals("children")) c.children.push_back(Reader::id_of(x));
    if (r.has_real("resolution")) c.resolution = r.real("resolution");
    read_entity_data(label, r, c);
    // Without the false, a missing child is made on the spot, so an item saved without attributes
    // reads as empty lists and read_attributes has a label to look under.
    read_attributes(label.FindChild(1), c.attributes, c.entity_attributes);
    // Geometry is optional, so a label that is missing or bare means none. One that holds anything
    // must read as geometry, or the file is refused.
    if (TDF_Label g = label.FindChild(2, false); !g.IsNull() && g.HasAttribute())
      c.geometry = read_geometry(g, largest);
    if (TDF_Label h = label.FindChild(3, false); !h.IsNull() && h.HasAttribute())
      c.history = read_history(h, c, largest);
    if (!data.contents.emplace(c.id, std::move(c)).second) throw Refused("contents are listed twice");
  }
  for (int tag = 1;; ++tag) {
    TDF_Label label = instance_table.FindChild(tag, false);
    if (label.IsNull()) break;
    Reader r(label);
    Instance i;
    i.id = r.id("id");
    i.contents = r.id("contents");
    i.owner = r.id("owner");
    i.name = r.text("name");
    i.sysid = r.text("sysid");
    i.read_only = r.integer("read-only") != 0;
    std::vector<double> p = r.reals("placement");
    // An absent list reads as empty, so the length test also catches a placement that is missing
    // altogether.
    if (p.size() != 12) throw Refused("an instance has no placement");
    i.placement = Placement{{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}, {p[9], p[10], p[11]}};
    read_attributes(label.FindChild(1), i.attributes, i.entity_attributes);
    if (!data.instances.emplace(i.id, std::move(i)).second) throw Refused("an instance is listed twice");
  }
  // Entity ids of entity data count too: no new entity may take one.
  for (const auto& [id, c] : data.contents) see_entity_ids(c, largest);
  // The model must come out as it was saved.
  Model check;
  // The digest is taken from a separate Model filled with the data, so it is computed just as for
  // the model saved, and the model open now is not touched.
  check.replace(data);
  std::string saved = top.text("digest");
  // Refused only when neither form of the digest matches; the earlier one is computed only if the
  // present one fails. The hashes are read as optional, because a file may lack them, and then the
  // message goes without the detail.
  if (file_digest(check) != saved && file_digest(check, nullptr, true) != saved) {
    std::string what = what_differs(check, top.has_text("digest-parts") ? top.text("digest-parts") : "");
    throw Refused("the model read back differs from the model saved" + (what.empty() ? "" : ": " + what));
  }
  return data;
}

}  // namespace

Handle(TDocStd_Application) model_application() { return application(); }
Handle(TDocStd_Document) make_model_document(const Model& m) { return make_document(m); }
Model::Data read_model_document(const Handle(TDocStd_Document) & doc, EntityId& largest) {
  return read_document(doc, largest);
}

}  // namespace host
