// A limit a refusal names is never shown on its wrong side: a least value
// rounded up, a most value rounded down, in mm and in inches. Each advice
// is followed as a person would, typing the value shown (a hair above it
// where the limit is strict), and the cable then builds. The working
// extent is named once, in the session's unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun built-volume (name)
  (let ((part (host-pathname-to-obj name)))
    (if part (host-inq-part-volume part) 0)))
)LISP";

class LimitAdvice : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
  }
  static std::string told() {
    std::string all;
    for (const host::Message& m : host::message_log().entries())
      if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning) all += m.text + "\n";
    return all;
  }
  static std::string replaced(std::string text, const std::string& key, const std::string& by) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + by.size()))
      text.replace(at, key.size(), by);
    return text;
  }
};

struct Advice {
  const char* what;
  const char* unit;    // the session's length unit
  const char* typed;   // refused (NAME: the cable's name)
  const char* limit;   // the advice, its limit captured
  bool strict;         // the limit itself is refused: a hair above it is typed
  const char* follow;  // the advice followed (LIMIT: the value typed)
};

const Advice kAdvice[] = {
    {"a bend too tight for the size, in mm", "mm", "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 3 :build_cbl",
     "make the bend radius larger than ([0-9.e-]+)", true,
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad LIMIT :build_cbl"},
    {"a bend too tight for the size, in inches", "inch",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :cable_dia_vals \"0.3149606299\" :bend_rad 0.1 :build_cbl",
     "make the bend radius larger than ([0-9.e-]+)", true,
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :cable_dia_vals \"0.3149606299\" :bend_rad LIMIT :build_cbl"},
    {"a bend radius below the narrowest section, in mm", "mm", "rigid_cable NAME 0,0,0 100,0,0 :bend_rad 0.0005",
     "or at least ([0-9.e-]+) mm", false, "rigid_cable NAME 0,0,0 100,0,0 :bend_rad LIMIT :build_cbl"},
    {"a bend radius below the narrowest section, in inches", "inch", "rigid_cable NAME 0,0,0 4,0,0 :bend_rad 0.00001",
     "or at least ([0-9.e-]+) in", false, "rigid_cable NAME 0,0,0 4,0,0 :bend_rad LIMIT :build_cbl"},
};

TEST_F(LimitAdvice, EveryLimitAnAdviceNamesBuildsWhenTyped) {
  int n = 0;
  for (const Advice& c : kAdvice) {
    SCOPED_TRACE(c.what);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    host::message_log().clear();
    runtime().feed(replaced(c.typed, "NAME", "\"/limit" + std::to_string(n++) + "\""));
    const std::string refusal = told();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refusal, m, std::regex(c.limit))) << refusal;
    double value = std::stod(m[1]);
    char typed[64];
    std::snprintf(typed, sizeof typed, "%.12g", c.strict ? value * (1 + 1e-6) : value);
    runtime().reset();
    host::message_log().clear();
    const std::string name = "\"/limit" + std::to_string(n++) + "\"";
    runtime().feed(replaced(replaced(c.follow, "NAME", name), "LIMIT", typed));
    EXPECT_EQ(told(), "") << "typed " << typed << " after: " << refusal;
    EXPECT_GT(number("(built-volume " + name + ")"), 0) << "typed " << typed << " after: " << refusal;
    runtime().reset();
  }
}

// The working extent in a refusal: named once, in the session's unit, in
// whole units within it.
TEST_F(LimitAdvice, TheWorkingExtentIsNamedOnceInTheSessionsUnit) {
  const struct {
    const char* unit;
    const char* said;
  } cases[] = {
      {"mm",
       "The offset 1e30,0,0 reaches beyond the range the points take: the modeler works within 1000000 mm of "
       "the origin; enter a smaller offset"},
      {"inch",
       "The offset 1e30,0,0 reaches beyond the range the points take: the modeler works within 39370 in of "
       "the origin; enter a smaller offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    host::message_log().clear();
    runtime().feed("rigid_cable_offset_point :offset_pnt 1e30,0,0 complete");
    EXPECT_NE(told().find(c.said), std::string::npos) << told();
    runtime().reset();
  }
}

}  // namespace
