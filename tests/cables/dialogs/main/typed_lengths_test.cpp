// The lengths a typed point writes back into the points table: written a
// changed cell at a time, they stay what a write of the whole path gives,
// whatever else changed the table or the preview between two points.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

// (measures): every row's four length cells, a point as its coordinates.
// (whole): the same after every length cell was marked with a value no
// length has and the lengths were written again from the same path: a cell
// still marked is one the lengths never write. (differences a b): the cells
// the whole write wrote that differ from what the table held before.
constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun measures ()
  (loop for i below (kro-num-table-rows)
        collect (mapcar (lambda (c) (let ((v (kro-read-from-ltab i c)))
                                      (if (gpnt3d-p v) (list (gpnt3d-x v) (gpnt3d-y v) (gpnt3d-z v)) v)))
                        '(:str_seg :bnd_seg :bnd_ang :bnd_plane))))
(defun marked (v)
  (or (and (realp v) (= v 777)) (and (consp v) (every (lambda (x) (= x 7)) v))))
(defun whole ()
  (dotimes (i (kro-num-table-rows))
    (dolist (c '(:str_seg :bnd_seg :bnd_ang)) (kro-write-to-ltab i c 777))
    (kro-write-to-ltab i :bnd_plane (make-gpnt3d :x 7 :y 7 :z 7)))
  (kro-calc-length :check-illegal-cond nil)
  (measures))
(defun differences (before after)
  (loop for b in before for a in after for i from 0
        nconc (loop for x in b for y in a for c in '(:str_seg :bnd_seg :bnd_ang :bnd_plane)
                    unless (or (marked y) (equal x y)) collect (list i c x y))))
(defun written (rows) (count-if-not #'marked (mapcar #'first rows)))
)LISP";

class TypedLengths : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path dir() { return fs::temp_directory_path() / ("typed_lengths_test_" + std::to_string(::getpid())); }
  // The table's lengths as they stand equal a whole write's, cell by cell,
  // and the whole write wrote the straight length of most rows.
  static void expect_whole(const std::string& when) {
    EXPECT_TRUE(errors().empty()) << when << ": " << errors().front();
    std::string before = run("(measures)");
    std::string after = run("(whole)");
    EXPECT_EQ(run("(differences '" + before + " '" + after + ")"), "NIL") << when;
    EXPECT_EQ(run("(> (* 2 (written '" + after + ")) (kro-num-table-rows))"), "T") << when << ": " << after;
  }
  static std::string point(int i) {
    return std::to_string(150 * i) + "," + std::to_string((i % 2) * 70) + "," + std::to_string((i % 3) * 30);
  }
};

// Typed points, between them the table's cells written by hand and by a
// customization, an undo of the preview, a row deleted and one inserted, a
// new radius and a bend-data file read: after each, the lengths are those
// of a whole write.
TEST_F(TypedLengths, EqualAWholeWriteAfterEveryKindOfChange) {
  std::string typed = "rigid_cable \"/len\" :bend_rad 10";
  for (int i = 0; i < 12; ++i) typed += " " + point(i);
  runtime().feed(typed);
  ASSERT_EQ(run("(kro-num-table-rows)"), "12");
  expect_whole("after the typed points");

  // Cells the user wrote in the table; a new radius writes them back, as
  // does the next point.
  step("(kro-write-to-ltab 3 :str_seg 5) (kro-write-to-ltab 4 :bnd_ang 1) (kro-write-to-ltab 6 :bnd_plane nil)");
  runtime().feed(":bend_rad 12");
  expect_whole("after cells written by hand and a new radius");
  step("(kro-write-to-ltab 3 :str_seg 5) (kro-write-to-ltab 4 :bnd_ang 1) (kro-write-to-ltab 6 :bnd_plane nil)");
  runtime().feed(point(12));
  expect_whole("after cells written by hand and a point");

  // A customization that writes a length cell after the lengths are written.
  {
    test::Restore keep;
    keep.function("LUMO-CABLES", "KRO-CALC-LENGTH");
    step(
        "(let ((real #'kro-calc-length))"
        "  (setf (fdefinition 'kro-calc-length)"
        "        (lambda (&rest r) (prog1 (apply real r) (kro-write-to-ltab 2 :str_seg 3)))))");
    runtime().feed(point(13) + " " + point(14));
  }
  runtime().feed(point(15));
  expect_whole("after a customization wrote the table");

  // The preview taken back to before two points: the table keeps their rows.
  step("(defparameter *before-two-points* (host-set-model-checkpoint))");
  runtime().feed(point(16) + " " + point(17));
  step("(host-return-to-model-checkpoint *before-two-points*)");
  step("(kro-calc-length)");
  expect_whole("after the preview was taken back");
  runtime().feed(point(18));
  expect_whole("after the next point");

  // A row deleted and a point inserted in the middle, through the dialog.
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(5))");
  runtime().feed(":cable_points :delete");
  expect_whole("after a row deleted");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(8))");
  runtime().feed("1275,45,30");
  expect_whole("after a point inserted");

  // A new radius, then the table read back from a bend-data file.
  fs::create_directories(dir());
  std::string file = (dir() / "len.BND").string();
  runtime().feed(":write_bnd \"" + file + "\" :bend_rad 25 " + point(19));
  expect_whole("after a new radius");
  runtime().feed(":bnd_file \"" + file + "\"");
  expect_whole("after a bend-data file was read");
  runtime().feed(":points " + point(20));
  expect_whole("after a point typed on the file's path");
  runtime().feed("cancel");
}

}  // namespace
