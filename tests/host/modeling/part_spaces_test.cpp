// The spaces an edge's points are asked in: elan::convert-parcel of an
// edge's owner and elan::get_part_body agree on the part, and gi-get-xform
// maps from an item's own system into :local, :global, or the system of a
// part, an assembly, a workplane, or the owner of an entity.
#include <gtest/gtest.h>

#include <string>

#include "host/plugin/kernel_conversions.h"
#include "tests/host/modeling/modeling_lisp.h"
#include "tests/host/native/kernel_native.h"

namespace {

using test::run;
using test::value_of;

// "/w" holds a wire edge and is turned a quarter about z and moved to
// (10, 20, 30); "/o" is turned a quarter about x; "/wp" lies on z = 5.
void make_spaces() {
  test::define_helpers();
  value_of(R"(
    (create_part :name "w")
    (defvar *w* (host-pathname-to-obj "/w"))
    (elan-ui::3dcv-update-part
      (sel_item-item *w*) (list (k2::edge-from-cv3-and-param (geo::straight :pos (p 0 0 0) :dir (p 1 0 0)) 0 100)))
    (position_pa *w* :match_three_pts (p 0 0 0) (p 10 20 30) (p 1 0 0) (p 10 21 30) (p 0 1 0) (p 9 20 30))
    (defvar *edge* (first (get_selection :select :selected_part *w* :edge_3d :all_3d)))
    (create_part :name "o")
    (elan-ui::3dcv-update-part
      (sel_item-item (host-pathname-to-obj "/o"))
      (list (k2::edge-from-cv3-and-param (geo::straight :pos (p 0 0 0) :dir (p 0 1 0)) 0 10)))
    (position_pa "/o" :rotate :axis :two_pta (p 0 0 0) (p 1 0 0) :rotation_angle (/ pi 2) :done)
    (create_workplane :new :name "wp" :pt_dir :origin (p 0 0 5) :normal (p 0 0 1))
    (defun owner-of (item) (elan::convert-parcel (car (last (sel_item-path item))))))");
}

// Where the item's point (1, 2, 3) lands under gi-get-xform with dest-space.
POSITION3 mapped(const std::string& dest_space) {
  return POSITION3(1, 2, 3) * object_to_transf(value_of("(gi-get-xform *edge* " + dest_space + ")"));
}

TEST(PartSpaces, TheOwnerOfAnEdgeGivesItsPartsBody) {
  make_spaces();
  EXPECT_EQ(run("(let ((owner (owner-of *edge*)))"
                "  (list (typep owner 'elan::npart3)"
                "        (length (k2::get-entities (elan::get_part_body owner) :edges))"
                "        (length (k2::get-entities (elan::get_part_body *w*) :edges))))"),
            "(T 1 1)");
  // A workplane's contents is no part; a part without a wire body has none.
  EXPECT_EQ(run("(typep (owner-of (host-pathname-to-obj \"/wp\")) 'elan::npart3)"), "NIL");
  EXPECT_EQ(run("(elan::get_part_body (owner-of (host-pathname-to-obj \"/wp\")))").rfind("error: GET_PART_BODY:", 0),
            0u);
  EXPECT_EQ(run("(create_part :name \"empty\") (elan::get_part_body (owner-of (host-pathname-to-obj \"/empty\")))"),
            "NIL");
}

TEST(PartSpaces, DestinationSpacesOfGiGetXform) {
  make_spaces();
  const POSITION3 global(10 - 2, 20 + 1, 30 + 3);             // /w: (x, y, z) -> (10 - y, 20 + x, 30 + z)
  const POSITION3 in_o(global.x(), global.z(), -global.y());  // /o: model (x, y, z) is its (x, z, -y)
  struct Case {
    const char* dest_space;
    POSITION3 want;
  } cases[] = {
      {":local", {1, 2, 3}},
      {"nil", {1, 2, 3}},
      {":global", global},
      {"(host-pathname-to-obj \"/o\")", in_o},
      {"(first (get_selection :select :selected_part \"/o\" :edge_3d :all_3d))", in_o},  // the edge's part
      {"(owner-of (host-pathname-to-obj \"/o\"))", in_o},                                // its contents
      {"(host-pathname-to-obj \"/wp\")", {global.x(), global.y(), global.z() - 5}},
      {"(host-pathname-to-obj \"/\")", global},
      {"*edge*", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest_space);
    test::expect_near(mapped(c.dest_space), c.want, 1e-9);
  }
  EXPECT_EQ(run("(gi-get-xform *edge* :sideways)").rfind("error: GI-GET-XFORM: unknown space :SIDEWAYS", 0), 0u);
  EXPECT_EQ(run("(gi-get-xform *edge* 42)").rfind("error: GI-GET-XFORM: 42 is not a model item", 0), 0u);
}

}  // namespace
