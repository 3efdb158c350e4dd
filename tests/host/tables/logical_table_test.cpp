// Logical tables as the plug-ins use them: Lisp forms evaluated in a package
// that uses OLI, as a customization file or a plug-in's code would call them.
#include "host/tables/logical_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "host/plugin/logical_tables.h"
#include "host/tables/units.h"
#include "tests/support/lisp_eval.h"

namespace {

// Each test speaks to the tables as Lisp source text and compares the printed answer, so what is
// checked is the Lisp-visible behaviour, down to the difference between 5 and 5.0. Nothing here
// drops tables between tests, so each test creates the ones it uses under a name of its own; a new
// test should do the same, and leave "none" and "nope" uncreated, since tests count on those being
// missing.
class LogicalTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package is entered before each test so that forms can write OLI names unqualified and
    // symbols such as A print without a prefix. A failed ASSERT here keeps the test body from
    // running, where each form would otherwise fail for the same reason.
    ASSERT_TRUE(
        lisp::eval_string(R"((defpackage "LTAB-TEST" (:use "LISP" "OLI")) (in-package "LTAB-TEST"))", false).ok);
  }
  // The printed value of the last form.
  // The error text of a form that must fail.
  static std::string error_of(const std::string& source) {
    // A form that succeeds is recorded as a failure but does not stop the test; the caller's
    // search of the returned text still runs.
    lisp::Result r = lisp::eval_string(source, false);
    EXPECT_FALSE(r.ok) << source << " did not fail";
    return r.error;
  }
  // Gives the order of the rows as the printed list of their :id cells, so the table needs an :id
  // column. The name is pasted into a Lisp string and must hold no quote or backslash. A table
  // without rows prints NIL.
  static std::string rows(const std::string& table) {
    return test::eval("(loop for r below (host-get-logical-table-number-of-rows \"" + table +
                      "\") collect (host-read-logical-table-cell \"" + table + "\" :row r :column :id))");
  }
};

TEST_F(LogicalTables, UserUnitsOnWriteAndRead) {
  // The column types decide what is converted: :length and :angle cells are stored in millimetres
  // and radians, while :string and untyped cells are kept as given.
  test::eval(R"((host-create-logical-table "sizes" :columns '(:id :dia :turn :note)
            :types '(:string :length :angle nil))
          (host-set-user-units :length :inch :angle :deg))");
  // nil units are the user's (inch, degree); explicit units win.
  test::eval(R"((host-insert-logical-table-row "sizes" :contents '("a" 2 90 (2 "two")) :units '(nil nil nil nil))
          (host-insert-logical-table-row "sizes" :contents '("b" 5 1 nil) :units '(nil :mm :rad nil))
          (host-insert-logical-table-row "sizes" :contents '("c" 0.5d0 180) :units :external))");
  // 2 inches are stored as 2 * 25.4 = 50.8 and 90 degrees as pi/2. The 2 inside :note stays 2, as
  // its column has no type.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "sizes" :row 0 :units :internal))"),
            "(:ID \"a\" :DIA 50.8 :TURN 1.5707963267948966 :NOTE (2 \"two\"))");
  // The integers 2 and 90 went in, but 2.0 and 90.0 come back: a converted cell holds a
  // double-float and does not remember the integer it came from.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "sizes" :row 0 :units :external))"),
            "(:ID \"a\" :DIA 2.0 :TURN 90.0 :NOTE (2 \"two\"))");
  // Without :units a read is internal; a list names each column's unit.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :row 1 :column :dia))"), "5");
  // With :rad named on both the write and the read nothing is converted, so the integer 1 comes
  // back unchanged although the user's angle unit is degrees.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :row 1 :column :turn :units '(nil :mm :rad nil)))"),
            "1");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :row 2 :column :dia))"), "12.7");
  // A match in user units finds the row stored in millimetres.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :plist '(:dia 0.5d0) :column :id :units :external))"),
            "\"c\"");
  // The same row is found by its stored value: :units governs how the numbers in :plist are read,
  // here 12.7 as millimetres where the match before gave 0.5 inch.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :plist '(:dia 12.7d0) :column :id :units :internal))"),
            "\"c\"");
  // The user's units changing later changes external reads only.
  test::eval("(host-set-user-units :length :mm)");
  // The cell still holds 50.8 from the write in inches; the external read, 2.0 before the switch,
  // now shows it in millimetres.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "sizes" :row 0 :column :dia :units :external))"), "50.8");
}

