// The model's Lisp surface, as a customization file or a plug-in calls it:
// selection items, attributes on instance and contents, values that callers
// change in place, checkpoints by token, get_selection, and bad input.
#include <gtest/gtest.h>

#include "host/geometry/geometry.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"
#include "host/model/selection.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

// Reads and runs forms as code of a plug-in package (which uses LISP and OLI).
std::string run(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODEL-TEST", {}, {"LISP", "OLI"}));
  lisp::Result r = lisp::eval_string(forms, false);
  return r.ok ? lisp::prin1(r.value()) : "error: " + r.error;
}

// The same as a step: the test stops failed when the forms signal.
inline std::string step(const std::string& forms) {
  lisp::set_current_package(lisp::make_package("MODEL-TEST", {}, {"LISP", "OLI"}));
  return test::step_value(lisp::eval_string(forms, false), forms);
}

TEST(ModelLisp, SelectionItemsAndPathnames) {
  EXPECT_EQ(
      run(R"((create_assembly :name "cable")
                  (elan-ui:create_part :owner (host-pathname-to-obj "/cable") :name "Cable")
                  (let ((p (host-inq-curr-part)))
                    (list (system::structure-subtype-p p 'elan::sel_item)
                          (host-inq-obj-pathname p)
                          (mapcar #'host-inq-obj-pathname (elan::sel_item-path p))
                          (eq (sel_item-item p) (elan::sel_item-item (host-pathname-to-obj "/cable/Cable")))
                          (host-inq-obj-pathname (host-inq-parent-obj p))
                          (host-inq-part-p p) (host-inq-empty-part-p p) (host-inq-part-p "/cable")
                          (host-pathname-to-obj "/cable/none")
                          (host-pathname-to-pathlist "/cable/Cable")
                          (host-pathlist-to-pathname (butlast (host-pathname-to-pathlist "/cable/Cable")))
                          (host-pathlist-to-pathname nil))))"),
      R"((T "/cable/Cable" ("/" "/cable" "/cable/Cable") T "/cable" T T NIL NIL ("cable" "Cable") "/cable" "/"))");
}

TEST(ModelLisp, ChildOrderRenameMoveAndChildPosition) {
  EXPECT_EQ(run(R"((create_assembly :name "asm")
                  (create_part :owner "/asm" :name "conn1")
                  (create_part :owner "/asm" :name "conn2")
                  (create_part :name "loaded")
                  (change_name_pa :part_asmb (host-pathname-to-obj "/loaded") :name "comp1")
                  (change_pa_owner :new_owner (host-pathname-to-obj "/asm") :parts_assemblies (host-pathname-to-obj "/comp1"))
                  (let* ((asm (host-pathname-to-obj "/asm"))
                         (c2 (host-pathname-to-obj "/asm/conn2"))
                         (pos (elan::inq_child_position (sel_item-item asm) (sel_item-item c2) 0)))
                    (list (mapcar #'host-inq-obj-basename (host-inq-obj-children asm))
                          pos
                          (elan::eliminate_child (car (last (sel_item-path asm))) pos)
                          (mapcar #'host-inq-obj-basename (host-inq-obj-children asm))
                          (elan::duplicate_name (sel_item-item asm) "comp1" :parent-mode)
                          (elan::duplicate_name (sel_item-item asm) "conn2" :parent-mode)
                          (host-gen-obj-basename :part :parent asm :prefix "comp1."))))"),
            R"((("conn1" "conn2" "comp1") 1 T ("conn1" "comp1") T NIL "comp1.1"))");
}

TEST(ModelLisp, PreviewPartMadeAndRemovedWithoutLosingTheCurrentPart) {
  // The way a path preview is built: a part at a generated root name in a
  // colour of its own, the current part given back, later the part removed
  // from its owner by position.
  EXPECT_EQ(run(R"((create_part :name "work")
                  (let* ((old-color (host-inq-default-part-color))
                         (current (host-inq-curr-part))
                         (name (format nil "/~A" (host-gen-obj-basename :part :prefix "cable-fdbk"))))
                    (elan::set-default-part-color #xFF0000)
                    (elan-ui::3dcv-make-new-part-from-string name)
                    (elan::set-default-part-color old-color)
                    (let ((part (host-pathname-to-obj name)))
                      (list name
                            (host-inq-obj-pathname (host-inq-curr-part))
                            (progn (elan::set_curr_nparcel (sel_item-path current))
                                   (host-inq-obj-pathname (host-inq-curr-part)))
                            (typep (elan::convert-parcel (sel_item-item part)) 'elan::npart3)
                            (let* ((path (sel_item-path part))
                                   (owner (car (last path 2)))
                                   (pos (elan::inq_child_position owner (car (last path)) 0)))
                              (elan::eliminate_child owner pos))
                            (host-pathname-to-obj name)
                            (host-inq-obj-pathname (host-inq-curr-part))))))"),
            R"(("/cable-fdbk1" "/cable-fdbk1" "/work" T T NIL "/work"))");
}

TEST(ModelLisp, ReadOnlyContentsRefuseChanges) {
  EXPECT_EQ(run(R"((create_part :name "loaded")
                  (host-set-obj-flags :sel-item "/loaded" :attachment :contents :host-read-only :on)
                  (list (host-inq-obj-contents-read-only-p "/loaded")
                        (host-inq-obj-instance-read-only-p "/loaded")
                        (handler-case (host-attach-item-attribute "/loaded" "a" :attachment :contents)
                          (error (e) (princ-to-string e)))
                        (host-attach-item-attribute "/loaded" "a" :attachment :instance)
                        (host-set-obj-flags :sel-item "/loaded" :attachment :contents :host-read-only :off)
                        (host-attach-item-attribute "/loaded" "a" :attachment :contents)))"),
            R"((T NIL "HOST-ATTACH-ITEM-ATTRIBUTE: the contents \"loaded\" are read-only" T T T))");
}

TEST(ModelLisp, AttributesOnInstanceAndOnSharedContents) {
  // Two instances over one contents: the contents attribute shows from both,
  // the instance attribute from its own instance only.
  host::Model& m = host::model();
  host::Path a = m.create_part(m.root_path(), "a");
  m.add_instance(m.contents_of(a).id, m.root_path(), "b");
  EXPECT_EQ(
      run(R"((host-attach-item-attribute (host-pathname-to-obj "/a") "rigid_cable-data" :attachment :contents
                     :on-copy :copy :on-merge :detach :on-split :detach :on-xform :maintain :filing :host-file
                     :values '(:prop_list (:conn1 "0000-0000") :points ((0 1 2 3))))
                  (host-attach-item-attribute "/a" "KRO-CABLE" :attachment :instance
                     :values '(:kro-comp-type :cable :kro-comp-name "Cable"))
                  (list (host-inq-item-attribute "/b" "rigid_cable-data" :points :attachment :contents)
                        (host-inq-item-attribute "/b" "KRO-CABLE" :values :attachment :instance)
                        (host-inq-item-attribute "/a" "KRO-CABLE" :values :attachment :instance)
                        (host-inq-item-attribute "/a" "KRO-CABLE" :values :attachment :contents)
                        (host-inq-item-attribute "/a" "KRO-CABLE")
                        (getf (host-inq-item-attribute "/b" "rigid_cable-data" :all :attachment :contents) :on-xform)
                        (equal (host-inq-obj-contents-sysid "/a") (host-inq-obj-contents-sysid "/b"))
                        (equal (host-inq-obj-sysid "/a") (host-inq-obj-sysid "/b"))
                        (length (host-inq-obj-shared-objects "/a"))))"),
      R"((((0 1 2 3)) NIL (:KRO-COMP-TYPE :CABLE :KRO-COMP-NAME "Cable") NIL (:KRO-COMP-TYPE :CABLE :KRO-COMP-NAME "Cable") :MAINTAIN T NIL 2))");

  // A partial write replaces one key and keeps the rest and the options.
  EXPECT_EQ(
      run(R"((host-add-item-attribute-values "/a" "rigid_cable-data" '(:prop_list (:conn1 "4711")) :attachment :contents)
                  (list (host-inq-item-attribute "/a" "rigid_cable-data" :values :attachment :contents)
                        (getf (host-inq-item-attribute "/a" "rigid_cable-data" :all :attachment :contents) :filing)
                        (host-detach-item-attribute "/a" "rigid_cable-data" :attachment :contents)
                        (host-detach-item-attribute "/a" "rigid_cable-data" :attachment :contents)
                        (host-inq-item-attribute "/b" "rigid_cable-data" :values :attachment :contents)))"),
      R"(((:PROP_LIST (:CONN1 "4711") :POINTS ((0 1 2 3))) :HOST-FILE T NIL NIL))");
}

TEST(ModelLisp, ValuesChangedInPlaceByCallersNeverReachTheModel) {
  // Stored cable rows are converted in place by their reader: the attribute
  // (and any checkpoint sharing it) must not follow.
  EXPECT_EQ(run(R"((create_part :name "c")
                  (let ((rows (list (list 0 1.0 2.0 3.0) (frame2:make-gpnt3d :x 1 :y 2 :z 3)))
                        (name (copy-seq "row")))
                    (host-attach-item-attribute "/c" "data" :values (list :points rows :name name))
                    (setf (second (first rows)) 99 (frame2:gpnt3d-x (second rows)) 99 (char name 0) #\X)
                    (let ((read (host-inq-item-attribute "/c" "data")))
                      (setf (second (first (getf read :points))) 77)
                      (host-inq-item-attribute "/c" "data"))))"),
            R"((:POINTS ((0 1.0 2.0 3.0) #S(GPNT3D :X 1 :Y 2 :Z 3)) :NAME "row"))");
}

TEST(ModelLisp, CheckpointTokensAndNestedReturns) {
  EXPECT_EQ(
      run(R"((create_part :name "p")
                  (host-attach-item-attribute "/p" "a" :values '(:v 1))
                  (let* ((d0 (host-model-digest))
                         (outer (host-set-model-checkpoint))
                         (d1 (progn (host-attach-item-attribute "/p" "a" :values '(:v 2))
                                    (create_part :name "q")
                                    (host-model-digest)))
                         (inner (oli:host-set-model-checkpoint)))
                    (delete_3d "/p" "/q")
                    (list (host-pathname-to-obj "/p")
                          (oli:host-return-to-model-checkpoint inner)
                          (equal d1 (host-model-digest))
                          (host-inq-obj-pathname (host-inq-curr-part))
                          (host-return-to-model-checkpoint outer)
                          (equal d0 (host-model-digest))
                          (host-inq-item-attribute "/p" "a")
                          (dsm::rm-future k2::*k2-state-manager* outer)
                          (dsm::note-state k2::*k2-state-manager*)
                          (handler-case (host-return-to-model-checkpoint inner)
                            (error (e) (princ-to-string e))))))"),
      R"L((NIL T T "/q" T T (:V 1) T T "HOST-RETURN-TO-MODEL-CHECKPOINT: the checkpoint is not known (it was dropped or never set)"))L");
}

TEST(ModelLisp, BadInputGivesErrorsNamingTheCall) {
  step(R"((create_part :name "p") (create_assembly :name "a"))");
  struct Case {
    const char* form;
    const char* message;
  };
  const Case cases[] = {
      {R"((create_part :name "p"))", "CREATE_PART: the name \"p\" is already used in \"/\""},
      {R"((create_part :name 5))", "CREATE_PART: 5 is not a name (a string)"},
      {R"((create_part :name "x" :owner "/nowhere"))", "CREATE_PART: no item is named \"/nowhere\""},
      {R"((create_part :name "x" :owner 5))", "CREATE_PART: 5 is not a model item or a pathname"},
      {R"((create_part :nmae "x"))", "Unknown keyword :NMAE passed to function ELAN-UI::CREATE_PART."},
      {R"((create_assembly :name "a/b"))",
       "CREATE_ASSEMBLY: the name \"a/b\" is not a valid name (it contains a \"/\")"},
      {R"((delete_3d "/nowhere"))", "DELETE_3D: no item is named \"/nowhere\""},
      {R"((delete_3d "/"))", "DELETE_3D: the root \"/\" cannot be deleted"},
      {R"((delete_3d nil))", "DELETE_3D: NIL is not a model item or a pathname"},
      {R"((change_name_pa :part_asmb "/p" :name "a"))", "CHANGE_NAME_PA: the name \"a\" is already used in \"/\""},
      {R"((change_pa_owner :new_owner "/p" :parts_assemblies "/"))", "CHANGE_PA_OWNER: the root \"/\" cannot be moved"},
      {R"((current_part '(1 2)))", "CURRENT_PART: (1 2) is not a model item or a pathname"},
      {R"((host-pathname-to-obj 42))", "HOST-PATHNAME-TO-OBJ: 42 is not a pathname string"},
      {R"((host-pathname-to-pathlist "/a//b"))", "HOST-PATHNAME-TO-PATHLIST: \"/a//b\" is not a pathname"},
      {R"((host-attach-item-attribute "/p" :name :values nil))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: :NAME is not an attribute name (a string)"},
      {R"((host-attach-item-attribute "/p" "n" :attachment :both))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: the attachment :BOTH is neither :instance nor :contents"},
      {R"((host-attach-item-attribute "/p" "n" :values 7))", "HOST-ATTACH-ITEM-ATTRIBUTE: 7 is not a value list"},
      {R"((host-attach-item-attribute "/p" "n" :on-copy "copy"))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: \"copy\" is not an option keyword"},
      {R"((host-add-item-attribute-values "/p" "n" '(:a)))",
       "HOST-ADD-ITEM-ATTRIBUTE-VALUES: (:A) is not a property list"},
      {R"((host-inq-item-attribute "/p" "n" :values :colour 3))", "HOST-INQ-ITEM-ATTRIBUTE: unknown option :COLOUR"},
      {R"((host-return-to-model-checkpoint 3))", "HOST-RETURN-TO-MODEL-CHECKPOINT: 3 is not a model checkpoint"},
      {R"((host-gen-obj-basename :feature))",
       "HOST-GEN-OBJ-BASENAME: the kind :FEATURE is not :part, :assembly or :workplane"},
      {R"((get_selection :select :selected_part "/p"))",
       "GET_SELECTION: no entity type given (:edge_3d, :vertex_3d, :face_3d or :plane)"},
      {R"((get_selection :select :edge_3d :all_3d))", "GET_SELECTION: no part given (:selected_part or :in_part)"},
      {R"((get_selection :select :selected_part "/p" :edge_3d :sideways))", "GET_SELECTION: unknown option :SIDEWAYS"},
  };
  const std::string digest = host::model().digest();
  for (const Case& c : cases) {
    std::string form = std::string("(handler-case ") + c.form + " (error (e) (princ-to-string e)))";
    EXPECT_EQ(run(form), lisp::prin1(lisp::string(c.message))) << c.form;
  }
  EXPECT_EQ(host::model().digest(), digest);  // nothing changed by a refused call

  // Inquiries of things that name nothing answer NIL.
  EXPECT_EQ(run(R"((let ((p (host-pathname-to-obj "/p")))
                    (delete_3d p)
                    (list (host-inq-obj-pathname p) (host-inq-part-p p) (host-inq-item-attribute p "n")
                          (host-inq-obj-basename p) (elan::inq_shared_data p) (host-inq-parent-obj p)
                          (host-inq-obj-sysid nil) (host-pathname-to-obj "/p") (host-pathname-to-obj nil))))"),
            "(NIL NIL NIL NIL NIL NIL NIL NIL NIL)");
}

// A wire of three vertices and two edges, the entities the geometry area
// would list for it.
class FakeWire : public host::Geometry {
 public:
  std::unique_ptr<host::Geometry> clone() const override { return std::make_unique<FakeWire>(*this); }
  std::string digest() const override { return "fake wire"; }
  std::string kind() const override { return "wire"; }
};

TEST(ModelLisp, GetSelectionListsEntitiesThroughTheGeometrySeam) {
  host::set_entity_lister([](const host::Contents&, const host::EntityFilter& f) -> std::vector<host::EntityId> {
    if (f.type == host::SelType::edge_3d) return {11, 12};
    if (f.type != host::SelType::vertex_3d) return {};
    if (f.at) return (*f.at)[0] == 10.0 ? std::vector<host::EntityId>{22} : std::vector<host::EntityId>{};
    return {21, 22, 23};
  });
  host::Model& m = host::model();
  host::Path wire = m.create_part(m.root_path(), "cable-fdbk1");
  m.contents(m.contents_of(wire).id)->geometry = std::make_shared<FakeWire>();
  EXPECT_EQ(run(R"((let* ((part (host-pathname-to-obj "/cable-fdbk1"))
                          (edges (get_selection :no_highlight :select :selected_part part :edge_3d :all_3d)))
                     (host-attach-item-attribute (second edges) "cable-path" :attachment :contents :values '(:segment 1))
                     (list (host-inq-wire-part-p part) (host-inq-empty-part-p part)
                           (length edges) (eq edges frame2::*host-action-result*)
                           (sel_item-type (first edges))
                           (host-inq-obj-pathname (first edges))
                           (mapcar (lambda (e) (host-inq-item-attribute e "cable-path" :segment :attachment :contents)) edges)
                           (cust_feat::same-entity (second edges) (second (get_selection :select :in_part part :edge_3d)))
                           (cust_feat::same-entity (first edges) (second edges))
                           (length (get_selection :select :selected_part part :vertex_3d :all_3d
                                                  :check_function (lambda (v) (declare (ignore v)) :filter)))
                           (sel_item-p (get_selection :single_selection :select :selected_part part
                                                      :vertex_3d (frame2:make-gpnt3d :x 10)))
                           (get_selection :single_selection :select :selected_part part :vertex_3d (frame2:make-gpnt3d :x 5))
                           (get_selection :select :selected_part part :face_3d :all_3d))))"),
            R"((T NIL 2 T :EDGE_3D "/cable-fdbk1" (NIL 1) T NIL 0 T NIL NIL))");
  // An entity attribute comes back with its checkpoint.
  EXPECT_EQ(run(R"((let* ((part (host-pathname-to-obj "/cable-fdbk1"))
                          (edge (second (get_selection :select :selected_part part :edge_3d :all_3d)))
                          (cp (host-set-model-checkpoint)))
                     (host-detach-item-attribute edge "cable-path")
                     (list (host-inq-item-attribute edge "cable-path")
                           (host-return-to-model-checkpoint cp)
                           (host-inq-item-attribute edge "cable-path"))))"),
            "(NIL T (:SEGMENT 1))");
}

}  // namespace

namespace {

TEST(ModelLisp, FaceColoursByFaceByPartAndAllButSome) {
  host::set_entity_lister([](const host::Contents&, const host::EntityFilter& f) -> std::vector<host::EntityId> {
    return f.type == host::SelType::face_3d ? std::vector<host::EntityId>{31, 32, 33} : std::vector<host::EntityId>{};
  });
  host::Model& m = host::model();
  host::Path solid = m.create_part(m.root_path(), "cable");
  host::ItemId id = m.contents_of(solid).id;
  m.contents(id)->geometry = std::make_shared<FakeWire>();
  auto color = [&](host::EntityId face) { return *m.face_color(host::EntityRef{id, face}); };
  step(R"((set_face_color :in_part "/cable" #x00FF00))");
  EXPECT_EQ(color(31), 0x00FF00);
  step(R"((let ((faces (get_selection :select :selected_part "/cable" :face_3d :all_3d)))
           (set_face_color :start :selected_part "/cable" :all_3d :remove (list (first faces)) :select_done #x0000FF)
           (set_face_color (list (third faces)) #xFF0000)))");
  EXPECT_EQ(color(31), 0x00FF00);
  EXPECT_EQ(color(32), 0x0000FF);
  EXPECT_EQ(color(33), 0xFF0000);
  EXPECT_EQ(run(R"((handler-case (set_face_color "/cable" 1) (error (e) (princ-to-string e))))"),
            R"("SET_FACE_COLOR: \"/cable\" is not a face")");
  EXPECT_EQ(run(R"((handler-case (set_face_color :in_part "/cable" :red) (error (e) (princ-to-string e))))"),
            R"L("SET_FACE_COLOR: :RED is not a colour (an RGB integer)")L");
}

}  // namespace

// ------------------------------------------------------------------ refused changes

namespace {

// A model to refuse changes on: an assembly "/asm" holding the part "conn",
// parts "/loose" and "/conn", a workplane "/wp", a part "/ro" whose instance is
// read-only, and an assembly "/locked" (read-only contents) holding "inner".
// Its digest is taken after the flags are set.
class RefusedChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run(R"((create_assembly :name "asm")
                     (create_part :owner "/asm" :name "conn")
                     (create_part :name "loose")
                     (create_part :name "conn")
                     (create_workplane :name "wp")
                     (create_part :name "ro")
                     (create_assembly :name "locked")
                     (create_part :owner "/locked" :name "inner")
                     (host-attach-item-attribute "/loose" "data" :values '(:v 1))
                     (host-set-obj-flags :sel-item "/ro" :attachment :instance :host-read-only :on)
                     (host-set-obj-flags :sel-item "/locked" :attachment :contents :host-read-only :on))"),
              "T");
  }

  struct Case {
    std::string form;
    std::string message;  // "<item>" stands for an item's printed form
  };
  // Each form fails with its message and leaves the model's digest as it was.
  static void expect_refused(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      lisp::Result r =
          lisp::eval_string("(let ((before (host-model-digest))) (handler-case (progn " + c.form +
                                " :done) (error (e) (list (princ-to-string e) (equal before (host-model-digest))))))",
                            false);
      ASSERT_TRUE(r.ok) << c.form << ": " << r.error;
      ASSERT_TRUE(lisp::is_cons(r.value())) << c.form << " was not refused";
      std::vector<lisp::Ref> answer = lisp::to_vector(r.value());
      std::string message = lisp::to_utf8(answer[0]);
      std::size_t item = c.message.find("<item>");
      if (item == std::string::npos) {
        EXPECT_EQ(message, c.message) << c.form;
      } else {
        std::string before = c.message.substr(0, item), after = c.message.substr(item + 6);
        EXPECT_TRUE(message.starts_with(before) && message.ends_with(after) && message.size() > c.message.size())
            << c.form << "\n"
            << message;
      }
      EXPECT_FALSE(lisp::is_nil(answer[1])) << c.form << " changed the model";
    }
  }
};

TEST_F(RefusedChanges, AnItemThatIsNotInTheModel) {
  expect_refused({
      {R"((change_name_pa :part_asmb "/asm/gone" :name "x"))", "CHANGE_NAME_PA: no item is named \"/asm/gone\""},
      {R"((change_pa_owner :new_owner "/gone" :parts_assemblies "/loose"))",
       "CHANGE_PA_OWNER: no item is named \"/gone\""},
      {R"((change_pa_owner :new_owner "/asm" :parts_assemblies (list "/loose" "/gone")))",
       "CHANGE_PA_OWNER: no item is named \"/gone\""},
      {R"((delete_3d "/loose" "/asm/gone"))", "DELETE_3D: no item is named \"/asm/gone\""},
      {R"((current_part "/gone"))", "CURRENT_PART: no item is named \"/gone\""},
      {R"((host-attach-item-attribute "/gone" "data" :values '(:v 2)))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: no item is named \"/gone\""},
      {R"((host-add-item-attribute-values "/gone" "data" '(:v 2)))",
       "HOST-ADD-ITEM-ATTRIBUTE-VALUES: no item is named \"/gone\""},
      {R"((host-detach-item-attribute "/gone" "data"))", "HOST-DETACH-ITEM-ATTRIBUTE: no item is named \"/gone\""},
      {R"((elan-ui::3dcv-make-new-part-from-string "/gone/part"))",
       "3DCV-MAKE-NEW-PART-FROM-STRING: no item is named \"/gone\""},
  });
  // A handle kept from an item deleted since names nothing, not even the
  // item made later under its name.
  step(R"((defparameter cl-user::*stale* (host-pathname-to-obj "/asm/conn"))
         (delete_3d cl-user::*stale*)
         (create_part :owner "/asm" :name "conn"))");
  expect_refused({
      {"(change_name_pa :part_asmb cl-user::*stale* :name \"y\")",
       "CHANGE_NAME_PA: the item no longer exists in the model"},
      {"(delete_3d \"/loose\" cl-user::*stale*)", "DELETE_3D: the item no longer exists in the model"},
      {"(change_pa_owner :new_owner \"/\" :parts_assemblies cl-user::*stale*)",
       "CHANGE_PA_OWNER: the item no longer exists in the model"},
      {"(create_part :owner cl-user::*stale* :name \"z\")", "CREATE_PART: the item no longer exists in the model"},
      {"(host-attach-item-attribute cl-user::*stale* \"data\" :values '(:v 3))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: the item no longer exists in the model"},
  });
}

TEST_F(RefusedChanges, AnOwnerThatCannotTakeTheItem) {
  expect_refused({
      {R"((create_part :owner "/wp" :name "p"))", "CREATE_PART: a workplane cannot own other items"},
      {R"((create_assembly :owner "/wp" :name "a"))", "CREATE_ASSEMBLY: a workplane cannot own other items"},
      {R"((change_pa_owner :new_owner "/wp" :parts_assemblies "/loose"))",
       "CHANGE_PA_OWNER: a workplane cannot own other items"},
      {R"((change_pa_owner :new_owner "/asm/conn" :parts_assemblies "/asm"))",
       "CHANGE_PA_OWNER: the item \"/asm\" cannot be moved into itself"},
      {R"((change_pa_owner :new_owner "/asm" :parts_assemblies "/asm"))",
       "CHANGE_PA_OWNER: the item \"/asm\" cannot be moved into itself"},
      // The first item moves, the second cannot: the first goes back.
      {R"((change_pa_owner :new_owner "/asm" :parts_assemblies (list "/loose" "/asm")))",
       "CHANGE_PA_OWNER: the item \"/asm\" cannot be moved into itself"},
      {R"((change_pa_owner :new_owner "/asm" :parts_assemblies "/conn"))",
       "CHANGE_PA_OWNER: the name \"conn\" is already used in \"/asm\""},
      {R"((elan::eliminate_child (sel_item-item (host-pathname-to-obj "/asm")) 1))",
       "ELIMINATE_CHILD: 1 is not a child position of " + run(R"((sel_item-item (host-pathname-to-obj "/asm")))")},
  });
}

TEST_F(RefusedChanges, AReadOnlyItemOrContents) {
  expect_refused({
      {R"((delete_3d "/ro"))", "DELETE_3D: the item \"/ro\" is read-only"},
      {R"((change_name_pa :part_asmb "/ro" :name "rw"))", "CHANGE_NAME_PA: the item \"/ro\" is read-only"},
      {R"((change_pa_owner :new_owner "/asm" :parts_assemblies "/ro"))",
       "CHANGE_PA_OWNER: the item \"/ro\" is read-only"},
      {R"((create_part :owner "/locked" :name "p"))", "CREATE_PART: the contents \"locked\" are read-only"},
      {R"((delete_3d "/locked/inner"))", "DELETE_3D: the contents \"locked\" are read-only"},
      {R"((change_pa_owner :new_owner "/" :parts_assemblies "/locked/inner"))",
       "CHANGE_PA_OWNER: the contents \"locked\" are read-only"},
      {R"((change_pa_owner :new_owner "/locked" :parts_assemblies "/loose"))",
       "CHANGE_PA_OWNER: the contents \"locked\" are read-only"},
      {R"((elan::change_pa_id "/locked" "open"))", "CHANGE_PA_ID: the contents \"locked\" are read-only"},
      {R"((host-attach-item-attribute "/locked" "data" :attachment :contents))",
       "HOST-ATTACH-ITEM-ATTRIBUTE: the contents \"locked\" are read-only"},
  });
}

// One read-only item among several deletes none, as one unknown item does:
// every item is checked before the first goes.
TEST_F(RefusedChanges, AReadOnlyItemAmongSeveralDeletesNone) {
  expect_refused({{R"((delete_3d "/loose" "/ro"))", "DELETE_3D: the item \"/ro\" is read-only"},
                  {R"((delete_3d "/loose" "/locked/inner"))", "DELETE_3D: the contents \"locked\" are read-only"}});
}

// Through the action-call wrapper, as a command of a dialog or a
// customization runs it: the person reads the message in the error box, the
// wrapper answers NIL and the model is as it was.
TEST_F(RefusedChanges, TheWrapperShowsTheRefusalAndTheModelStays) {
  host::message_log().clear();
  EXPECT_EQ(run(R"((let ((before (host-model-digest)))
                     (list (frame2:with-action-call () (change_name_pa :part_asmb "/ro" :name "rw"))
                           (equal before (host-model-digest))
                           (host-inq-obj-pathname (host-pathname-to-obj "/ro")))))"),
            R"((NIL T "/ro"))");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error),
            std::vector<std::string>{"The item \"/ro\" is read-only"});
}

}  // namespace
