// Sizes the modeler cannot draw a section with (a measure of 0, below the
// narrowest section, beyond the working extent) and negative lengths are
// refused alike wherever a size enters the cable: typed into the main dialog,
// read from a bend-data file, given to the build, set as the default shape,
// read from a stored cable, picked in the catalog. Each refusal says why in
// the cable's words and changes nothing; a good size is still taken.
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defvar *wire* nil)
(defun cable-now ()
  (list *cable-vars* (get-kro-var :part_number) (create-points-rad-list) *kro-default-shape-params*))
(defun stored-cable (name params)
  (create_part :owner "/" :name name)
  (let ((part (host-pathname-to-obj (format nil "/~A" name))))
    (host-attach-item-attribute part "rigid_cable-data" :attachment :contents
      :values (list :prop_list (list :shape-uid "Round" :current-shape-params params :cable_dia "6" :bend_rad 30)
                    :points nil))
    part))
)LISP";

// One bad size: as typed (user units, mm here), as shape parameters (mm), and
// the reason every entry gives.
struct BadSize {
  const char* typed;
  const char* params;
  const char* reason;
};

const BadSize kBadSizes[] = {
    {"1e-6", "(:diameter 1d-6 :min_str_dist 30)",
     "A cable's section must measure at least 0.001 mm for the modeler to draw it: its \"Diameter\" is 1e-6 mm."},
    {"1e-300", "(:diameter 1d-300 :min_str_dist 30)",
     "A cable's section must measure at least 0.001 mm for the modeler to draw it: its \"Diameter\" is 1e-300 mm."},
    {"0.000999", "(:diameter 0.000999d0 :min_str_dist 30)",
     "A cable's section must measure at least 0.001 mm for the modeler to draw it: its \"Diameter\" is 0.000999 mm."},
    {"0", "(:diameter 0 :min_str_dist 30)", "A cable's size must be greater than 0: its \"Diameter\" is 0."},
    {"-6", "(:diameter -6 :min_str_dist 30)", "A cable's size must be greater than 0: its \"Diameter\" is -6."},
    {"1e300", "(:diameter 1d300 :min_str_dist 30)",
     "A cable's size must stay within the modeler's working extent (the modeler works within 1000000 mm of "
     "the origin): its \"Diameter\" is 1e300 mm."},
    {"6 -30", "(:diameter 6 :min_str_dist -30)",
     "A cable's size cannot hold a negative length: its \"Min. straight\" is -30 mm."},
    {"6 -1e-300", "(:diameter 6 :min_str_dist -1d-300)",
     "A cable's size cannot hold a negative length: its \"Min. straight\" is -1e-300 mm."},
    {"6 2e6", "(:diameter 6 :min_str_dist 2d6)",
     "A cable's size must stay within the modeler's working extent (the modeler works within 1000000 mm of "
     "the origin): its \"Min. straight\" is 2000000 mm."},
};

std::string temp_file(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("size_limits_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

// The catalog row of shape parameters: "(:diameter 0 :min_str_dist 30)" is "(0 30)".
std::string catalog_row(const std::string& params) {
  std::string row;
  std::size_t at = 0;
  while ((at = params.find_first_not_of(" ()", at)) != std::string::npos) {
    std::size_t end = params.find_first_of(" ()", at);
    std::string token = params.substr(at, end - at);
    if (token[0] != ':') row += (row.empty() ? "" : " ") + token;
    at = end;
  }
  return "(" + row + ")";
}

class SizeLimits : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers, "(kro-set-default-shape \"Round\" 1)");
    step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0))))");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }

  // Runs an entry with one size; expects it refused with exactly one message
  // that holds the reason, and the cable, the model and the defaults as
  // they were.
  void expect_refused(const BadSize& size, const std::function<void()>& entry, const std::string& before,
                      const char* state_form) {
    host::message_log().clear();
    entry();
    std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find(size.reason), std::string::npos) << shown.front();
    // The cable's words: no host function named, no Lisp printing.
    EXPECT_EQ(shown.front().find("HOST-"), std::string::npos) << shown.front();
    EXPECT_EQ(run(state_form), before);
    EXPECT_EQ(run("(host-model-digest)"), digest_);
  }
  // The first error shown, or "" (a failed step leaves none).
  static std::string first_error() { return errors().empty() ? std::string() : errors().front(); }
  std::string digest_;
};

