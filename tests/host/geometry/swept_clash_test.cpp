// The sweep refuses a cable that would pass through itself from cheap
// answers: the tube check reads the centreline alone, and a section that is
// not round is swept stretch by stretch and measured only where that tube
// says the path comes near. Here the whole solid the kernel sweeps along the
// path, unchecked, is measured face by face: it passes through itself where
// two of its faces that share no vertex come within the kernel's resolution
// of each other. On random paths, boundaries included, the sweep refuses
// exactly those.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/geometry/curve.h"
#include "host/geometry/profile.h"
#include "host/geometry/solid_ops.h"
#include "host/geometry/sweep.h"
#include "tests/support/wire_paths.h"

namespace {

using host::EdgePtr;
using host::WireBody;

// Whether the solid passes through itself: two of its faces that share no
// vertex come within the resolution of each other.
bool faces_meet(const TopoDS_Shape& solid) {
  std::vector<TopoDS_Face> faces;
  std::vector<TopTools_IndexedMapOfShape> vertices;
  std::vector<Bnd_Box> boxes;
  for (TopExp_Explorer x(solid, TopAbs_FACE); x.More(); x.Next()) {
    faces.push_back(TopoDS::Face(x.Current()));
    vertices.emplace_back();
    TopExp::MapShapes(faces.back(), TopAbs_VERTEX, vertices.back());
    boxes.emplace_back();
    BRepBndLib::AddOptimal(faces.back(), boxes.back(), false, false);
    boxes.back().Enlarge(host::kResolution);
  }
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (std::size_t j = i + 1; j < faces.size(); ++j) {
      if (boxes[i].IsOut(boxes[j])) continue;
      bool shared = false;
      for (int k = 1; k <= vertices[i].Extent() && !shared; ++k) shared = vertices[j].Contains(vertices[i](k));
      if (shared) continue;
      BRepExtrema_DistShapeShape distance(faces[i], faces[j]);
      if (distance.IsDone() && distance.Value() <= host::kResolution) return true;
    }
  return false;
}

// How much further apart than touching two stretches lie: within the
// resolution either side of touching, and just beyond it (a margin far
// finer than any fault the check could make).
constexpr double kBeyondTouching[] = {-0.5, 0, 0.25e-6, 0.5e-6, 1.5e-6, 3e-6, 1e-3};

std::string text(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.17g", v);
  return out;
}

struct Drawn {
  std::vector<EdgePtr> path;
  host::Profile profile = host::Profile::circle(1);
  std::string what;
};

// A random path of lines and arcs with its section, round or flat (its
// width square to the plane the path starts bending in). Kinds: 0, a coil
// whose last leg runs beside its first, the two as far apart as their
// sections reach toward each other and a hair either way; 1, a leg that
// crosses over the first as far above it; 2, a leg that passes the flat
// start face as far from it; 3, a walk of legs turning by up to 140
// degrees, kept to a slab so that it comes back across itself.
std::optional<Drawn> random_path(int kind, int round, std::mt19937& rng, WireBody& body) {
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  const bool flat = round % 2 == 1;
  const double width = uniform(2, 10), thickness = uniform(0.5, 3), r = uniform(0.5, 4);
  Drawn d;
  d.profile = flat ? host::Profile::rectangle(width, thickness) : host::Profile::circle(r);
  // How far the sections reach toward each other across the bends' plane
  // (a flat section's thickness lies in it) and square to it.
  const double in_plane = flat ? thickness : 2 * r, across = flat ? width : 2 * r;
  const double beyond = kBeyondTouching[static_cast<std::size_t>(round / 2) % std::size(kBeyondTouching)];
  // Bent round the section's reach in the bends' plane, or, half the flat
  // ones, round its whole reach: then the tube about the path is as wide as
  // the section, and only where it meets itself is the section measured.
  const bool wide = flat && uniform(0, 1) < 0.5;
  const double bend = (wide ? d.profile.extent() : flat ? thickness / 2 : r) * uniform(1.2, 2);
  std::vector<gp_Pnt> points;
  if (kind == 0) {
    const double apart = in_plane + (beyond < 0 ? beyond * in_plane : beyond);
    points = {{0, 0, 0}, {80, 0, 0}, {80, 40, 0}, {0, 40, 0}, {0, apart, 0}, {60, apart, 0}};
    d.what = "a coil whose legs lie " + text(apart) + " apart";
  } else if (kind == 1) {
    const double height = across + (beyond < 0 ? beyond * across : beyond), l = 40;
    points = {{-l, 0, 0}, {l, 0, 0}, {l, -l, height}, {0, -l, height}, {0, l, height}};
    d.what = "a leg " + text(height) + " over the first";
  } else if (kind == 2) {
    const double x = -(in_plane / 2 + (beyond < 0 ? beyond * in_plane : beyond));
    points = {{0, 0, 0}, {60, 0, 0}, {60, 10 + 2 * bend, 0}, {x, 10 + 2 * bend, 0}, {x, -40, 0}};
    d.what = "a leg " + text(x) + " beside the start face";
  } else {
    points = {gp_Pnt(0, 0, 0)};
    double heading = uniform(0, 2 * std::numbers::pi);
    for (int k = 0; k < 8; ++k) {
      heading += uniform(-2.4, 2.4);
      const double leg = uniform(20, 40);
      const gp_Pnt& at = points.back();
      points.emplace_back(at.X() + leg * std::cos(heading), at.Y() + leg * std::sin(heading),
                          std::clamp(at.Z() + uniform(-2, 2), -3.0, 3.0));
    }
    d.what = "a walk";
  }
  d.what += (flat ? ", flat " + text(width) + " x " + text(thickness) : ", round of radius " + text(r)) + ", bent at " +
            text(bend);
  try {
    d.path = test::rounded_path(body, points, bend);
  } catch (const host::GeometryError&) {
    return std::nullopt;  // a bend that does not fit its legs
  }
  return d;
}

TEST(SweptClash, TheSweepRefusesExactlyTheSolidsThatPassThroughThemselves) {
  std::mt19937 rng(7202);
  int refused = 0, built = 0, boundary = 0, flat_refused = 0, flat_built = 0;
  for (int round = 0; round < 168; ++round) {
    const int kind = round % 4;
    auto body = std::make_shared<WireBody>();
    std::optional<Drawn> drawn = random_path(kind, round / 4, rng, *body);
    if (!drawn) continue;
    SCOPED_TRACE("round " + std::to_string(round) + ": " + drawn->what);
    const gp_Ax3 plane = host::path_start_plane(drawn->path);
    // The whole solid, swept with no check before it.
    BRepBuilderAPI_MakeWire spine;
    for (const TopoDS_Edge& e : host::sweep_path(drawn->path)) spine.Add(e);
    const TopoDS_Shape whole = host::solids::pipe_solid(spine.Wire(), drawn->profile.wire(plane));
    if (whole.IsNull()) continue;
    const bool meets = faces_meet(whole);
    bool said = false;
    try {
      host::sweep(drawn->profile, plane, drawn->path);
    } catch (const host::GeometryError& e) {
      said = std::string(e.what()).find("would pass through itself") != std::string::npos;
      if (!said) continue;  // refused for another fault first
    }
    EXPECT_EQ(said, meets);
    (meets ? refused : built) += 1;
    if (!drawn->profile.circle()) (meets ? flat_refused : flat_built) += 1;
    boundary += kind < 3 ? 1 : 0;
  }
  // Both answers, round and flat, at the boundaries and on the walks.
  EXPECT_GT(refused, 20);
  EXPECT_GT(built, 20);
  EXPECT_GT(flat_refused, 8);
  EXPECT_GT(flat_built, 8);
  EXPECT_GT(boundary, 60);
}

}  // namespace
