// The layout rules (layout_rules.h) on samples that each rule must catch or
// accept, and on the source tree itself.
#include "tests/layout/layout_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace layout;

// The whole tree is read into memory before anything is checked, because the two rules need
// different input: check_includes judges one file at a time, while check_raw_values must see all
// the sources together. The findings of both go into one list, so a single failure prints every
// broken rule with its file and line.
TEST(LayoutRules, TheSourceTreeKeepsThem) {
  std::vector<Source> sources;
  // source_files() skips a top folder that is not a directory, so a wrong root would give an empty
  // list and no findings. The folder check that follows keeps the test from passing on nothing.
  for (const std::string& file : source_files()) sources.push_back(Source{file, read_text(file)});
  // The scan sees the tree: every folder the rules speak of has sources.
  for (const char* folder : {"host/lisp/", "host/plugin/", "host/app/", "frame/", "cables/", "tools/"})
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const Source& s) {
      return starts_with(s.file, folder);
    })) << folder;
  std::vector<Finding> findings;
  for (const Source& s : sources) {
    std::vector<Finding> f = check_includes(s.file, s.text);
    findings.insert(findings.end(), f.begin(), f.end());
  }
  // A class defined in a header may be put on the heap by another file, so this call takes the
  // full set and cannot move into the loop above.
  for (const Finding& f : check_raw_values(sources)) findings.push_back(f);
  EXPECT_TRUE(findings.empty()) << describe(findings);
}

TEST(LayoutRules, OnlyTheBridgeIncludesTheLispImplementation) {
  // The header's name is put together, so this file holds no such include
  // line itself.
  const std::string ecl = std::string("<ecl") + "/ecl.h>";
  // Only the second line may count. The first names a system header, which resolves to an empty
  // path and is skipped; the second has blanks before and after the "#", which includes_of steps
  // over; the third is blanked as a comment.
  const std::string src = "#include <string>\n  #  include " + ecl + "\n// #include " + ecl + "\n";
  EXPECT_TRUE(check_includes("host/lisp/bridge_internal.h", src).empty());
  // A directive quoted in a raw string (a test's sample) is no include.
  EXPECT_TRUE(check_includes("tests/layout/x_test.cpp", "auto s = R\"(\n#include " + ecl + "\n)\";\n").empty());
  // The paths are a host file, a plug-in file and a test, since this rule runs before the code
  // splits by folder. The last path contains host/lisp/ but does not start with it, so it gets no
  // exemption.
  for (const char* file : {"host/model/items.cpp", "cables/model/cable_state.cpp", "tests/host/lisp/bridge_test.cpp"}) {
    std::vector<Finding> f = check_includes(file, src);
    // ASSERT rather than EXPECT: with an empty result the reads of f[0] below would be out of
    // bounds.
    ASSERT_EQ(f.size(), 1u) << file << "\n" << describe(f);
    EXPECT_EQ(f[0].line, 2);
    EXPECT_EQ(f[0].what, "includes the Lisp implementation's header ecl/ecl.h outside host/lisp/");
  }
}

TEST(LayoutRules, PlugInsSeeOnlyThePlugInHeadersOfTheHost) {
  // The third include is relative and resolves per file: from cables/build/ it becomes
  // cables/model/x.h, from tools/ or frame/ it becomes model/x.h, and neither form names the host
  // or the other plug-in.
  const std::string fine =
      "#include \"host/plugin/lisp.h\"\n#include \"frame/host_calls.h\"\n#include \"../model/x.h\"\n";
  for (const char* file : {"cables/build/sweep.cpp", "tools/sysid.cpp", "frame/loadmodule.h"})
    EXPECT_TRUE(check_includes(file, fine).empty()) << file;
  // The first include is allowed and the other three are refused, one for each way of writing a
  // path: from the root, in angle brackets, and relative. Angle brackets do not hide a project
  // header, because resolve() looks at the root folder before it looks at the brackets.
  std::vector<Finding> f = check_includes("cables/model/points.cpp",
                                          "#include \"host/plugin/native.h\"\n"
                                          "#include \"host/model/model.h\"\n"
                                          "#include <host/lisp/bridge.h>\n"
                                          "#include \"../../host/runtime/events.h\"\n");
  ASSERT_EQ(f.size(), 3u) << describe(f);
  EXPECT_EQ(f[0].line, 2);
  EXPECT_EQ(f[0].what, "a plug-in file includes host/model/model.h; plug-ins see only host/plugin/");
  EXPECT_EQ(f[1].line, 3);
  EXPECT_EQ(f[2].what, "a plug-in file includes host/runtime/events.h; plug-ins see only host/plugin/");
  // The frame is shared and sees neither plug-in; each plug-in reaches the
  // other by Lisp name only.
  EXPECT_EQ(describe(check_includes("frame/host_calls.cpp", "#include \"cables/model/cable_data.h\"\n")),
            "frame/host_calls.cpp:1: the frame includes cables/model/cable_data.h; it is shared by the plug-ins and "
            "sees neither\n");
  EXPECT_EQ(describe(check_includes("cables/build/sweep.cpp", "#include \"tools/approximate_edge.h\"\n")),
            "cables/build/sweep.cpp:1: cables/ includes tools/approximate_edge.h; a plug-in calls the other only by "
            "Lisp name\n");
  // The message shows the resolved path, so "../cables/model/package.h" written in tools/ is
  // reported as cables/model/package.h.
  EXPECT_EQ(describe(check_includes("tools/sysid.cpp", "#include \"../cables/model/package.h\"\n")),
            "tools/sysid.cpp:1: tools/ includes cables/model/package.h; a plug-in calls the other only by Lisp name\n");
}