// The main dialog's size field refuses the size it is typed with and keeps
// the one it had; a good size is taken.
TEST_F(SizeLimits, ATypedSizeIsRefusedInWords) {
  runtime().feed("rigid_cable \"/typed\" 0,0,0 100,0,0 100,100,0");
  const char* state = "(list *cable-vars* pers::ext-rigid_cable-cable_dia_vals)";
  std::string before = run(state);
  digest_ = run("(host-model-digest)");
  for (const BadSize& size : kBadSizes) {
    SCOPED_TRACE(size.typed);
    expect_refused(
        size, [&] { runtime().feed(std::string(":cable_dia_vals \"") + size.typed + "\""); }, before, state);
  }
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"8\"");
  EXPECT_TRUE(errors().empty()) << first_error();
  EXPECT_EQ(run("(list (get-cable-var :current-shape-params) (get-cable-var :cable_dia))"),
            "((:DIAMETER 8 :MIN_STR_DIST 40) \"8\")");
  runtime().feed("cancel");
}

// The narrowest section is judged in mm and told in the user's units: in
// inches, 0.00004 in (1.016e-3 mm) is taken and 0.00001 in refused.
TEST_F(SizeLimits, TheLimitIsToldInTheUsersUnits) {
  step("(host-set-user-units :length :inch)");
  EXPECT_EQ(run("(multiple-value-list (is-cable-data-valid \"Round\" \"0.00001\"))"),
            "(:ERROR \"A cable's section must measure at least 3.93700787401575e-5 in for the modeler to draw it: its "
            "\\\"Diameter\\\" is 1e-5 in.\")");
  EXPECT_EQ(run("(multiple-value-list (is-cable-data-valid \"Round\" \"0.00004\"))"), "(:OK)");
  EXPECT_EQ(run("(multiple-value-list (is-cable-data-valid \"Round\" \"0.04 -0.5\"))"),
            "(:ERROR \"A cable's size cannot hold a negative length: its \\\"Min. straight\\\" is -0.5 in.\")");
}

// A refusal names a column as the catalog's window heads it, and a column
// registered without a title in words, never by its identifier.
TEST_F(SizeLimits, AColumnIsNamedByItsTitleOrInWords) {
  step(
      "(kro-register-cable \"Bare\" :function 'draw-round-cable :columns '(:diameter :min_str_dist)"
      " :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm) :contents '((6 30)))");
  // Each form shows its refusal.
  const std::pair<const char*, const char*> cases[] = {
      {"(host-display-error (nth-value 1 (is-cable-data-valid \"Round\" \"6 -30\")))",
       "A cable's size cannot hold a negative length: its \"Min. straight\" is -30 mm."},
      {"(host-display-error (nth-value 1 (is-cable-data-valid \"Flat\" \"20 0\")))",
       "A cable's size must be greater than 0: its \"Height\" is 0."},
      {"(host-display-error (nth-value 1 (is-cable-data-valid \"Bare\" \"6 -30\")))",
       "A cable's size cannot hold a negative length: its min str dist is -30 mm."},
      {"(host-display-error (nth-value 1 (is-cable-data-valid \"Bare\" \"0\")))",
       "A cable's size must be greater than 0: its diameter is 0."},
      {"(kro-build-rigid-cable \"/built\" :wire-feedback *wire* :shape-params '(:uid \"Flat\" :params (:width 20 "
       ":height \"2\" :min_str_dist 20)))",
       "Supplied :shape-params returned error 'the size's \"Height\" must be a number'"},
  };
  for (const auto& [form, text] : cases) {
    SCOPED_TRACE(form);
    host::message_log().clear();
    run(form);
    EXPECT_EQ(errors(), std::vector<std::string>{text});
  }
}

