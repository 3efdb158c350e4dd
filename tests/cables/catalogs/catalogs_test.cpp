// The catalogs as a site's customization file registers them: shapes with
// their sizes, connector catalogs with their verification, components and
// bend radii; the lookups over them; and the size text a user types, checked
// against a shape's sizes without ever running what it holds.
#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

// Drives the cable plug-in's Lisp calls from C++ and compares their printed answers, the tables
// they leave and the message log with expected text. State lives on the Lisp side: registrations
// fill logical tables, lookups read them back, and the size check stores what it accepted in the
// cable variable :current-shape-params. A registration therefore has to come before the lookups
// that depend on it, and several checks rely on the calls above them in the same test. Messages
// pile up in the log until it is cleared, so a test clears it before a step whose messages it
// compares alone. The second fixture builds on the first by registering two shapes with size
// tables.
std::vector<std::string> shown(host::MessageKind kind) { return host::message_log().texts(kind); }

class Catalogs : public ::testing::Test {
 protected:
  // The order matters: the package is looked up once the module is loaded, and draw-section is
  // defined after the switch so that it lands in LUMO-CABLES, where the tests' unqualified names
  // are read. Registration refuses a shape function that is not defined, so the stub must exist
  // before a shape is registered. The log is cleared last, because some tests expect it to be
  // wholly empty.
  void SetUp() override {
    test::load_module("lumo_cables");
    lisp::set_current_package(lisp::find_package("LUMO-CABLES"));
    test::step("(defun draw-section (params) (declare (ignore params)) :ok)");
    host::message_log().clear();
  }
  // Reads the master table row by row in index order, so comparing the text checks the order of
  // the shapes as well as their contents.
  static std::string shape_rows() {
    return test::printed(
        "(loop for r below (host-get-logical-table-number-of-rows +kro-shape-ltab+) "
        "collect (host-read-logical-table-row +kro-shape-ltab+ :row r))");
  }
  // A verified connector catalog over the sample part files; extra-columns and
  // rows are spliced in as Lisp text.
  static std::string connectors(const std::string& columns, const std::string& units, const std::string& rows) {
    // The nine base columns are fixed and the name and type lists grow with the extra ones:
    // ":cable_offset" gives 9 + 1 = 10 entries in each. The units list does not grow by itself, so
    // a caller passes one unit for each extra column. Rows go inside a (list ...) that is
    // evaluated, which lets a row hold a call such as (make-gpnt3d :x 1).
    return test::printed(
        "(kro-register-connectors \"Round\" :dir \"parts\" :columns '(:con_num :part_num :part_desc :cable_dia "
        ":pref :strip_len :tip_dist :min_str :ref_plane_offset " +
        columns +
        ") :displaycolumns '(:part_num) "
        ":columnnames (make-list (+ 9 (length '(" +
        columns +
        "))) :initial-element \"c\") "
        ":types (make-list (+ 9 (length '(" +
        columns + ")))) :units '(nil nil nil nil nil nil nil nil nil " + units + ") :contents (list " + rows + "))");
  }
};

