// Bend-data files: a cable written to a file reads back as the same cable, in
// either length unit, and a malformed file is refused with one message naming
// its line while the cable stays exactly as it was.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "host/plugin/dialog_decl.h"
#include "tests/cables/dialogs/main/plugin_entry.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

// (cable-now): everything a file can carry, numbers rounded to a millionth
// (a point in inches reads back within that of what was written).
constexpr const char* kHelpers = R"LISP(
(defun r6 (x)
  (cond ((realp x) (/ (round (* x 1000000)) 1000000.0))
        ((consp x) (cons (r6 (car x)) (r6 (cdr x))))
        ((gpnt3d-p x) (r6 (list (gpnt3d-x x) (gpnt3d-y x) (gpnt3d-z x))))
        (t x)))
(defun cable-now ()
  (r6 (list (get-kro-var :part_number) (get-cable-var :part_rev) (get-cable-var :bend_rad)
            (get-cable-var :conn1) (get-cable-var :conn2) (get-cable-var :shape-uid)
            (get-cable-var :current-shape-params) (get-cable-var :cable_dia) (get-cable-var :shape_rot)
            (create-points-rad-list))))
(defun everything () (list *cable-vars* (get-kro-var :part_number) (create-points-rad-list)))
)LISP";

// The shape a file without an S record is of.
constexpr const char* kDiameterShape =
    "(kro-register-cable \"Rigid-Cable-Diameters\" :function 'draw-round-cable"
    " :columns '(:diameter :min_str_dist) :displaycolumns '(:diameter)"
    " :types '(:length :length) :units '(:mm :mm) :contents '((6.35 30) (6 30)))";

fs::path temp_dir() { return fs::temp_directory_path() / ("bnd_file_test_" + std::to_string(::getpid())); }

std::string temp_file(const std::string& name) {
  fs::create_directories(temp_dir());
  return (temp_dir() / name).string();
}

std::string lisp_string(const std::string& s) { return "\"" + s + "\""; }

class BndFile : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers,
         "(progn (kro-set-default-shape \"Round\" 1) (set-kro-var :part_number \"PN-1\")"
         " (set-cable-var :part_rev \"B\") (set-cable-var :shape_rot 0.5) (set-cable-var :conn1 \"plug\") "
         "(set-cable-var :conn2 \"0000-0000\")"
         " (lay-out '((0 0 0) (100 0 0) (100 100 0) (100 100 37.123456)) :rad 30))");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(temp_dir(), ec);
  }
};

struct RoundTrip {
  const char* units;
  double radius;  // mm: from 2 mm on, the file is in mm
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.units << " radius " << c.radius; }
};

class BndRoundTrip : public BndFile, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(BndRoundTrip, WrittenThenClearedThenReadIsTheSameCable) {
  const RoundTrip& c = GetParam();
  std::string file = temp_file("cable1.BND");
  step("(progn (host-set-user-units :length " + std::string(c.units) + ") (kro-set-default-shape \"Round\" 1))");
  step("(progn (set-cable-var :bend_rad " + std::to_string(c.radius) + ") (kro-update-cable-feedback))");
  std::string before = run("(cable-now)");
  ASSERT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "T") << test::printed("(oli::host-message-log)");

  // Cleared, and everything else the file carries changed.
  step(
      "(progn (clear-cable-points) (kro-set-default-shape \"Flat\" 0) (set-cable-var :bend_rad 1)"
      " (set-cable-var :conn1 nil) (set-cable-var :conn2 nil) (set-kro-var :part_number \"X\")"
      " (set-cable-var :part_rev \"Z\"))");
  ASSERT_NE(run("(cable-now)"), before);
  EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "T");
  EXPECT_EQ(run("(cable-now)"), before);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

INSTANTIATE_TEST_SUITE_P(UnitsAndRadii, BndRoundTrip,
                         ::testing::Values(RoundTrip{":mm", 30}, RoundTrip{":inch", 30}, RoundTrip{":mm", 1.5},
                                           RoundTrip{":inch", 0}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           return std::string(info.param.units + 1) + "_radius_" +
                                  std::to_string(static_cast<int>(info.param.radius * 10));
                         });