TEST_F(LogicalTables, ColumnsKeysAndTypesAsCreated) {
  // The key columns are given in the reverse of column order, so that the answer below can tell
  // the two orders apart. The explicit :mm keeps the 5 from being read in whatever length unit the
  // user has set.
  test::eval(R"((host-create-logical-table "cat" :columns '(:uid :dir :filter :size) :columnnames '("Uid" "Dir" "F" "S")
            :keycolumns '(:size :uid) :types '(:string :string nil :length) :units '(nil nil nil :mm)
            :contents '(("a" "d" nil 5))))");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-identifiers "cat"))"), "(:UID :DIR :FILTER :SIZE)");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-key-column-identifiers "cat"))"), "(:UID :SIZE)");  // column order
  EXPECT_EQ(test::eval(R"((host-get-logical-table-types "cat"))"), "(:STRING :STRING NIL :LENGTH)");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-type "cat" :size))"), ":LENGTH");
  // NIL is also how the untyped :filter shows in the list of types, so a NIL type does not tell a
  // caller that the column is missing.
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-type "cat" :nope))"), "NIL");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-title "cat" :filter))"), "\"F\"");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-title "cat" :nope))"), "NIL");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-title "nope" :uid))"), "NIL");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "cat" :row 0))"), "(:UID \"a\" :DIR \"d\" :FILTER NIL :SIZE 5)");
  // Creating it again under the same name replaces it (a catalog registered anew).
  test::eval(R"((host-create-logical-table "cat" :columns '(:uid) :contents '(("x") ("y"))))");
  // Nothing of the old table is merged in: the three other columns are gone, and so is the title
  // "Uid", which falls back to the column's name below.
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-identifiers "cat"))"), "(:UID)");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-column-title "cat" :uid))"), "\"UID\"");  // none given
  EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "cat"))"), "2");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "cat" :row 1))"), "(:UID \"y\")");
}

TEST_F(LogicalTables, InsertAtPositionsAndOverwriteByMatchOrRow) {
  // Both columns are keys, yet the overwrites below match on :id alone. The row to replace is
  // picked by :plist, not by the key columns.
  test::eval(R"((host-create-logical-table "reg" :columns '(:id :val) :keycolumns '(:id :val)))");
  // After the first two inserts C is row 1, so B placed above row 1 lands between A and C.
  test::eval(R"((host-insert-logical-table-row "reg" :contents '(a 1) :position :bottom)
          (host-insert-logical-table-row "reg" :contents '(c 3) :position :bottom)
          (host-insert-logical-table-row "reg" :contents '(b 2) :position :above-specific :row 1))");
  EXPECT_EQ(rows("reg"), "(A B C)");
  // A registration's pattern: overwrite the row that matches, in place.
  EXPECT_EQ(
      test::eval(R"((host-insert-logical-table-row "reg" :contents '(b 20) :plist '(:id b) :overwriteifexists t))"),
      "1");
  // The answer 1 was the index of the replaced row; the row count and the order stay as they were.
  EXPECT_EQ(rows("reg"), "(A B C)");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "reg" :plist '(:id b) :column :val))"), "20");
  // No matching row: the row is appended.
  EXPECT_EQ(
      test::eval(R"((host-insert-logical-table-row "reg" :contents '(d 4) :plist '(:id d) :overwriteifexists t))"),
      "3");
  // By row index: replaced when the row exists.
  test::eval(R"((host-insert-logical-table-row "reg" :contents '(a2 10) :row 0 :overwriteifexists t))");
  // The new row took the place of A and the table still has four rows. The next insert names the
  // same :row without :overwriteifexists, and there the row is added instead.
  EXPECT_EQ(rows("reg"), "(A2 B C D)");
  // A row given without position is inserted above that row; the row index is the answer.
  EXPECT_EQ(test::eval(R"((host-insert-logical-table-row "reg" :contents '(z 0) :row 0))"), "0");
  EXPECT_EQ(rows("reg"), "(Z A2 B C D)");
  // A short row leaves the remaining cells empty.
  test::eval(R"((host-insert-logical-table-row "reg" :contents '(e)))");
  // With neither :position nor :row the new row went to the end, which is index 5 after the five
  // rows above.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "reg" :row 5))"), "(:ID E :VAL NIL)");
}

TEST_F(LogicalTables, MatchingRows) {
  // The point is written as a cell afterwards because the :contents list is quoted: a make-gpnt3d
  // form inside it would be stored as a list and not evaluated.
  test::eval(R"((host-create-logical-table "m" :columns '(:id :dia :pos :name) :types '(nil :length nil :string)
            :contents '((0 5.0d0 nil "a") (1 5.5d0 nil "A") (2 7 nil "b") (3 8 nil "c")))
          (host-write-logical-table-cell "m" :row 3 :column :pos :value (make-gpnt3d :x 1 :y 2 :z 3)))");
  // Numbers within the tolerance, integer or float; strings exactly.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:dia 5) :column :id))"), "0");
  // These two lines bracket the tolerance: a difference of 1e-10 from the stored 7 still matches,
  // one of 0.01 does not.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:dia 7.0000000001d0) :column :id))"), "2");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:dia 7.01d0) :column :id))"), "NIL");
  // Row 0 holds "a" and comes first, so the answer 1 shows that upper and lower case are told
  // apart.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:name "A") :column :id))"), "1");
  // 5.5 is in row 1 and "a" in row 0. Each pair would match somewhere, but one row has to satisfy
  // them all.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:dia 5.5 :name "a") :column :id))"), "NIL");
  // The pattern holds a newly made point, so points match by their coordinates and not by being
  // the same object. It is built with list because a quoted pattern would not evaluate
  // make-gpnt3d.
  EXPECT_EQ(
      test::eval(R"((host-read-logical-table-cell "m" :plist (list :pos (make-gpnt3d :x 1 :y 2 :z 3)) :column :id))"),
      "3");
  // An empty match selects the first row; a column the table lacks, none.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist nil :column :id))"), "0");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :plist '(:part_num "x") :column :id))"), "NIL");
  // Reading is lenient where writing is strict: an absent column reads as NIL here, while writing
  // to one is an error in BadArgumentsAreErrorsNamingTheCallAndChangeNothing.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "m" :row 0 :column :part_num))"), "NIL");
  // The last index is 3, so 4 is just past the end. A negative index is not counted back from the
  // end either.
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "m" :row 4))"), "NIL");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "m" :row -1))"), "NIL");
}

