#include "cables/build/solid_measure.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "cables/build/profile.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables::solid_measure {
namespace {

// A centroid this far from the path is on it (mm).
constexpr double kCentred = 1e-5;

double real_or(LAOBJ* v, double otherwise) {
  return lisp::is_real(v) && std::isfinite(lisp::to_double(v)) ? lisp::to_double(v) : otherwise;
}

// Whether connectors or components were united into the body: their faces
// keep the feature of their item ("Conn1", "Comp2"), and the body's volume is
// then no longer the cable's alone.
bool holds_items(LAOBJ* body) {
  long long comps = 0;
  for (LAOBJ* l = get_cable_var(kw("COMP-LIST")); lisp::is_cons(l) && comps < 10000; l = lisp::cdr(l)) ++comps;
  auto has = [&](const std::string& feature) {
    lisp::Result r =
        lisp::call(oli("HOST-INQ-FEATURE-COMPONENTS"), {kw("FEATURE"), lisp::string(feature), kw("PART"), body});
    return !r.ok || !lisp::is_nil(r.value());
  };
  if (has("Conn1") || has("Conn2")) return true;
  for (long long i = 1; i <= comps; ++i)
    if (has("Comp" + std::to_string(i))) return true;
  return false;
}

// The tip distance of a connector (mm, 0 for none).
double tip_distance(LAOBJ* connector) {
  lisp::Result r =
      lisp::call(ksym("KRO-GET-CONN-DATA"), {connector, kw("COL"), kw("TIP_DIST"), kw("UNITS"), kw("INTERNAL")});
  return r.ok ? std::max(0.0, real_or(r.value(), 0.0)) : 0.0;
}

// The cable body of part measured: its volume, the path's own length (the
// cable state's, in its length mode, without the connectors' offsets) and
// the connectors' tip distances; nothing where the measure cannot tell.
struct Measured {
  double volume = 0;
  double length = 0;
  double tips = 0;
};

std::optional<Measured> measured(LAOBJ* part) {
  lisp::Ref held(part);
  lisp::Result found = lisp::call(ksym("KRO-FIND-CABLE-OBJ"), {held, kw("COMP"), kw("CABLE")});
  if (!found.ok || !is_sel_item(found.value())) return std::nullopt;
  lisp::Ref body(found.value());
  if (holds_items(body)) return std::nullopt;
  lisp::Result volume = lisp::call(oli("HOST-INQ-PART-VOLUME"), {body});
  if (!volume.ok) return std::nullopt;
  Measured m;
  m.volume = real_or(volume.value(), -1);
  if (!(m.volume > 0)) return std::nullopt;
  lisp::Ref conn1(get_cable_var(kw("CONN1"))), conn2(get_cable_var(kw("CONN2")));
  lisp::Result nominal = lisp::call(ksym("KRO-MODE-LEN-TO-NOM-LEN"),
                                    {get_cable_var(kw("TOT_LENGTH")), kcall("KRO-PHY-LEN-MODE"), conn1, conn2});
  m.length = nominal.ok ? real_or(nominal.value(), 0.0) : 0.0;
  if (!(m.length > 0)) return std::nullopt;
  // The build sets the end faces back by the connectors' tip distances when
  // the setting asks it; the setting may have changed since.
  m.tips = tip_distance(conn1) + tip_distance(conn2);
  return m;
}

// The section of shape uid and size params, where it is centred on its
// path (a section off its path sweeps another volume round each bend).
std::optional<double> centred_area(LAOBJ* uid, LAOBJ* params) {
  std::optional<SectionArea> section = section_area(uid, params);
  if (!section || section->off_centre > kCentred) return std::nullopt;
  return section->area;
}

// Whether the body measured is a section of area swept along the path.
bool swept(const Measured& m, double area) {
  for (double along : {m.length, m.length - m.tips}) {
    double expected = area * along;
    if (expected > 0 && std::abs(m.volume - expected) <= kTolerance * expected) return true;
  }
  return false;
}

}  // namespace

Answer weigh(LAOBJ* part) {
  std::optional<Measured> m = measured(part);
  if (!m) return Answer::unknown;
  std::optional<double> area = centred_area(get_cable_var(kw("SHAPE-UID")), get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  if (!area) return Answer::unknown;
  return swept(*m, *area) ? Answer::agrees : Answer::differs;
}

namespace {

long long table_row_count(LAOBJ* table) {
  lisp::Result n = lisp::call(oli("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS"), {table});
  return n.ok && lisp::is_integer(n.value()) ? lisp::to_integer(n.value()) : 0;
}

}  // namespace

bool another_size_swept(LAOBJ* part) {
  std::optional<Measured> m = measured(part);
  if (!m) return false;
  auto rows = [](LAOBJ* table) { return table_row_count(table); };
  lisp::Ref shapes(kvalue("+KRO-SHAPE-LTAB+"));
  for (long long s = 0, shape_count = rows(shapes); s < shape_count; ++s) {
    lisp::Result uid =
        lisp::call(oli("HOST-READ-LOGICAL-TABLE-CELL"), {shapes, kw("ROW"), lisp::integer(s), kw("COLUMN"), kw("UID")});
    if (!uid.ok || !lisp::is_string(uid.value())) continue;
    lisp::Ref shape(uid.value());
    for (long long i = 0, count = rows(shape); i < count; ++i) {
      lisp::Result row = lisp::call(oli("HOST-READ-LOGICAL-TABLE-ROW"),
                                    {shape, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
      if (!row.ok) continue;
      lisp::Ref params(row.value());
      if (std::optional<double> area = centred_area(shape, params); area && swept(*m, *area)) return true;
    }
  }
  return false;
}

lisp::Ref catalog_size_swept(LAOBJ* part, LAOBJ* uid) {
  lisp::Ref shape(uid);
  if (!lisp::is_string(shape) || !frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {shape}))) return lisp::Ref();
  std::optional<Measured> m = measured(part);
  if (!m) return lisp::Ref();
  lisp::Ref found;
  for (long long i = 0, count = table_row_count(shape); i < count; ++i) {
    lisp::Result row = lisp::call(oli("HOST-READ-LOGICAL-TABLE-ROW"),
                                  {shape, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
    if (!row.ok || !lisp::is_cons(row.value())) continue;
    lisp::Ref params(row.value());
    std::optional<double> area = centred_area(shape, params);
    if (!area || !swept(*m, *area)) continue;
    // Two sizes of one section (rows alike but for a column the section
    // does not draw) are one answer; two sections the measure cannot tell
    // apart are none.
    if (!lisp::is_nil(found)) {
      std::optional<double> first = centred_area(shape, found);
      if (!first || *first != *area) return lisp::Ref();
      continue;
    }
    found = params;
  }
  return found;
}

}  // namespace cables::solid_measure
