// Cables built into solids from the sample catalogs: the swept volume against
// section area x centreline length, parts and assemblies read back as cables,
// a rebuild at a new size, connectors and components where the distances put
// them, and every refusal leaving the model as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"
#include "tests/support/restore.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun lay-out (rows &key (rad 30))
  ;; rows: (x y z) for a straight row, (:arc (mx my mz) (x y z)) for an arc row.
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list
    (mapcar (lambda (r)
              (if (eq (car r) :arc)
                  (list (list (apply #'pt (second r)) (apply #'pt (third r))) rad :circular-arc)
                  (list (apply #'pt r) rad :line)))
            rows))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun pt (x y z) (make-gpnt3d :x x :y y :z z))
(defun centreline () (reduce #'+ (mapcar #'elan::prim-edge-length (get-cable-path))))
(defun size (uid row) (host-read-logical-table-row uid :row row :units :internal))
(defun build (name &rest keys &key (uid "Round") (row 1) (rad 30) angle &allow-other-keys)
  (let ((keys (loop for (k v) on keys by #'cddr unless (member k '(:uid :row :rad :angle)) append (list k v))))
    (apply #'kro-build-rigid-cable name
           :shape-params (list :uid uid :params (size uid row) :bend-rad rad :angle angle)
           keys)))
(defun volume (name) (host-inq-part-volume name))
(defun digest () (host-model-digest))
(defun xyz (p) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
(defun origin-of (obj) (xyz (host-vec-xform (pt 0 0 0) :source-space obj :dest-space :global)))
(defun children (name) (mapcar #'host-inq-obj-basename (host-inq-obj-children (host-pathname-to-obj name))))
(defun points-rows ()
  (loop for i below (kro-num-table-rows) collect (host-read-logical-table-row *kro-points-table* :row i :units :internal)))
;; What a caller keeps of the cable it works on: the points table and the cable state.
(defun callers-cable () (list (points-rows) (get-cable-var :prop_list)))
)LISP";

class CableBuild : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
};

// Swept volume = section area x centreline length, for straight and circular
// paths, with the round section and the flat one of the sample catalogs.
TEST_F(CableBuild, VolumeIsSectionAreaTimesCentrelineLength) {
  struct Case {
    const char* uid;
    int row;
    double area;
    const char* rows;
    double rad;
  };
  const double round6 = M_PI * 9;                 // diameter 6
  const double flat20x2 = 18 * 2 + M_PI * 1 * 1;  // 20 x 2 with half-round ends
  const Case cases[] = {
      {"Round", 1, round6, "'((0 0 0) (200 0 0))", 30},
      {"Round", 1, round6, "'((0 0 0) (:arc (100 40 0) (200 0 0)))", 30},
      {"Round", 1, round6, "'((0 0 0) (200 0 0) (200 150 0))", 30},
      {"Flat", 1, flat20x2, "'((0 0 0) (200 0 0))", 20},
      {"Flat", 1, flat20x2, "'((0 0 0) (:arc (100 40 0) (200 0 0)))", 20},
      {"Flat", 1, flat20x2, "'((0 0 0) (0 0 100) (100 0 100))", 20},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uid) + " " + c.rows);
    std::string name = "\"/cable" + std::to_string(++n) + "\"";
    step("(lay-out " + std::string(c.rows) + " :rad " + std::to_string(c.rad) + ")");
    double length = number("(centreline)");
    ASSERT_NE(run("(build " + name + " :uid \"" + c.uid + "\" :row " + std::to_string(c.row) + " :rad " +
                  std::to_string(c.rad) + ")"),
              "NIL")
        << (errors().empty() ? "" : errors().back());
    double volume = number("(volume " + name + ")");
    EXPECT_NEAR(volume / (c.area * length), 1.0, 1e-6) << volume << " vs " << c.area * length;
  }
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A part and an assembly are both cables that read back with their shape,
// size, path and connectors; the assembly's answer is its cable member.
TEST_F(CableBuild, PartAndAssemblyReadBackAsCables) {
  step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  EXPECT_EQ(run("(host-inq-obj-pathname (build \"/cable1\" :conn1-data '(:name \"plug\") :conn2-data '(:name "
                "\"plug\")))"),
            "\"/cable1\"");
  // The plug is the catalog's connector of the 6 mm size (row 1).
  EXPECT_EQ(run("(host-inq-obj-pathname (build \"/cable2\" :build-method :assy :row 1 :conn1-data '(:name "
                "\"plug\")))"),
            "\"/cable2/Cable\"");
  EXPECT_EQ(run("(children \"/cable2\")"), "(\"Cable\" \"plug\")");
  for (const char* name : {"\"/cable1\"", "\"/cable2\""})
    EXPECT_NE(run(std::string("(kro-cable-obj-p (host-pathname-to-obj ") + name + "))"), "NIL") << name;
  EXPECT_EQ(run("(kro-cable-obj-p (host-pathname-to-obj \"/cable2/Cable\"))"), "NIL");

  step("(init-cable-vars)");
  step("(kro-read-cable-data (host-pathname-to-obj \"/cable2\"))");
  EXPECT_EQ(run("(mapcar #'get-cable-var '(:shape-uid :cable_dia :build_method :conn1 :conn2))"),
            "(\"Round\" \"6\" :ASSY \"plug\" \"0000-0000\")");
  EXPECT_EQ(run("(list (kro-num-table-rows) (xyz (get-cable-point :last)))"), "(3 (200.0 150.0 0.0))");
  step("(kro-read-cable-data (host-pathname-to-obj \"/cable1\"))");
  EXPECT_EQ(run("(mapcar #'get-cable-var '(:cable_dia :build_method :conn2))"), "(\"6\" :PART \"plug\")");
  // The stored points are the cable's own: the L as it was laid out.
  EXPECT_EQ(run("(mapcar (lambda (r) (subseq r 1 4)) (getf (kro::get-kro-cable-attr (host-pathname-to-obj "
                "\"/cable1\")) :points))"),
            "((0.0 0.0 0.0) (200.0 0.0 0.0) (200.0 150.0 0.0))");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A rebuild of the same cable at a new size leaves only the new solid: the
// volume is the new size's, and two end faces carry markers.
TEST_F(CableBuild, RebuildAtANewSizeReplacesTheSolid) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  double length = number("(centreline)");
  ASSERT_NE(run("(build \"/cable1\" :row 0)"), "NIL");
  EXPECT_NEAR(number("(volume \"/cable1\")") / (M_PI * 4 * length), 1.0, 1e-6);
  ASSERT_NE(run("(build \"/cable1\" :row 2)"), "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_NEAR(number("(volume \"/cable1\")") / (M_PI * 16 * length), 1.0, 1e-6);
  EXPECT_EQ(run("(let ((c (host-pathname-to-obj \"/cable1\")))"
                "  (multiple-value-bind (b e) (kro-select-start-end-faces c)"
                "    (list (same-entity b (car (get_selection :select :selected_part c :face_3d (pt 0 0 0))))"
                "          (same-entity e (car (get_selection :select :selected_part c :face_3d (pt 200 0 0)))))))"),
            "(T T)");
  EXPECT_EQ(run("(length (get_selection :check_function 'filter-for-cable-end :select :selected_part "
                "(host-pathname-to-obj \"/cable1\") :plane :all_3d))"),
            "2");
}

// Two builds from one wire outside the dialog: the path is read before the
// cable state is made anew, so the second finds it too.
TEST_F(CableBuild, EveryBuildFromAWireFindsItsPath) {
  step("(defvar *wire* (lay-out '((0 0 0) (100 0 0))))");
  ASSERT_NE(run("(build \"/cable1\")"), "NIL") << (errors().empty() ? "" : errors().back());
  ASSERT_NE(run("(build \"/cable2\")"), "NIL") << (errors().empty() ? "" : errors().back());
  ASSERT_NE(run("(build \"/cable3\" :wire-feedback *wire*)"), "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_EQ(run("(list (kro-num-table-rows) (host-inq-obj-pathname (get-kro-var-wire-feedback)))"),
            "(2 \"/cable-fdbk1\")");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Every registered shape builds from arguments, under inch units too, and
// its size text is that shape's, in the user's units.
TEST_F(CableBuild, ArgumentsOfAnyShapeMakeTheCableState) {
  step("(host-set-user-units :length :inch)");
  step("(lay-out '((0 0 0) (200 0 0)) :rad 20)");
  ASSERT_NE(run("(build \"/flat\" :uid \"Flat\" :row 1 :rad 20)"), "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_EQ(run("(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params))"),
            "(\"Flat\" (:WIDTH 20 :HEIGHT 2 :MIN_STR_DIST 20))");
  EXPECT_EQ(run("(list (is-cable-data-valid \"Flat\" (get-cable-var :cable_dia)) (get-cable-var "
                ":current-shape-params))"),
            "(:OK (:WIDTH 20 :HEIGHT 2 :MIN_STR_DIST 20))");
}

// Refusals: each is shown, answers NIL and leaves the model digest as it was,
// and the caller's points table and cable state too (the table holds a point
// more than the wire built from: a build makes its table from the wire).
TEST_F(CableBuild, EveryFailedBuildLeavesTheModelAsItWas) {
  struct Case {
    const char* what;
    const char* setup;
    const char* build;
    const char* message;  // in the error box
  };
  const Case cases[] = {
      {"a colour that is no integer", "", "(build \"/c\" :cable-color nil)", "Cable color must be a integer"},
      {"a cable name that is no path", "", "(build \"\")", "The specified cable string must be a path"},
      {"a wire without a path",
       "(progn (create_part :name \"w\")"
       "  (let* ((w (host-pathname-to-obj \"/w\")) (e (straight-edge-by-two-pts (list (pt 0 0 0) (pt 50 0 0)) w)))"
       "    (elan-ui::3dcv-update-part (elan::sel_item-item w) (list e)) (setf *wire* w)))",
       "(build \"/c\" :wire-feedback *wire*)", "No path found in supplied wire-feedback"},
      {"a profile off the path's start",
       "(defun draw-offset (p) (declare (ignore p)) (host-2d-circle '(50 0) 3) :ok)"
       "(kro-register-cable \"Offset\" :function 'draw-offset"
       " :columns '(:diameter) :displaycolumns '(:diameter) :types '(:length) :units '(:mm) :contents '((6)))",
       "(build \"/c\" :uid \"Offset\" :row 0)", "does not hold the path's first point"},
      {"a shape function that fails",
       "(defun draw-nothing (p) (declare (ignore p)) (values :error \"cannot draw\"))"
       "(kro-register-cable \"Broken\" :function 'draw-nothing"
       " :columns '(:diameter) :displaycolumns '(:diameter) :types '(:length) :units '(:mm) :contents '((6)))",
       "(build \"/c\" :uid \"Broken\" :row 0)", "cannot draw"},
      {"a sweep the kernel refuses", "(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 2))",
       "(build \"/c\" :row 2 :rad 2)",
       "The cable cannot be built: the bend at point 2 is too tight for the cable's size; make the bend radius "
       "larger than 4"},
      {"a connector that cannot be united", "(defun oli::unite_3d (&rest r) (declare (ignore r)) (error \"no unite\"))",
       "(build \"/c\" :conn1-data '(:name \"plug\"))",
       "The cable was not built: connector 1 (plug) could not be joined to the cable's solid; choose another one, or "
       "build the cable as an assembly"},
      {"a path selection that fails", "(defun is-path-elem (e) (declare (ignore e)) (error \"selection refused\"))",
       "(build \"/c\")", "selection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The functions a case redefines are the real ones again for the next.
    test::Restore keep;
    keep.function("OLI", "UNITE_3D").function("LUMO-CABLES", "IS-PATH-ELEM");
    test::step("(in-package \"LUMO-CABLES\") (defvar *wire* nil)");
    step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0))))");
    if (*c.setup) {
      std::string done = run(c.setup);
      ASSERT_EQ(done.rfind("ERROR", 0), std::string::npos) << done;
    }
    step("(kro-insert-points-table-row :position :bottom :x 200 :y 100 :z 0)");
    host::message_log().clear();
    std::string before = run("(digest)");
    std::string callers = run("(callers-cable)");
    EXPECT_EQ(run(c.build), "NIL");
    EXPECT_EQ(run("(digest)"), before);
    EXPECT_EQ(run("(callers-cable)"), callers);
    ASSERT_FALSE(errors().empty());
    EXPECT_NE(errors().back().find(c.message), std::string::npos) << errors().back();
  }
  // With the real functions back, the next build with a connector goes through.
  step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0))))");
  host::message_log().clear();
  EXPECT_NE(run("(build \"/c\" :conn1-data '(:name \"plug\"))"), "NIL") << (errors().empty() ? "" : errors().back());
}

// The round shape's connector and component part files looked for in dir.
void point_round_parts_at(const std::string& dir) {
  test::step(
      "(defun point-parts-at (ltab dir) (dotimes (r (host-get-logical-table-number-of-rows ltab))"
      "  (when (equal (host-read-logical-table-cell ltab :row r :column :uid) \"Round\")"
      "    (host-write-logical-table-cell ltab :row r :column :directory :value dir))))");
  test::step("(point-parts-at +kro-connector-ltab+ \"" + dir + "\") (point-parts-at +kro-component-ltab+ \"" + dir +
             "\")");
}

// A connector or component whose part file is there but does not load (a
// damaged file) refuses the build in one message that names it and why,
// whatever else the build holds (both connectors and a component of damaged
// files): the cable is never built without it, and the model and the
// caller's cable are as they were, as part and as assembly, by call and by
// the dialog's Build. The files mended, the same build goes through.
TEST_F(CableBuild, APartFileThatDoesNotLoadRefusesTheBuildInOneMessage) {
  const std::string dir = testing::TempDir() + "damaged_parts";
  step("(ensure-directories-exist \"" + dir + "/\")");
  for (const char* name : {"plug", "clip"})
    step("(with-open-file (s \"" + dir + "/" + name +
         ".pkg\" :direction :output :if-exists :supersede) (write-line \"not a part file\" s))");
  // The shape's part file folders, pointed at the damaged files.
  const std::string kept =
      run("(list (get-obj-lib \"Round\" :ltab +kro-connector-ltab+)"
          " (get-obj-lib \"Round\" :ltab +kro-component-ltab+))");
  point_round_parts_at(dir);
  const std::string told = "The cable was not built: connector 1 (plug) could not be loaded from its part file: \"" +
                           dir + "/plug.pkg\" is not a readable STEP part file; mend the file, or choose another one";
  const std::string items =
      " :conn1-data '(:name \"plug\") :conn2-data '(:name \"plug\")"
      " :comp-list '((:component \"clip\" :dist_len 100 :dist_type :distance :from_end :start))";
  test::step("(in-package \"LUMO-CABLES\") (defvar *wire* nil)");
  for (const char* method : {":part", ":assy"}) {
    SCOPED_TRACE(method);
    step("(setf *wire* (lay-out '((0 0 0) (200 0 0) (200 150 0))))");
    host::message_log().clear();
    const std::string before = run("(digest)"), callers = run("(callers-cable)");
    EXPECT_EQ(run(std::string("(build \"/c\" :build-method ") + method + items + ")"), "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{told});
    EXPECT_EQ(run("(digest)"), before);
    EXPECT_EQ(run("(callers-cable)"), callers);
  }
  // The dialog's Build: refused in the one message, no cable part made, the
  // dialog goes on.
  host::dialogs::runtime().feed("rigid_cable \"/d\" 0,0,0 200,0,0 200,150,0 :conn1 \"plug\"");
  host::message_log().clear();
  host::dialogs::runtime().feed(":build_cbl");
  EXPECT_EQ(errors(), std::vector<std::string>{told});
  EXPECT_EQ(run("(list (host-pathname-to-obj \"/d\") (oli::host-inq-curr-cmds))"), "(NIL (\"RIGID_CABLE\"))");
  host::dialogs::runtime().feed("cancel");
  // Mended: the same build of both connectors and the component goes through.
  step("(point-parts-at +kro-connector-ltab+ (first '" + kept + ")) (point-parts-at +kro-component-ltab+ (second '" +
       kept + "))");
  step("(setf *wire* (lay-out '((0 0 0) (200 0 0) (200 150 0))))");
  host::message_log().clear();
  EXPECT_NE(run(std::string("(build \"/c\" :build-method :assy") + items + ")"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(length (children \"/c\"))"), "4");
}

// A connector and a component whose part files are missing are left out,
// each with a warning that names it as every other build message does
// ("connector 1 (plug)", "component 1 (clip)"), never by the key its data
// is kept under.
TEST_F(CableBuild, AMissingPartFileIsToldInAPersonsWords) {
  const std::string dir = testing::TempDir() + "no_parts";
  step("(ensure-directories-exist \"" + dir + "/\")");
  point_round_parts_at(dir);
  host::message_log().clear();
  host::dialogs::runtime().feed(
      "rigid_cable \"/m\" 0,0,0 200,0,0 200,150,0 :conn1 \"plug\" :comp_edit '(:action :add :row nil) "
      ":comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept");
  ASSERT_TRUE(errors().empty()) << errors().front();
  host::dialogs::runtime().feed(":build_cbl");
  const std::vector<std::string> said = warnings();
  ASSERT_EQ(said.size(), 2u) << (said.empty() ? "no warning" : said.back());
  EXPECT_EQ(said[0], "The part file of connector 1 (plug) was not found in " + dir + "; it is left out");
  EXPECT_EQ(said[1], "The part file of component 1 (clip) was not found in " + dir + "; it is left out");
  host::dialogs::runtime().feed("cancel");
}

// A caller's wire that runs out along itself and back (its corners sharp, so
// the preview drew it), built from the preview or given as the wire: refused
// by the walk's one message, which names the cause, never followed by a
// second one saying no path was found; the model and the caller's cable as
// they were.
TEST_F(CableBuild, AWireThatRunsBackAlongItselfIsRefusedInOneMessage) {
  test::step("(in-package \"LUMO-CABLES\") (defvar *wire* nil)");
  step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0) (100 0 0) (200 0 0)) :rad 0))");
  ASSERT_NE(run("*wire*"), "NIL");
  for (const char* build : {"(build \"/c\")", "(build \"/c\" :wire-feedback *wire*)"}) {
    SCOPED_TRACE(build);
    host::message_log().clear();
    const std::string before = run("(digest)"), callers = run("(callers-cable)");
    EXPECT_EQ(run(build), "NIL");
    EXPECT_EQ(run("(digest)"), before);
    EXPECT_EQ(run("(callers-cable)"), callers);
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    EXPECT_EQ(errors().front().find("No path found"), std::string::npos) << errors().front();
  }
  // The preview's wire is walked with the rows it was drawn from: the point
  // where the path turns back is named.
  host::message_log().clear();
  step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0) (100 0 0) (200 0 0)) :rad 0))");
  host::message_log().clear();
  EXPECT_EQ(run("(build \"/c\")"), "NIL");
  ASSERT_EQ(errors().size(), 1u) << errors().back();
  EXPECT_NE(errors().front().find("turns back on itself at point 3"), std::string::npos) << errors().front();
}