TEST_F(LogicalTables, RemovingARowMovesLaterRowsUp) {
  test::eval(R"((host-create-logical-table "pts" :columns '(:id) :contents '((p0) (p1) (p2) (p3))))");
  test::eval(R"((host-remove-logical-table-row "pts" :row 1))");
  EXPECT_EQ(rows("pts"), "(P0 P2 P3)");
  // After the first removal index 2 means P3, no longer P2. Code that removes several rows by
  // index has to allow for this, for instance by working from the bottom up.
  test::eval(R"((host-remove-logical-table-row "pts" :row 2))");
  EXPECT_EQ(rows("pts"), "(P0 P2)");
  // A row that does not exist is refused and nothing moves.
  EXPECT_NE(error_of(R"((host-remove-logical-table-row "pts" :row 2))").find("host-remove-logical-table-row"),
            std::string::npos);
  EXPECT_EQ(rows("pts"), "(P0 P2)");
  test::eval(R"((host-remove-logical-table-row "pts" :row :all))");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "pts"))"), "0");
  test::eval(R"((host-remove-logical-table-row "pts" :row :all))");  // clearing an empty table is fine
}

TEST_F(LogicalTables, ChangeContentsReplacesEveryRowWithUnits) {
  // Three rows to start with, so that a replacement by one row shows whether any old row is left
  // behind.
  test::eval(R"((host-create-logical-table "c" :columns '(:n :len) :types '(:number :length)
            :contents '((1 1) (2 2) (3 3))))");
  // The nil unit belongs to :n, a :number column that has nothing to convert, so 7 stays an
  // integer while 1 inch becomes 25.4.
  test::eval(R"((host-change-logical-table-contents "c" :contents '((7 1)) :units '(nil :inch)))");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "c" :row 0))"), "(:N 7 :LEN 25.4)");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "c"))"), "1");
  // Empty contents are a valid way to clear the rows, unlike an empty :columns list, which
  // creation refuses.
  test::eval(R"((host-change-logical-table-contents "c" :contents nil))");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "c"))"), "0");
}

