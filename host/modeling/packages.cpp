// Part files in the model: load_package reads a .pkg or .pkgc file (STEP with
// names and colours, host/geometry/part_file.h) and makes one new part at the
// root, named as the file names its part, holding its solid with the part's
// and the faces' colours. A file of several parts (a connector modelled as
// body and pin, say) makes one part too, named after its first part, holding
// all their solids, each face coloured as its part was: the caller places,
// colours and unites one item. The file is read whole before the model
// changes; the current part stays as it was.
//
// OLI: (load_package file) -> the new parts, also the action result.
//      (bin-io-control :use-file-access) -> NIL: this modeler controls no
//      file access, so loaded parts keep the read-only flags they have.
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>

#include "host/geometry/part_file.h"
#include "host/modeling/modeling.h"
#include "host/plugin/file_names.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

int packed(const PartColor& c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The parts of a file as one item: the solids in one compound, every face
// with its own colour or its part's.
PartFileItem combined(const std::vector<PartFileItem>& items) {
  PartFileItem one{items.front().name, {}, std::nullopt, {}};
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (const PartFileItem& item : items) {
    builder.Add(compound, item.shape);
    std::vector<std::pair<TopoDS_Face, PartColor>> own = item.face_colors;
    for (TopExp_Explorer f(item.shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      auto coloured = std::find_if(own.begin(), own.end(), [&](const auto& fc) { return fc.first.IsSame(face); });
      if (coloured != own.end())
        one.face_colors.push_back(*coloured);
      else if (item.color)
        one.face_colors.emplace_back(face, *item.color);
    }
  }
  one.shape = compound;
  return one;
}

lisp::Values load_package(const lisp::Args& a) {
  const char* caller = "LOAD_PACKAGE";
  LAOBJ* file = a["file"];
  std::string name;
  if (lisp::is_string(file)) {
    name = lisp::to_utf8(file);
  } else {
    lisp::Result r = lisp::call(lisp::symbol("NAMESTRING", "COMMON-LISP"), {file});
    if (!r.ok) bad_argument(caller, "a file name", file);
    name = lisp::to_utf8(r.value());
  }
  // Never another file than the one named.
  if (std::string why = file_name_text_problem(name); !why.empty()) fail(caller, why);
  std::vector<PartFileItem> items = read_part_file(name);
  if (items.empty()) fail(caller, "\"" + name + "\" holds no part");

  if (items.size() > 1) items = {combined(items)};

  Model& m = model();
  Path current = m.current_part();
  std::vector<lisp::Ref> loaded;
  for (const PartFileItem& item : items) {
    // A name the model cannot keep (a NUL, half a pair) gives way to a new one.
    std::string part_name = Model::is_valid_name(item.name) && model_name_problem(item.name).empty() ? item.name : "";
    std::string instance_name = part_name.empty()                       ? ""
                                : m.name_used(m.root_path(), part_name) ? m.generate_name(m.root_path(), part_name)
                                                                        : part_name;
    Path p = m.create_part(m.root_path(), instance_name);
    if (!part_name.empty()) m.rename_contents(m.contents_of(p).id, part_name);
    Contents& c = *m.contents(m.contents_of(p).id);
    auto solid = std::make_shared<SolidBody>(item.shape);
    c.geometry = solid;
    if (item.color) m.set_part_color(c.id, packed(*item.color));
    for (const auto& [face, colour] : item.face_colors)
      if (std::optional<EntityId> id = solid->id_of(face)) m.set_face_color(EntityRef{c.id, *id}, packed(colour));
    loaded.emplace_back(make_sel_item(p));
  }
  if (!current.empty()) m.set_current_part(current);
  return lisp::list(loaded);
}

lisp::Values bin_io_control(const lisp::Args& a) {
  if (lisp::eq(a["option"], lisp::keyword("USE-FILE-ACCESS"))) return lisp::nil();
  bad_argument("BIN-IO-CONTROL", ":use-file-access", a["option"]);
}

StartupStep step("modeling-packages", 35, [] {
  modeling_command("OLI", "LOAD_PACKAGE", "(file)", load_package);
  modeling_inquiry("OLI", "BIN-IO-CONTROL", "(option)", bin_io_control);
});

}  // namespace
}  // namespace host
