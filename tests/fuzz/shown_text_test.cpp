// What the session tester takes for internals in a text a person reads, and
// the ordinary texts it must let pass; which texts it takes for a host's
// refusal shown without the cable's own words.
#include "fuzz/shown_text.h"

#include <algorithm>
#include <string>

#include "fuzz/host_refusals.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, InternalsAreNamed) {
  struct Case {
    const char* text;
    const char* what;
  } cases[] = {
      {"HOST-PATHNAME-TO-PATHLIST: \"\" is not a pathname", "a host function's name"},
      {"k2::k2-fillet-curve-create: the radius is too large", "a package-qualified name"},
      {"There is no row NIL to edit", "NIL"},
      {"GENERAL_SWEEP_DIA: the path has a sharp corner", "a command's name"},
      {"A valid :wire-feedback wire-part model must be specified", "a keyword argument"},
      // A function's name in lower case before its colon.
      {"host-vec-scale: the value is not a 3D vector", "a function's name"},
      {"Exception in rigid_cable: kro-insert-points-table-row: the coordinate lies outside", "a function's name"},
      {"add-point-to-table: no row", "a function's name"},
      {"gpnt3d-x:", "a function's name"},
      {"The cable cannot be opened: KRO-READ-CABLE-DATA: the record is damaged", "a function's name"},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::internals_in(c.text, ""), c.what) << c.text;
}

TEST(ShownText, OrdinaryTextsPass) {
  for (const char* text : {
           "Cable Length: 287.124 [optional half]",
           "Select 3D points to append to the table. Insert above a point by first selecting its row.",
           "The point 100,0,0 already exists at row 2",
           "Spline-mode: the next points are interpolation points",
           "Built-in colours: red, green",
           "Left-hand turn at point 3: the bend needs 30 mm",
           "Select a 3D-Copilot axis: then drag",
           "The host-side check failed",
           "Hostname: none",
       })
    EXPECT_EQ(fuzz::internals_in(text, ""), "") << text;
  // The points table's commands are words a person types, named as a way
  // on; a keyword argument beside them is still named.
  const std::string table_refusal =
      "The option :nonsense was not taken: the points table has no command :nonsense (it takes :delete, :clear, "
      ":edit, :convert-to-polyline and the like); point input goes on: type a point as x,y,z";
  EXPECT_EQ(fuzz::internals_in(table_refusal, ":cable_points :nonsense"), "");
  for (const std::string& command : fuzz::points_table_commands())
    EXPECT_EQ(fuzz::internals_in("Type :cable_points " + command + " to go on", ""), "") << command;
  EXPECT_EQ(fuzz::internals_in("Type :convert-to-polyline or :wire-feedback", ""), "a keyword argument");
  EXPECT_EQ(fuzz::internals_in("Type :convert-to-polyline-now", ""), "a keyword argument");
  // A name the person typed comes back in the message as typed.
  EXPECT_EQ(
      fuzz::internals_in("Unknown option add-point-to-table: enter an option of the dialog", "add-point-to-table:"),
      "");
}

