// The small vector against std::vector doing the same changes, with the
// elements inside it and after it has moved them to a block: order, copies
// and moves apart, and elements that hold Lisp values.
#include "host/geometry/small_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/model/attribute.h"

namespace {

template <class V>
std::vector<std::string> contents_of(const V& v) {
  return {v.begin(), v.end()};
}

template <std::size_t N>
void random_changes_match_a_vector(unsigned seed) {
  std::mt19937 random(seed);
  host::SmallVector<std::string, N> small;
  std::vector<std::string> expected;
  for (int step = 0; step < 3000; ++step) {
    // Names too long to sit inside the string: a lost move would show.
    std::string name = "an element with a long name, number " + std::to_string(step);
    switch (random() % 8) {
      case 0:
        small.emplace_back(name.data(), name.size());
        expected.push_back(name);
        break;
      case 1:
        small.push_back(name);
        expected.push_back(name);
        break;
      case 2: {
        std::size_t i = random() % (expected.size() + 1);
        auto at = small.insert(small.begin() + i, name);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(i), name);
        ASSERT_EQ(at - small.begin(), static_cast<std::ptrdiff_t>(i));
        break;
      }
      case 3:
        if (!expected.empty()) {
          std::size_t i = random() % expected.size();
          auto next = small.erase(small.begin() + i);
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
          ASSERT_EQ(next - small.begin(), static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 4:
        if (!expected.empty()) {
          std::size_t i = random() % expected.size(), j = i + random() % (expected.size() - i + 1);
          small.erase(small.begin() + i, small.begin() + j);
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i),
                         expected.begin() + static_cast<std::ptrdiff_t>(j));
        }
        break;
      case 5: {
        char digit = static_cast<char>('0' + random() % 10);
        auto ends_in = [&](const std::string& s) { return s.back() == digit; };
        EXPECT_EQ(erase_if(small, ends_in), std::erase_if(expected, ends_in));
        break;
      }
      case 6: {  // a copy is its own
        auto copy = small;
        copy.push_back("extra");
        ASSERT_EQ(contents_of(small), expected);
        small = copy;
        expected.push_back("extra");
        if (!small.empty()) small.emplace_back(small.front());  // an element of its own, made in place
        if (!expected.empty()) expected.push_back(expected.front());
        break;
      }
      case 7: {  // moved away and back, or cleared
        auto moved = std::move(small);
        ASSERT_TRUE(small.empty());  // NOLINT(bugprone-use-after-move): a moved-from vector is empty
        ASSERT_EQ(contents_of(moved), expected);
        small = std::move(moved);
        if (random() % 10 == 0) {
          small.clear();
          expected.clear();
        }
        break;
      }
    }
    ASSERT_EQ(contents_of(small), expected) << "after step " << step;
    ASSERT_EQ(small.size(), expected.size());
  }
}

TEST(SmallVector, RandomChangesMatchAVector) {
  random_changes_match_a_vector<1>(11);
  random_changes_match_a_vector<2>(12);
}

TEST(SmallVector, AttributesKeepTheirLispValues) {
  host::Attributes list;
  list.push_back(host::Attribute{"a", lisp::Ref(lisp::integer(1)), {}});
  list.push_back(host::Attribute{"b", lisp::Ref(lisp::string("two")), {}});
  list.push_back(host::Attribute{"c", lisp::Ref(lisp::real(3.5)), {}});
  list.erase(list.begin());
  host::Attributes copy = list;
  list = host::Attributes();
  EXPECT_EQ(lisp::to_utf8(copy[0].values), "two");
  EXPECT_EQ(lisp::to_double(copy[1].values), 3.5);
}

}  // namespace