// Each number is written as the text that reads back as it is wherever its
// columns hold one, in whichever units that takes: read back, the radius and
// every coordinate are the cable's to the last digit. A bend radius below
// 2 mm that no inch text in its columns reads back as is named when the
// file is written, and the file still written.
TEST_F(BndFile, EveryValueReadsBackAsTheCableHasItOrIsNamed) {
  struct Case {
    std::string what;
    const char* units;
    std::string setup;  // a form that lays out the cable
    std::string told;   // the start of the one message of the writing, after "file: "; empty: none
  };
  std::vector<Case> cases = {
      {"a radius in mm", ":mm", "(lay-out '((0 0 0) (200 0 0) (200 200 0) (400 200 -37.123456789)) :rad 20)", ""},
      {"no bend radius", ":mm", "(lay-out '((0 0 0) (200 0 0) (200 200 0) (400 200 -37.123456789)) :rad 0)", ""},
      {"a radius of 1.5 mm", ":mm", "(lay-out '((0 0 0) (200 0 0) (200 200 0) (400 200 -37.123456789)) :rad 1.5d0)",
       "the bend radius 1.5 mm reads back as 1.4999999997399998 mm: a radius below 2 mm is written in inches, and "
       "its 12 columns hold no closer value"},
      {"an inch session", ":inch",
       "(lay-out (inches '((0 0 0) (0.1d0 0 0) (0.1d0 0.3d0 0) (1.7d0 0.3d0 0.01d0))) :rad (* 0.1d0 25.4d0))", ""},
      {"a coordinate longer than its columns", ":mm",
       "(lay-out '((0 0 0) (100.12345678901d0 0 0) (200 200 0)) :rad 20)",
       "the x coordinate 100.12345678901 mm of point 2 reads back as 100.123456789 mm: its 13 columns hold no "
       "closer value"},
  };
  // Random cables: in mm to six places with a radius from 2 mm or none, in
  // inches to three places with a radius below 2 inches, and in mm with a
  // radius below 2 mm, which alone is named.
  std::mt19937 random(97);
  auto digits = [&](int places, int whole) {
    std::uniform_int_distribution<long long> n(-whole * static_cast<long long>(std::pow(10, places)),
                                               whole * static_cast<long long>(std::pow(10, places)));
    long long k = n(random);
    std::string t = std::to_string(k < 0 ? -k : k);
    if (t.size() <= static_cast<std::size_t>(places)) t.insert(0, places + 1 - t.size(), '0');
    t.insert(t.size() - places, ".");
    return (k < 0 ? "-" : "") + t + "d0";
  };
  for (int i = 0; i < 9; ++i) {
    int kind = i % 3;
    std::string rows;
    for (int p = 0; p < 4; ++p)
      rows += "(" + digits(kind == 1 ? 3 : 6, kind == 1 ? 40 : 999) + " " + digits(kind == 1 ? 3 : 6, 40) + " " +
              digits(kind == 1 ? 3 : 6, kind == 1 ? 40 : 999) + ")";
    // Radii: 2 to 62 mm to four places, or none; 0.01 to 1.99 inches; 0.001 to 1.999 mm.
    std::uniform_int_distribution<int> whole(2, 61), places(0, 9999), hundredths(1, 199), thousandths(1, 1999);
    std::string rad = kind == 0   ? (i == 0 ? std::string("0")
                                            : std::to_string(whole(random)) + "." + std::to_string(places(random)) + "d0")
                      : kind == 1 ? "(* 25.4d0 " + std::to_string(hundredths(random)) + "/100)"
                                  : "(float " + std::to_string(thousandths(random)) + "/1000 1d0)";
    std::string layout = kind == 1 ? "(inches '(" + rows + "))" : "'(" + rows + ")";
    cases.push_back({"random " + std::to_string(i), kind == 1 ? ":inch" : ":mm",
                     "(lay-out " + layout + " :rad " + rad + ")", kind == 2 ? "the bend radius " : ""});
  }
  step("(defun inches (rows) (mapcar (lambda (p) (mapcar (lambda (v) (* v 25.4d0)) p)) rows))");
  // Every number as a double, printed to its last digit.
  step(
      "(defun exact (x) (cond ((realp x) (float x 1d0)) ((consp x) (cons (exact (car x)) (exact (cdr x))))"
      " ((gpnt3d-p x) (exact (list (gpnt3d-x x) (gpnt3d-y x) (gpnt3d-z x)))) (t x)))");
  const std::string probe = "(exact (list (get-cable-var :bend_rad) (create-points-rad-list)))";
  const std::string points = "(exact (mapcar #'car (create-points-rad-list)))";
  std::string file = temp_file("exact.BND");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ": " + c.setup);
    step("(progn (host-set-user-units :length " + std::string(c.units) + ") (kro-set-default-shape \"Round\" 1))");
    step(c.setup);
    std::string before = run(probe), points_before = run(points);
    host::message_log().clear();
    ASSERT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "T") << test::printed("(oli::host-message-log)");
    std::vector<std::string> said = host::message_log().texts(host::MessageKind::message);
    if (c.told.empty()) {
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said.front().rfind(file + ": " + c.told, 0), 0u) << said.front();
    }
    step("(progn (clear-cable-points) (set-cable-var :bend_rad 7))");
    host::message_log().clear();
    EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "T");
    EXPECT_TRUE(errors().empty()) << errors().front();
    // The points are the cable's to the last digit, and so is the radius,
    // unless named.
    if (c.told.empty()) {
      EXPECT_EQ(run(probe), before);
    } else if (c.told.find("coordinate") == std::string::npos) {
      EXPECT_EQ(run(points), points_before);
    }
  }
}

TEST_F(BndFile, WhatTheWriterRefusesLeavesNoFile) {
  struct Refused {
    const char* change;
    const char* undo;
    const char* reason;
  };
  const Refused cases[] = {
      {"(set-cable-var :conn1 \"A-CONNECTOR-NAME\")", "(set-cable-var :conn1 \"plug\")", "longer than its field of 14"},
      {"(set-kro-var :part_number \"PREVIEW-PART\")", "(set-kro-var :part_number \"PN-1\")", "revision marker"},
      {"(set-kro-var :part_number \"A-PART-NUMBER-OF-TWENTY\")", "(set-kro-var :part_number \"PN-1\")",
       "longer than its field of 25"},
      {"(set-cable-var :current-shape-params '(:diameter \"6\"))",
       "(set-cable-var :current-shape-params '(:diameter 6 :min_str_dist 30))", "not a number"},
      {"(host-write-logical-table-cell *kro-points-table* :row 1 :column :seg_type :value :spline-arc)",
       "(kro-write-to-ltab 1 :seg_type :line)", "arc or a spline"},
      // Texts the reader refuses, or reads without: named as the cable holds them.
      {"(set-cable-var :part_rev (format nil \"B~AC\" (code-char 0)))", "(set-cable-var :part_rev \"B\")",
       "The revision \"B<NUL>C\" cannot be written in a BND file: it holds a NUL character"},
      {"(set-cable-var :conn1 (format nil \"pl~Aug\" (code-char 0)))", "(set-cable-var :conn1 \"plug\")",
       "The connector 1 \"pl<NUL>ug\" cannot be written in a BND file: it holds a NUL character"},
      {"(set-cable-var :conn1 \"nosuchplug\")", "(set-cable-var :conn1 \"plug\")",
       "that reads back as the cable: connector 1 \"nosuchplug\" is not in the connector catalog"},
  };
  std::string file = temp_file("refused.BND");
  for (const auto& [change, undo, reason] : cases) {
    step(change);
    EXPECT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "NIL") << change;
    EXPECT_FALSE(fs::exists(file)) << change;
    ASSERT_EQ(errors().size(), 1u) << change;
    EXPECT_NE(errors().front().find(reason), std::string::npos) << errors().front();
    host::message_log().clear();
    step(undo);
  }
  EXPECT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "T");
}

