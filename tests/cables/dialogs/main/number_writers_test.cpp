// Every writer of a number a person reads, with a value it used to write
// wrong (1e300 as its 301 digits, 1e-300 as "0", 2^70 as "1.18059e21", a
// Lisp float as "1.0d300") and the text it writes now: the host's checks,
// panels, table cells, display window and Lisp errors, the plug-ins' texts.
// Each comes to the host's one writer (host/plugin/number_text.h).
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/panel.h"
#include "host/geometry/curve.h"
#include "host/plugin/number_text.h"
#include "host/ui/ui_args.h"
#include "host/ui/viewport.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::panels;
using host::dialogs::runtime;

class NumberWriters : public test::SampleCatalogs {
 protected:
  void SetUp() override { load("(in-package \"LUMO-CABLES\")"); }
  void TearDown() override { runtime().reset(); }
  // The text of the error the form signals, or "no error".
  static std::string refusal(const std::string& form) {
    std::string text = run("(handler-case (progn " + form + " \"no error\") (error (e) (princ-to-string e)))");
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
  }
  static bool error_shown(const std::string& text) {
    for (const std::string& e : errors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

// The writers called from C++: each with a value that used to read wrong.
TEST_F(NumberWriters, EachWriterWritesTheValueItHolds) {
  struct Row {
    const char* writer;
    std::string written, expected;
  };
  auto value = [](const char* form) { return lisp::checked(lisp::eval_string(form, false)).value(); };
  const std::vector<Row> rows = {
      {"number_as_typed (2^70, was 1.18059e21)", host::number_as_typed(1180591620717411303424.0),
       "1.18059162071741e21"},
      {"number_as_typed (1e-300)", host::number_as_typed(1e-300), "1e-300"},
      {"colour_value_text (a stored colour of 2^70)", host::colour_value_text(value("(expt 2 70)")),
       "1.18059162071741e21"},
      {"real_as_typed (an integer beyond a double)", host::real_as_typed(value("(- (expt 10 400))")), "-1e400"},
      {"number_as_read, table cells (1e-300, was 0)", host::number_as_read(1e-300, 3), "1e-300"},
      {"panel display_text (1e300, was 301 digits)", host::dialogs::display_text(value("1d300"), "number"), "1e300"},
      {"panel display_text (1e-300, was 0)", host::dialogs::display_text(value("1d-300"), "number"), "1e-300"},
      {"panel display_text (an integer of 30 digits)",
       host::dialogs::display_text(value("123456789012345678901234567890"), "integer"), "1.23456789012346e29"},
      {"panel format_number (seven places, was six)", host::dialogs::format_number(0.1234567), "0.1234567"},
      {"ui value_text, table cells and toolbars (1e300)", host::ui_args::value_text(value("1d300")), "1e300"},
      {"ui value_text (an integer beyond a long)", host::ui_args::value_text(value("(expt 10 30)")), "1e30"},
      {"ui value_text, a token handed on (30 mm in inches, exactly)",
       host::ui_args::value_text(value("(/ 30d0 25.4d0)")), "1.1811023622047245"},
      {"ui value_text (1e-300, was 300 places)", host::ui_args::value_text(value("1d-300")), "1e-300"},
      {"viewport number_text, the display window (1e-300, was 0)", host::number_text(1e-300), "1e-300"},
      {"viewport number_text (1e300, was 301 digits)", host::number_text(1e300), "1e300"},
      {"curve describe_number, geometry refusals (1e300, was 1e+300)", host::describe_number(1e300), "1e300"},
      {"curve describe_number (1e-300)", host::describe_number(1e-300), "1e-300"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.written, r.expected) << r.writer;
}

// The writers a Lisp error goes through: args::fail's ~S and ~A, and every
// formatted error of the host and the plug-ins (lisp::error and
// host_error_format make the same lisp::Error), and the table cells' own
// format.
TEST_F(NumberWriters, ErrorsAndCellsQuoteTheNumberGiven) {
  struct Row {
    const char* writer;
    std::string form, expected;
  };
  const std::vector<Row> rows = {
      {"args::fail ~S (was -1.0d300)", refusal("(host-num-equal-p 1 2 :resolution -1d300)"),
       "host-num-equal-p: the resolution -1e300 is negative"},
      {"args::fail ~S (an integer of 401 digits)", refusal("(host-num-equal-p 1 2 :resolution (- (expt 10 400)))"),
       "host-num-equal-p: the resolution -1e400 is negative"},
      {"lisp::error ~S (was -1.0d-300)",
       refusal("(geo::bspline-cv-by-interpolation :pos (list (pt 0 0 0) (pt 1 0 0)) :resolution -1d-300)"),
       "geo::bspline-cv-by-interpolation: :resolution -1e-300 must be positive"},
      {"a deleted item's handle (was its printed address)",
       refusal("(create_part :name \"gone\") (let ((h (host-pathname-to-obj \"/gone\"))) (delete_3d h) (delete_3d h))"),
       "DELETE_3D: the item no longer exists in the model"},
      {"HOST-DISPLAY-TABLE-FORMAT-3-DIGITS (1e-300, was 0.000)",
       run("(oli::host-display-table-format-3-digits \"t\" :x 0 1d-300)"), "\"1e-300\""},
      {"HOST-DISPLAY-TABLE-FORMAT-3-DIGITS (1e300, was 301 digits)",
       run("(oli::host-display-table-format-3-digits \"t\" :x 0 1d300)"), "\"1e300\""},
      {"HOST-DISPLAY-TABLE-FORMAT-3-DIGITS (three places)",
       run("(oli::host-display-table-format-3-digits \"t\" :x 0 12.3456d0)"), "\"12.346\""},
  };
  for (const Row& r : rows) EXPECT_EQ(r.form, r.expected) << r.writer;
}

// The host's integer check and the import's accuracy, typed as a person
// types them: the refusal quotes the value typed (never its digits, never
// 0) or names the field's range, and the field keeps the value in force.
TEST_F(NumberWriters, TypedValuesAreRefusedAsTyped) {
  struct Row {
    const char* field;
    std::string typed, refusal, shown;
  };
  const std::vector<Row> rows = {
      {"COMPONENTS", ":components 1e300", "1e300 is not an integer", ""},
      {"COMPONENTS", ":components 1e-300", "1e-300 is not an integer", ""},
      {"START_ROW", ":call_merge_points :start_row 1e300", "1e300 is not an integer", ""},
      {"END_ROW", ":call_merge_points :end_row 1e-300", "1e-300 is not an integer", ""},
      {"ACCURACY", ":call_import_points :accuracy 1e300", "The accuracy must be a number from 0.0001 to 1000000",
       "0.1"},
      {"ACCURACY", ":call_import_points :accuracy 1e-300", "The accuracy must be a number from 0.0001 to 1000000",
       "0.1"},
      {"ACCURACY", ":call_import_points :accuracy 0", "The accuracy must be a number from 0.0001 to 1000000", "0.1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    runtime().feed("rigid_cable \"/w\" 0,0,0 100,0,0 100,100,0");
    host::message_log().clear();
    runtime().feed(r.typed);
    EXPECT_TRUE(error_shown(r.refusal)) << (errors().empty() ? "no error" : errors().front());
    if (!r.shown.empty()) {
      const host::dialogs::PanelState* p = panels().find("RIGID_CABLE_IMPORT_CURVE");
      ASSERT_TRUE(p);
      EXPECT_EQ(p->field(r.field)->value, r.shown);
    }
    runtime().reset();
  }
}

}  // namespace