TEST(LayoutRules, HostFoldersIncludeOnlyLowerOnes) {
  struct Case {
    const char* file;
    const char* include;
    const char* finding;  // empty: allowed
  };
  // A folder's rank is its index in kHostLayers, and an include is refused only when the target
  // ranks higher. From model (4), geometry (2), tables (3) and model itself pass, while ui (6)
  // does not. host/plugin/ has no rank and is let through by name.
  const Case cases[] = {
      {"host/model/model.cpp", "host/geometry/geometry.h", ""},
      {"host/model/model.cpp", "host/model/items.h", ""},
      {"host/model/model.cpp", "../tables/units.h", ""},
      {"host/lisp/bridge.h", "host/plugin/laobj.h", ""},
      {"host/app/host.cpp", "host/native/host_native.cpp", ""},
      {"host/model/model.cpp", "host/ui/controls.h",
       "host/model/ includes host/ui/controls.h of the higher layer host/ui/"},
      {"host/lisp/bridge.cpp", "host/runtime/events.h",
       "host/lisp/ includes host/runtime/events.h of the higher layer host/runtime/"},
      {"host/files/customization.cpp", "../app/shell.h",
       "host/files/ includes host/app/shell.h of the higher layer host/app/"},
      {"host/native/host_native.cpp", "cables/model/cable_data.h",
       "the host includes cables/model/cable_data.h of a plug-in"},
      {"host/plugin/lisp.h", "host/plugin/laobj.h", ""},
      {"host/plugin/native.h", "host/lisp/bridge.h",
       "host/plugin/ includes host/lisp/bridge.h; it may include only itself"},
      {"host/plugin/dialog_decl.h", "frame/module_values.h",
       "host/plugin/ includes frame/module_values.h; it may include only itself"},
  };
  for (const Case& c : cases) {
    std::vector<Finding> f = check_includes(c.file, std::string("\n#include \"") + c.include + "\"\n");
    if (*c.finding == '\0') {
      EXPECT_TRUE(f.empty()) << c.file << " <- " << c.include << "\n" << describe(f);
    } else {
      ASSERT_EQ(f.size(), 1u) << c.file << " <- " << c.include << "\n" << describe(f);
      EXPECT_EQ(f[0].what, c.finding);
      EXPECT_EQ(f[0].line, 2);
      EXPECT_EQ(f[0].file, c.file);
    }
  }
  // A new folder must take its place among the layers; the plug-in folder
  // holds headers only.
  EXPECT_EQ(describe(check_includes("host/scripting/x.cpp", "")),
            "host/scripting/x.cpp:1: host/scripting/ is not one of the host's layers\n");
  // Folder findings come from the path alone, so empty text is enough to raise them.
  EXPECT_EQ(describe(check_includes("host/plugin/lisp.cpp", "")),
            "host/plugin/lisp.cpp:1: host/plugin/ holds headers only\n");
}