// A revision stored with a NUL in it is refused where the dialog writes the
// file, in the cable's words, and no file is written; mended in the dialog,
// the cable is written, and the dialog reads the file back without a word.
TEST_F(BndFile, TheDialogWritesOnlyAFileItReadsBack) {
  const std::string file = temp_file("nul.BND");
  build_typed("/nul", kTypedL, ":bend_rad 30 :part_rev \"B\"");
  step(
      "(let* ((cable (host-pathname-to-obj \"/nul\"))"
      "       (pl (copy-list (getf (get-kro-cable-attr cable :xform nil) :prop_list))))"
      "  (setf (getf pl :part_rev) (format nil \"B~AC\" (code-char 0)))"
      "  (host-add-item-attribute-values cable \"rigid_cable-data\" (list :prop_list pl) :attachment :contents))");
  runtime().feed("rigid_cable :cable_part \"/nul\"");
  ASSERT_TRUE(running());
  host::message_log().clear();
  runtime().feed(":write_bnd " + lisp_string(file));
  ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(host::message_log().texts(host::MessageKind::output));
  EXPECT_EQ(errors().front().rfind("The revision \"B<NUL>C\" cannot be written in a BND file: it holds a NUL", 0), 0u)
      << errors().front();
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(running());

  host::message_log().clear();
  runtime().feed(":part_rev \"C\" :write_bnd " + lisp_string(file));
  EXPECT_TRUE(errors().empty()) << errors().front();
  ASSERT_TRUE(fs::exists(file));
  runtime().feed(":bnd_file " + lisp_string(file));
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(field("part_rev"), "\"C\"");
  runtime().feed("cancel");
  EXPECT_FALSE(running());
}

// A valid shape record (lines 2 to 5), so that each case's own fault, from
// line 6 on, is what the reader meets.
const std::string kHead = std::string(52, '*') + "\nS\nRound\n(:diameter 6 :min_str_dist 30)\nXXX\n";
// A data line: x in columns 5 to 18, y in 19 to 32, z from 33 on.
std::string point_line(const char* x, const char* y, const char* z) {
  auto field = [](std::string s) { return std::string(14 - s.size(), ' ') + s; };
  return "     " + field(x) + field(y) + "    " + z + "\n";
}
// B: the part number in columns 4 to 28, the diameter (inches) from 33 on.
std::string b_line(const std::string& part, const char* diameter) {
  return "B\n    " + part + std::string(25 - part.size(), ' ') + "    " + diameter + "\n";
}
const std::string kPoint = point_line("1.0", "2.0", "3.0");

struct Malformed {
  std::string text;
  int line;
  const char* reason;
};