// A bend-data file whose S record (or B record) gives such a size is refused
// whole, at that line: nothing is applied and nothing says it was read.
TEST_F(SizeLimits, ABendDataFileWithSuchASizeIsRefusedWhole) {
  std::string file = temp_file("size.BND");
  const char* state = "(cable-now)";
  std::string before = run(state);
  digest_ = run("(host-model-digest)");
  auto write = [&](const std::string& params) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::string(52, '*') << "\nC\n    30.0\nP\n     0.0           0.0           0.0\n"
        << "     100.0         0.0           0.0\nXXX\nS\nRound\n"
        << params << "\nXXX\n";
  };
  for (const BadSize& size : kBadSizes) {
    SCOPED_TRACE(size.params);
    // A file's exponent marker is "e".
    std::string params = size.params;
    for (std::size_t i = 1; i < params.size(); ++i)
      if (params[i] == 'd' && std::isdigit(static_cast<unsigned char>(params[i - 1]))) params[i] = 'e';
    write(params);
    expect_refused(
        size, [&] { EXPECT_EQ(run("(read-bnd \"" + file + "\")"), "NIL"); }, before, state);
    // The size as the file wrote it: 1e-300 and 1e300 stay so.
    EXPECT_EQ(first_error().rfind(file + ":10: the size " + params + " of the shape \"Round\" is refused: ", 0), 0u)
        << first_error();
    EXPECT_NE(first_error().find("(the file was not read; nothing changed)"), std::string::npos);
    for (const std::string& text : host::message_log().texts(host::MessageKind::output))
      EXPECT_EQ(text.find("Finished Reading"), std::string::npos) << text;
  }
  // The B record's diameter (inches) of a file without an S record.
  step(
      "(kro-register-cable \"Rigid-Cable-Diameters\" :function 'draw-round-cable"
      " :columns '(:diameter :min_str_dist) :displaycolumns '(:diameter)"
      " :types '(:length :length) :units '(:mm :mm) :contents '((6.35 30)))");
  before = run(state);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << std::string(52, '*') << "\nB\n    PN-7                         1e-300\n";
  expect_refused(
      {"", "", "its diameter is 2.54e-299 mm."}, [&] { EXPECT_EQ(run("(read-bnd \"" + file + "\")"), "NIL"); }, before,
      state);
  EXPECT_EQ(first_error().rfind(file + ":3: the size 1e-300 in of the shape \"Rigid-Cable-Diameters\" is refused: ", 0),
            0u)
      << first_error();

  host::message_log().clear();
  write("(:diameter 8 :min_str_dist 40)");
  EXPECT_EQ(run("(read-bnd \"" + file + "\")"), "T") << first_error();
  EXPECT_EQ(run("(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params) (get-cable-var :cable_dia))"),
            "(\"Round\" (:DIAMETER 8.0 :MIN_STR_DIST 40.0) \"8\")");
}

// The build refuses the size it is given before it changes the model, judged
// on the values given (a size text would show 1e-300 as 0).
TEST_F(SizeLimits, TheBuildRefusesSuchASize) {
  const char* state = "(cable-now)";
  std::string before = run(state);
  digest_ = run("(host-model-digest)");
  for (const BadSize& size : kBadSizes) {
    SCOPED_TRACE(size.params);
    expect_refused(
        size,
        [&] {
          EXPECT_EQ(run(std::string("(kro-build-rigid-cable \"/built\" :wire-feedback *wire* "
                                    ":shape-params '(:uid \"Round\" :params ") +
                        size.params + "))"),
                    "NIL");
        },
        before, state);
    EXPECT_EQ(first_error(), std::string("Supplied :shape-params returned error '") + size.reason + "'");
  }
  host::message_log().clear();
  EXPECT_NE(run("(kro-build-rigid-cable \"/built\" :wire-feedback *wire* "
                ":shape-params '(:uid \"Round\" :params (:diameter 8 :min_str_dist 40)))"),
            "NIL")
      << first_error();
  EXPECT_GT(number("(host-inq-part-volume \"/built\")"), 0);
}

// A catalog row the modeler cannot draw is neither the default shape's size
// nor taken when picked: the default, the cable and the model stay; the
// shape's good row is taken either way.
TEST_F(SizeLimits, ACatalogRowOfSuchASizeIsNoDefaultAndIsNotPicked) {
  const char* state = "(cable-now)";
  int n = 0;
  for (const BadSize& size : kBadSizes) {
    SCOPED_TRACE(size.params);
    std::string uid = "Odd" + std::to_string(n++);
    step("(kro-register-cable \"" + uid +
         "\" :function 'draw-round-cable :columns '(:diameter :min_str_dist) :displaycolumns '(:diameter)"
         " :columnnames '(\"Diameter\" \"Min. straight\")"
         " :types '(:length :length) :units '(:mm :mm) :contents '(" +
         catalog_row(size.params) + " (6 30)))");
    step("(kro-set-default-shape \"Round\" 1)");
    std::string before = run(state);
    digest_ = run("(host-model-digest)");
    expect_refused(
        size,
        [&] {
          std::string answer = run("(kro-set-default-shape \"" + uid + "\" 0)");
          std::string printed = "\"";  // the message as Lisp prints a string
          for (char c : first_error()) printed += std::string(c == '"' || c == '\\' ? "\\" : "") + c;
          EXPECT_EQ(answer, printed + "\"");
        },
        before, state);
    EXPECT_EQ(first_error().rfind("The shape " + uid + " cannot be the default at its size of row 0: ", 0), 0u)
        << first_error();
    // The row picked in the size table while no main dialog runs.
    step("(kro-set-shape \"" + uid + "\")");
    std::string params = run("(get-cable-var :current-shape-params)");
    expect_refused(
        size,
        [&] {
          step(
              "(host-set-display-table-selection \"KRO-SHAPE-DT\" :row 0 :callaction nil)"
              "(kro-get-cabledata-selection)");
        },
        params, "(get-cable-var :current-shape-params)");
    host::message_log().clear();
    step("(host-set-display-table-selection \"KRO-SHAPE-DT\" :row 1 :callaction nil) (kro-get-cabledata-selection)");
    EXPECT_EQ(run("(get-cable-var :current-shape-params)"), "(:DIAMETER 6 :MIN_STR_DIST 30)");
    EXPECT_TRUE(errors().empty()) << first_error();
  }
  host::message_log().clear();
  EXPECT_EQ(run("(progn (kro-set-default-shape \"Odd0\" 1) (list *kro-default-shape-params* "
                "(get-cable-var :current-shape-params) (get-cable-var :cable_dia)))"),
            "((\"Odd0\" 1) (:DIAMETER 6 :MIN_STR_DIST 30) \"6\")");
}