TEST_F(LogicalTables, SecuredTablesRefuseEveryChangeUntilUnsecured) {
  // The table is filled by the same call that secures it: the initial contents are not held back
  // by :secured.
  test::eval(R"((host-create-logical-table "corp" :columns '(:id :v) :contents '((a 1)) :secured t))");
  EXPECT_EQ(test::eval(R"((host-logical-table-secured-p "corp"))"), "T");
  // Creating the table again belongs in this list because it would otherwise replace a table of
  // the same name, and so get round the securing. It names another column, so a replacement would
  // show in the row read below.
  const char* changes[] = {
      R"((host-insert-logical-table-row "corp" :contents '(b 2)))",
      R"((host-write-logical-table-cell "corp" :row 0 :column :v :value 5))",
      R"((host-remove-logical-table-row "corp" :row 0))",
      R"((host-remove-logical-table-row "corp" :row :all))",
      R"((host-change-logical-table-contents "corp" :contents nil))",
      R"((host-create-logical-table "corp" :columns '(:other)))",
  };
  // The forms run one after another on the same table, and the row and the count are compared once
  // at the end; a change let through by any of them would show there.
  for (const char* form : changes) EXPECT_NE(error_of(form).find("is secured"), std::string::npos) << form;
  EXPECT_EQ(test::eval(R"((host-read-logical-table-row "corp" :row 0))"), "(:ID A :V 1)");
  EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "corp"))"), "1");
  // What a customization's unsecure utility does before changing it.
  EXPECT_EQ(test::eval(R"((host-unsecure-logical-table "corp"))"), "T");
  EXPECT_EQ(test::eval(R"((host-logical-table-secured-p "corp"))"), "NIL");
  // The same form was refused above, so it is the unsecuring alone that lets it through.
  test::eval(R"((host-write-logical-table-cell "corp" :row 0 :column :v :value 5))");
  EXPECT_EQ(test::eval(R"((host-read-logical-table-cell "corp" :row 0 :column :v))"), "5");
}