TEST_F(BndFile, AMalformedFileIsRefusedAtItsLineAndChangesNothing) {
  const Malformed cases[] = {
      {"", 1, "empty"},
      {"***\n", 1, "52 asterisks"},
      {std::string(52, '*') + " \n", 1, "52 asterisks"},
      {kHead + "P\n" + kPoint, 7, "ends inside the P record of line 6"},
      {std::string(52, '*') + "\nS\nRound\n(:diameter 6 :min_str_dist 30)\n", 4, "ends inside the S record"},
      {kHead + "R\n" + kPoint, 7, "ends inside the R record"},
      {kHead + "C\n  6\n", 7, "too short for the bend radius"},
      {kHead + "C\n        \n", 7, "bend radius is blank"},
      {kHead + "P\n" + kPoint + "     1.0\nXXX\n", 8, "too short for the y coordinate"},
      {kHead + "P\n" + kPoint + point_line("1.0", "", "3") + "XXX\n", 8, "y coordinate is blank"},
      {kHead + "C\n    abc\n", 7, "not a decimal number"},
      {kHead + "C\n    #.(quit)\n", 7, "not a decimal number"},
      {kHead + "C\n    1/2\n", 7, "not a decimal number"},
      {kHead + "C\n    6,5\n", 7, "not a decimal number"},
      {kHead + "C\n    NaN\n", 7, "not a decimal number"},
      {kHead + "C\n    inf\n", 7, "not a decimal number"},
      {kHead + "C\n    1e999\n", 7, "not a decimal number"},
      {kHead + "C\n    -1\n", 7, "bend radius is below 0"},
      {kHead + b_line("PN-7", "-0.25"), 7, "negative"},
      {kHead + b_line("Rev 2", "0.25"), 7, "part number before the revision is blank"},
      {kHead + "E\n             \n", 7, "too short for the connector name"},
      {kHead + "S\nRound\n#.(quit)\nXXX\n", 8, "not a list"},
      {kHead + "S\nRound\n(:diameter \"6\")\nXXX\n", 8, "not a decimal number"},
      {kHead + "S\nRound\n(diameter 6)\nXXX\n", 8, "not keywords and numbers"},
      {kHead + "S\nRound\n(:diameter 6\nXXX\n", 8, "not closed"},
      {kHead + "S\nRound\n(:diameter 6) x\nXXX\n", 8, "text after"},
      {kHead + "S\nRound\n(:diameter 6)\n#.(quit)\n", 9, "neither a decimal number nor XXX"},
      {kHead + "S\nNope\n(:diameter 6)\nXXX\n", 7, "no customization registered the shape \"Nope\""},
      {kHead + "S\nRound\n(:diameter 6 :width 3)\nXXX\n", 8, "has no parameter :WIDTH"},
      {kHead + "S\nRound\n(:min_str_dist 30)\nXXX\n", 8, "lack the size parameter :DIAMETER"},
      {kHead + "P\n" + kPoint + "XXX\nR\n" + kPoint + kPoint, 9, "the table has 1 row"},
      {std::string(52, '*') + "\nC\n    6\n", 3, "neither an S record nor a B record"},
      // Values that are finite as written but not once in mm, or that no
      // model or file can hold: refused before anything is applied.
      {kHead + "P\n" + kPoint + point_line("1e308", "0", "0") + "XXX\n", 8, "outside the working extent"},
      {kHead + "C\n    3.0\nP\n" + point_line("0", "-1e6", "0") + "XXX\n", 9, "outside the working extent"},
      {kHead + b_line("PN-7", "1e308"), 7, "cable diameter 1e308 in is too large"},
      {kHead + "C\n    1e300\n", 7, "bend radius is too large"},
      {kHead + "C\n    0.00001\n", 7, "bend radius is tighter than the narrowest section"},
      {kHead + "C\n    1e-300\n", 7, "bend radius is tighter than the narrowest section"},
      // The size refused by the catalog's range: the whole file is.
      {std::string(52, '*') + "\nS\nRound\n(:diameter 7 :min_str_dist 30)\nXXX\n", 4, "outside the catalog's range"},
      {std::string(52, '*') + "\n" + b_line("PN-7", "1.0"), 3, "outside the catalog's range"},
  };
  std::string file = temp_file("bad.BND");
  step(kDiameterShape);
  std::string before = run("(everything)");
  for (const Malformed& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(run("(let ((*kro-only-use-table-values* t)) (read-bnd " + lisp_string(file) + "))"), "NIL") << c.text;
    std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 1u) << c.text;
    std::string where = file + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(shown.front().rfind(where, 0), 0u) << shown.front() << "\n(expected " << where << ")";
    EXPECT_NE(shown.front().find(c.reason), std::string::npos) << shown.front();
    EXPECT_NE(shown.front().find("not read; nothing changed"), std::string::npos) << shown.front();
    EXPECT_EQ(run("(everything)"), before) << c.text;
    host::message_log().clear();
  }
}

// A point beyond the working extent is named as a person types points:
// x,y,z in the user's length unit, whatever unit the file is in.
TEST_F(BndFile, APointBeyondTheExtentIsNamedInTheUsersUnit) {
  std::string file = temp_file("far.BND");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << kHead + "C\n    3.0\nP\n" + point_line("0", "-1e6", "2.5") + "XXX\n";
  std::string before = run("(everything)");
  const std::pair<const char*, const char*> cases[] = {
      {":mm", ":9: the point 0,-1000000,2.5 lies outside the working extent"},
      {":inch", ":9: the point 0,-39370.0787401575,0.0984251969 lies outside the working extent"},
  };
  for (const auto& [units, text] : cases) {
    step(std::string("(host-set-user-units :length ") + units + ")");
    host::message_log().clear();
    EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "NIL");
    ASSERT_EQ(errors().size(), 1u) << units;
    EXPECT_NE(errors().front().find(text), std::string::npos) << errors().front();
  }
  step("(host-set-user-units :length :mm)");
  EXPECT_EQ(run("(everything)"), before);
}

TEST_F(BndFile, NoFileToReadIsRefusedWithoutChangingAnything) {
  std::string dir = fs::path(temp_file("x")).parent_path().string();
  std::string before = run("(everything)");
  const std::pair<std::string, const char*> cases[] = {
      {"", "No BND file name"}, {dir + "/missing.BND", "no such file"}, {dir, "a directory"}};
  for (const auto& [name, reason] : cases) {
    EXPECT_EQ(run("(read-bnd " + lisp_string(name) + ")"), "NIL");
    ASSERT_EQ(errors().size(), 1u) << name;
    EXPECT_NE(errors().front().find(reason), std::string::npos) << errors().front();
    host::message_log().clear();
  }
  EXPECT_EQ(run("(everything)"), before);
}