// Numbers a person reads: never printed whole, and a refusal quotes the
// number typed, not 0 for a small one nor another.
TEST(ShownText, WrongNumbersAreNamed) {
  struct Case {
    const char* text;
    const char* typed;
    bool refusal;
    const char* what;
  } cases[] = {
      {"Error: 100000000000000005250476025520442024870446858110815915491585411 is not an integer", ":start_row 1e300",
       true, "a number of 20 digits or more"},
      {"Accuracy: 1000000000000000052504760255204420248704468581108159154915854115111802457988908195786371375080447864",
       ":accuracy 1e300", false, "a number of 20 digits or more"},
      {"0 is not an integer", ":components 1e-300", true, "a refusal quoting 0 for a value that was not 0"},
      {"the radius must be positive, not 0", "(kro::kro-write-to-ltab 1 :rad 1d-300)", true,
       "a refusal quoting 0 for a value that was not 0"},
      {"1.18059e21 is not a colour", ":cable_col 1180591620717411303424", true,
       "a refusal quoting a number other than the one typed"},
      // An integer field quotes the value as typed, not the number it reads.
      {"2 is not an integer", ":start_row 2.0", true, "an integer refusal quoting the value otherwise than typed"},
      {"10 is not an integer", ":components 1e1", true, "an integer refusal quoting the value otherwise than typed"},
      {"2.0 is not an integer", ":start_row 2.0", true, ""},
      {"4. is not an integer", ":end_row 4.", true, ""},
      // What passes: the number typed, however written; a number typed
      // whole; a range; a text that is no refusal.
      {"1e300 is not an integer", ":start_row 1e300", true, ""},
      {"1e-300 is not an integer", "(modeler:edit-cell \"KRO-POINTS-21-DT\" 2 :rad 1d-300)", true, ""},
      {"1180591620717411303424 is not a colour", ":cable_col 1180591620717411303424", true, ""},
      {"The accuracy must be a number from 0.0001 to 1000000", ":accuracy 0", true, ""},
      {"The point 0,0,0 already exists at row 2", "0,0,0", true, ""},
      {"Row 3 is not a straight row", "pick 0,0,0", true, ""},
      {"The bend at point 2 cannot be made: the bend of radius 10 is too tight for the cable's size",
       ":call_merge_points :start_row 1 :end_row 4 :accept", true, ""},
      {"The cable's stored cable colour is refused and not applied: 1e300 is not a colour", ":cable_part \"/d\" 5",
       true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::wrong_numbers_in(c.text, c.typed, c.refusal), c.what) << c.text;
}

// The host's refusal texts are read from its sources: literals joined with
// the values put in, each `fail(` of every file.
TEST(HostRefusals, TheTableHoldsTheHostsRefusals) {
  const std::vector<fuzz::HostRefusal>& table = fuzz::built_host_refusals();
  auto holds = [&](const std::string& text, const std::string& file) {
    return std::any_of(table.begin(), table.end(),
                       [&](const fuzz::HostRefusal& r) { return r.text == text && r.file == file; });
  };
  // A text refused by more than one file is held once, with the first.
  EXPECT_TRUE(holds("the normal is a null vector", "modeling/solids.cpp"));
  EXPECT_TRUE(holds("the axis direction is a null vector", "modeling/solids.cpp"));
  EXPECT_TRUE(holds("~A is not an integer", "tables/arguments.cpp"));
  EXPECT_TRUE(holds("there is no row ~A (the table has ~A)", "tables/logical_table_functions.cpp"));
  // A text joined from literals and names.
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const fuzz::HostRefusal& r) {
    return r.text.find("~A cannot be turned: the part was changed in another way") != std::string::npos;
  }));
  // Texts of one word, or none, are no refusal a message is told by.
  for (const fuzz::HostRefusal& r : table) {
    EXPECT_NE(r.text, "~A") << r.file;
    EXPECT_NE(r.text, "the ~A") << r.file;
  }
}

TEST(HostRefusals, AHostRefusalShownOrMerelyWrappedIsNamed) {
  struct Case {
    const char* text;
    const char* typed;
    const char* refusal;  // empty: in the cable's own words
  } cases[] = {
      // Shown with its caller left out, its first letter raised.
      {"The normal is a null vector", "300,500,0", "the normal is a null vector"},
      {"POSITION_WP: the normal is a null vector", "", "the normal is a null vector"},
      {"Error: the normal is a null vector.", "", "the normal is a null vector"},
      {"Exception in rigid_cable: POSITION_WP: the normal is a null vector", "", "the normal is a null vector"},
      {"The kernel failed: the axis direction is a null vector", "", "the axis direction is a null vector"},
      // A value the host quotes that nobody typed.
      {"(1 2) is not an integer", ":start_row 3", "~A is not an integer"},
      {"host-read-logical-table-cell: there is no row 7 (the table has 3)", "",
       "there is no row ~A (the table has ~A)"},
      // The cable's own words: a refusal of the value typed, quoted as
      // typed, or a host text told in a sentence of the cable's.
      {"1e300 is not an integer", ":start_row 1e300", ""},
      {"The cable's stored number of components is refused and not applied: 1e300 is not an integer", "", ""},
      {"Two consecutive points of the cable are at the same place: delete one of them", "", ""},
      {"Segment too small or radius is too large at point 3: the bend of radius 30 needs 87.437 of each segment", "",
       ""},
      {"A cable needs at least two points", "", ""},
      // A sentence's subject is no value the host put in.
      {"Components must be a whole number from 0 to 0, the number of components listed", "", ""},
      {"input must be between 0 and 100", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::host_refusal_in(c.text, c.typed), c.refusal) << c.text;
}

}  // namespace
