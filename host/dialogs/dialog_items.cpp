// How the dialog runtime's item input finds model items: a typed pathname
// names an item of the model, taken when its selection type is one the
// running input asks for (or when it asks for none); `pick x,y,z` takes the
// nearest element of the wanted types at the point (picks_at, the search
// get_selection's point forms use too).
#include <algorithm>

#include "host/dialogs/input_functions.h"
#include "host/model/items.h"
#include "host/model/selection.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// The types a dialog asks for ("PART", ":edge_3d", "*host-edge-3d-seltype*");
// names of no type the host knows are left out.
std::vector<SelType> wanted(const std::vector<std::string>& selection) {
  std::vector<SelType> out;
  for (const std::string& s : selection)
    if (std::optional<SelType> t = seltype_named(s)) out.push_back(*t);
  return out;
}

lisp::Ref item_by_path(const std::string& pathname, const std::vector<std::string>& selection) {
  std::optional<ResolvedItem> r = resolve_item(lisp::string(pathname), "SELECT", Missing::nil);
  if (!r || r->target.path.empty() || r->target.entity) return {};
  std::vector<SelType> types = wanted(selection);
  if (!selection.empty() && std::find(types.begin(), types.end(), r->type) == types.end()) return {};
  return lisp::Ref(make_sel_item(r->target.path));
}

lisp::Ref item_by_pick(const Point3& at, const std::vector<std::string>& selection) {
  std::vector<SelType> types = wanted(selection);
  if (!selection.empty() && types.empty()) return {};  // nothing the model holds is of those types
  std::vector<Picked> found = picks_at(at, types);
  if (found.empty()) return {};
  return lisp::Ref(picked_item(found.front()));
}

StartupStep step("dialog items", 60, [] { dialogs::set_model_resolvers(item_by_path, item_by_pick); });

}  // namespace
}  // namespace host