// A size of 0 or less is refused wherever it comes from: a file that gives one,
// in its S record or as the B record's diameter, is refused whole at that
// line, whether or not the catalog's values are enforced, and nothing changes.
TEST_F(BndFile, ASizeOfZeroRefusesTheWholeFile) {
  step(kDiameterShape);
  const Malformed cases[] = {
      {std::string(52, '*') + "\nS\nRound\n(:diameter 0 :min_str_dist 30)\nXXX\n", 4, "its \"Diameter\" is 0."},
      {std::string(52, '*') + "\nS\nFlat\n(:width 20 :height 0 :min_str_dist 20)\nXXX\n", 4, "its \"Height\" is 0."},
      {std::string(52, '*') + "\n" + b_line("PN-7", "0.0"), 3, "its diameter is 0."},
  };
  std::string file = temp_file("zero.BND");
  std::string before = run("(everything)");
  for (const char* enforced : {"nil", "t"}) {
    for (const Malformed& c : cases) {
      SCOPED_TRACE(c.text);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
      host::message_log().clear();
      EXPECT_EQ(run(std::string("(let ((*kro-only-use-table-values* ") + enforced + ")) (read-bnd " +
                    lisp_string(file) + "))"),
                "NIL");
      ASSERT_EQ(errors().size(), 1u);
      const std::string shown = errors().front();
      EXPECT_EQ(shown.rfind(file + ":" + std::to_string(c.line) + ": the size ", 0), 0u) << shown;
      EXPECT_NE(shown.find(std::string(" is refused: A cable's size must be greater than 0: ") + c.reason +
                           " (the file was not read; nothing changed)"),
                std::string::npos)
          << shown;
      EXPECT_EQ(run("(everything)"), before);
    }
  }
}

// A file without an S record is of the shape "Rigid-Cable-Diameters" at the B
// record's diameter, whatever shape the settings name; while that shape is
// not registered the file is refused, naming it.
TEST_F(BndFile, NoShapeRecordMeansTheDiameterShape) {
  std::string file = temp_file("noshape.BND");
  std::ofstream(file) << std::string(52, '*') << "\n" << b_line("PN-7", "0.25");
  ASSERT_EQ(run("*kro-default-shape-params*"), "(\"Round\" 1)");
  std::string before = run("(everything)");
  EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "NIL");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(), file +
                                  ":3: the file has no S record, and the default shape \"Rigid-Cable-Diameters\" "
                                  "is not registered: add an S record, or register that shape (the file was not "
                                  "read; nothing changed)");
  EXPECT_EQ(run("(everything)"), before);

  step(kDiameterShape);
  host::message_log().clear();
  ASSERT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "T") << errors().front();
  EXPECT_EQ(run("(list (get-kro-var :part_number) (get-cable-var :shape-uid) (get-cable-var :current-shape-params))"),
            "(\"PN-7\" \"Rigid-Cable-Diameters\" (:DIAMETER 6.35 :MIN_STR_DIST 30))");
}

// What a file of another system may rely on: CR line ends, blanks after a
// record letter, records in any order with a later one winning, a C record
// switching only the points after it (the R record's, not the P record's), the revision split off the part
// number, a default shape from the B diameter, and stray lines only warned about.
// Connector 2, which the file does not name, is one the file's size does not
// offer: it is replaced by none, in words. Connector 1, which it names, is
// not in the catalog of the file's shape: left out, named with its line.
TEST_F(BndFile, AForeignFileReadsAsItsRecordsSay) {
  step(kDiameterShape);
  step("(set-cable-var :conn2 \"plug\")");
  std::string file = temp_file("foreign.BND");
  auto crlf = [](const std::string& lines) {
    std::string out;
    for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  std::string text = crlf(std::string(52, '*') + "\n") + crlf("written by hand\n") + crlf("P \n") +
                     crlf(point_line("1.0", "0.0", "0.0")) + crlf(point_line("2.0", "0.0", "0.0")) +
                     crlf(point_line("2.0", "1.0", "0.0")) + crlf("XXX\n") + crlf("C\n") + crlf("    3.0\n") +
                     crlf("R\n") + crlf(point_line("0.0", "0.0", "0.0")) + crlf(point_line("50.0", "40.0", "0.0")) +
                     crlf(b_line("PN-42 Rev C", "0.25")) + crlf("E\n") + crlf("             plug\n");
  std::ofstream(file, std::ios::binary) << text;
  EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "T");
  EXPECT_EQ(run("(cable-now)"),
            "(\"PN-42 \" \"C\" 3.0 \"0000-0000\" \"0000-0000\" \"Rigid-Cable-Diameters\" (:DIAMETER 6.35 "
            ":MIN_STR_DIST 30.0) \"6.35\" 0.0 "
            "(((0.0 0.0 0.0) 3.0 :LINE) ((50.8 0.0 0.0) 3.0 :LINE) ((50.0 40.0 0.0) 3.0 :LINE)))");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(host::message_log().texts(host::MessageKind::message),
            (std::vector<std::string>{"Connector 2 \"plug\" is not offered for the size 6.35 of the shape "
                                      "Rigid-Cable-Diameters: the cable takes no connector until you choose "
                                      "another",
                                      file + ":16: connector 1 \"plug\" is not in the connector catalog of the shape "
                                             "Rigid-Cable-Diameters; that end takes no connector until you "
                                             "choose another"}));
  std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), file + ":2: a line outside any record was skipped");
}

