/*
 * Keeps the entries in one vector sorted by entity id, each id once, so that every access by id is
 * a binary search. A change has to keep that order, or later searches miss entries.
 */
#include "host/model/entity_attributes.h"

#include <algorithm>
#include <tuple>

namespace host {
namespace {

bool before(const EntityAttributes::value_type& entry, EntityId id) { return entry.first < id; }

}  // namespace

EntityAttributes::iterator EntityAttributes::lower_bound(EntityId id) {
  return std::lower_bound(entries_.begin(), entries_.end(), id, before);
}

EntityAttributes::const_iterator EntityAttributes::lower_bound(EntityId id) const {
  return std::lower_bound(entries_.begin(), entries_.end(), id, before);
}

EntityAttributes::iterator EntityAttributes::find(EntityId id) {
  auto it = lower_bound(id);
  return it != end() && it->first == id ? it : end();
}

EntityAttributes::const_iterator EntityAttributes::find(EntityId id) const {
  auto it = lower_bound(id);
  return it != end() && it->first == id ? it : end();
}

EntityAttributes::iterator EntityAttributes::try_emplace(const_iterator hint, EntityId id) {
  auto at = entries_.begin() + (hint - entries_.cbegin());
  // A hint fits when the entry before it is below id and the entry at it is not. With ids 3 and 7,
  // a hint at 7 fits 5 and 7, while 9 fails and is searched for.
  bool fits = (at == entries_.begin() || std::prev(at)->first < id) && (at == entries_.end() || id <= at->first);
  if (!fits) at = lower_bound(id);
  if (at != entries_.end() && at->first == id) return at;
  return entries_.emplace(at, std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple());
}

std::size_t EntityAttributes::erase(EntityId id) {
  auto it = find(id);
  if (it == end()) return 0;
  entries_.erase(it);
  return 1;
}

}  // namespace host
