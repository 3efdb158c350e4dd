// The small connector and component models shipped as sample part files
// (share/lumo_cables/parts/), built by our own code: the generator writes
// them and the tests compare the files with freshly built models.
#pragma once

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <vector>

#include "host/geometry/part_file.h"

namespace samples {

// A round plug: a body of diameter 12 and length 20 along z with a contact
// pin of diameter 4 and length 8 at its top; the pin's tip face is gold.
inline host::PartFileItem plug() {
  TopoDS_Shape body = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 6, 20).Shape();
  TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1)), 2, 8).Shape();
  host::PartFileItem item{"plug-body", BRepAlgoAPI_Fuse(body, pin).Shape(), host::PartColor{0.2, 0.2, 0.2}, {}};
  for (TopExp_Explorer x(item.shape, TopAbs_FACE); x.More(); x.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(x.Current()));
    if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Location().Z() - 28) < 1e-9)
      item.face_colors.emplace_back(TopoDS::Face(x.Current()), host::PartColor{0.85, 0.65, 0.125});
  }
  return item;
}

// A cable clip: a block 12 x 8 x 10 with a hole of diameter 6 along x.
inline host::PartFileItem clip() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-6, -4, 0), 12, 8, 10).Shape();
  TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-7, 0, 5), gp_Dir(1, 0, 0)), 3, 14).Shape();
  return {"cable-clip", BRepAlgoAPI_Cut(block, hole).Shape(), host::PartColor{0.1, 0.3, 0.8}, {}};
}

struct SampleFile {
  const char* name;
  std::vector<host::PartFileItem> (*items)();
};

inline const std::vector<SampleFile>& files() {
  static const std::vector<SampleFile> all = {
      {"plug.pkg", [] { return std::vector{plug()}; }},
      {"clip.pkg", [] { return std::vector{clip()}; }},
      {"clip.pkgc", [] { return std::vector{clip()}; }},
  };
  return all;
}

}  // namespace samples