// Small files, each with what it must give: the revision split off the part
// number ("Rev" searched first, then "REV", then "rev"), a radius below 2 in
// inches that leaves the points in inches, one from 2 on in mm switching the
// points after it to mm for good, and a later P record replacing an earlier.
TEST_F(BndFile, EachRecordTakesEffectAsItIsRead) {
  const std::string head = kHead;
  struct Case {
    std::string records;
    const char* form;
    const char* expected;
  };
  const Case cases[] = {
      {b_line("PN-42 Rev C", "0.25"), "(list (get-kro-var :part_number) (get-cable-var :part_rev))",
       "(\"PN-42 \" \"C\")"},
      {b_line("4711-0815 Rev B", "0.25"), "(list (get-kro-var :part_number) (get-cable-var :part_rev))",
       "(\"4711-0815 \" \"B\")"},
      {b_line("X-rev1-REV 2", "0.25"), "(list (get-kro-var :part_number) (get-cable-var :part_rev))",
       "(\"X-rev1-\" \"2\")"},
      {b_line("PN-9", "0.25"), "(list (get-kro-var :part_number) (get-cable-var :part_rev))",
       "(\"PN-9\" \"2\")"},  // the revision the case before gave stays
      {"C\n    0.25\nP\n" + point_line("1", "0", "0") + point_line("2", "0", "0") + "XXX\n",
       "(list (get-cable-var :bend_rad) (mapcar #'xyz (mapcar #'car (create-points-rad-list))))",
       "(6.35 ((25.4 0.0 0.0) (50.8 0.0 0.0)))"},
      {"C\n    3.0\nC\n    0.5\nP\n" + point_line("1", "0", "0") + point_line("2", "0", "0") + "XXX\n",
       "(list (get-cable-var :bend_rad) (mapcar #'xyz (mapcar #'car (create-points-rad-list))))",
       "(12.7 ((1.0 0.0 0.0) (2.0 0.0 0.0)))"},
      {"P\n" + point_line("9", "9", "9") + point_line("8", "8", "8") + "XXX\nC\n    5\nP\n" +
           point_line("1", "0", "0") + point_line("2", "0", "0") + "XXX\n",
       "(mapcar #'xyz (mapcar #'car (create-points-rad-list)))", "((1.0 0.0 0.0) (2.0 0.0 0.0))"},
      // A written -0 is 0: no negative zero reaches the points.
      {"C\n    5\nP\n" + point_line("-0", "-0.0", "-0") + point_line("2", "-0.0", "-0") + "XXX\n",
       "(mapcar (lambda (r) (let ((p (car r))) (mapcar #'float-sign (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))) "
       "(create-points-rad-list))",
       "((1.0 1.0 1.0) (1.0 1.0 1.0))"},
  };
  std::string file = temp_file("records.BND");
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << head << c.records;
    ASSERT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "T") << c.records << errors().front();
    EXPECT_EQ(run(c.form), c.expected) << c.records;
  }
}

// Damaged copies of a written file (bytes changed, lines cut or doubled,
// with a fixed seed): each is read whole or refused with one message naming
// a line of it, and a refused one changes nothing.
TEST_F(BndFile, ADamagedFileIsReadWholeOrNotAtAll) {
  std::string file = temp_file("good.BND"), damaged = temp_file("damaged.BND");
  ASSERT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "T");
  std::ifstream in(file, std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 random(19);
  const std::string bytes = "0123456789.-+eE #(:)XPSRC\r\n\t,/a";
  int refused = 0;
  for (int i = 0; i < 150; ++i) {
    std::string text = good;
    for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n && !text.empty(); ++k) {
      std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = bytes[random() % bytes.size()];
          break;
        case 1:
          text.erase(at, 1 + random() % 12);
          break;
        default:
          text.insert(at, text.substr(at, 1 + random() % 40));
          break;
      }
    }
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << text;
    std::string before = run("(everything)");
    host::message_log().clear();
    std::string read = run("(read-bnd " + lisp_string(damaged) + ")");
    ASSERT_TRUE(read == "T" || read == "NIL") << read << "\n" << text;
    if (read == "T") continue;
    ++refused;
    ASSERT_EQ(errors().size(), 1u) << text;
    std::string message = errors().front();
    ASSERT_EQ(message.rfind(damaged + ":", 0), 0u) << message;
    long line = std::strtol(message.c_str() + damaged.size() + 1, nullptr, 10);
    long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    EXPECT_TRUE(line >= 1 && line <= lines) << message << "\n" << text;
    EXPECT_EQ(run("(everything)"), before) << text;
  }
  EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------- through the dialog

using namespace host::dialogs;

using test::set_main_dialog_run;

