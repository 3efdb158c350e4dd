// What a person typed after an input that was refused, on the same line, is
// dropped and named in the refusal's one message: the person reads the
// refusal before anything else happens. One row per dialog and kind of
// refusal (a field's check, an integer field, a choice, an option the
// dialog does not know, a question's answer, a refused OK, a sub-dialog
// that cannot start); each checks that nothing after the refusal ran (the
// dialogs still run, the value and the table are as they were) and that the
// dialog goes on: the next typed line is carried out.
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kRest = "; the rest of the line was not carried out: ";

struct Row {
  const char* what;
  const char* setup;    // lines typed first, one per entry, separated by '|'
  const char* refused;  // the line with the refusal and what follows it
  std::string told;     // the one message shown
  const char* running;  // the dialogs running after it, innermost first
  const char* probe;    // a form whose value must not change by the line
  const char* next;     // the next line, carried out
  const char* after;    // the probe's value after it
};

class RefusedTypeAhead : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(""); }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1)
      out.push_back(text.substr(from, at - from));
    if (from < text.size()) out.push_back(text.substr(from));
    return out;
  }
};

TEST_F(RefusedTypeAhead, TheRestOfARefusedLineIsDroppedNamedAndTheDialogGoesOn) {
  // A cable of four segments without bends, and an L.
  const char* cable = "rigid_cable \"/t\" :bend_rad 0 0,0,0 100,0,0 150,50,0 200,0,0 300,0,0";
  const char* ell = "rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0";
  const Row rows[] = {
      {"a length field's check", ell, ":bend_rad -5 complete",
       std::string("The bend radius is below 0: enter a positive radius") + kRest + "complete", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a choice not among the field's", ell, ":cable_material :nosuch :bend_rad 10",
       std::string(":nosuch is not a choice of Cable Mat'l") + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an integer field", ell, ":components 2.0 complete", std::string("2.0 is not an integer") + kRest + "complete",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an option the dialog does not know", ell, ":nosuch :bend_rad 10 complete",
       std::string("Unknown option: :nosuch") + kRest + ":bend_rad 10 complete", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a connector the catalog does not hold", ell, ":conn1 \"nosuch\" complete",
       std::string("The connector \"nosuch\" is not in the connector catalog of the shape Round: choose a connector "
                   "of the catalog, or none") +
           kRest + "complete",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an input that answers no question", "rigid_cable \"/t\" 0,0,0 100,0,0 100,20,0", "5,5,5 :bend_rad 10 complete",
       std::string("5,5,5 was not added: it is no answer to the question. Answer :yes or :no, then enter it "
                   "again") +
           kRest + ":bend_rad 10 complete",
       "(\"RIGID_CABLE\")", "(length (rows))", ":no 200,0,0", "3"},
      {"a refused OK", "rigid_cable \"/t\"", "complete :bend_rad 10",
       std::string("The cable has no points") + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"the merge's row field", cable, ":call_merge_points :start_row 0 :end_row 3 :accept",
       std::string("Entered row must be greater than 0 and less than 6") + kRest + ":end_row 3 :accept",
       "(\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":start_row 1 :end_row 3 :accept", "4"},
      {"the merge's integer field", cable, ":call_merge_points :start_row 1e1 :end_row 3 :accept",
       std::string("1e1 is not an integer") + kRest + ":end_row 3 :accept",
       "(\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":start_row 1 :end_row 3 :accept", "4"},
      {"the import's OK without edges", cable, ":call_import_points :accept :abort complete",
       std::string("Enter a value for Edges") + kRest + ":abort complete",
       "(\"RIGID_CABLE_IMPORT_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":abort", "5"},
      {"the component dialog's name", cable,
       ":comp_edit '(:action :add :row nil) :comp_name \"nosuch\" :accept complete",
       std::string("nosuch is not a valid component") + kRest + ":accept complete",
       "(\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\")", "(length (rows))", ":abort", "5"},
      {"a point editor with no point to edit", cable, ":call_edit_point :bend_edit_rad -1 :accept_it",
       std::string("Select a point first") + kRest + ":bend_edit_rad -1 :accept_it", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"the settings dialog's scale", "KRO_SETTINGS", ":rel_lbl_size 500 complete",
       std::string("The value must be a number from 0 to 100") + kRest + "complete", "(\"KRO_SETTINGS\")",
       "(length (oli::host-inq-curr-cmds))", ":rel_lbl_size 50", "1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runtime().reset();
    step("(current_part \"/\")");
    for (const std::string& line : lines(r.setup)) runtime().feed(line);
    std::string before = run(r.probe);
    host::message_log().clear();
    runtime().feed(r.refused);
    EXPECT_EQ(errors(), std::vector<std::string>{r.told});
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), r.running);
    EXPECT_EQ(run(r.probe), before);
    host::message_log().clear();
    runtime().feed(r.next);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(r.probe), r.after);
  }
}

}  // namespace
