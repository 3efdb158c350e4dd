// An item's attribute list against a vector doing the same changes: the first
// attribute kept in place, later ones in a block, copies and moves apart.
#include "host/model/attribute.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using host::Attribute;
using host::Attributes;

std::vector<std::string> names_of(const Attributes& list) {
  std::vector<std::string> out;
  for (const Attribute& a : list) out.push_back(a.name);
  return out;
}

TEST(Attributes, RandomChangesMatchAVector) {
  std::mt19937 random(11);
  Attributes list;
  std::vector<std::string> expected;
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 5) {
      case 0:
      case 1: {
        // A name too long to be kept inside the string: a move that lost it would show.
        std::string name = "an attribute with a long name number " + std::to_string(step);
        list.push_back(Attribute{name, {}, {}});
        expected.push_back(name);
        break;
      }
      case 2:
        if (!expected.empty()) {
          std::size_t i = random() % expected.size();
          Attribute* next = list.erase(list.begin() + i);
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
          ASSERT_EQ(next - list.begin(), static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 3: {  // a copy is its own: changing it leaves the list
        Attributes copy = list;
        copy.push_back(Attribute{"extra", {}, {}});
        ASSERT_EQ(names_of(list), expected);
        list = copy;
        expected.push_back("extra");
        break;
      }
      case 4: {  // moved away and back
        Attributes moved = std::move(list);
        ASSERT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
        ASSERT_EQ(names_of(moved), expected);
        list = std::move(moved);
        if (random() % 8 == 0) {
          list = Attributes();
          expected.clear();
        }
        break;
      }
    }
    ASSERT_EQ(names_of(list), expected) << "after step " << step;
    ASSERT_EQ(list.size(), expected.size());
  }
}

TEST(Attributes, ValuesStayWithTheirAttributes) {
  Attributes list;
  list.push_back(Attribute{"a", lisp::Ref(lisp::integer(1)), {}});
  list.push_back(Attribute{"b", lisp::Ref(lisp::string("two")), {}});
  list.push_back(Attribute{"c", lisp::Ref(lisp::real(3.5)), {}});
  list.erase(list.begin());
  Attributes copy = list;
  EXPECT_EQ(lisp::to_utf8(copy[0].values), "two");
  EXPECT_EQ(lisp::to_double(copy[1].values), 3.5);
}

}  // namespace