// The main dialog's fields a file fills or resets, and bnd_file with its
// handler; OK shows the fields' values.
void declare_bnd_fields() {
  DialogDecl d;
  d.name = "tst_bnd";
  d.package = "LUMO-CABLES";
  for (const char* v : {"part_number", "part_rev", "cable_dia_vals", "conn1", "conn2", "conn1_col", "conn2_col",
                        "cable_col", "conn1_rot", "conn2_rot", "shape_rot"})
    d.add(v, UiType::toggle_data, ValueType::string);
  d.add("bend_rad", UiType::toggle_data, ValueType::length);
  VarDecl& file = d.add("bnd_file", UiType::toggle_data, ValueType::string);
  file.after_input = [](DialogRun&) { lisp::call_checked(lisp::symbol("DD-AFTER-INPUT-BND_FILE", "LUMO-CABLES"), {}); };
  d.start = [](DialogRun& run) { set_main_dialog_run(&run); };
  d.cleanup = [](DialogRun&) { set_main_dialog_run(nullptr); };
  d.ok_action = [](DialogRun& run) {
    host::message_log().add(host::MessageKind::output, lisp::prin1(run.values_plist()));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}

TEST_F(BndFile, TheDialogShowsWhatTheFileGaveAndGoesOnAfterARefusal) {
  declare_bnd_fields();
  step("(progn (defvar *builds* 0) (defun need-cable-build (on) (when on (incf *builds*))))");
  std::string file = temp_file("dialog.BND"), bad = temp_file("bad.BND");
  ASSERT_EQ(run("(write-bnd-file " + lisp_string(file) + ")"), "T");
  // Finite as written, infinite once in mm: refused before anything changes.
  std::ofstream(bad) << kHead << b_line("PN-9", "1e308") << "P\n" << kPoint << point_line("1e308", "0", "0") << "XXX\n";
  std::string cable = run("(cable-now)");
  step("(progn (lay-out '((0 0 0) (50 0 0))) (kro-set-default-shape \"Flat\" 0) (set-cable-var :bend_rad 1))");

  // A refused file, then no file at all: nothing changes, the dialog goes on.
  std::string before = run("(everything)"), before_rounded = run("(r6 (everything))");
  runtime().feed("tst_bnd :bnd_file " + lisp_string(bad) + " :bnd_file \"\"");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("not read; nothing changed"), std::string::npos) << errors().front();
  EXPECT_EQ(run("(everything)"), before);
  EXPECT_EQ(run("*builds*"), "0");

  // A clean file whose applying fails half-way all the same: put back whole.
  struct Restore {
    ~Restore() {
      step("(setf (symbol-function 'turn-cable-points-feedback-on) (get 'turn-cable-points-feedback-on :real))");
    }
  } restore;
  step(
      "(progn (setf (get 'turn-cable-points-feedback-on :real) (symbol-function 'turn-cable-points-feedback-on))"
      " (defun turn-cable-points-feedback-on (&rest r) (declare (ignore r)) (error \"no preview\")))");
  host::message_log().clear();
  runtime().feed(":bnd_file " + lisp_string(file));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("not read, nothing changed: no preview"), std::string::npos) << errors().front();
  EXPECT_EQ(run("(r6 (everything))"), before_rounded);  // the table's numbers come back as floats
  EXPECT_EQ(run("*builds*"), "0");
  step("(setf (symbol-function 'turn-cable-points-feedback-on) (get 'turn-cable-points-feedback-on :real))");

  host::message_log().clear();
  runtime().feed(":bnd_file " + lisp_string(file) + " complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(cable-now)"), cable);
  EXPECT_EQ(run("*builds*"), "1");
  std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
  ASSERT_FALSE(out.empty());
  std::string fields = out.back();
  for (const std::string& shown :
       {std::string(":PART_NUMBER \"PN-1\""), std::string(":PART_REV \"B\""), std::string(":CABLE_DIA_VALS \"6\""),
        std::string(":CONN1 \"plug\""), std::string(":CONN2 \"0000-0000\""), std::string(":BEND_RAD 30"),
        std::string(":CONN1_ROT 0"), std::string(":SHAPE_ROT 0"), ":CONN1_COL " + run("*kro-conn1-color*")})
    EXPECT_NE(fields.find(shown), std::string::npos) << shown << " in " << fields;
  EXPECT_NE(host::message_log().texts(host::MessageKind::output).front().find("Finished Reading BND file"),
            std::string::npos);
}

}  // namespace

// ---------------------------------------------------------------- values left out

namespace left_out {

// A file with every record, so that what it gives does not hang on the cable
// it is read into. Lines: 7 connector 1, 9 connector 2, 11 to 13 the shape,
// 15 on the points, then XXX and what follows it.
struct WholeFile {
  std::string conn1 = "plug", conn2 = "0000-0000";
  std::string shape = "Round\n(:diameter 6 :min_str_dist 30)\nXXX\n";
  std::string points = point_line("0", "0", "0") + point_line("100", "0", "0") + point_line("100", "100", "0");
  std::string after;
  std::string text() const {
    return std::string(52, '*') + "\n" + b_line("PN-7", "0.25") + "C\n    30\nE\n             " + conn1 +
           "\nG\n             " + conn2 + "\nS\n" + shape + "P\n" + points + "XXX\n" + after;
  }
};

WholeFile with(void (*change)(WholeFile&)) {
  WholeFile f;
  change(f);
  return f;
}

}  // namespace left_out