// A segment type no builder draws is one more row that makes no segment: the
// preview, the length and the rules name it once and never stand for the path
// cut short there, and a build refused for it leaves the caller's table and
// the model as they were. Mended, the whole path is drawn and built (volume:
// section area times its length).
TEST_F(CableBuild, ARowOfATypeNoBuilderDrawsIsNamedNotCutShort) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0) (200 100 0)))");
  const std::string whole = step("(get-cable-length)");
  for (const char* type : {"BOGUS", "ELLIPTIC-ARC"}) {
    SCOPED_TRACE(type);
    const std::string refusal =
        std::string(
            "The path cannot be drawn: the segment from point 2 to point 3 cannot be "
            "made: ") +
        type +
        " type is not yet supported; make that segment a line: pass the row of point 3 as a line to its end point "
        "100,100,0 with its radius 30 (segment type :line, no middle or interpolation points)";
    step(std::string("(host-write-logical-table-cell *kro-points-table* :row 2 :column :seg_type :value :") + type +
         ")");
    const std::string callers = run("(callers-cable)");
    host::message_log().clear();
    EXPECT_EQ(run("(list (kro-update-cable-feedback) (get-kro-var-wire-feedback) (get-cable-length))"), "(NIL NIL 0)");
    EXPECT_EQ(errors(), std::vector<std::string>{refusal});
    EXPECT_EQ(run("(kro-check-for-violation nil)"), "(:ERROR " + lisp::prin1(lisp::string(refusal)) + ")");
    const std::string before = run("(digest)");
    EXPECT_EQ(run("(build \"/c\")"), "NIL");
    EXPECT_EQ(run("(list (digest) (host-pathname-to-obj \"/c\"))"), "(" + before + " NIL)");
    EXPECT_EQ(run("(callers-cable)"), callers);
    // The row's own edge builder says the Part's words, and makes no edge.
    host::message_log().clear();
    EXPECT_EQ(run(std::string("(progn (create_part :name \"e\") (prog1 (edge-by-two-pts (list (pt 0 0 0) (pt 1 0 0)) "
                              "nil :") +
                  type + " nil (host-pathname-to-obj \"/e\")) (delete_3d (host-pathname-to-obj \"/e\"))))"),
              "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string(type) + " type is not yet supported"});
    step("(kro-write-to-ltab 2 :seg_type :line)");
    EXPECT_EQ(run("(list (kro-update-cable-feedback) (get-cable-length) (kro-check-for-violation nil))"),
              "(T " + whole + " :OK)");
  }
  host::message_log().clear();
  ASSERT_NE(run("(build \"/c\")"), "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_NEAR(number("(volume \"/c\")") / (M_PI * 9 * std::stod(whole)), 1.0, 1e-9);
  EXPECT_EQ(run("(length (points-rows))"), "4");
}