TEST_F(LogicalTables, CellsHoldAnyLispValueAcrossCollections) {
  // Each cell mixes a structure, a string, a keyword, a list with a vector and a closure. The
  // closure captures j, bound anew in each turn, because dotimes may use one variable i for the
  // whole loop and all closures would then see its last value.
  test::eval(R"((host-create-logical-table "any" :columns '(:id :v))
          (defun make-cells ()
            (dotimes (i 50)
              (host-insert-logical-table-row "any"
                :contents (list i (list (make-gpnt3d :x i :y (* 2 i) :z 0.5d0)
                                        (format nil "text ~D" i) :kw (list 'a (vector i "v"))
                                        (let ((j i)) (lambda (x) (+ x j))))))))
          (make-cells))");
  // The junk makes the collector work and reuse memory. A cell value it did not know to be in use
  // could be freed in one round and overwritten in the next, which the read of row 37 would then
  // show.
  for (int round = 0; round < 3; ++round) {
    test::eval("(let ((junk nil)) (dotimes (i 20000) (push (list i (format nil \"~D\" i)) junk)) (length junk))");
    lisp::collect_garbage();
  }
  // For i = 37 the point's y is 2 * 37 = 74 and the closure gives 37 + 1 = 38, so the structure
  // and the function both survived, not just the list holding them.
  EXPECT_EQ(test::eval(R"((let ((v (host-read-logical-table-cell "any" :row 37 :column :v)))
                     (list (gpnt3d-y (first v)) (second v) (third v) (fourth v) (funcall (fifth v) 1))))"),
            "(74 \"text 37\" :KW (A #(37 \"v\")) 38)");
  // Reads and writes share no structure with the table.
  EXPECT_EQ(test::eval(R"((let ((mine (list 1 (make-gpnt3d :x 1) "abc")))
                     (host-write-logical-table-cell "any" :row 0 :column :v :value mine)
                     (setf (first mine) 99 (gpnt3d-x (second mine)) 99)
                     (let ((read (host-read-logical-table-cell "any" :row 0 :column :v)))
                       (setf (second read) nil (char (third read) 0) #\X))
                     (let ((again (host-read-logical-table-cell "any" :row 0 :column :v)))
                       (list (first again) (gpnt3d-x (second again)) (third again)))))"),
            "(1 1 \"abc\")");
}

// Cells read as plain data are the same as a write exactly when writing
// it would leave the cell as it is: nil, a fixnum, a double-float and a
// point of double-floats; any other value is the same as nothing.
TEST_F(LogicalTables, PlainCellsAreTheSameOnlyWhereAWriteChangesNothing) {
  using host::tables::PlainCell;
  // The row numbers matter below: 0 is nil, 1 and 2 are integers, 3 and 4 doubles, 5 a
  // single-float, 6 a ratio, 7 an integer too large for a fixnum, 8 a point of doubles, 9 a point
  // with an integer x, and 10 a string.
  test::eval(R"((host-create-logical-table "plain" :columns '(:id :v))
          (dolist (v (list nil 0 -3 2.5d0 -0.0d0 2.5f0 1/2 (expt 2 80) (make-gpnt3d :x 1d0 :y 2d0 :z 3d0)
                           (make-gpnt3d :x 1 :y 2d0 :z 3d0) "text"))
            (host-insert-logical-table-row "plain" :position :bottom :contents (list 0 v))))");
  // Columns are named by upper-case text without the colon. With one column asked for, the cell
  // index is also the row index.
  std::optional<std::vector<PlainCell>> cells = host::tables::read_plain_cells(lisp::string("plain"), {"V"});
  ASSERT_TRUE(cells);
  ASSERT_EQ(cells->size(), 11u);
  struct Case {
    PlainCell written;
    std::vector<bool> same;  // per row
  };
  // Equal value is not enough, the kind counts too: 2.5 matches the double in row 3 but not the
  // single-float in row 5, and the point matches row 8 but not row 9, whose x is the integer 1.
  // Floating zero matches the -0.0d0 of row 4 and not the integer 0 of row 1.
  const Case cases[] = {
      {PlainCell::of_nil(), {true, false, false, false, false, false, false, false, false, false, false}},
      {PlainCell::zero(), {false, true, false, false, false, false, false, false, false, false, false}},
      {PlainCell::number(2.5), {false, false, false, true, false, false, false, false, false, false, false}},
      {PlainCell::number(0.0), {false, false, false, false, true, false, false, false, false, false, false}},
      {PlainCell::point({1, 2, 3}), {false, false, false, false, false, false, false, false, true, false, false}},
  };
  for (const Case& c : cases)
    for (std::size_t row = 0; row < cells->size(); ++row)
      EXPECT_EQ(c.written.same((*cells)[row]), c.same[row])
          << "row " << row << " written " << static_cast<int>(c.written.kind);
  // The measures a caller looks over: reals with their values, the rest not.
  EXPECT_EQ((*cells)[2].numbers[0], -3);
  // The ratio 1/2 is the same as no written value, yet it is a real with a usable measure of 0.5:
  // real() and same() answer different questions.
  EXPECT_TRUE((*cells)[6].real());
  EXPECT_EQ((*cells)[6].numbers[0], 0.5);
  EXPECT_FALSE((*cells)[0].real() || (*cells)[8].real() || (*cells)[10].real());
  // One absent column voids the whole answer, even though "V" could be read, and an absent table
  // gives no value rather than an empty list.
  EXPECT_FALSE(host::tables::read_plain_cells(lisp::string("plain"), {"V", "NONE"}));
  EXPECT_FALSE(host::tables::read_plain_cells(lisp::string("none"), {"V"}));
}

// A caller that keeps a table's cells row by row and follows the table's
// changes (rows_changed_since), reading again only the rows it is told,
// holds what a whole read gives, after any run of changes: rows inserted
// anywhere, removed, replaced, cells written in its columns and in others,
// several changes between two looks, and a long run the journal has let go
// of, the contents replaced whole and the table made anew (read whole then).
TEST_F(LogicalTables, RowsFollowedThroughChangesAreWhatAWholeReadGives) {
  using host::tables::PlainCell;
  // Only :a and :c are followed, so that writes to :b exercise changes outside the columns a
  // caller keeps.
  const std::vector<const char*> columns{"A", "C"};
  LAOBJ* name = lisp::string("followed");
  lisp::Ref table(name);
  auto create = [] {
    test::eval(R"((host-create-logical-table "followed" :columns '(:id :a :b :c))
                  (dotimes (i 5) (host-insert-logical-table-row "followed" :position :bottom :contents (list i i 0 i))))");
  };
  create();
  // The cells lie row after row in one flat vector, two to a row: row 3 starts at cell 6.
  std::vector<PlainCell> kept = *host::tables::read_plain_cells(table, columns);
  // Read with no change in between, the cells and the revision describe the same state of the
  // table. The following relies on that pairing, here and at the end of each step.
  std::uint64_t revision = host::tables::revision(table);
  // The fixed seed lets a failing step be run again; SCOPED_TRACE below puts its number in the
  // message.
  std::mt19937 random(46);
  int followed = 0, whole = 0;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    int changes = 1 + static_cast<int>(random() % 4);
    // This happens at steps 149, 299, 449 and 599, which gives the four whole reads that the last
    // check asks for.
    if (step % 150 == 149) changes = 700;  // more than the journal keeps
    for (int k = 0; k < changes; ++k) {
      // Counted afresh before each change, since the change before it may have added or removed a
      // row and r must name an existing one.
      auto rows = static_cast<long long>(host::tables::row_count(table));
      std::string r = std::to_string(rows ? static_cast<long long>(random() % static_cast<unsigned>(rows)) : 0);
      // Gives an integer such as 412 or a double such as 412.5d0, so that the cells change between
      // the two kinds as well as in value.
      std::string v = std::to_string(random() % 1000) + (random() % 2 ? ".5d0" : "");
      switch (random() % 8) {
        case 0:
        case 1:
          // When v is an integer the point gets an integer y, so :c also meets points that are not
          // made of doubles throughout.
          test::eval("(host-insert-logical-table-row \"followed\" :position :above-specific :row " + r +
                     " :contents (list 7 " + v + " 0 (make-gpnt3d :x 1d0 :y " + v + " :z 0d0)))");
          break;
        case 2:
          test::eval("(host-insert-logical-table-row \"followed\" :position :bottom :contents (list 8 " + v +
                     " 1 nil))");
          break;
        case 3:
          // The table starts with five rows and is renewed with five or three, so this limit keeps
          // at least two in it and the inserts above row r have a row to refer to.
          if (rows > 2) test::eval("(host-remove-logical-table-row \"followed\" :row " + r + ")");
          break;
        case 4:
          if (rows)
            test::eval("(host-write-logical-table-cell \"followed\" :row " + r + " :column :a :value " + v + ")");
          break;
        case 5:
          if (rows)
            test::eval("(host-write-logical-table-cell \"followed\" :row " + r + " :column :b :value " + v + ")");
          break;
        case 6:
          if (rows)
            test::eval("(host-insert-logical-table-row \"followed\" :row " + r +
                       " :overwriteifexists t :contents (list 9 " + v + " 2 " + v + "))");
          break;
        default:
          // Only the 12 steps from 0 to 550 that are multiples of 50 may renew the table;
          // elsewhere this draw does nothing. More renewals would mean more whole reads and leave
          // too few followed steps for the check at the end.
          if (step % 50 == 0) {
            if (random() % 2)
              create();
            else
              test::eval(
                  R"((host-change-logical-table-contents "followed" :contents '((1 1 1 1) (2 2 2 2) (3 3 3 3))))");
          }
      }
    }
    const std::size_t width = columns.size();
    // The moves are applied to a copy. If the changes turn out not to be followable, the copy is
    // simply overwritten by a whole read, whatever was done to it by then.
    std::vector<PlainCell> image = kept;
    // The callback replays the row moves, and the rows returned are those to read again. Their
    // indices are used on the image after all moves, so they have to be positions in the table as
    // it is now.
    std::optional<std::vector<std::size_t>> changed = host::tables::rows_changed_since(
        table, revision, columns, kept.size() / width, [&](std::size_t at, int change) {
          auto first = image.begin() + static_cast<std::ptrdiff_t>(at * width);
          // An inserted row gets blank cells to keep later rows in step; the cells are filled
          // below only if the row is among those returned as changed.
          if (change > 0)
            image.insert(first, width, PlainCell{});
          else
            image.erase(first, first + static_cast<std::ptrdiff_t>(width));
        });
    if (changed) {
      ++followed;
      // The cells come back in the order of the requested rows: row k of the answer belongs at row
      // (*changed)[k] of the image.
      std::optional<std::vector<PlainCell>> read = host::tables::read_plain_rows(table, columns, *changed);
      ASSERT_TRUE(read);
      for (std::size_t k = 0; k < changed->size(); ++k)
        for (std::size_t c = 0; c < width; ++c) image[(*changed)[k] * width + c] = (*read)[k * width + c];
    } else {
      ++whole;
      image = *host::tables::read_plain_cells(table, columns);
    }
    std::vector<PlainCell> fresh = *host::tables::read_plain_cells(table, columns);
    // This must stop the test on a mismatch, as the loop below uses the fresh size to index the
    // image.
    ASSERT_EQ(image.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      // Kind and numbers are compared directly because same() is false for values such as a point
      // with an integer coordinate, even against itself.
      PlainCell a = image[i], b = fresh[i];
      EXPECT_TRUE(a.kind == b.kind && a.numbers == b.numbers) << "cell " << i;
    }
    // The image and the revision move on together; keeping one without the other would replay
    // changes twice or miss some.
    kept = std::move(image);
    revision = host::tables::revision(table);
  }
  // Most looks followed the changes; the long runs and the contents replaced were read whole.
  EXPECT_GT(followed, 500);
  EXPECT_GE(whole, 4);
}