// A value the dialog refuses when it is typed, which the rest of the file
// does without, is left out alone: the file reads as the same file with that
// value taken out (or its end given no connector, or the profile not turned)
// reads, and one message names the file's line and the value, while the
// dialog goes on. A value whose loss would change the rest (a bend radius, a
// size, a shape, a point beyond the working extent) refuses the whole file:
// AMalformedFileIsRefusedAtItsLineAndChangesNothing.
TEST_F(BndFile, AValueTheDialogRefusesIsLeftOutAloneAndNamed) {
  using left_out::WholeFile;
  using left_out::with;
  struct Case {
    const char* kind;
    WholeFile bad, same;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"connector 1 no catalog holds", with([](WholeFile& f) { f.conn1 = "nosuchplug"; }),
       with([](WholeFile& f) { f.conn1 = "0000-0000"; }), 7,
       "connector 1 \"nosuchplug\" is not in the connector catalog of the shape Round; that end takes "
       "no connector until you choose another"},
      {"connector 2 not for the file's size", with([](WholeFile& f) {
         f.conn1 = "0000-0000";
         f.conn2 = "plug";
         f.shape = "Round\n(:diameter 7 :min_str_dist 30)\nXXX\n";
       }),
       with([](WholeFile& f) {
         f.conn1 = "0000-0000";
         f.shape = "Round\n(:diameter 7 :min_str_dist 30)\nXXX\n";
       }),
       9, "connector 2 \"plug\" is not in the connector catalog of the shape Round for the size 7; that end"},
      {"connector of a shape without a connector catalog",
       with([](WholeFile& f) { f.shape = "Flat\n(:width 20 :height 2 :min_str_dist 20)\nXXX\n"; }),
       with([](WholeFile& f) {
         f.conn1 = "0000-0000";
         f.shape = "Flat\n(:width 20 :height 2 :min_str_dist 20)\nXXX\n";
       }),
       7, "connector 1 \"plug\" is not in the connector catalog of the shape Flat; that end"},
      {"a point at the place of the one before", with([](WholeFile& f) {
         f.points = point_line("0", "0", "0") + point_line("100", "0", "0") + point_line("100", "0", "0") +
                    point_line("100", "100", "0");
       }),
       WholeFile{}, 17, "the point 100,0,0 already exists at row 2; the point was left out"},
      {"a new first end at the place of the second point",
       with([](WholeFile& f) { f.after = "R\n" + point_line("100", "0", "0") + point_line("100", "100", "50"); }),
       with([](WholeFile& f) {
         f.points = point_line("0", "0", "0") + point_line("100", "0", "0") + point_line("100", "100", "50");
       }),
       20, "the point 100,0,0 already exists at row 2; the point was left out"},
      {"a new last end at the place of the point before it",
       with([](WholeFile& f) { f.after = "R\n" + point_line("0", "0", "5") + point_line("100", "0", "0"); }),
       with([](WholeFile& f) {
         f.points = point_line("0", "0", "5") + point_line("100", "0", "0") + point_line("100", "100", "0");
       }),
       21, "the point 100,0,0 already exists at row 2; the point was left out"},
      {"a shape rotation the cable cannot keep",
       with([](WholeFile& f) { f.shape = "Round\n(:diameter 6 :min_str_dist 30)\n1e300\n"; }), WholeFile{}, 13,
       "the shape rotation is refused: the angle "},
  };
  declare_bnd_fields();
  std::string same = temp_file("same.BND"), bad = temp_file("bad.BND");
  const std::string change =
      "(progn (clear-cable-points) (kro-set-default-shape \"Flat\" 0) (set-cable-var :bend_rad 1)"
      " (set-cable-var :conn1 nil) (set-cable-var :conn2 nil) (set-cable-var :shape_rot 1))";
  runtime().feed("tst_bnd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::ofstream(same, std::ios::binary | std::ios::trunc) << c.same.text();
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bad.text();
    host::message_log().clear();
    runtime().feed(":bnd_file " + lisp_string(same));
    ASSERT_TRUE(host::message_log().texts(host::MessageKind::message).empty())
        << host::message_log().texts(host::MessageKind::message).front();
    ASSERT_TRUE(errors().empty()) << errors().front();
    std::string expected = run("(cable-now)");

    step(change);
    host::message_log().clear();
    runtime().feed(":bnd_file " + lisp_string(bad));
    EXPECT_TRUE(errors().empty()) << errors().front();
    std::vector<std::string> said = host::message_log().texts(host::MessageKind::message);
    ASSERT_EQ(said.size(), 1u);
    std::string where = bad + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(said.front().rfind(where, 0), 0u) << said.front() << "\n(expected " << where << ")";
    EXPECT_NE(said.front().find(c.says), std::string::npos) << said.front();
    std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.back().find("Finished Reading BND file"), std::string::npos) << out.back();
    EXPECT_EQ(run("(cable-now)"), expected);
    EXPECT_TRUE(running());
  }
  // An R record on the table as it stands (no P record): the end at the
  // place of its neighbour in the table is left out, the other one taken.
  runtime().feed(":bnd_file " + lisp_string(same));
  std::ofstream(bad, std::ios::binary | std::ios::trunc)
      << kHead + "C\n    30\nR\n" + point_line("100", "0", "0") + point_line("100", "100", "50");
  host::message_log().clear();
  runtime().feed(":bnd_file " + lisp_string(bad));
  EXPECT_EQ(host::message_log().texts(host::MessageKind::message),
            std::vector<std::string>{bad + ":9: the point 100,0,0 already exists at row 2; the point was left out"});
  EXPECT_EQ(run("(mapcar #'xyz (mapcar #'car (create-points-rad-list)))"),
            "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 50.0))");
  EXPECT_TRUE(running());
  runtime().feed("cancel");
}

// A part number or revision no model can hold is refused where the file
// names it, in words that show it, and the file is not read.
TEST_F(BndFile, ATextNoModelHoldsRefusesTheFileAtItsLine) {
  step(kDiameterShape);
  const std::pair<std::string, const char*> cases[] = {
      {std::string("PN") + '\0' + "34", "the part number \"PN<NUL>34\" cannot be kept: it holds a NUL character"},
      {"PN-7 Rev \xED\xA0\x80",
       "the revision \"<half of a pair D800>\" cannot be kept: it holds half of a UTF-16 pair"},
  };
  const std::string file = temp_file("texts.BND");
  const std::string before = run("(everything)");
  for (const auto& [number, told] : cases) {
    SCOPED_TRACE(told);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(52, '*') << "\n" << b_line(number, "0.25");
    host::message_log().clear();
    EXPECT_EQ(run("(read-bnd " + lisp_string(file) + ")"), "NIL");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().front().rfind(file + ":3: " + told, 0), 0u) << errors().front();
    EXPECT_EQ(run("(everything)"), before);
  }
}