// Arguments of a wrong kind or shape (lists dotted, odd or endless, numbers
// beyond what the host takes, a size short of its shape's keys): each is
// refused in the check's words alone (never by the host call it would have
// reached, never an error and then a cable), answers NIL and leaves the model
// as it was; the next build with sound arguments goes through.
TEST_F(CableBuild, ArgumentsOfAWrongKindAreRefusedInWords) {
  struct Case {
    const char* build;    // the arguments after the cable's name
    const char* message;  // the whole error shown
  };
  const std::string shape = "(list :uid \"Round\" :params (size \"Round\" 1))";
  const Case cases[] = {
      {"\"/w6\" :wire-feedback 42", "A valid :wire-feedback wire-part model must be specified"},
      {"\"/w6\" :wire-feedback '(1 2)", "A valid :wire-feedback wire-part model must be specified"},
      {"\"/w6\" :wire-feedback \"/nowhere\"", "A valid :wire-feedback wire-part model must be specified"},
      {"nil", "The specified cable must be a cable part, an empty part or the path of a new part"},
      {"5", "The specified cable must be a cable part, an empty part or the path of a new part"},
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:diameter \"6\" :min_str_dist 30))",
       "Supplied :shape-params returned error 'the size's \"Diameter\" must be a number'"},
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:diameter 6 :min_str_dist \"30\"))",
       "Supplied :shape-params returned error 'the size's \"Min. straight\" must be a number'"},
      {"\"/w6\" :shape-params '(:uid \"Round\" :params 5)",
       "Supplied :shape-params returned error 'the size in :params must be a property list of the shape's columns "
       "and values'"},
      {"\"/w6\" :shape-params 5", ":shape-params must be a property list that names a registered shape by its :uid"},
      {"\"/w6\" :shape-params '(:params (:diameter 6))",
       ":shape-params must be a property list that names a registered shape by its :uid"},
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:diameter 0 :min_str_dist 30))",
       "Supplied :shape-params returned error 'A cable's size must be greater than 0: its \"Diameter\" is 0.'"},
      {"\"/w6\" :conn1-data '(:name 5)", "The connector for :conn1 must be named by its part number, a string"},
      {"\"/w6\" :conn2-data 5",
       "The connector data for :conn2 must be a property list of :name, :color and :rot-angle"},
      // Lists the build cannot read: dotted, odd or endless.
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:diameter 6 . 7))",
       "Supplied :shape-params returned error 'the size in :params must be a property list of the shape's columns "
       "and values'"},
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:diameter 6 :min_str_dist))",
       "Supplied :shape-params returned error 'the size in :params must be a property list of the shape's columns "
       "and values'"},
      {"\"/w6\" :shape-params '(:uid \"Round\" . 5)",
       ":shape-params must be a property list that names a registered shape by its :uid"},
      {"\"/w6\" :shape-params (let ((l (list :uid \"Round\" :params (size \"Round\" 1)))) (setf (cddddr l) l))",
       ":shape-params must be a property list that names a registered shape by its :uid"},
      {"\"/w6\" :conn1-data '(:name . \"plug\")",
       "The connector data for :conn1 must be a property list of :name, :color and :rot-angle"},
      {"\"/w6\" :conn2-data '(:name \"plug\" :color)",
       "The connector data for :conn2 must be a property list of :name, :color and :rot-angle"},
      {"\"/w6\" :conn1-data (let ((l (list :name \"plug\"))) (setf (cddr l) l))",
       "The connector data for :conn1 must be a property list of :name, :color and :rot-angle"},
      // A size without a value for each of its shape's keys.
      {"\"/w6\" :shape-params '(:uid \"Round\" :params (:min_str_dist 30))",
       "Supplied :shape-params returned error '1 values are needed, 0 were given.'"},
      {"\"/w6\" :shape-params (list :uid \"Flat\" :params (size \"Round\" 1))",
       "Supplied :shape-params returned error '2 values are needed, 0 were given.'"},
      // Numbers beyond what the host takes.
      {"\"/w6\" :cable-color (expt 2 70)",
       "Cable color must be a integer from 0 to #xFFFFFF (red, green and blue of 0 to 255 each)"},
      {"\"/w6\" :cable-color #x1000000",
       "Cable color must be a integer from 0 to #xFFFFFF (red, green and blue of 0 to 255 each)"},
      {"\"/w6\" :cable-color -1",
       "Cable color must be a integer from 0 to #xFFFFFF (red, green and blue of 0 to 255 each)"},
      {"\"/w6\" :conn2-data (list :name \"plug\" :color (expt 2 70))",
       "Color for CONN2 must be a integer from 0 to #xFFFFFF (red, green and blue of 0 to 255 each)"},
      {"\"/w6\" :conn1-data (list :name \"plug\" :rot-angle (expt 10 400))",
       "Rotation angle for CONN1 must be a finite number"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :angle (expt 10 400))",
       "Shape angle must be a finite number in :shape-params"},
      // The rest of :shape-params, stored with the cable.
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad \"30\")",
       "Bend radius \"30\" in :shape-params is not a number"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad -30)",
       "Bend radius -30 in :shape-params is below 0"},
      // A radius no row of the path could take is refused once, here, never
      // again by each row it reaches and then by the sweep.
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad 2000000)",
       "Bend radius 2000000 in :shape-params reaches beyond the modeler's working extent"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad 1d300)",
       "Bend radius 1e300 in :shape-params reaches beyond the modeler's working extent"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad 1d-300)",
       "Bend radius 1e-300 in :shape-params is tighter than the narrowest section a cable is drawn with"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :bend-rad 0.0005)",
       "Bend radius 0.0005 in :shape-params is tighter than the narrowest section a cable is drawn with"},
      // Angles the cable's data cannot keep: told once, by the data's rule.
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :angle 1d7)",
       "The cable's angle of the profile is refused and not stored: 572957795.130823 deg is beyond what a cable "
       "keeps"},
      {"\"/w6\" :conn1-data (list :name \"plug\" :rot-angle 1d7)",
       "The cable's angle of connector 1 is refused and not stored: 572957795.130823 deg is beyond what a cable "
       "keeps"},
      {"\"/w6\" :shape-params (list :uid \"Round\" :params (size \"Round\" 1) :material 5)",
       "Material must be a string in :shape-params"},
      // Components: the list and each entry.
      {"\"/w6\" :comp-list 5", ":comp-list must be a list of component entries, each a property list"},
      {"\"/w6\" :comp-list '((:component \"clip\" :dist_len 50) . 5)",
       ":comp-list must be a list of component entries, each a property list"},
      {"\"/w6\" :comp-list '((:component \"clip\" :dist_len 50) (:component \"clip\" :dist_len))",
       "Component 2 of :comp-list must be a property list of :component, :rot_angle, :color, :dist_len, :dist_perc, "
       ":dist_type and :from_end"},
      {"\"/w6\" :comp-list '((:component 5 :dist_len 50))",
       "Component 1 of :comp-list must be named by its part number, a string"},
      {"\"/w6\" :comp-list '((:component \"clip\" :dist_len \"50\"))",
       "The distance of component 1 of :comp-list must be a number"},
      {"\"/w6\" :comp-list (list (list :component \"clip\" :dist_len 50 :color (expt 2 70)))",
       "The color of component 1 of :comp-list must be a integer from 0 to #xFFFFFF (red, green and blue of 0 to 255 "
       "each)"},
      {"\"/w6\" :comp-list '((:component \"clip\" :dist_len 50 :dist_type :far))",
       "The :dist_type of component 1 of :comp-list must be :distance or :percentage"},
      {"\"/w6\" :comp-list '((:component \"clip\" :dist_len 50 :dist_type :distance :from_end :middle))",
       "The :from_end of component 1 of :comp-list must be :start or :end"},
      {"\"/w6\" :builder (let ((l (list :me))) (setf (cdr l) l))",
       ":builder cannot be kept with the cable: cannot keep a circular list"},
  };
  test::step("(in-package \"LUMO-CABLES\") (defvar *wire* nil)");
  step("(setf *wire* (lay-out '((0 0 0) (100 0 0) (100 100 0))))");
  const std::string before = run("(digest)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    host::message_log().clear();
    std::string call = std::string("(kro-build-rigid-cable ") + c.build;
    // The sound arguments a case does not replace.
    if (!std::strstr(c.build, ":wire-feedback")) call += " :wire-feedback *wire*";
    if (!std::strstr(c.build, ":shape-params")) call += " :shape-params " + shape;
    EXPECT_EQ(run(call + ")"), "NIL");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().back(), c.message);
    EXPECT_EQ(run("(digest)"), before);
  }
  host::message_log().clear();
  EXPECT_NE(run("(kro-build-rigid-cable \"/w6\" :wire-feedback *wire* :shape-params " + shape + ")"), "NIL")
      << (errors().empty() ? "" : errors().back());
}

