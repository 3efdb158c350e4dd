// A sweep tried along a path of straight rows before anyone builds it
// (host/plugin/wire_build.h): the rows rounded in a scratch wire as the
// path's build rounds them, then swept as the sweep command sweeps a wire
// part's edges, with every check the sweep makes.
#include <Standard_Failure.hxx>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry/sweep.h"
#include "host/model/items.h"
#include "host/modeling/path_wire_build.h"
#include "host/modeling/workplanes.h"
#include "host/plugin/wire_build.h"

namespace host::wire {

std::optional<std::string> straight_path_sweep_refusal(LAOBJ* part, LAOBJ* wp, const std::vector<PathRow>& rows,
                                                       const PathBuildOptions& options) {
  const char* caller = "STRAIGHT-PATH-SWEEP-REFUSAL";
  const Path workplane = resolve_path(wp, caller);
  const Sketch* sketch = sketch_of(std::as_const(model()).contents_of(workplane));
  if (!sketch) bad_argument(caller, "a workplane", wp);
  // The path's own edges alone: no corner vertices or extension edges.
  PathBuildOptions path_only = options;
  path_only.bends = Bends::for_export;
  try {
    // A move whose rows cannot even be laid is no move that builds.
    build::PathWire w(part, path_only, build::PathWire::Scratch{});
    BuiltPath built;
    build::build_segments(w, rows, built);
    std::vector<EdgePtr> edges;
    for (const EdgePtr& e : w.body().edges())
      if (e->has_curve()) edges.push_back(e);
    const Profile profile = profile_of(*sketch);
    const gp_Ax3 plane = workplane_frame(workplane);
    const std::vector<EdgePtr> path = chain_path(edges, plane.Location().Transformed(w.to_global().Inverted()));
    sweep(profile, plane, path, w.to_global());
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (const Standard_Failure& e) {
    return std::string("the kernel failed: ") + e.GetMessageString();
  }
  return std::nullopt;
}

}  // namespace host::wire
