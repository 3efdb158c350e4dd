// What the session tester takes for internals in a text a person reads, and
// the ordinary texts it must let pass.
#include "fuzz/shown_text.h"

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
  // A name the person typed comes back in the message as typed.
  EXPECT_EQ(
      fuzz::internals_in("Unknown option add-point-to-table: enter an option of the dialog", "add-point-to-table:"),
      "");
}

}  // namespace