// A bend next to a spline that leaves the plane of the bend cannot be made,
// whatever the segments' lengths: the build says so and what to do (not that
// the segments are too short), and leaves the model as it was.
TEST_F(CableBuild, ABendOutOfItsPlaneIsToldAtTheBuild) {
  test::step("(in-package \"LUMO-CABLES\") (defvar *wire* nil)");
  step(
      "(progn (init-cable-vars) (set-cable-var :bend_rad 30)"
      " (update-table-with-points-rad-list (list (list (pt 0 0 0) 30 :line) (list (pt 300 0 0) 30 :line)"
      "  (list (pt 300 300 0) 30 :line) (list (list (pt 450 400 50) (pt 600 300 0)) 30 :spline-arc)"
      "  (list (pt 600 600 0) 30 :line)))"
      " (kro-update-cable-feedback) (setf *wire* (get-kro-var-wire-feedback)))");
  const std::string before = run("(digest)");
  host::message_log().clear();
  EXPECT_EQ(run("(build \"/c\" :wire-feedback *wire*)"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The cable cannot be built: the bend at point 3 cannot be made, so the path has a sharp "
                          "corner there: the curve next to it leaves the plane of the bend, so no circular bend of "
                          "radius 30 touches both segments; put the curve's points "
                          "near point 3 in the plane of its two segments, or make the curve next to point 3 a straight "
                          "segment"});
  EXPECT_EQ(run("(digest)"), before);
}

