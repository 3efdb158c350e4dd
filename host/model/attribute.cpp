#include "host/model/attribute.h"

#include <set>
#include <tuple>

namespace host {

const AttributeOptions& SharedAttributeOptions::kept(const AttributeOptions& options) {
  auto before = [](const AttributeOptions& a, const AttributeOptions& b) {
    return std::tie(a.on_copy, a.on_merge, a.on_split, a.on_xform, a.filing) <
           std::tie(b.on_copy, b.on_merge, b.on_split, b.on_xform, b.filing);
  };
  // Lives for the process: every attribute made with a set points into it.
  static auto* all = new std::set<AttributeOptions, decltype(before)>(before);
  return *all->insert(options).first;
}

}  // namespace host
