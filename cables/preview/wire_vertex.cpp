// A free point vertex in a wire part: the path preview marks every
// interpolation sub-point with one, and the component labels anchor on one.
// The vertex stands alone (carried by a curve-less edge): no edge of the
// wire is split at it.
#include "cables/preview/wire_vertex.h"

#include "cables/preview/path_calls.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

LAOBJ* create_wire_vtx(LAOBJ* part, LAOBJ* pos) {
  LAOBJ* item = sel_item_item(part);
  LAOBJ* at = into_part(pos, pcall("ELAN", "GET_PART_BODY", {item}), sel_item_path(part));
  LAOBJ* vertex = pcall("K2", "VERTEX-3D", {at});
  if (lisp::is_nil(vertex)) return lisp::nil();
  pcall("ELAN-UI", "3DCV-UPDATE-PART", {item, lisp::list({pcall("K2", "EDGE-3D", {lisp::nil(), vertex, vertex})})});
  return make_sel_item(vertex, sel_item_path(part), "*HOST-VERTEX-3D-SELTYPE*");
}

}  // namespace

void register_wire_vertex_functions() {
  def("CREATE-WIRE-VTX", "(wire-part pos)",
      [](const Args& a) -> Values { return create_wire_vtx(a["wire-part"], a["pos"]); });
}

}  // namespace cables
