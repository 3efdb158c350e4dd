// Catalog part files loaded into the model as the connector placement does:
// the file found with host-inq-file-status (.pkg before .pkgc), loaded with
// load_package inside an action call, its part named and coloured as written.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <filesystem>
#include <set>

#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "tests/host/geometry/sample_parts.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

const std::string kParts = std::string(SOURCE_ROOT) + "/share/lumo_cables/parts";

std::set<int> face_colours(const char* pathname) {
  host::Model& m = host::model();
  const host::Contents& c = m.contents_of(*m.find(pathname));
  std::set<int> out;
  for (host::EntityId id : host::solid_of(c)->face_ids()) out.insert(m.face_color({c.id, id}).value_or(-1));
  return out;
}

TEST(Packages, LoadedPartsHaveTheirNamesAndColours) {
  run_step("(defparameter *dir* \"" + kParts + "\")");
  run_step(R"((defun comp-file (name)
           (let ((pkg (format nil "~A.pkg" name)) (pkgc (format nil "~A.pkgc" name)))
             (cond ((host-inq-file-status pkg :read-access) pkg)
                   ((host-inq-file-status pkgc :read-access) pkgc))))
         (defun load-item (name)
           (let ((file (comp-file (format nil "~A/~A" *dir* name))))
             (when file
               (frame2:with-action-call () (load_package file))
               (first *host-action-result*)))))");
  EXPECT_EQ(run(R"((create_part :name "cable")
                  (let ((plug (load-item "plug")) (clip (load-item "clip")))
                    (list (host-inq-obj-pathname plug) (host-inq-obj-contents-name plug)
                          (host-inq-obj-pathname clip)
                          (host-inq-obj-pathname (host-inq-curr-part))
                          (load-item "0000-0000")
                          (comp-file (format nil "~A/clip" *dir*)))))"),
            "(\"/plug-body\" \"plug-body\" \"/cable-clip\" \"/cable\" NIL \"" + kParts + "/clip.pkg\")");
  // Dark grey body, gold pin tip; the clip blue all over (0.1 0.3 0.8 written).
  EXPECT_EQ(face_colours("/plug-body"), (std::set<int>{0x333333, 0xD9A620}));
  EXPECT_EQ(face_colours("/cable-clip"), (std::set<int>{0x194CCC}));
  // The compressed form loads the same; a second load gets a name of its own.
  EXPECT_EQ(run("(host-inq-obj-pathname (first (load_package \"" + kParts + "/clip.pkgc\")))"), "\"/cable-clip1\"");
  EXPECT_EQ(run("(host-inq-obj-contents-name \"/cable-clip1\")"), "\"cable-clip\"");
  EXPECT_EQ(face_colours("/cable-clip1"), (std::set<int>{0x194CCC}));
}

TEST(Packages, FilesThatAreNoPartFilesAreRefusedAndChangeNothing) {
  std::string before = run("(host-model-digest)");
  for (const std::string& file : {kParts + "/none.pkg", kParts + "/../kro_customize.lsp", kParts})
    EXPECT_EQ(run("(handler-case (load_package \"" + file + "\") (error (e) (subseq (princ-to-string e) 0 14)))"),
              "\"LOAD_PACKAGE: \"")
        << file;
  EXPECT_EQ(run("(host-model-digest)"), before);
}

// A file of several parts loads as one item, named after its first part,
// holding every part's solid with its colours.
TEST(Packages, AFileOfSeveralPartsLoadsAsOneItem) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "packages_test_two_parts.pkg";
  host::write_part_file(file, {samples::plug(), samples::clip()});
  EXPECT_EQ(run("(mapcar #'host-inq-obj-pathname (load_package \"" + file.string() + "\"))"), "(\"/plug-body\")");
  EXPECT_EQ(face_colours("/plug-body"), (std::set<int>{0x333333, 0xD9A620, 0x194CCC}));
  double both = 0;
  for (const host::PartFileItem& item : {samples::plug(), samples::clip()}) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(item.shape, props);
    both += props.Mass();
  }
  EXPECT_NEAR(std::stod(run("(host-inq-part-volume \"/plug-body\")")), both, 1e-6 * both);
  std::filesystem::remove(file);
}

}  // namespace