TEST_F(Catalogs, ShapesKeepTheirFirstPlaceAndTakeTheirDefaults) {
  // This colour comes back below as the :def-color of the unnamed first material of "Thin".
  test::step("(setq *kro-cable-color* 255)");
  test::step("(kro-register-cable \"Round\" :function 'draw-section :materials '((\"PVC\" :def-color 1)))");
  test::step(
      "(kro-register-cable \"Flat\" :function 'draw-section :display-name \"Flat ribbon\" :allow-spline nil "
      ":bitmap \"polyline.bmp\")");
  // The second registration replaces the whole row and does not merge into it: the PVC material
  // given first is gone (:MATERIALS NIL), while Round still stands before Flat.
  test::step("(kro-register-cable \"Round\" :function 'draw-section :display-name \"Round cable\")");
  // Defaults show where a key was not given: splines are allowed and there is no bitmap. A bare
  // bitmap name is stored as a full path under the module's bitmaps directory.
  EXPECT_EQ(
      shape_rows(),
      "((:UID \"Round\" :FUNCTION DRAW-SECTION :BITMAP NIL :MATERIALS NIL :ALLOW-SPLINE T :DISPLAY-NAME "
      "\"Round cable\") (:UID \"Flat\" :FUNCTION DRAW-SECTION :BITMAP \"" MODULE_ROOT
      "/share/lumo_cables/bitmaps/polyline.bmp\" :MATERIALS NIL :ALLOW-SPLINE NIL :DISPLAY-NAME \"Flat ribbon\"))");
  test::step(
      "(kro-register-cable \"Thin\" :function 'draw-section :materials '((\"PVC\" :def-color 1) (\"PE\" :def-color "
      "2)))");
  // A shape with materials gets an extra entry with an empty name at the head of its list,
  // coloured by *kro-cable-color*. Without a display name the uid is shown, and an unknown uid
  // answers NIL without a message.
  EXPECT_EQ(
      test::printed("(list (kro-get-shape-info-from-ltab \"Thin\" :display-name) "
                    "(kro-get-shape-info-from-ltab \"Thin\" :materials) (kro-get-shape-info-from-ltab \"Nope\" :uid))"),
      "(\"Thin\" ((\"\" :DEF-COLOR 255) (\"PVC\" :DEF-COLOR 1) (\"PE\" :DEF-COLOR 2)) NIL)");
  // The shape selection panel lists the shapes in that order, by display name.
  EXPECT_EQ(test::printed("(fourth (modeler:panel \"KRO-SHAPE\"))"),
            "\"      Range KRO-SHAPE-RA [Round cable | Flat ribbon | Thin]\"");
  EXPECT_TRUE(host::message_log().entries().empty());
}

TEST_F(Catalogs, ARefusedShapeFunctionLeavesOnlyTheEmptyConnectorTable) {
  // An undefined symbol, a string that spells a defined function, and nil: a string is refused
  // even though draw-section itself exists.
  for (const char* f : {"'no-such-function", "\"draw-section\"", "nil"}) {
    host::message_log().clear();
    // This refusal returns the message text itself as well as logging it, unlike a size table that
    // cannot be made, which answers NIL.
    EXPECT_EQ(test::printed(std::string("(kro-register-cable \"Odd\" :columns '(:d) :function ") + f + ")"),
              "\"The shape function is not a defined function.\"")
        << f;
    EXPECT_EQ(shown(host::MessageKind::error),
              std::vector<std::string>{"The shape function is not a defined function."});
  }
  // The size table "Odd" is not made although :columns was given. The connector table is there
  // already, with a single :DUMMY column and no rows.
  EXPECT_EQ(
      test::printed("(list (host-get-logical-table-number-of-rows +kro-shape-ltab+) (host-logical-table-p \"Odd\") "
                    "(host-get-logical-table-column-identifiers \"Odd-connectors\") "
                    "(host-get-logical-table-number-of-rows \"Odd-connectors\"))"),
      "(0 NIL (:DUMMY) 0)");
}

