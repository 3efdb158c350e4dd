// What a start opens: the kernel's solid-modeling toolkits (sweeps, booleans,
// offsets) and its exchange toolkits (STEP, XCAF, and the viewer and image
// libraries they bring) wait for their first use, so a session that makes no
// solid and reads no file never loads them.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>

#include <string>

#include "host/app/host.h"
#include "host/geometry/solid_ops.h"

namespace {

// Whether a shared library whose file name starts with stem is in the process.
bool loaded(const std::string& stem) {
  struct Search {
    std::string stem;
    bool found = false;
  } search{stem};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        std::string path = info->dlpi_name ? info->dlpi_name : "";
        std::string file = path.substr(path.find_last_of('/') + 1);
        if (file.rfind(s->stem, 0) == 0) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

TEST(StartupLibraries, SolidAndExchangeToolkitsWaitForTheirFirstUse) {
  for (const host::LoadReport& r : host::load_plugins({MODULE_ROOT})) ASSERT_TRUE(r.ok) << r.module << ": " << r.error;
  ASSERT_TRUE(loaded("libTKBRep.so"));  // the search sees the kernel's libraries
  for (const char* stem : {"libhost_solids.so", "libTKBO.so", "libTKOffset.so", "libTKPrim.so", "libTKFillet.so",
                           "libhost_exchange.so", "libTKSTEP.so", "libTKXCAF.so", "libTKV3d.so"})
    EXPECT_FALSE(loaded(stem)) << stem << " is loaded at start";

  // The first solid operation opens the solids library: a 10 x 10 square
  // swept 5 along its normal is a box of 500.
  BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), true);
  TopoDS_Shape box = host::solids::prism(BRepBuilderAPI_MakeFace(square.Wire()).Face(), gp_Vec(0, 0, 5));
  ASSERT_FALSE(box.IsNull());
  GProp_GProps props;
  BRepGProp::VolumeProperties(box, props);
  EXPECT_NEAR(props.Mass(), 500, 1e-6);
  EXPECT_TRUE(loaded("libhost_solids.so"));
  EXPECT_TRUE(loaded("libTKPrim.so"));
  EXPECT_FALSE(loaded("libTKXCAF.so"));
}

}  // namespace
