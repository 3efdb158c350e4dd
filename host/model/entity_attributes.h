// The attributes of the entities of a contents (or of an instance), by entity
// id, in id order. A path build marks thousands of entities at once, nearly
// all of them new, and ids only grow: so the entries live in one vector, a new
// largest id goes at its end, and a look-up is a binary search. This costs
// no allocation per entity and keeps a part's marks together in memory.
//
// Like a map, but an insertion or an erasure moves the entries after it:
// iterators and references into the table hold only until the next change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/model/attribute.h"

namespace host {

class EntityAttributes {
 public:
  using value_type = std::pair<EntityId, Attributes>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void reserve(std::size_t n) { entries_.reserve(n); }

  // The first entry whose id is not below id.
  iterator lower_bound(EntityId id);
  const_iterator lower_bound(EntityId id) const;
  iterator find(EntityId id);
  const_iterator find(EntityId id) const;

  // The entry of id, made with no attributes where there is none. The hint is
  // where such an entry would go (end() for a new largest id); a wrong hint
  // costs a search, never a wrong place.
  iterator try_emplace(const_iterator hint, EntityId id);
  Attributes& operator[](EntityId id) { return try_emplace(end(), id)->second; }

  iterator erase(const_iterator it) { return entries_.erase(it); }
  std::size_t erase(EntityId id);
  // Removes every entry for which pred(entry) holds, in one pass.
  template <class Pred>
  friend std::size_t erase_if(EntityAttributes& table, Pred pred) {
    return std::erase_if(table.entries_, pred);
  }

 private:
  std::vector<value_type> entries_;
};

}  // namespace host
