// How the dialog runtime's item input finds model items: a typed pathname
// names an item of the model, taken when its selection type is one the
// running input asks for (or when it asks for none); `pick x,y,z` takes the
// nearest element of the wanted types at the point (picks_at, the search
// get_selection's point forms use too).
#include <algorithm>

#include "host/dialogs/input_functions.h"
#include "host/geometry/geometry.h"
#include "host/model/items.h"
#include "host/model/model.h"
#include "host/model/selection.h"
#include "host/plugin/text.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// The types a dialog asks for ("PART", ":edge_3d", "*host-edge-3d-seltype*",
// ":part_assembly"); names of no type the host knows are left out. "Part or
// assembly" offers solid parts only: wire and face parts are not offered.
struct Wanted {
  std::vector<SelType> types;
  bool solid_parts_only = false;
};

Wanted wanted(const std::vector<std::string>& selection) {
  Wanted out;
  for (const std::string& s : selection) {
    std::string n;
    for (char c : s)
      if (c != ':' && c != '*') n += c == '-' ? '_' : text::upper(c);
    if (n == "PART_ASSEMBLY" || n == "S_PART_ASSEMBLY") {
      out.types.push_back(SelType::part);
      out.types.push_back(SelType::assembly);
      out.solid_parts_only = true;
    } else if (std::optional<SelType> t = seltype_named(s)) {
      out.types.push_back(*t);
    }
  }
  return out;
}

// A part that is no solid (a wire or face part): not offered to "part or
// assembly". An empty part is offered.
bool offered(const Wanted& w, const Path& path, SelType type) {
  if (!w.solid_parts_only || type != SelType::part) return true;
  const Contents& c = model().contents_of(path);
  return !c.geometry || c.geometry->kind() == "solid";
}

lisp::Ref item_by_path(const std::string& pathname, const std::vector<std::string>& selection) {
  std::optional<ResolvedItem> r = resolve_item(lisp::string(pathname), "SELECT", Missing::nil);
  if (!r || r->target.path.empty() || r->target.entity) return {};
  Wanted w = wanted(selection);
  if (!selection.empty() && std::find(w.types.begin(), w.types.end(), r->type) == w.types.end()) return {};
  if (!offered(w, r->target.path, r->type)) return {};
  return lisp::Ref(make_sel_item(r->target.path));
}

std::vector<lisp::Ref> items_by_pick(const Point3& at, const std::vector<std::string>& selection) {
  Wanted w = wanted(selection);
  if (!selection.empty() && w.types.empty()) return {};  // nothing the model holds is of those types
  std::vector<lisp::Ref> out;
  for (const Picked& p : picks_at(at, w.types))
    if (offered(w, p.path, p.type)) out.emplace_back(picked_item(p));
  return out;
}

StartupStep step("dialog items", 60, [] { dialogs::set_model_resolvers(item_by_path, items_by_pick); });

}  // namespace
}  // namespace host