// A shape whose tables the host cannot make, or that has no name, is refused
// with a message naming the call and leaves no shape row; the loading goes on.
// A shape registered again keeps its connector catalog.
TEST_F(Catalogs, MalformedShapesAreRefusedAndAgainRegisteredShapesKeepTheirConnectors) {
  test::step(
      "(kro-register-cable \"Round\" :function 'draw-section :columns '(:d) :types '(:length) :contents '((4)))");
  // The answer is the index of the new master row, 1 because a placeholder holds row 0. The test
  // stops here on failure, since the checks below count this connector.
  ASSERT_EQ(connectors("", "", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3)"), "1");
  // Taken after the good registration, so the comparison below covers both the shape that must not
  // appear and the one that must not change.
  const std::string before = shape_rows();
  // The first and third calls give two columns but one type, and the second has no uid. The third
  // aims at a shape that already exists, to show that a failed repeat does not damage the stored
  // one.
  EXPECT_EQ(
      test::printed("(list (kro-register-cable \"Odd\" :function 'draw-section :columns '(:d :e) :types '(:length)) "
                    "(kro-register-cable nil :function 'draw-section) "
                    "(kro-register-cable \"Round\" :function 'draw-section :columns '(:d :e) :types '(:length)))"),
      "(NIL NIL NIL)");
  std::vector<std::string> messages = shown(host::MessageKind::error);
  ASSERT_EQ(messages.size(), 3u);
  // Only the start of the text is compared, up to the name of the table; what follows it is left
  // open.
  EXPECT_EQ(messages[0].rfind("kro-register-cable: the size table of \"Odd\" cannot be made", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1], "kro-register-cable: the shape uid NIL is not a name; the shape is not registered");
  EXPECT_EQ(shape_rows(), before);
  EXPECT_EQ(test::printed("(list (host-logical-table-p \"Odd\") (host-get-logical-table-number-of-rows \"Round\") "
                          "(host-get-logical-table-number-of-rows \"Round-connectors\"))"),
            "(NIL 1 1)");
  // With no :columns this call brings no size table of its own. The display name changes and the
  // one connector row must survive.
  test::step("(kro-register-cable \"Round\" :function 'draw-section :display-name \"Round cable\")");
  EXPECT_EQ(test::printed("(list (host-get-logical-table-number-of-rows \"Round-connectors\") "
                          "(kro-get-shape-info-from-ltab \"Round\" :display-name))"),
            "(1 \"Round cable\")");
}

TEST_F(Catalogs, ConnectorVerificationNamesTheFirstFault) {
  struct Case {
    std::string columns, units, rows, message;
  };
  // Each case spoils one thing in an otherwise accepted row: a diameter given as text, a part
  // number given as a keyword, a plain list in place of a point, an axis of length 2, and a column
  // the verification does not know.
  const Case cases[] = {
      {"", "", "(list 1 \"plug\" \"Plug\" \"4\" \"a\" 5 2 10 3)", "CABLE_DIA must be a number"},
      {"", "", "(list 1 :plug \"Plug\" 4 \"a\" 5 2 10 3)", "PART_NUM must be a string"},
      {":cable_offset", "nil", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 '(1 0 0))", "CABLE_OFFSET must be a coord"},
      {":conn_axis", "nil", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 (make-gpnt3d :z 2))",
       "CONN_AXIS must be a unit vector"},
      {":colour", "nil", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 1)", "COLOUR is an unknown column type"},
  };
  for (const Case& c : cases) {
    host::message_log().clear();
    EXPECT_EQ(connectors(c.columns, c.units, c.rows), "NIL") << c.message;
    EXPECT_EQ(shown(host::MessageKind::error), std::vector<std::string>{c.message});
  }
  host::message_log().clear();
  // Seven of the nine required columns are missing here, yet the message expected below names just
  // PART_DESC, the first of them in order.
  EXPECT_EQ(test::printed("(kro-register-connectors \"Round\" :columns '(:con_num :part_num))"), "NIL");
  // All nine columns are present this time, but only two column names, so the check of the list
  // lengths is what refuses it.
  EXPECT_EQ(
      test::printed("(kro-register-connectors \"Round\" :columns '(:con_num :part_num :part_desc :cable_dia :pref "
                    ":strip_len :tip_dist :min_str :ref_plane_offset) :columnnames '(\"a\" \"b\"))"),
      "NIL");
  // The log was not cleared between the last two calls, so both messages are expected, in call
  // order.
  EXPECT_EQ(shown(host::MessageKind::error),
            (std::vector<std::string>{"The column PART_DESC is missing from the column definition list",
                                      "The provided data (a b) must have 9 entries"}));
  // A failed verification writes no master row and makes no catalog table.
  EXPECT_EQ(test::printed("(list (host-get-logical-table-number-of-rows +kro-connector-ltab+) "
                          "(host-logical-table-p \"Round-connectors\") (host-display-table-p \"Round-connectors\"))"),
            "(1 NIL NIL)");
}

TEST_F(Catalogs, VerifiedConnectorsAreStoredInMillimetresWithTheirPartFiles) {
  test::step("(host-set-user-units :length :inch)");
  // Three rows go in and one is stored: plug has a part file, socket has none and is dropped with
  // a message, and the entry 0000-0000 is left out without one. The offset x = 1 is in inches and
  // must be stored as 25.4.
  EXPECT_EQ(connectors(":cable_offset", ":inch",
                       "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 (make-gpnt3d :x 1)) "
                       "(list 2 \"socket\" \"Socket\" 4 \"b\" 5 2 10 3 (make-gpnt3d)) "
                       "(list 0 \"0000-0000\" \"None\" 4 \"c\" 5 2 10 3 (make-gpnt3d))"),
            "1");  // the master row after the placeholder's
  EXPECT_EQ(
      shown(host::MessageKind::output),
      std::vector<std::string>{"The file for socket does not exist.  Removing it from the list of registered items"});
  EXPECT_TRUE(shown(host::MessageKind::error).empty());
  // The :CONN_AXIS column was not asked for; the registration adds it after the given columns and
  // fills it with the z direction.
  EXPECT_EQ(
      test::printed("(list (host-get-logical-table-number-of-rows \"Round-connectors\") "
                    "(last (host-get-logical-table-column-identifiers \"Round-connectors\") 2) "
                    "(host-read-logical-table-cell \"Round-connectors\" :row 0 :column :cable_offset) "
                    "(host-read-logical-table-cell \"Round-connectors\" :row 0 :column :conn_axis) "
                    "(host-read-logical-table-row +kro-connector-ltab+ :plist '(:uid \"Round\")))"),
      "(1 (:CABLE_OFFSET :CONN_AXIS) #S(GPNT3D :X 25.4 :Y 0.0 :Z 0.0) #S(GPNT3D :X 0.0 :Y 0.0 :Z 1.0) (:UID \"Round\" "
      ":DIRECTORY \"" MODULE_ROOT "/share/lumo_cables/parts\" :FILTER NIL))");
  // The length unit setting the offsets were converted with is put back.
  EXPECT_EQ(test::printed("(frame2::length_units)"), ":INCH");
  // 0000-0000 is accepted even for a shape that was never registered, so it does not depend on a
  // catalog. The socket row was dropped above, so it now counts as not in the catalog.
  EXPECT_EQ(test::printed("(list (check-valid-conn-for-cable \"Round\" \"plug\") (check-valid-conn-for-cable \"Nope\" "
                          "\"0000-0000\") (multiple-value-list (check-valid-conn-for-cable \"Round\" \"socket\")))"),
            "(:OK :OK (:ERROR \"The value is not in the catalog.\"))");
}

// An offset unit that is no length unit refuses that registration with a
// message; the user's unit stays and the next registration still loads.
TEST_F(Catalogs, AnUnknownOffsetUnitRefusesTheRegistrationOnly) {
  test::step("(host-set-user-units :length :inch)");
  // The row itself is valid and is used again below with :mm, so the unit alone decides the
  // refusal.
  EXPECT_EQ(connectors(":cable_offset", ":furlong", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 (make-gpnt3d :x 1))"),
            "NIL");
  EXPECT_EQ(shown(host::MessageKind::error),
            std::vector<std::string>{"The unit :FURLONG of the column CABLE_OFFSET is not a length unit"});
  EXPECT_EQ(test::printed("(list (frame2::length_units) (host-logical-table-p \"Round-connectors\"))"), "(:INCH NIL)");
  // The index is again 1, the first after the placeholder, so the refused registration took no
  // master row.
  EXPECT_EQ(connectors(":cable_offset", ":mm", "(list 1 \"plug\" \"Plug\" 4 \"a\" 5 2 10 3 (make-gpnt3d :x 1))"), "1");
}

TEST_F(Catalogs, ComponentsBendsAndTheirLookups) {
  test::step(
      "(kro-register-cable \"Round\" :function 'draw-section :columns '(:diameter) :displaycolumns '(:diameter) "
      ":types '(:length) :contents '((4) (6)))");
  // The first component catalog gets master row 0: this table has no placeholder, unlike the
  // connectors' table, where the first index is 1.
  EXPECT_EQ(test::printed("(kro-register-components \"Round\" :dir \"parts\" :columns '(:part_num :min_str) "
                          ":displaycolumns '(:part_num) :types '(:string :length) :contents '((\"clip\" 5)))"),
            "0");
  EXPECT_EQ(test::printed("(host-read-logical-table-row +kro-component-ltab+ :row 0)"),
            "(:UID \"Round\" :DIRECTORY \"" MODULE_ROOT "/share/lumo_cables/parts\" :FILTER NIL :FUNCTION NIL)");
  // The filter ties the bend table's diameter to the diameter of the current size, so which radius
  // comes first depends on :current-shape-params.
  test::step(
      "(kro-register-bends \"Round\" :columns '(:bend_rad :diameter) :displaycolumns '(:bend_rad :diameter) "
      ":types '(:length :length) :contents '((20 4) (25 6) (30 6)) :filter '((:equal :diameter :diameter)))");
  // The order inside the list matters. The first lookup runs before a current size is set and
  // finds nothing; with diameter 6 the row (20 4) is passed over and 25 is the first of the two
  // that fit. A shape without a bend table answers NIL.
  EXPECT_EQ(
      test::printed("(list (get-first-bend-rad \"Round\") (progn (set-cable-var :current-shape-params '(:diameter 6)) "
                    "(get-first-bend-rad \"Round\")) (get-first-bend-rad \"Nope\"))"),
      "(NIL 25 NIL)");
  EXPECT_EQ(test::printed("(car (last (modeler:panel \"Round-bend-dtab\")))"),
            "\"      Toggle Round-bend-dtab-MULTI-BEND-TB: Allow Multiple Bends [off]\"");
  // A nil shape falls back to the name Rigid-Cable-Diameters. The suffix is -connectors unless
  // :obj-type is passed as nil, which gives -components.
  EXPECT_EQ(test::printed("(list (generate-table-name nil) (generate-table-name \"R\" :obj-type nil) "
                          "(generate-bend-ltabname \"R\") (generate-bend-dtabname \"R\"))"),
            "(\"Rigid-Cable-Diameters-connectors\" \"R-components\" \"R-bend-ltab\" \"R-bend-dtab\")");
}

// Sizes of a round cable (diameter) and a flat cable (width and height).
class Sizes : public Catalogs {
 protected:
  // The base set-up runs first, as these registrations need its package and draw-section. Round's
  // sizes are 6.35 and 12.7 mm, exactly 0.25 and 0.5 inch, so the tests can type them in inches
  // and still hit a row. Each table also has a column that is not displayed, to show whether a
  // match brings in the rest of its row.
  void SetUp() override {
    Catalogs::SetUp();
    test::step(
        "(progn (kro-register-cable \"Round\" :function 'draw-section :columns '(:diameter :min_str_dist)"
        "   :displaycolumns '(:diameter) :types '(:length :length) :contents '((6.35d0 10) (12.7d0 20)))"
        " (kro-register-cable \"Flat\" :function 'draw-section :columns '(:width :height :label)"
        "   :displaycolumns '(:width :height) :types '(:length :length :string) :contents '((10 2 \"A\") (20 3 "
        "\"B\"))))");
    host::message_log().clear();
  }
};

TEST_F(Sizes, ATypedSizeIsReadInTheUsersUnits) {
  test::step("(host-set-user-units :length :inch)");
  // 0.25 inch becomes 6.35 mm and matches the first row, which supplies the straight distance 10
  // that was not typed. An accepted size is stored at once, so the second form of the list reads
  // what the first one set.
  EXPECT_EQ(test::printed("(list (is-cable-data-valid \"Round\" \"0.25\") (get-cable-var :current-shape-params))"),
            "(:OK (:DIAMETER 6.35 :MIN_STR_DIST 10))");
  // A size the table does not hold is taken as typed unless only table values are allowed.
  EXPECT_EQ(test::printed("(list (is-cable-data-valid \"Round\" \"1 2 3\") (get-cable-var :current-shape-params))"),
            "(:OK (:DIAMETER 25.4 :MIN_STR_DIST 50.8))");
  // From here on a size must match a row: 0.3 inch is 7.62 mm, which the table lacks. The setting
  // still holds for the Flat checks below.
  test::step("(setq *kro-only-use-table-values* t)");
  EXPECT_EQ(test::printed("(multiple-value-list (is-cable-data-valid \"Round\" \"0.3\"))"),
            "(:ERROR \"The values are outside the catalog's range.\")");
  test::step("(host-set-user-units :length :mm)");
  // Extra blanks at the ends and between the values do not count, and the label comes from the
  // matching row.
  EXPECT_EQ(test::printed("(list (is-cable-data-valid \"Flat\" \" 20  3 \") (get-cable-var :current-shape-params))"),
            "(:OK (:WIDTH 20 :HEIGHT 3 :LABEL \"B\"))");
  // Two values are asked for although Flat has three columns: the label need not be typed. A shape
  // without a size table is reported by its name.
  EXPECT_EQ(test::printed("(list (multiple-value-list (is-cable-data-valid \"Flat\" \"20\")) "
                          "(multiple-value-list (is-cable-data-valid \"Square\" \"2\")))"),
            "((:ERROR \"2 values are needed, 1 were given.\") (:ERROR \"The table Square does not exist.\"))");
  EXPECT_TRUE(host::message_log().entries().empty());
}

TEST_F(Sizes, MalformedAndMaliciousTextAnswersErrorAndRunsNothing) {
  // A known size is set first, so that the check at the end can tell that no refused text replaced
  // it.
  test::step("(set-cable-var :current-shape-params '(:diameter 6.35d0))");
  // Mostly texts that mean something to the Lisp reader. The #. forms would run while being read,
  // one setting *ran* and the other redefining draw-section; the rest try unbalanced parentheses,
  // quoting, structure, feature and radix syntax, an open string, and a bare word where a number
  // is due.
  for (const char* text : {"1..2", "(1 2", "1 2)", "#.(setq *ran* t)", "#.(defun draw-section (p) :hacked)",
                           "#S(gpnt3d :x 1)", "'1", "#+sbcl 1", "|a b|", "1,5", "\"6", "#x10", "nil"}) {
    // The text is printed as a Lisp string literal before it is spliced in, so quotes and bars
    // reach the size check as characters and do not break the form around them.
    lisp::Result r = lisp::eval_string(
        std::string("(multiple-value-list (is-cable-data-valid \"Round\" ") + lisp::prin1(lisp::string(text)) + "))",
        false);
    // The check has to return :ERROR as a value; a Lisp error escaping from it fails the test
    // here.
    ASSERT_TRUE(r.ok) << text << ": " << r.error;
    EXPECT_EQ(lisp::prin1(lisp::car(r.value())), ":ERROR") << text;
  }
  EXPECT_EQ(test::printed("(second (multiple-value-list (is-cable-data-valid \"Round\" \"1..2\")))"),
            "\"The size \\\"1..2\\\" cannot be read: give its values separated by blanks, numbers for number "
            "columns.\"");
  // *ran* is still unbound, draw-section still answers :OK and the size is the one set at the
  // start, so neither #. form had an effect.
  EXPECT_EQ(test::printed("(list (boundp '*ran*) (draw-section nil) (get-cable-var :current-shape-params))"),
            "(NIL :OK (:DIAMETER 6.35))");
  EXPECT_TRUE(host::message_log().entries().empty());
  // Words are texts: a size of a text column is written bare.
  EXPECT_EQ(
      test::printed("(list (is-cable-data-valid \"Flat\" \"20 3 B\") (is-cable-data-valid \"Flat\" \"10 2 \\\"A\\\"\") "
                    "(get-cable-var :current-shape-params))"),
      "(:OK :OK (:WIDTH 10 :HEIGHT 2 :LABEL \"A\"))");
}

// Numbers beyond a float, blank texts and texts that are no text are refused
// with the size-text message, formatted, and the current size stays; a long
// number is checked in one pass; a tab parts pieces as a blank does.
TEST_F(Sizes, OutOfRangeBlankAndNonTextSizesAreRefused) {
  test::step("(set-cable-var :current-shape-params '(:diameter 6.35d0))");
  // As an integer, 30000 digits lie far beyond the largest double, about 1.8e308. The same digits
  // are also tried with a decimal part and as a ratio.
  const std::string digits(30000, '7');
  for (const std::string& text :
       {std::string("1e999"), std::string("-1d400"), std::string("1") + std::string(400, '0'), std::string(""),
        std::string("   "), std::string("\t"), digits, digits + ".5", digits + "/1"}) {
    lisp::Result r = lisp::eval_string(
        std::string("(multiple-value-list (is-cable-data-valid \"Round\" ") + lisp::prin1(lisp::string(text)) + "))",
        false);
    ASSERT_TRUE(r.ok) << text.substr(0, 20) << ": " << r.error;
    EXPECT_EQ(lisp::prin1(lisp::car(r.value())), ":ERROR") << text.substr(0, 20);
    // Matching the start of the message, with the opening quote, shows that the text was formatted
    // in and that the refusal is the size message and not some other error.
    EXPECT_EQ(lisp::to_utf8(lisp::nth(r.value(), 1)).rfind("The size \"", 0), 0u) << text.substr(0, 20);
  }
  // Values that are not strings appear in the message without quotes. The list (7 20) is refused
  // as a whole, though its elements are numbers.
  EXPECT_EQ(test::printed("(list (multiple-value-list (is-cable-data-valid \"Round\" nil)) "
                          "(multiple-value-list (is-cable-data-valid \"Round\" '(7 20))))"),
            "((:ERROR \"The size NIL cannot be read: give its values separated by blanks, numbers for number "
            "columns.\") (:ERROR \"The size (7 20) cannot be read: give its values separated by blanks, numbers "
            "for number columns.\"))");
  EXPECT_EQ(test::printed("(get-cable-var :current-shape-params)"), "(:DIAMETER 6.35)");
  // The tab is put in by format, because a Lisp string literal has no escape for it.
  EXPECT_EQ(test::printed("(list (is-cable-data-valid \"Flat\" (format nil \"20~C3\" #\\Tab)) "
                          "(get-cable-var :current-shape-params))"),
            "(:OK (:WIDTH 20 :HEIGHT 3 :LABEL \"B\"))");
  // Parameters without a key column's value show the values they have.
  test::step("(set-cable-var :shape-uid \"Flat\")");
  EXPECT_EQ(test::printed("(list (shape-params-display '(:width 10)) (shape-params-display nil))"), "(\"10\" \"\")");
  EXPECT_TRUE(host::message_log().entries().empty());
}

TEST_F(Sizes, TheDefaultShapeAndItsSizeText) {
  test::step("(host-set-user-units :length :inch)");
  // The row number counts from 0: row 1 of Round is 12.7 mm, returned as 0.5 in the user's inches.
  // Row 0 would have given 0.25.
  EXPECT_EQ(test::printed("(kro-set-default-shape \"Round\" 1)"), "\"0.5\"");
  // The cable variable keeps millimetres while kro-get-default-shape-params converts to the user's
  // unit, so the same straight distance reads 20 in one and 20 / 25.4 = 0.787... in the other.
  EXPECT_EQ(
      test::printed("(list *kro-default-shape-params* (get-cable-var :shape-uid) (get-cable-var :current-shape-params) "
                    "(kro-get-default-shape-params))"),
      "((\"Round\" 1) \"Round\" (:DIAMETER 12.7 :MIN_STR_DIST 20) (:DIAMETER 0.5 :MIN_STR_DIST "
      "0.7874015748031497))");
  EXPECT_EQ(test::printed("(fifth (modeler:panel \"KRO-SHAPE\"))"), "\"      Label KRO-SHAPE-LA [image Round]\"");
  // Flat has two rows, so row 7 does not exist and the call answers with a message in place of a
  // size text.
  EXPECT_EQ(test::printed("(kro-set-default-shape \"Flat\" 7)"),
            "\"The shape Flat is not registered and cannot be the default.\"");
  // The stored default and the size text are still Round's after the refusal, while :shape-uid
  // already reads Flat; the next check starts from that value.
  EXPECT_EQ(test::printed("(list *kro-default-shape-params* (get-cable-var :shape-uid) (get-cable-var :cable_dia))"),
            "((\"Round\" 1) \"Flat\" \"0.5\")");
  EXPECT_EQ(test::printed("(list (kro-set-shape \"Nope\") (get-cable-var :shape-uid))"), "(NIL \"Flat\")");
  // A size text may carry its shape in front of a #. With no #, or with more than one, the shape
  // falls back to Rigid-Cable-Diameters, and "a#b#c" keeps only "a" as the size. A number in place
  // of a text answers NIL. format-cable-dia goes the other way, trimming the outer blanks and
  // using the same fallback for a nil shape.
  EXPECT_EQ(
      test::printed("(list (extract-cable-dia \"Flat#10 2\") (extract-cable-dia \"6.5\") (extract-cable-dia \"a#b#c\") "
                    "(extract-cable-dia 6.5) (format-cable-dia nil \" 10 2 \"))"),
      "((\"Flat\" \"10 2\") (\"Rigid-Cable-Diameters\" \"6.5\") (\"Rigid-Cable-Diameters\" \"a\") NIL "
      "\"Rigid-Cable-Diameters#10 2\")");
}

}  // namespace
