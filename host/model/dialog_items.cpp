// How the dialog runtime's item input finds model items: a typed pathname
// names an item of the model, taken when its selection type is one the
// running input asks for (or when it asks for none).
#include <algorithm>
#include <cctype>

#include "host/app/startup.h"
#include "host/dialogs/input_functions.h"
#include "host/model/items.h"

namespace host {
namespace {

// "PART", ":part" and "*host-part-seltype*" all name the part type.
bool names_type(std::string wanted, const std::string& type) {
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::toupper(c); });
  wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [](char c) { return c == ':' || c == '*'; }),
               wanted.end());
  return wanted == type || wanted == "HOST-" + type + "-SELTYPE";
}

lisp::Ref item_by_path(const std::string& pathname, const std::vector<std::string>& selection) {
  std::optional<ResolvedItem> r = resolve_item(lisp::string(pathname), "SELECT", Missing::nil);
  if (!r || r->target.path.empty() || r->target.entity) return {};
  std::string type = lisp::symbol_name(seltype_keyword(r->type));
  if (!selection.empty() &&
      std::none_of(selection.begin(), selection.end(), [&](const std::string& s) { return names_type(s, type); }))
    return {};
  return lisp::Ref(make_sel_item(r->target.path));
}

StartupStep step("dialog items", 60, [] { dialogs::set_model_resolvers(item_by_path, nullptr); });

}  // namespace
}  // namespace host
