// The entities' attribute table against a map doing the same changes: ids in
// order, each once, whatever the hints, and one-pass removal.
#include "host/model/entity_attributes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

using host::Attributes;
using host::EntityAttributes;
using host::EntityId;

host::Attribute named(const std::string& name) { return host::Attribute{name, {}, {}}; }

std::map<EntityId, std::string> contents_of(const EntityAttributes& table) {
  std::map<EntityId, std::string> out;
  EntityId last = 0;
  for (const auto& [id, list] : table) {
    EXPECT_LT(last, id) << "ids out of order or twice";
    last = id;
    std::string names;
    for (const host::Attribute& a : list) names += a.name + ";";
    out[id] = names;
  }
  return out;
}

TEST(EntityAttributes, RandomChangesMatchAMap) {
  std::mt19937 random(7);
  EntityAttributes table;
  std::map<EntityId, std::string> expected;
  for (int step = 0; step < 4000; ++step) {
    EntityId id = 1 + random() % 300;
    switch (random() % 6) {
      case 0:
      case 1: {  // with a hint anywhere, right or wrong
        auto hint = table.begin() + static_cast<std::ptrdiff_t>(random() % (table.size() + 1));
        auto it = table.try_emplace(hint, id);
        ASSERT_EQ(it->first, id);
        it->second.push_back(named(std::to_string(step)));
        expected[id] += std::to_string(step) + ";";
        break;
      }
      case 2:
        table[id].push_back(named("x"));
        expected[id] += "x;";
        break;
      case 3:
        EXPECT_EQ(table.erase(id), expected.erase(id));
        break;
      case 4: {
        auto it = table.find(id);
        ASSERT_EQ(it != table.end(), expected.count(id) == 1);
        if (it != table.end()) {
          EXPECT_EQ(it->first, id);
        }
        auto lb = table.lower_bound(id);
        auto elb = expected.lower_bound(id);
        ASSERT_EQ(lb == table.end(), elb == expected.end());
        if (lb != table.end()) {
          EXPECT_EQ(lb->first, elb->first);
        }
        break;
      }
      case 5:
        if (step % 50 == 0) {
          EntityId divisor = 2 + random() % 5;
          erase_if(table, [&](const auto& entry) { return entry.first % divisor == 0; });
          std::erase_if(expected, [&](const auto& entry) { return entry.first % divisor == 0; });
        }
        break;
    }
    ASSERT_EQ(contents_of(table), expected) << "after step " << step;
  }
}

TEST(EntityAttributes, RisingIdsWithTheEndAsHintAppend) {
  EntityAttributes table;
  auto hint = table.end();
  for (EntityId id = 10; id < 20; ++id) {
    auto it = table.try_emplace(hint, id);
    it->second.push_back(named("mark"));
    hint = std::next(it);
  }
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table.begin()->first, 10u);
  // An id already there is found, not added again.
  EXPECT_EQ(table.try_emplace(table.end(), 12)->second.size(), 1u);
  EXPECT_EQ(table.size(), 10u);
}

}  // namespace
