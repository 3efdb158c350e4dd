// The offset fields of the cable dialogs typed into as a person does: the
// points panel's field, the offset dialog's and the point editor's. A field
// shows the offset in force: an emptied field clears the offset where the
// field holds one for the next points, or is refused in words where it moves
// points (the editor); a text that is no offset is refused in words and the
// field shows again what is in force. The next point typed then lands where
// the field says.
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun field (name) (oli:host-get-text-control-value name))
(defun offset () (xyz (get-kro-var :pick_offset)))
(defun last-row () (car (last (rows))))
)LISP";

class OffsetFields : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(kHelpers); }
  static void enter(const std::string& field, const std::string& text) {
    step("(modeler:enter-text \"" + field + "\" \"" + text + "\")");
  }
};

// The points panel's field and the offset dialog's own, each set to 0,5,0
// and then entered again: emptied, it clears the offset; no vector, it is
// refused and shows the offset that stays. The next point lands by the
// offset the field shows.
TEST_F(OffsetFields, AFieldShowsTheOffsetInForce) {
  struct Case {
    const char* field;
    const char* opens;   // typed before the field is entered ("" for none)
    const char* closes;  // typed after it
    const char* text;
    std::vector<std::string> told;
    const char* stays;   // what the entered field shows then: the value in force
    const char* offset;  // the offset in force afterwards
    const char* shown;   // the points panel's field then
    const char* lands;   // where 100,100,0 typed next lands
  };
  const std::string not_a_vector = "The offset \"abc\" is not one vector x,y,z";
  auto beyond = [](const std::string& offset) {
    return "The offset " + offset +
           " reaches beyond the range the points take: the modeler works within 1000000 mm of the origin; enter "
           "a smaller offset";
  };
  const Case cases[] = {
      {"KRO-POINTS-32-TX", "", "", "", {}, "0,0,0", "(0.0 0.0 0.0)", "0,0,0", "(100.0 100.0 0.0)"},
      {"KRO-POINTS-32-TX", "", "", "  ", {}, "0,0,0", "(0.0 0.0 0.0)", "0,0,0", "(100.0 100.0 0.0)"},
      {"KRO-POINTS-32-TX", "", "", "abc", {not_a_vector}, "0,5,0", "(0.0 5.0 0.0)", "0,5,0", "(100.0 105.0 0.0)"},
      // Beyond the range the points take: refused in words naming it.
      {"KRO-POINTS-32-TX",
       "",
       "",
       "1e300,0,0",
       {beyond("1e300,0,0")},
       "0,5,0",
       "(0.0 5.0 0.0)",
       "0,5,0",
       "(100.0 105.0 0.0)"},
      {"KRO-POINTS-32-TX",
       "",
       "",
       "0,-1e6,0",
       {beyond("0,-1000000,0")},
       "0,5,0",
       "(0.0 5.0 0.0)",
       "0,5,0",
       "(100.0 105.0 0.0)"},
      // A tiny offset is shown as it is, never as 0.
      // (offset) rounds to three places; the field shows the offset itself.
      {"KRO-POINTS-32-TX", "", "", "1e-300,0,0", {}, "1e-300,0,0", "(0.0 0.0 0.0)", "1e-300,0,0", "(100.0 100.0 0.0)"},
      {"POINT_OFFSET_VEC-TX",
       "rigid_cable_offset_point",
       "complete",
       "1e300,0,0",
       {beyond("1e300,0,0")},
       "0,5,0",
       "(0.0 5.0 0.0)",
       "0,5,0",
       "(100.0 105.0 0.0)"},
      {"POINT_OFFSET_VEC-TX",
       "rigid_cable_offset_point",
       "complete",
       "",
       {},
       "0,0,0",
       "(0.0 0.0 0.0)",
       "0,0,0",
       "(100.0 100.0 0.0)"},
      {"POINT_OFFSET_VEC-TX",
       "rigid_cable_offset_point",
       "complete",
       "abc",
       {not_a_vector},
       "0,5,0",
       "(0.0 5.0 0.0)",
       "0,5,0",
       "(100.0 105.0 0.0)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
    runtime().feed("rigid_cable \"/o" + std::to_string(++n) + "\" 0,0,0 100,0,0");
    ASSERT_TRUE(running());
    enter("KRO-POINTS-32-TX", "0,5,0");
    ASSERT_EQ(run("(list (offset) (field \"KRO-POINTS-32-TX\"))"), "((0.0 5.0 0.0) \"0,5,0\")");
    if (*c.opens) runtime().feed(c.opens);
    host::message_log().clear();
    enter(c.field, c.text);
    EXPECT_EQ(errors(), c.told);
    // A refused or emptied text leaves the field showing the value in force.
    EXPECT_EQ(run("(field \"" + std::string(c.field) + "\")"), std::string("\"") + c.stays + "\"");
    if (*c.closes) runtime().feed(c.closes);
    EXPECT_EQ(run("(offset)"), c.offset);
    EXPECT_EQ(run("(field \"KRO-POINTS-32-TX\")"), std::string("\"") + c.shown + "\"");
    runtime().feed("100,100,0");
    EXPECT_EQ(run("(last-row)"), c.lands);
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
}

// The offset dialog typed on its own, outside the cable dialog: its field
// shows the offset in force from the start, after a refused text and after
// it is emptied.
TEST_F(OffsetFields, TheOffsetDialogsOwnFieldShowsTheOffsetInForce) {
  runtime().feed("rigid_cable_offset_point");
  ASSERT_TRUE(running());
  EXPECT_EQ(run("(field \"POINT_OFFSET_VEC-TX\")"), "\"0,0,0\"");
  struct Case {
    const char* text;
    std::size_t told;  // messages
    const char* shown;
  };
  const Case cases[] = {
      {"1e20,0,0", 1, "0,0,0"}, {"", 0, "0,0,0"}, {"1,2,3", 0, "1,2,3"}, {"x", 1, "1,2,3"}, {" ", 0, "0,0,0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host::message_log().clear();
    enter("POINT_OFFSET_VEC-TX", c.text);
    EXPECT_EQ(errors().size(), c.told);
    EXPECT_EQ(run("(field \"POINT_OFFSET_VEC-TX\")"), std::string("\"") + c.shown + "\"");
  }
  runtime().feed(":offset_pnt 4,5,6");
  EXPECT_EQ(run("(field \"POINT_OFFSET_VEC-TX\")"), "\"4,5,6\"");
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(offset)"), "(4.0 5.0 6.0)");
}

// The point editor's field moves the edited points by what it holds: an
// emptied one is refused in words, the points stay where the offset put
// them, and the field shows that offset until the indicator takes it back.
TEST_F(OffsetFields, TheEditorsEmptiedFieldIsRefusedInWords) {
  runtime().feed("rigid_cable \"/e1\" 0,0,0 100,0,0 100,100,0 200,100,0");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
  runtime().feed(":call_edit_point");
  ASSERT_EQ(run("(car (host-inq-curr-cmds))"), "\"RIGID_CABLE_EDIT_POINT\"");
  enter("EDIT_POINT_OFFSET_VEC-TX", "0,10,0");
  ASSERT_EQ(run("(xyz (get-cable-point 2))"), "(100.0 10.0 0.0)");
  host::message_log().clear();
  enter("EDIT_POINT_OFFSET_VEC-TX", "");
  EXPECT_EQ(errors(), std::vector<std::string>{"The offset field is empty: enter one vector x,y,z"});
  EXPECT_EQ(run("(list (xyz (get-cable-point 2)) (field \"EDIT_POINT_OFFSET_VEC-TX\"))"),
            "((100.0 10.0 0.0) \"0,10,0\")");
  host::message_log().clear();
  enter("EDIT_POINT_OFFSET_VEC-TX", "abc");
  EXPECT_EQ(errors(), std::vector<std::string>{"The offset \"abc\" is not one vector x,y,z"});
  EXPECT_EQ(run("(list (xyz (get-cable-point 2)) (field \"EDIT_POINT_OFFSET_VEC-TX\"))"),
            "((100.0 10.0 0.0) \"0,10,0\")");
  runtime().feed(":offset_vec :off");
  EXPECT_EQ(run("(list (xyz (get-cable-point 2)) (field \"EDIT_POINT_OFFSET_VEC-TX\"))"), "((100.0 0.0 0.0) \"\")");
  runtime().feed(":accept_it");
  EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(stored-rows \"/e1\")"), "4");
}

}  // namespace