// A raw member is a finding only when some source also keeps its class off the stack. The same
// bridge sample therefore passes beside the fine sample and yields findings beside the kept one.
TEST(LayoutRules, RawLispValuesStayOnTheStack) {
  // The holder, and classes the tree keeps on the stack only: an argument
  // parser, a pending error, a local aggregate.
  const Source bridge{"host/plugin/lisp.h", R"(
#define FIELD(x) struct X { LAOBJ* x; };
namespace lisp {
class Ref {
 public:
  LAOBJ* get() const noexcept { return object_; }
 private:
  LAOBJ* object_;
};
struct Values {
  LAOBJ* v[8];
  int n = 0;
  Values(LAOBJ* one) : v{one}, n(1) {}
};
class Args {
 public:
  LAOBJ* operator[](std::string_view name) const;
 private:
  LAOBJ* slot_[24] = {};
  LAOBJ* rest_ = nullptr;
};
using Body = std::function<Values(const Args&)>;
std::vector<Ref> kept;
}  // namespace lisp
)"};
  // Each entry is a near miss. Text in comments and literals is blanked, declarations with a "("
  // are not data members, and heap containers inside a function body are not counted, which lets
  // argv through. Candidate and Restore do hold raw values, but only as locals.
  const Source fine{"cables/model/fine.cpp", R"(
// struct Commented { LAOBJ* gone; }; std::vector<Commented> v;
const char* kText = "struct InText { LAOBJ* gone; }; std::vector<InText> v;";
enum class Kind { a, b };
struct Candidate {
  LAOBJ* point;
  cl_object index;
};
struct Row {
  lisp::Ref value;
  std::function<LAOBJ*(LAOBJ*)> reader;
  LAOBJ* (*callback)(LAOBJ*) = nullptr;
  LAOBJ* get() const { LAOBJ* local = value; return local; }
  static LAOBJ* make(cl_object x);
  using Raw = LAOBJ*;
};
std::vector<Row> rows;
std::map<std::string, std::vector<lisp::Body>> hooks;
lisp::Values check(const Candidate& c, const lisp::Args& a) {
  Candidate copy{c.point, a["x"]};
  static const lisp::Ref* k = new lisp::Ref(lisp::keyword("X"));
  std::vector<std::function<lisp::Values(const lisp::Args&)>> bodies;
  struct Restore { LAOBJ* symbol; lisp::Ref value; } restore{copy.point, nullptr};
  std::vector<lisp::Ref> held = lisp::to_vector(a.rest());
  std::vector<LAOBJ*> argv;  // for the call only, each value held above
  return copy.point;
}
)"};
  // Row keeps a lisp::Ref by value and sits in a vector. It passes only because lisp::Ref is left
  // out of the classes that count as holding a raw value, although its own object_ is one.
  EXPECT_EQ(describe(check_raw_values({bridge, fine})), "");
  // A class of one source file is not the same-named class of another.
  EXPECT_EQ(describe(check_raw_values({fine,
                                       {"cables/model/other.cpp",
                                        "struct Candidate { int n; };\n"
                                        "std::vector<Candidate> all;\n"}})),
            "");

  // The bridge keeps values by its own means; the same code elsewhere is
  // refused.
  const std::string own_means = R"(
cl_object g_handler_tag = ECL_NIL;
struct Pins {
  std::vector<std::int32_t> free;
  cl_object symbol = ECL_NIL;
};
extern "C" {
LAOBJ* g_last = nullptr;
}
Pins& pins() {
  static Pins* p = new Pins();
  return *p;
}
)";
  EXPECT_EQ(describe(check_raw_values({{"host/lisp/bridge.cpp", own_means}})), "");
  EXPECT_EQ(describe(check_raw_values({{"host/model/items.cpp", own_means}})),
            "host/model/items.cpp:2: a raw Lisp value kept in a variable with static storage; lisp::Ref holds one\n"
            "host/model/items.cpp:5: a raw Lisp value kept as a data member (cl_object symbol) of a class kept off the "
            "stack (Pins, kept on the heap by new at host/model/items.cpp:11); lisp::Ref holds one\n"
            "host/model/items.cpp:8: a raw Lisp value kept in a variable with static storage; lisp::Ref holds one\n");

  const Source kept{"cables/model/kept.cpp", R"(
struct Cached {
  int count = 0;
  LAOBJ* value;
};
template <class T>
class Table : public Base<T> {
 public:
  std::unordered_map<LAOBJ*, int> index_;
  static inline cl_object shared = nullptr;
};
struct Pending {
  LAOBJ* datum;
};
struct Outer {
  std::optional<Pending> inner;
  Cached* elsewhere;
};
std::vector<Cached> cache;
Outer outer;
std::deque<lisp::Args> pending;
void f(LAOBJ* x) {
  auto p = std::make_unique<lisp::Values>(x);
  static std::string names;
  static LAOBJ* last = x;
}
)"};
  EXPECT_EQ(describe(check_raw_values({bridge, kept})),
            "cables/model/kept.cpp:4: a raw Lisp value kept as a data member (LAOBJ* value) of a class kept off the "
            "stack (Cached, kept in a variable with static storage at cables/model/kept.cpp:19); lisp::Ref holds one\n"
            "cables/model/kept.cpp:9: a raw Lisp value kept on the heap by unordered_map; lisp::Ref holds one\n"
            "cables/model/kept.cpp:10: a raw Lisp value kept in a static data member; lisp::Ref holds one\n"
            "cables/model/kept.cpp:13: a raw Lisp value kept as a data member (LAOBJ* datum) of a class kept off the "
            "stack (Outer, kept in a variable with static storage at cables/model/kept.cpp:20); lisp::Ref holds one\n"
            "cables/model/kept.cpp:25: a raw Lisp value kept in a static local variable; lisp::Ref holds one\n"
            "host/plugin/lisp.h:11: a raw Lisp value kept as a data member (LAOBJ* v[8]) of a class kept off the stack "
            "(Values, kept on the heap by make_unique at cables/model/kept.cpp:23); lisp::Ref holds one\n"
            "host/plugin/lisp.h:19: a raw Lisp value kept as a data member (LAOBJ* slot_[24]) of a class kept off the "
            "stack (Args, kept in a variable with static storage at cables/model/kept.cpp:21); lisp::Ref holds one\n");
}