// Connectors sit on the path's ends looking into the cable; components where
// their distance or percentage puts them, from either end; a component whose
// place or part the cable cannot take is told and left out of the solid,
// and keeps its number and its entry in the record.
TEST_F(CableBuild, ConnectorsAndComponentsSitWhereTheirDistancesPutThem) {
  step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  double length = number("(centreline)");
  std::string built =
      run("(build \"/cable1\" :build-method :assy :conn1-data '(:name \"plug\") :conn2-data '(:name \"plug\")"
          " :comp-list '((:component \"clip\" :dist_len 100 :dist_type :distance :from_end :start)"
          "              (:component \"clip\" :dist_len 50 :dist_type :distance :from_end :end)"
          "              (:component \"clip\" :dist_len -5 :dist_type :distance :from_end :start)"
          "              (:component \"ghost\" :dist_len 20 :dist_type :distance :from_end :start)"
          "              (:component \"clip\" :dist_perc 30 :dist_type :percentage :from_end :end)))");
  ASSERT_NE(built, "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_EQ(run("(children \"/cable1\")"), "(\"Cable\" \"plug\" \"plug.1\" \"clip\" \"clip.1\" \"clip.2\")");
  // 30 % of the cable's length from the end, on the last straight (120 mm).
  double total = number("(get-cable-var :tot_length)");
  EXPECT_GT(total, length);  // the electrical length counts the connectors too
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "((0.0 0.0 0.0) (200.0 150.0 0.0) (100.0 0.0 0.0) (200.0 100.0 0.0) (200.0 %s 0.0))",
                run("(/ (round (* (- 150 (* 0.3 " + std::to_string(total) + ")) 1000)) 1000.0)").c_str());
  EXPECT_EQ(run("(mapcar #'origin-of (cdr (host-inq-obj-children (host-pathname-to-obj \"/cable1\"))))"), expected);
  ASSERT_EQ(warnings().size(), 2u) << ::testing::PrintToString(warnings());
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{"The component 3 (clip) is not placed, as its distance cannot be taken: -5 "
                                      "mm is not a length a path within the modeler's working extent can have; the "
                                      "cable keeps its entry at its number",
                                      "The component 4 (ghost) is not placed, as its name cannot be taken: "
                                      "\"ghost\" is not in the component catalog of the shape Round; the cable keeps "
                                      "its entry at its number"}));
  // The record lists every entry given, numbered as its members are.
  EXPECT_EQ(run("(mapcar (lambda (e) (getf e :dist_len)) (getf (getf (get-kro-cable-attr (host-pathname-to-obj "
                "\"/cable1\") :xform nil) :prop_list) :comp-list))"),
            "(100 50 -5 20 NIL)");
  EXPECT_EQ(run("(mapcar #'kro-inq-comp-type-attr (cdr (host-inq-obj-children (host-pathname-to-obj \"/cable1\"))))"),
            "(:CONN1 :CONN2 :COMP1 :COMP2 :COMP5)");
}