// Sizes inside every limit that the shape's own function still does not
// draw (examples/customize.lsp's flat cable): one it refuses with its
// message, one it fails on inside the host (its two straight sides collapse
// to points). Rows of the shape's catalog, so a pick offers them too.
struct UndrawnSize {
  const char* typed;
  const char* params;
  const char* reason;
};

const UndrawnSize kUndrawnSizes[] = {
    {"2 3", "(:width 2 :height 3 :min_str_dist 20)", "The values are outside the catalog's range."},
    {"2.000000001 2", "(:width 2.000000001 :height 2 :min_str_dist 20)",
     "The shape \"Flat\" cannot draw its section at the size 2.000000001 2: enter another size, or pick one of the "
     "shape's catalog sizes."},
};

constexpr const char* kFlatWithUndrawnRows =
    "(kro-register-cable \"Flat\" :display-name \"Flat cable\" :function 'draw-flat-cable :allow-spline nil"
    " :columns '(:width :height :min_str_dist) :columnnames '(\"Width\" \"Height\" \"Min. straight\")"
    " :displaycolumns '(:width :height) :types '(:length :length :length) :units '(:mm :mm :mm)"
    " :contents '((2 3 20) (2.000000001d0 2 20) (20 2 20)))";

class UndrawnSizes : public SizeLimits {
 protected:
  void SetUp() override {
    SizeLimits::SetUp();
    step(kFlatWithUndrawnRows);
    host::message_log().clear();
  }
  // The one message shown holds the reason, in the cable's words.
  static void expect_told(const UndrawnSize& size) {
    std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find(size.reason), std::string::npos) << shown.front();
    EXPECT_EQ(shown.front().find("HOST-"), std::string::npos) << shown.front();
  }
};

// Typed into the size field, picked in the size table (with the dialog and
// without it), read from a bend-data file: refused in the cable's words,
// nothing changed, the dialog goes on, and a good size is then taken and built.
TEST_F(UndrawnSizes, TheShapeFunctionJudgesEverySizeThatEnters) {
  step("(kro-set-default-shape \"Flat\" 2)");
  runtime().feed("rigid_cable \"/flat\" 0,0,0 100,0,0 100,100,0");
  const char* state = "(list *cable-vars* pers::ext-rigid_cable-cable_dia_vals)";
  std::string before = run(state);
  digest_ = run("(host-model-digest)");
  std::string file = temp_file("undrawn.BND");
  int row = 0;
  for (const UndrawnSize& size : kUndrawnSizes) {
    SCOPED_TRACE(size.typed);
    host::message_log().clear();
    runtime().feed(std::string(":cable_dia_vals \"") + size.typed + "\"");
    expect_told(size);
    // The picked row reaches the dialog as typed text.
    host::message_log().clear();
    runtime().feed(":cable_dia_vals");
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(row++) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
    expect_told(size);
    host::message_log().clear();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(52, '*') << "\nS\nFlat\n"
                                                            << size.params << "\nXXX\n";
    runtime().feed(":bnd_file \"" + file + "\"");
    expect_told(size);
    EXPECT_EQ(first_error(), file + ":4: the size " + size.params + " of the shape \"Flat\" is refused: " +
                                 size.reason + " (the file was not read; nothing changed)");
    for (const std::string& text : host::message_log().texts(host::MessageKind::output))
      EXPECT_EQ(text.find("Finished Reading"), std::string::npos) << text;
    EXPECT_EQ(run(state), before);
    EXPECT_EQ(run("(host-model-digest)"), digest_);
    ASSERT_FALSE(runtime().running().empty());
  }
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"4 2\"");
  double length = number("(get-cable-length)");
  runtime().feed("complete");
  EXPECT_TRUE(errors().empty()) << first_error();
  EXPECT_TRUE(runtime().running().empty());
  // The section is a 4 x 2 slot: the volume is its area times the path length.
  EXPECT_NEAR(number("(host-inq-part-volume \"/flat\")"), (2 * 2 + M_PI) * length, 1e-3);
}

