// What libhost hands the solids library's entries (solid_ops.h) for one
// operation, and what they answer. Every entry runs under the kernel's net
// (kernel_guard.h), so it keeps no destructible object in its own frame: the
// kernel's builder is made on the heap and kept in made, which the caller
// deletes once the entry has returned or raised, and leaves behind, never
// touched again, after a fault.
#pragma once

#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include "host/geometry/solid_ops.h"

namespace host::solids {

struct Call {
  BRepBuilderAPI_MakeShape* made = nullptr;
  bool done = false;   // the kernel did it without an error
  TopoDS_Shape shape;  // what it made, when done (booleans: their operation, made)
};

// The objects fused with all the tools in one operation (add), or the tools
// cut from them.
struct BooleanCall : Call {
  const TopTools_ListOfShape* objects = nullptr;
  const TopTools_ListOfShape* tools = nullptr;
  bool add = true;
};

struct PrismCall : Call {
  const TopoDS_Shape* face = nullptr;
  gp_Vec v;
};

struct RevolutionCall : Call {
  const TopoDS_Shape* face = nullptr;
  gp_Ax1 axis;
  double angle = 0;
};

struct PipeCall : Call {
  const TopoDS_Wire* spine = nullptr;
  const TopoDS_Wire* profile = nullptr;
  double tolerance = 0;
  FrameLaw law = FrameLaw::corrected_frenet;
};

}  // namespace host::solids