// A component that breaks a design rule asks: :no undoes every component of
// this build and brings back those of the build before; :yes places it.
TEST_F(CableBuild, AComponentThatBreaksARuleAsks) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  step(
      "(defun clips (&rest dists) (mapcar (lambda (d) (list :component \"clip\" :dist_len d :dist_type :distance "
      ":from_end :start)) dists))");
  step("(defun places () (mapcar #'origin-of (cdr (host-inq-obj-children (host-pathname-to-obj \"/c\")))))");
  ASSERT_NE(run("(build \"/c\" :build-method :assy :comp-list (clips 100))"), "NIL");
  EXPECT_EQ(run("(places)"), "((100.0 0.0 0.0))");
  // The person's answer waits in the input buffer, as typed after the build.
  host::input_buffer().put(":no");
  ASSERT_NE(run("(build \"/c\" :build-method :assy :comp-list (clips 150 5))"), "NIL");
  EXPECT_EQ(run("(places)"), "((100.0 0.0 0.0))");
  host::input_buffer().put(":yes");
  ASSERT_NE(run("(build \"/c\" :build-method :assy :comp-list (clips 150 5))"), "NIL");
  EXPECT_EQ(run("(places)"), "((150.0 0.0 0.0) (5.0 0.0 0.0))");
  ASSERT_EQ(warnings().size(), 2u) << ::testing::PrintToString(errors());
  EXPECT_NE(warnings().back().find("Comp2(Type=clip)"), std::string::npos) << warnings().back();
}

// A connector looks into the cable along the path, turned by its angle about
// the cable's axis; with tip distances modelled, the cable is shortened at
// that end by the catalog's tip distance (3 mm for the plug).
TEST_F(CableBuild, ConnectorsTurnAndShortenTheCable) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  step("(setq *kro-model-tip-dist* t)");
  ASSERT_NE(run("(build \"/c\" :build-method :assy :conn1-data (list :name \"plug\" :rot-angle (/ pi 2)))"), "NIL");
  EXPECT_NEAR(number("(volume \"/c/Cable\")") / (M_PI * 9 * 197), 1.0, 1e-6);
  step(
      "(defun axis (x y z) (xyz (host-dir-xform (pt x y z) :source-space (host-pathname-to-obj \"/c/plug\") "
      ":dest-space :global)))");
  // Its z axis points out of the cable, its x axis turned from -z by a quarter turn about +x.
  EXPECT_EQ(run("(list (origin-of (host-pathname-to-obj \"/c/plug\")) (axis 0 0 1) (axis 1 0 0))"),
            "((0.0 0.0 0.0) (-1.0 0.0 0.0) (0.0 1.0 0.0))");
  step("(setq *kro-model-tip-dist* nil)");
  ASSERT_NE(run("(build \"/d\" :build-method :assy :conn1-data '(:name \"plug\"))"), "NIL");
  EXPECT_NEAR(number("(volume \"/d/Cable\")") / (M_PI * 9 * 200), 1.0, 1e-6);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Catalog part files: ".pkg" before ".pkgc"; a loaded item is placed by the
