// Kept answers of the path laid at one radius on scratch geometry. A trial
// lays the whole path (every bend's fillet, a curve's sought for the radii
// that fit) and sweeps the section along it: the same trial asked again, as
// the preview's limit is proven at a typed radius and then again at Build,
// is answered by what it found, under a key that holds everything the trial
// reads. A value the key cannot hold exactly keeps no answer.
#include "cables/preview/laid_trials.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <utility>

#include "cables/build/sweep_trial.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/preview/bend_setting.h"
#include "cables/preview/path_bends.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/model_trial.h"

namespace cables {
namespace {

// The cable's functions the lay and the sweep call by name: a customization
// that redefines one lays or sweeps otherwise.
constexpr const char* kCalled[] = {"TURN-CABLE-WIRE-FEEDBACK-ON",
                                   "CREATE-POINTS-RAD-LIST",
                                   "CALC-WIRE-FEEDBACK",
                                   "CALC-WIRE-FEEDBACK-SEGMENTS",
                                   "CALC-WIRE-FEEDBACK-BEND",
                                   "CALC-WIRE-FEEDBACK-FILLET",
                                   "DELETE-CABLE-WIRE-FEEDBACK",
                                   "DELETE-WIRE-OBJ",
                                   "GET-CABLE-POINT",
                                   "GET-PATH-DIR-FROM-EDGE",
                                   "STRAIGHT-EDGE-BY-TWO-PTS",
                                   "SPLINE-EDGE-BY-TWO-POINTS",
                                   "ARC-EDGE-BY-THREE-PTS",
                                   "EDGE-BY-TWO-PTS",
                                   "CREATE-WIRE-VTX",
                                   "CALC-SEG-DIR",
                                   "CALC-DIRS-FROM-POINTS-LIST",
                                   "KRO-READ-COORD-FROM-LTAB",
                                   "KRO-READ-SUBPOINTS-FROM-LTAB",
                                   "KRO-GET-CABLE-RAD",
                                   "FIND-EDGE-BY-CURVE",
                                   "GET-EDGES-OF-VERTEX",
                                   "KRO-NUM-TABLE-ROWS",
                                   "TANGENT-EDGES",
                                   "CALC-OFFSET-PT-ON-CURVE",
                                   "INQ-FEEDBACK-ATTR",
                                   "INQ-SEGMENT-ATTR",
                                   "GET-KRO-VAR-WIRE-FEEDBACK",
                                   "KRO-DRAW-PROFILE",
                                   "IS-PATH-ELEM"};

LAOBJ* definition_of(LAOBJ* symbol) {
  if (!lisp::is_symbol(symbol) || lisp::is_nil(symbol)) return symbol;
  lisp::Result bound = lisp::call(frame::cl("FBOUNDP"), {symbol});
  if (!bound.ok || lisp::is_nil(bound.value())) return lisp::nil();
  lisp::Result f = lisp::call(frame::cl("SYMBOL-FUNCTION"), {symbol});
  return f.ok ? f.value() : lisp::nil();
}

// x written exactly into out: lists, integers, double floats, strings,
// symbols and points; false for anything else.
bool put(LAOBJ* x, std::string& out) {
  if (lisp::is_nil(x)) {
    out += 'N';
    return true;
  }
  if (lisp::is_cons(x)) {
    out += '(';
    LAOBJ* l = x;
    for (; lisp::is_cons(l); l = lisp::cdr(l))
      if (!put(lisp::car(l), out)) return false;
    if (!lisp::is_nil(l)) {
      out += '.';
      if (!put(l, out)) return false;
    }
    out += ')';
    return true;
  }
  if (lisp::is_integer(x)) {
    out += 'i' + lisp::prin1(x) + ' ';
    return true;
  }
  if (lisp::is_double_float(x)) {
    char bits[24];
    std::snprintf(bits, sizeof bits, "d%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(lisp::to_double(x))));
    out += bits;
    return true;
  }
  if (lisp::is_string(x)) {
    const std::string s = lisp::to_utf8(x);
    out += 's' + std::to_string(s.size()) + ':' + s;
    return true;
  }
  if (lisp::is_symbol(x)) {
    LAOBJ* package = frame::call(frame::cl("SYMBOL-PACKAGE"), {x});
    const std::string name = lisp::symbol_name(x);
    const std::string home = lisp::is_package(package) ? lisp::package_name(package) : std::string();
    out += 'y' + std::to_string(home.size()) + ':' + home + std::to_string(name.size()) + ':' + name;
    return true;
  }
  if (frame::truthy(host_call("GPNT3D-P", {x}))) {
    out += 'p';
    for (const char* axis : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"})
      if (!put(host_call(axis, {x}), out)) return false;
    return true;
  }
  return false;
}

LAOBJ* entry(LAOBJ* plist, const char* key) {
  return lisp::is_list(plist) ? lisp::plist_get(plist, kw(key)) : lisp::nil();
}

struct Kept {
  LaidKey key;
  LaidAnswer answer;
};
std::deque<Kept>& kept() {
  static auto* answers = new std::deque<Kept>();  // lives for the process
  return *answers;
}
constexpr std::size_t kKeptTrials = 32;

bool same_key(const LaidKey& a, const LaidKey& b) {
  if (a.text != b.text || a.definitions.size() != b.definitions.size()) return false;
  for (std::size_t i = 0; i < a.definitions.size(); ++i)
    if (!lisp::eq(a.definitions[i].get(), b.definitions[i].get())) return false;
  return true;
}

}  // namespace

std::optional<LaidKey> laid_key(LAOBJ* rows, LAOBJ* shape) {
  lisp::Ref held_rows(rows), held_shape(shape);
  LaidKey key;
  try {
    if (!put(held_rows, key.text)) return std::nullopt;
    key.text += '|';
    if (!put(held_shape, key.text)) return std::nullopt;
    // The shapes' register (each shape's function) and the shape's catalog.
    LAOBJ* uid = entry(held_shape, "UID");
    LAOBJ* shapes = lisp::symbol_value(ksym("+KRO-SHAPE-LTAB+"));
    key.text += "|r" + std::to_string(host::tables::revision(shapes));
    key.text += "|c" + std::to_string(lisp::is_string(uid) ? host::tables::revision(uid) : 0);
    key.text += "|g";
    if (!put(host_call("HOST-INQ-GEOMETRY-MODE"), key.text)) return std::nullopt;
    key.text += host::fits_unsought() ? "|u" : "|s";
    for (const char* name : kCalled) key.definitions.emplace_back(definition_of(ksym(name)));
    if (lisp::is_string(uid)) {
      lisp::Ref function(host_call("HOST-READ-LOGICAL-TABLE-CELL",
                                   {shapes, kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("FUNCTION")}));
      key.definitions.push_back(function);
      key.definitions.emplace_back(definition_of(function));
    }
  } catch (...) {
    return std::nullopt;
  }
  return key;
}

std::optional<LaidAnswer> kept_laid_answer(const LaidKey& key, bool sweep_asked) {
  for (const Kept& k : kept())
    if (same_key(k.key, key) && (!sweep_asked || k.answer.swept || k.answer.first != 0)) return k.answer;
  return std::nullopt;
}

void keep_laid_answer(const LaidKey& key, const LaidAnswer& answer) {
  std::erase_if(kept(), [&](const Kept& k) { return same_key(k.key, key); });
  kept().push_back({key, answer});
  if (kept().size() > kKeptTrials) kept().pop_front();
}

namespace {

// While a path is laid at one radius to try it, the bends it refuses name
// only their own corners' limits.
int g_laying_whole = 0;

// The cable's section as the sweep takes it: (:uid :angle :params).
LAOBJ* section_shape() {
  return lisp::list({kw("UID"), get_cable_var(kw("SHAPE-UID")), kw("ANGLE"), get_cable_var(kw("SHAPE_ROT")),
                     kw("PARAMS"), get_cable_var(kw("CURRENT-SHAPE-PARAMS"))});
}

// Whether the section sweeps along the wire laid on the scratch model. The
// sweep finds the path's start on the preview it names: the wire laid here,
// for as long as it sweeps.
bool swept_along(LAOBJ* wire, LAOBJ* shape) {
  lisp::Ref named(get_kro_var(kw("WIRE-FEEDBACK")));
  set_kro_var(kw("WIRE-FEEDBACK"), host_call("HOST-INQ-OBJ-PATHNAME", {wire}));
  bool out = false;
  try {
    out = sweep_builds(wire, shape);
  } catch (...) {
    set_kro_var(kw("WIRE-FEEDBACK"), named);
    throw;
  }
  set_kro_var(kw("WIRE-FEEDBACK"), named);
  return out;
}

// Counts a path laid at one radius to try it, for as long as it is laid.
struct LayingWhole {
  LayingWhole() { ++g_laying_whole; }
  ~LayingWhole() { --g_laying_whole; }
  LayingWhole(const LayingWhole&) = delete;
  LayingWhole& operator=(const LayingWhole&) = delete;
};

// The rows (count points) laid on the scratch model as the preview lays
// them: the first corner whose bend is refused, and why; 0 where every bend
// is made; -1 where no path is laid. With sweep, where every bend is made,
// whether the section of shape sweeps along the path so laid.
LaidAnswer laid_rows(LAOBJ* rows, long long count, LAOBJ* shape, bool sweep) {
  LaidAnswer laid;
  QuietBends quiet;
  FillApart apart;
  lisp::Ref wire(kcall("TURN-CABLE-WIRE-FEEDBACK-ON", {kw("CHECK-POINTS"), rows}));
  if (lisp::is_nil(wire)) return laid;
  laid.first = 0;
  for (long long k = 2; k < count; ++k)
    if (std::optional<host::FilletRefusal> why = refused_bend(wire, k)) {
      laid.first = k;
      laid.why = *why;
      return laid;
    }
  if (sweep) laid.swept = swept_along(wire, shape);
  return laid;
}

}  // namespace

bool laying_whole() { return g_laying_whole != 0; }

std::pair<long long, host::FilletRefusal> first_refused_along(double radius, long long count, bool* swept,
                                                              bool why_asked) {
  std::pair<long long, host::FilletRefusal> out{-1, {}};
  std::optional<host::FitsUnsought> unsought;
  if (!why_asked) unsought.emplace();
  if (swept) *swept = false;
  LayingWhole laying;
  lisp::Ref kept(get_cable_var(kw("BEND_RAD")));
  try {
    set_cable_var(kw("BEND_RAD"), lisp::real(radius));
    host::on_scratch_model([&] {
      lisp::Ref rows(kcall("CREATE-POINTS-RAD-LIST"));
      if (static_cast<long long>(lisp::to_vector(rows).size()) != count) return;
      lisp::Ref shape(section_shape());
      // The same trial asked again is answered as it was: under a key of
      // everything it reads (the rows, the section, its catalog).
      std::optional<LaidKey> key = laid_key(rows, shape);
      std::optional<LaidAnswer> answer = key ? kept_laid_answer(*key, swept != nullptr) : std::nullopt;
      if (!answer) {
        answer = laid_rows(rows, count, shape, swept != nullptr);
        if (key) keep_laid_answer(*key, *answer);
      }
      out = {answer->first, answer->why};
      if (swept) *swept = answer->swept.value_or(false);
    });
  } catch (...) {
    set_cable_var(kw("BEND_RAD"), kept);
    throw;
  }
  set_cable_var(kw("BEND_RAD"), kept);
  return out;
}

bool rows_build(LAOBJ* rows) {
  LayingWhole laying;
  bool out = false;
  host::on_scratch_model([&] {
    lisp::Ref shape(section_shape());
    const LaidAnswer laid = laid_rows(rows, static_cast<long long>(lisp::length(rows)), shape, true);
    out = laid.first == 0 && laid.swept.value_or(false);
  });
  return out;
}

// Whether the cable builds with every bend at radius (mm): everything a build
// checks, the radius field's checks (the one rule of a radius, the bend
// table, the design rules on the path with it; for a caller's build,
// callers_wire, the one rule of a radius alone), every bend of the path laid
// as the preview lays it, and the section swept along it.
bool builds_whole(long long point, double radius, long long count, bool callers_wire) {
  if (!(radius > 0) || !radius_taken(point, radius, true, callers_wire)) return false;
  bool swept = false;
  return first_refused_along(radius, count, &swept, false).first == 0 && swept;
}

// The largest radius below top (mm) at which the whole path builds, found
// without assuming that the radii that build are one range: radii from the
// least above the section's reach (low) up to top are tried, the highest
// that builds is taken with the one tried above it, and the boundary between
// them narrowed by halves, each radius tried by everything a build checks.
// 0 where none of them builds.
double highest_building(long long point, double low, double top, long long count, bool callers_wire) {
  constexpr int kScan = 6, kNarrow = 8;
  if (!(low > 0) || !(top > low)) return 0;
  double lo = 0, hi = top;
  for (int k = kScan - 1; k >= 0 && !(lo > 0); --k) {
    const double r = low + (top - low) * k / kScan;
    if (builds_whole(point, r, count, callers_wire))
      lo = r;
    else
      hi = r;
  }
  if (!(lo > 0)) return 0;
  for (int k = 0; k < kNarrow; ++k) {
    const double mid = lo + (hi - lo) / 2;
    (builds_whole(point, mid, count, callers_wire) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace cables