TEST_F(LogicalTables, WhatCallersMeetWithMissingTables) {
  // Queries answer NIL, or 0 for the row count, so a caller may ask without first testing that the
  // table exists. The insert below is an error instead, as its row would have nowhere to go.
  EXPECT_EQ(
      test::eval(R"((list (host-logical-table-p "none") (host-logical-table-p nil) (host-logical-table-secured-p "none")
                          (host-unsecure-logical-table "none") (host-get-logical-table-number-of-rows "none")
                          (host-get-logical-table-column-identifiers "none")
                          (host-get-logical-table-key-column-identifiers "none")
                          (host-get-logical-table-types "none")
                          (host-read-logical-table-cell "none" :row 0 :column :a)
                          (host-read-logical-table-row "none" :plist '(:a 1))))"),
      "(NIL NIL NIL NIL 0 NIL NIL NIL NIL NIL)");
  EXPECT_NE(error_of(R"((host-insert-logical-table-row "none" :contents '(1)))").find("no logical table \"none\""),
            std::string::npos);
}

TEST_F(LogicalTables, BadArgumentsAreErrorsNamingTheCallAndChangeNothing) {
  test::eval(R"((host-create-logical-table "t" :columns '(:s :n :len :ang) :types '(:string :number :length :angle)
            :contents '(("a" 1 2 3))))");
  struct Case {
    const char* form;
    const char* message;
  };
  // The failed creations use the name of the existing table, so the arguments have to be checked
  // before the old table is replaced. A unit of the wrong kind (:rad for a length) and an unknown
  // one (:cm) get different messages. Among the numbers, infinity minus infinity is not a number,
  // 10 to the 400th is an integer too large for a double, and 1d308 is finite as given but passes
  // the largest double, about 1.8e308, once multiplied by 25.4.
  const Case cases[] = {
      {R"((host-insert-logical-table-row "t" :contents '(5)))", "5 does not fit the column :S"},
      {R"((host-insert-logical-table-row "t" :contents '("b" "x")))", "\"x\" does not fit the column :N"},
      {R"((host-insert-logical-table-row "t" :contents '("b" 1 2 3 4)))", "more values than the 4 columns"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :position :top))", "unknown position :TOP"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :position :above-specific))", "needs a :row"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :row 5))", "there is no row 5"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :units '(nil nil :rad nil)))",
       "the unit :RAD does not fit the column :LEN"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :units '(nil nil)))", "one unit for each of the 4"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :units :metric))", ":METRIC is not :internal"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :units '(nil nil :cm nil)))", "unknown unit :CM"},
      {R"((host-insert-logical-table-row "t" :contents '("b") :colour 1))", "Unknown keyword :COLOUR"},
      {R"((host-write-logical-table-cell "t" :row 0 :column :nope :value 1))", "has no column :NOPE"},
      {R"((host-write-logical-table-cell "t" :row "0" :column :s :value "x"))", "\"0\" is not an integer"},
      {R"((host-read-logical-table-cell "t" :row 0))", "no :column given"},
      {R"((host-read-logical-table-cell "t" :column :s))", "neither :row nor :plist"},
      {R"((host-read-logical-table-row "t" :plist '(:s)))", "is not a list of column and value"},
      {R"((host-read-logical-table-row 't :row 0))", "T is not a table name"},
      {R"((host-create-logical-table "t" :columns '(:a :a)))", "the column :A is given twice"},
      {R"((host-create-logical-table "t" :columns '(:a) :types '(:float)))", "unknown column type :FLOAT"},
      {R"((host-create-logical-table "t" :columns '(:a :b) :types '(nil)))", "one entry for each of the 2"},
      {R"((host-create-logical-table "t" :columns '(:a) :keycolumns '(:b)))", "the key column :B is not a column"},
      {R"((host-create-logical-table "t" :columns nil))", "are not a list of keywords"},
      {R"((host-create-logical-table "t" :columns '(:a) :contents '((1 2))))", "more values than the 1 columns"},
      // Circular lists as a value, a row or the rows: refused, and shown bounded.
      {R"((host-insert-logical-table-row "t" :contents (list "b" 1 2 3 (let ((l (list 1))) (setf (cdr l) l)))))",
       "the row (\"b\" 1 2 3 #1=(1 . #1#)) has more values than the 4 columns"},
      {R"((host-write-logical-table-cell "t" :row 0 :column :s :value (let ((l (list 1))) (setf (cdr l) l))))",
       "#1=(1 . #1#) does not fit the column :S"},
      {R"((host-change-logical-table-contents "t" :contents (let ((l (list (list "b")))) (setf (cdr l) l))))",
       "hold more than"},
      // Numbers that are not finite, given or once converted, in every change.
      {R"((host-insert-logical-table-row "t" :contents (list "b" ext:double-float-positive-infinity)))",
       "is not a finite number"},
      {R"((host-write-logical-table-cell "t" :row 0 :column :len
             :value (- ext:double-float-positive-infinity ext:double-float-positive-infinity)))",
       "is not a finite number"},
      {R"((host-write-logical-table-cell "t" :row 0 :column :ang :value (expt 10 400)))", "is not a finite number"},
      {R"((host-change-logical-table-contents "t" :contents '(("b" 1 1d308 0)) :units '(nil nil :inch nil)))",
       "is not a finite number once converted"},
      {R"((host-create-logical-table "t" :columns '(:a) :contents (list (list ext:double-float-negative-infinity))))",
       "is not a finite number"},
  };
  // All cases share one table, so its row and count are compared after each form; otherwise a
  // change by one form would be blamed on a later one.
  for (const Case& c : cases) {
    std::string text = error_of(c.form);
    EXPECT_NE(text.find(c.message), std::string::npos) << c.form << "\n -> " << text;
    std::string lower = text;
    // The call's name may be printed in either case, as the Lisp reader turns symbols to upper
    // case. The cast is needed because tolower is undefined for negative char values.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(lower.find("host-"), std::string::npos) << "names the call: " << text;
    EXPECT_EQ(test::eval(R"((host-read-logical-table-row "t" :row 0))"), "(:S \"a\" :N 1 :LEN 2 :ANG 3)") << c.form;
    EXPECT_EQ(test::eval(R"((host-get-logical-table-number-of-rows "t"))"), "1") << c.form;
  }
}

TEST_F(LogicalTables, DisplayUpdatesCanBeSuspendedAroundABatch) {
  test::eval(R"((host-create-logical-table "Rigid-Cable-Points" :columns '(:num)))");
  // The suspension count is read from the C++ object. The pointer is kept across the calls below,
  // none of which creates the table anew.
  host::LogicalTable* t = host::logical_tables().find("Rigid-Cable-Points");
  ASSERT_NE(t, nullptr);
  std::uint64_t before = t->revision();
  // The double colon reaches the symbol whether or not the package exports it.
  test::eval(R"((oli::host-logical-table-suspend-display-table-updates "Rigid-Cable-Points")
          (host-insert-logical-table-row "Rigid-Cable-Points" :contents '(0)))");
  EXPECT_EQ(t->display_updates_suspended(), 1);
  // Suspending holds back the display only: the revision still rises, so code that follows it does
  // not miss the inserted row.
  EXPECT_GT(t->revision(), before);
  test::eval(R"((oli::host-logical-table-resume-display-table-updates "Rigid-Cable-Points"))");
  EXPECT_EQ(t->display_updates_suspended(), 0);
}

}  // namespace