// Without the dialog: the row picked in the size table, the build given the
// size, and the shape preview drawn at it; each is refused in words and
// changes nothing of the model (nor the pick and the preview of the cable);
// the good size builds.
TEST_F(UndrawnSizes, NoCallOfTheShapeFunctionShowsItsFailureRaw) {
  step("(kro-set-default-shape \"Flat\" 2)");
  const char* state = "(cable-now)";
  int row = 0;
  for (const UndrawnSize& size : kUndrawnSizes) {
    SCOPED_TRACE(size.typed);
    step("(kro-preview-shape)");
    std::string before = run(state);
    digest_ = run("(host-model-digest)");
    host::message_log().clear();
    step("(host-set-display-table-selection \"KRO-SHAPE-DT\" :row " + std::to_string(row++) +
         " :callaction nil) (kro-get-cabledata-selection)");
    expect_told(size);
    EXPECT_EQ(run(state), before);
    host::message_log().clear();
    EXPECT_EQ(run(std::string("(kro-build-rigid-cable \"/built\" :wire-feedback *wire* :shape-params '(:uid \"Flat\" "
                              ":params ") +
                  size.params + "))"),
              "NIL");
    expect_told(size);
    EXPECT_EQ(run("(host-model-digest)"), digest_);
    before = run(state);
    host::message_log().clear();
    EXPECT_EQ(run(std::string("(kro-preview-shape :shape-params '") + size.params + ")"), "NIL");
    expect_told(size);
    EXPECT_EQ(run(state), before);
  }
  host::message_log().clear();
  EXPECT_NE(run("(kro-build-rigid-cable \"/built\" :wire-feedback *wire* "
                ":shape-params '(:uid \"Flat\" :params (:width 20 :height 2 :min_str_dist 20)))"),
            "NIL")
      << first_error();
  EXPECT_NEAR(number("(host-inq-part-volume \"/built\")"), (18 * 2 + M_PI) * (140 + 15 * M_PI), 1e-3);
}

// A stored cable whose size the modeler cannot draw opens without it: the
// size the cable state had stays, the model is untouched, and the second
// answer names the refusal and the size kept.
TEST_F(SizeLimits, AStoredCableOfSuchASizeOpensWithoutIt) {
  const char* size_now =
      "(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params) (get-cable-var :cable_dia))";
  std::string before = run(size_now);
  std::string kept = run("(get-cable-var :cable_dia)");
  kept = kept.substr(1, kept.size() - 2);
  int n = 0;
  for (const BadSize& size : kBadSizes) {
    SCOPED_TRACE(size.params);
    std::string name = "stored" + std::to_string(n++);
    run("(stored-cable \"" + name + "\" '" + size.params + ")");
    digest_ = run("(host-model-digest)");
    host::message_log().clear();
    std::string answer = run("(multiple-value-list (kro-read-cable-data (host-pathname-to-obj \"/" + name + "\")))");
    // The reason quotes a column's title: printed inside the answer's string.
    std::string reason;
    for (char c : std::string(size.reason)) reason += c == '"' ? std::string("\\\"") : std::string(1, c);
    EXPECT_EQ(answer, std::string("(T \"The cable's stored size of the shape Round is refused and not applied. ") +
                          reason + " The cable keeps the size " + kept +
                          " of the shape Round until you choose another: Build or OK builds it.\")");
    EXPECT_EQ(run(size_now), before);
    EXPECT_EQ(run("(host-inq-obj-pathname (get-kro-cable-var-part))"), "\"/" + name + "\"");
    EXPECT_EQ(run("(host-model-digest)"), digest_);
  }
  run("(stored-cable \"good\" '(:diameter 8 :min_str_dist 40))");
  EXPECT_EQ(run("(multiple-value-list (kro-read-cable-data (host-pathname-to-obj \"/good\")))"), "(T)");
  EXPECT_EQ(run("(get-cable-var :cable_dia)"), "\"8\"");
}

}  // namespace