// model's axes (its origin on the position, -z along the direction, x towards
// the orientation direction); resolutions are matched for a part build only,
// the finer part lowered to the coarser.
TEST_F(CableBuild, CatalogPartFilesAreFoundPlacedAndMatched) {
  step("(defvar *parts* (format nil \"~A/parts\" *lumocabledir*))");
  EXPECT_EQ(run("(mapcar (lambda (n) (let ((f (check-comp-file-exist (format nil \"~A/~A\" *parts* n)))) (and f "
                "(pathname-type f)))) "
                "'(\"clip\" \"plug\" \"none\"))"),
            "(\"pkg\" \"pkg\" NIL)");
  step(
      "(defun axes (item) (mapcar (lambda (v) (xyz (host-dir-xform v :source-space item :dest-space :global)))"
      "  (list (pt 1 0 0) (pt 0 0 1))))");
  struct Case {
    const char* direction;
    const char* placed;  // origin, x axis, z axis
  };
  const Case cases[] = {
      {"(pt 0 0.3 0.95)", "((5.0 6.0 7.0) ((1.0 0.0 0.0) (0.0 -0.301 -0.954)))"},
      {"(pt 0.6 0 0.8)", "((5.0 6.0 7.0) ((0.8 0.0 -0.6) (-0.6 0.0 -0.8)))"},
      {"(pt 0 1 0)", "((5.0 6.0 7.0) ((0.0 0.0 -1.0) (0.0 -1.0 0.0)))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(run(std::string("(let ((item (kro-load-obj-file (format nil \"~A/clip\" *parts*))))"
                              "  (kro-position-loaded-obj item (pt 5 6 7) ") +
                  c.direction + ") (list (origin-of item) (axes item)))"),
              c.placed);
  }
  step("(create_part :name \"cable\") (set_part_resolution :mypart \"/cable\" :resol_number 1e-3)");
  step("(defvar *item* (kro-load-obj-file (format nil \"~A/plug\" *parts*)))");
  step("(set_part_resolution :mypart *item* :resol_number 1e-2)");
  step("(set-cable-var :build_method :assy)");
  EXPECT_EQ(run("(kro-match-resolution *item* (host-pathname-to-obj \"/cable\"))"), "T");
  EXPECT_EQ(run("(host-inq-part-geo-resolution \"/cable\")"), "0.001");
  step("(set-cable-var :build_method :part)");
  host::message_log().clear();
  EXPECT_EQ(run("(kro-match-resolution *item* (host-pathname-to-obj \"/cable\"))"), "T");
  EXPECT_EQ(run("(host-inq-part-geo-resolution \"/cable\")"), "0.01");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output),
            std::vector<std::string>{"lowering precision of cable to match plug-body"});
}

// The profile is drawn on its own workplane with real geometry; the
// designer's workplane and geometry mode come back afterwards. A shape
// function that fails shows its message and leaves the last good profile
// drawn, so a later sweep still has one.
TEST_F(CableBuild, TheProfileLeavesTheDesignersWorkplaneAndMode) {
  step("(lay-out '((0 0 0) (100 0 0)))");
  step(
      "(create_workplane :new :name \"mine\" :owner \"/\" :pt_dir :origin (pt 0 0 50) :normal (pt 0 0 1))"
      "(geometry_mode :construction)");
  step(
      "(defun draw-nothing (p) (declare (ignore p)) (values :error \"cannot draw\"))"
      "(kro-register-cable \"Broken\" :function 'draw-nothing :columns '(:diameter) :displaycolumns '(:diameter)"
      " :types '(:length) :units '(:mm) :contents '((6)))");
  const char* state =
      "(list (kro-inq-curr-wp) (host-inq-geometry-mode) (host-inq-profile-contains-p (kro-profile) 0 0) "
      "(host-inq-profile-contains-p (kro-profile) 3.5 0))";
  EXPECT_EQ(run("(kro-draw-profile :shape-uid \"Round\" :shape-params '(:diameter 8))"), "T");
  EXPECT_EQ(run(state), "(\"/mine\" :CONSTRUCTION T T)");
  EXPECT_TRUE(errors().empty()) << errors().front();
  step("(set-cable-var :shape-uid \"Broken\")");
  EXPECT_EQ(run("(kro-draw-profile :shape-uid \"Broken\" :shape-params '(:diameter 6))"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"cannot draw"});
  EXPECT_EQ(run(state), "(\"/mine\" :CONSTRUCTION T T)");
  EXPECT_EQ(run("(list (kro-delete-preview-shape) (kro-delete-preview-shape) (kro-profile))"), "(T NIL NIL)");
}

// A connector united into a cable part keeps its faces as the feature
// "Conn1": found by name and coloured by it, and turned by it inside the
// part, where its faces keep the colour they were given.
TEST_F(CableBuild, AUnitedConnectorIsItsFeature) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  ASSERT_NE(run("(build \"/c\" :conn1-data '(:name \"plug\" :color 7))"), "NIL");
  step("(defun conn1 () (select_by_name :s_feature \"/c/Conn1\"))");
  EXPECT_EQ(run("(list (< 0 (length (conn1))) (remove-duplicates (mapcar #'host-inq-face-color (conn1))) "
                "(select_by_name :s_feature \"/c/Conn2\"))"),
            "(T (7) NIL)");
  step("(set_face_color :by_feature (conn1) 9)");
  EXPECT_EQ(run("(remove-duplicates (mapcar #'host-inq-face-color (conn1)))"), "(9)");
  step("(set-kro-cable-var-part (host-pathname-to-obj \"/c\"))");
  double before = number("(volume \"/c\")");
  EXPECT_EQ(run("(host-inq-obj-pathname (kro-rotate-item :conn1 0.5 (pt 0 0 0) (pt 1 0 0)))"), "\"/c\"");
  EXPECT_NEAR(number("(volume \"/c\")") / before, 1.0, 1e-9);  // the plug is round
  EXPECT_EQ(run("(remove-duplicates (mapcar #'host-inq-face-color (conn1)))"), "(9)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// With the end colouring on, each end takes its connector's colour: the end
// face itself, or, without a connector on a path of three points or more,
// the faces across its edges. An end whose face is gone keeps the other
// end's colouring.
TEST_F(CableBuild, EachEndTakesItsConnectorColour) {
  step("(setq *kro-color-cable-ends* t)");
  step(
      "(defun colour-at (name p) (host-inq-face-color (car (get_selection :select :selected_part "
      "(host-pathname-to-obj name) :face_3d p))))");
  step("(lay-out '((0 0 0) (200 0 0)))");
  ASSERT_NE(run("(build \"/two\" :cable-color 1 :conn1-data '(:color 2) :conn2-data '(:color 3))"), "NIL");
  EXPECT_EQ(run("(list (colour-at \"/two\" (pt 0 0 0)) (colour-at \"/two\" (pt 200 0 0)) "
                "(colour-at \"/two\" (pt 100 3 0)))"),
            "(2 3 1)");
  step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  ASSERT_NE(run("(build \"/three\" :cable-color 1 :conn1-data '(:color 2) :conn2-data '(:color 3))"), "NIL");
  // The faces across the begin face's edges: the cable's mantle at the start.
  EXPECT_EQ(run("(list (colour-at \"/three\" (pt 0 0 0)) (colour-at \"/three\" (pt 100 3 0)) "
                "(colour-at \"/three\" (pt 203 100 0)))"),
            "(1 2 3)");
  // The begin face without its marker: the end is coloured all the same.
  step(
      "(let ((c (host-pathname-to-obj \"/two\"))) "
      "(host-detach-item-attribute (kro-select-start-end-faces c) \"kro-begin-face\" :attachment :contents) "
      "(kro-color-cable-ends c '(:name \"plug\" :color 4) '(:name \"plug\" :color 5)))");
  EXPECT_EQ(run("(list (colour-at \"/two\" (pt 0 0 0)) (colour-at \"/two\" (pt 200 0 0)))"), "(2 5)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The face lift: a planar end face swept along its normal lengthens the
// solid by area x distance; refusals are shown with the point, and with a
// checkpoint given the model goes back to it.
TEST_F(CableBuild, LiftingAnEndFace) {
  step("(lay-out '((0 0 0) (100 0 0)))");
  ASSERT_NE(run("(build \"/c\")"), "NIL");
  step("(defun end-face () (nth-value 1 (kro-select-start-end-faces (host-pathname-to-obj \"/c\"))))");
  double before = number("(volume \"/c\")");
  EXPECT_EQ(run("(kro-lift-face :linear :face (end-face) :distance 10)"), "T");
  EXPECT_NEAR(number("(volume \"/c\")") - before, M_PI * 9 * 10, 1e-6 * before);
  std::string digest = run("(digest)");
  struct Case {
    const char* lift;
    const char* answer;
    const char* message;
  };
  const Case cases[] = {
      {"(kro-lift-face :linear :face (end-face) :distance 0 :pnt 1)", "T", nullptr},
      {"(kro-lift-face :linear :face (end-face) :distance -1 :state (host-set-model-checkpoint) :pnt \"P1\")", "NIL",
       "The lift distance at P1 must not be negative."},
      {"(kro-lift-face :spin :distance 5 :pnt \"P2\")", "NIL", "No face was given to lift at P2."},
      {"(kro-lift-face :spin :face (end-face) :axis (list (pt 0 0 0) (pt 0 0 0)) :angle 0)", "T", nullptr},
      {"(kro-lift-face :spin :face (end-face) :axis (list (pt 0 0 0) (pt 0 0 0)) :angle 1 :pnt \"P3\")", "NIL",
       "The lift angle or axis at P3 is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lift);
    host::message_log().clear();
    EXPECT_EQ(run(c.lift), c.answer);
    EXPECT_EQ(run("(digest)"), digest);
    if (c.message)
      EXPECT_EQ(errors(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(errors().empty()) << errors().front();
  }
}

// Inside the main dialog's command the build keeps the dialog's cable state,
// profile, preview and current cable part; outside, it removes its profile
// and lets the cable part go.
TEST_F(CableBuild, InsideTheDialogTheBuildLeavesTheDialogsState) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  step("(set-cable-var :part_rev \"kept\")");
  step("(defun oli::host-inq-curr-cmds () (list \"RIGID_CABLE\"))");
  ASSERT_NE(run("(build \"/in\")"), "NIL") << (errors().empty() ? "" : errors().back());
  EXPECT_EQ(run("(list (get-cable-var :part_rev) (host-inq-obj-pathname (kro-profile)) "
                "(host-inq-obj-pathname (get-kro-cable-var-part)) (not (null (get-kro-var-wire-feedback))))"),
            "(\"kept\" \"/rigid_cable_wp\" \"/in\" T)");
  step("(defun oli::host-inq-curr-cmds () nil)");
  ASSERT_NE(run("(build \"/out\")"), "NIL");
  EXPECT_EQ(run("(list (get-cable-var :conn1) (kro-profile) (get-kro-cable-var-part))"), "(\"0000-0000\" NIL NIL)");
}

// The cable data attribute: a full write stores the state and the path rows
// and keeps the stamp of the build; a write of one variable replaces only
// that variable of the stored state, putting a variable the record lacks in
// front; a variable the record does not describe is refused.
TEST_F(CableBuild, TheCableDataAttributeIsWrittenWholeOrByVariable) {
  step("(lay-out '((0 0 0) (200 0 0)))");
  ASSERT_NE(run("(build \"/c\" :build-method :assy)"), "NIL");
  step("(defun stored () (kro::get-kro-cable-attr (host-pathname-to-obj \"/c\")))");
  EXPECT_EQ(run("(length (getf (stored) :points))"), "2");
  step("(set-kro-cable-var-part (host-pathname-to-obj \"/c\"))");
  step("(set-cable-var :bend_rad 45)");
  step("(kro-attach-cable-data :cable-var :bend_rad)");
  EXPECT_EQ(run("(list (getf (getf (stored) :prop_list) :bend_rad) (length (getf (stored) :points)))"), "(45 2)");
  // A key the record does not describe is refused, named, and nothing is stored.
  std::string stored = run("(getf (stored) :prop_list)");
  EXPECT_EQ(run("(kro-attach-cable-data :cable-var :no-such-var)"), "NIL");
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors().back().find("no value named no-such-var"), std::string::npos) << errors().back();
  EXPECT_EQ(run("(getf (stored) :prop_list)"), stored);
  step("(kro-remove-ltab-row :all)");
  step("(kro-attach-cable-data)");
  EXPECT_EQ(run("(list (getf (stored) :points) (length (stored)) (stringp (getf (getf (stored) :built) :points)))"),
            "(NIL 6 T)");
  step("(set-kro-cable-var-part nil)");
  EXPECT_EQ(run("(kro-attach-cable-data)"), "NIL");
}

// The host answers the volume of a part's solid, and refuses a part without one.
TEST_F(CableBuild, PartVolumeNeedsASolid) {
  step("(create_part :name \"empty\")");
  EXPECT_NE(run("(host-inq-part-volume \"/empty\")").find("holds no solid"), std::string::npos);
}

}  // namespace

// A caller's build from its preview of points with a repeat (two
// consecutive rows at one place, or 1e-300 apart) at the start, in the
// middle or at the end, beside lines, arcs and splines: the preview leaves
// the repeat out and so does the build, whose solid is the section's area
// times the length of the path the preview draws; the record holds the
// points without the repeat and the cable opens again in silence. Radii
// about the limit the preview names beside an arc (a bend there may take
// the arc up whole) build as drawn or are refused in the cable's words; a
// wire that does not read back as its points is refused in words too.
TEST_F(CableBuild, ACallersBuildTakesThePathItsPreviewDraws) {
  step(
      "(defun lay-rows (rows &key (rad 30))"
      "  (init-cable-vars) (set-cable-var :bend_rad rad)"
      "  (update-table-with-points-rad-list"
      "    (mapcar (lambda (r) (case (car r)"
      "        (:arc (list (list (apply #'pt (second r)) (apply #'pt (third r))) rad :circular-arc))"
      "        (:spline (list (mapcar (lambda (p) (apply #'pt p)) (cdr r)) rad :spline-arc))"
      "        (t (list (apply #'pt r) rad :line)))) rows))"
      "  (kro-update-cable-feedback) (get-kro-var-wire-feedback))");
  struct Case {
    const char* rows;
    const char* rad;
    int stored;  // rows the record holds; 0: a build or a refusal in words
  };
  // The arc of 50 tangent to the first line, the last line 20 degrees off
  // its end's tangent: 47.7530646951 is about where a bend there takes the
  // arc up.
  const std::string beside_arc =
      "'((0 0 0) (100 0 0) (:arc (135.35533905932738 14.644660940672624 0) (150 50 0)) (98.6963 190.9539 0))";
  const Case cases[] = {
      {"'((0 0 0) (0 0 0) (200 0 0) (200 150 0))", "30", 3},
      {"'((0 0 0) (200 0 0) (200 0 0) (200 150 0))", "30", 3},
      {"'((0 0 0) (200 0 0) (200 150 0) (200 150 0))", "30", 3},
      {"'((0 0 0) (1d-300 0 0) (200 0 0) (200 150 0))", "30", 3},
      {"'((0 0 0) (200 0 1d-300) (200 0 0) (200 150 0))", "30", 3},
      {"'((0 0 0) (200 0 0) (200 150 0) (200 150 1d-300))", "30", 3},
      {"'((0 0 0) (200 0 0) (200 0 0) (200 150 0) (200 150 0) (0 150 0))", "30", 4},
      {"'((0 0 0) (200 0 0) (:arc (300 100 0) (200 200 0)) (200 200 0) (0 200 0))", "30", 4},
      {"'((0 0 0) (200 0 0) (200 0 1d-300) (:arc (300 100 0) (200 200 0)) (0 200 0))", "30", 4},
      {"'((0 0 0) (0 0 0) (:arc (100 100 0) (0 200 0)))", "30", 2},
      {"'((0 0 0) (:arc (100 100 0) (0 200 0)) (0 200 0))", "30", 2},
      {"'((0 0 0) (200 0 0) (:spline (260 60 0) (300 150 0)) (300 150 0) (300 300 0))", "30", 4},
      {"'((0 0 0) (200 0 0) (200 0 0) (:spline (260 60 0) (300 150 0)) (300 300 0))", "30", 4},
      {"'((0 0 0) (:spline (60 60 0) (100 150 0)) (100 150 1d-300))", "30", 2},
      {beside_arc.c_str(), "47.7530646951", 0},
      {beside_arc.c_str(), "47.7530645951", 0},
      {beside_arc.c_str(), "47.7530647951", 0},
      {beside_arc.c_str(), "47.7531119962", 0},
  };
  int n = 0, built = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " at " + c.rad);
    const std::string name = "\"/r" + std::to_string(++n) + "\"";
    step("(lay-rows " + std::string(c.rows) + " :rad " + c.rad + ")");
    const double length = number("(centreline)");
    const std::string before = run("(digest)");
    host::message_log().clear();
    const std::string answer = run("(build " + name + " :rad " + c.rad + ")");
    ASSERT_EQ(answer.find("ERROR"), std::string::npos) << answer;
    if (answer == "NIL") {
      EXPECT_EQ(c.stored, 0) << (errors().empty() ? "no message" : errors().back());
      ASSERT_FALSE(errors().empty());
      EXPECT_EQ(errors().back().rfind("The cable cannot be built: ", 0), 0u) << errors().back();
      EXPECT_EQ(run("(digest)"), before);
      continue;
    }
    ++built;
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_NEAR(number("(volume " + name + ")") / (M_PI * 9 * length), 1.0, 1e-6);
    if (c.stored > 0) {
      EXPECT_EQ(number("(length (getf (kro::get-kro-cable-attr (host-pathname-to-obj " + name + ")) :points))"),
                c.stored);
    }
    step("(defun oli::host-inq-curr-cmds () nil)");
    open_quietly(name.substr(1, name.size() - 2));
    host::dialogs::runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
  EXPECT_GE(built, 15);
  // A wire whose marks skip a row that is not the preview of the points
  // table (a check's wire of the same rows): its points cannot be read from it.
  step("(lay-rows '((0 0 0) (200 0 0) (200 0 0) (200 150 0)))");
  step("(defvar *check* (turn-cable-wire-feedback-on :check-points (create-points-rad-list)))");
  const std::string before = run("(digest)");
  host::message_log().clear();
  EXPECT_EQ(run("(build \"/stale\" :wire-feedback *check*)"), "NIL");
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors().back().rfind("The cable cannot be built: the path of the supplied wire-feedback", 0), 0u)
      << errors().back();
  EXPECT_EQ(run("(digest)"), before);
}
