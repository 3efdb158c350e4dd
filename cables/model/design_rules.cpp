// Design rules. Every rule answers :ok or a violation (key text), text worded
// by get-conf-message. The rules run on a temporary check wire built from a
// candidate points-rad list (the table with the change applied), never on the
// table itself; the first failure wins. The user's switch governs the
// connector, straight-distance and bend-angle rules; duplicates and a check
// wire that cannot be built are reported whatever it says.
//
// Duplicates: every moved point is checked (an unchanged one is simply
// passed over), two moved points may not land on one place, and a point
// inserted on top of any existing point, the one at the insert index
// included, is a duplicate.
#include "cables/model/design_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cables/model/cable_points.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/rules_near_change.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/path_wire.h"
#include "host/plugin/fillet_refusal.h"
#include "host/plugin/lisp.h"
#include "host/plugin/logical_tables.h"
#include "host/plugin/numbers.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* ok() { return kw("OK"); }
bool is_ok(LAOBJ* result) { return lisp::eq(result, ok()); }

bool rules_on() { return frame::truthy(kvalue("*KRO-CHECK-DESIGN-RULES-USER*")); }

double num(LAOBJ* x) { return lisp::is_real(x) ? lisp::to_double(x) : 0.0; }

// Equal within the host's tolerance: numbers natively, anything else as the
// host call takes it (and refuses it).
bool same(LAOBJ* a, LAOBJ* b) {
  if (lisp::is_real(a) && lisp::is_real(b)) return host::numbers_equal(lisp::to_double(a), lisp::to_double(b));
  return num_equal(a, b);
}

// a < b, and not equal within the host's tolerance.
bool clearly_less(LAOBJ* a, LAOBJ* b) { return num(a) < num(b) && !same(a, b); }

// ---------------------------------------------------------------- messages

// A limit (in user units) told to `places` places, rounded to its safe
// side: a least value up, a most value down, so that a value typed as shown
// keeps the rule (a hair's noise beyond the places kept from moving a whole
// place).
LAOBJ* limit_text(double user, int places, bool least) {
  const double scale = std::pow(10.0, places);
  const double scaled = user * scale;
  const double shown = (least ? std::ceil(scaled - 1e-6) : std::floor(scaled + 1e-6)) / scale;
  return lisp::string(number_to_places(shown, places));
}

LAOBJ* user_text(const char* kind, double value, int precision) {
  LAOBJ* user = host_call("HOST-SYS-TO-USER-UNITS", {kw(kind), lisp::real(value)});
  return limit_text(num(user), precision, false);
}

// A least length of a rule (in user units), rounded up: in mm to four
// places, in inches as the least value the number writer writes that keeps
// the rule (length_at_least), never a ten-thousandth of an inch beyond it.
LAOBJ* number_text(LAOBJ* value) {
  if (num(host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::integer(1)})) == 1.0)
    return limit_text(num(value), 4, true);
  return lisp::string(length_at_least(num(host_call("HOST-USER-TO-SYS-UNITS", {kw("LENGTH"), value}))));
}

LAOBJ* conn_room(LAOBJ* name, const char* units) {
  auto cell = [&](const char* col) {
    return num(kcall("KRO-GET-CONN-DATA", {name, kw("COL"), kw(col), kw("UNITS"), kw(units)}));
  };
  return lisp::real(cell("MIN_STR") + cell("TIP_DIST"));
}

LAOBJ* conf_text(LAOBJ* key, LAOBJ* data) {
  auto is = [&](const char* name) { return lisp::eq(key, kw(name)); };
  LAOBJ* first = lisp::car(data);
  LAOBJ* second = lisp::car(lisp::cdr(data));
  if (is("CONN1") || is("CONN2")) {
    double length = num(host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(num(second))}));
    // The missing length is shown to four places, rounded up, so that a
    // segment lengthened by it keeps the rule (3, not 3.0001).
    LAOBJ* shortfall = lisp::real(num(conn_room(first, "EXTERNAL")) - length);
    const char* text = is("CONN1") ? "The minimum straight distance for connector 1 has been violated.~%"
                                     "The first straight segment must be ~A longer to use this connector."
                                   : "The minimum straight distance for connector 2 has been violated.~%"
                                     "The last straight segment must be ~A longer to use this connector.";
    return format(text, {number_text(shortfall)});
  }
  if (is("DUPLICATED_POINT")) {
    // The point as a person types it: x,y,z in the user's units (a point
    // structure, or a list of three numbers as the host's vector calls take it).
    return format("The point ~A already exists at row ~A", {lisp::string(point_as_typed(first)), second});
  }
  if (is("MIN_STR_DIST")) {
    LAOBJ* minimum = kcall("KRO-GET-CABLE-DATA", {get_cable_var(kw("CABLE_DIA")), kw("COL"), kw("MIN_STR_DIST"),
                                                  kw("UNITS"), kw("EXTERNAL")});
    return format("The minimum straight distance between bends (~A) has been violated at segment ~A.",
                  {number_text(minimum), data});
  }
  if (is("NEGATIVE_STR_DIST"))
    return lisp::string("The segment would have a negative length and the build will fail if you accept this position");
  if (is("MAX_ANGLE")) {
    double max = num(kvalue("*KRO-MAX-BEND-ANGLE*"));
    return format("The maximum bend angle (~A) at bend ~A has been exceeded.", {user_text("ANGLE", max, 2), data});
  }
  if (is("COMP-MIN-STR-DIST")) {
    LAOBJ* min_str = kcall("KRO-GET-COMP-DATA", {first, kw("COL"), kw("MIN_STR"), kw("UNITS"), kw("EXTERNAL")});
    return format("The component ~A(Type=~A) is too close (< ~A) to the end of a straight segment",
                  {second, first, number_text(min_str)});
  }
  if (is("COMP-ON-BEND"))
    return format("The component ~A(Type=~A) lies on a bend which is not allowed for this type", {second, first});
  if (is("COMP-NOT-ON-CABLE"))
    return format("The component ~A(Type=~A) will not lie on cable... Removing", {second, first});
  return lisp::string("Unknown error condition");
}

LAOBJ* conf_message(LAOBJ* key, LAOBJ* data) { return kcall("GET-CONF-MESSAGE", {key, data}); }

// ---------------------------------------------------------------- duplicate points

bool member_number(long long n, const std::vector<long long>& numbers) {
  for (long long m : numbers)
    if (m == n) return true;
  return false;
}

bool one_point(LAOBJ* x) {
  LAOBJ* l = x;
  for (int i = 0; i < 3; ++i, l = lisp::cdr(l))
    if (!lisp::is_cons(l) || !lisp::is_real(lisp::car(l))) return false;
  return lisp::is_nil(l);
}

// The first row (numbered from 1, not one of numbers) whose point is p, read
// from the table's coordinates (x y z of every row, in order) natively: 0
// when none is, nothing when they cannot tell (no coordinates of every row,
// or p no host point).
std::optional<long long> row_at(const std::optional<std::vector<double>>& table_points, LAOBJ* p, long long rows,
                                const std::vector<long long>& numbers) {
  if (!table_points || static_cast<long long>(table_points->size()) != 3 * rows) return std::nullopt;
  std::optional<host::wire::Point> at = host::wire::point_coordinates(p);
  if (!at) return std::nullopt;
  const std::vector<double>& c = *table_points;
  for (long long k = 1; k <= rows; ++k) {
    std::size_t i = static_cast<std::size_t>(3 * (k - 1));
    if (!member_number(k, numbers) && host::wire::same_point(*at, {c[i], c[i + 1], c[i + 2]})) return k;
  }
  return 0;
}

// The points table's coordinates (x y z of every row) as read_internal_reals
// reads them, kept from one check to the next and followed to the table's
// changes: a typed point reads only the rows that changed since.
class KeptCoordinates {
 public:
  // The coordinates, or none where read_internal_reals answers none: a
  // copy, as a check may change the table while it looks.
  std::optional<std::vector<double>> now() {
    LAOBJ* table = kvalue("*KRO-POINTS-TABLE*");
    std::uint64_t revision = host::tables::revision(table);
    if (revision == 0) return std::nullopt;
    if (revision != revision_) {
      bool kept = revision_ != 0 && followed(table);
      if (!kept) kept = read_whole(table);
      revision_ = kept ? revision : 0;
    }
    if (revision_ == 0 || unreal_ != 0) return std::nullopt;
    return reals_;
  }

 private:
  static constexpr std::size_t kWidth = 3;
  static const std::vector<const char*>& columns() {
    static const auto* c = new std::vector<const char*>{"X_COOR", "Y_COOR", "Z_COOR"};  // lives for the process
    return *c;
  }
  bool read_whole(LAOBJ* table) {
    reals_.clear();
    real_.clear();
    unreal_ = 0;
    std::optional<std::vector<host::tables::PlainCell>> cells = host::tables::read_plain_cells(table, columns());
    if (!cells) return false;
    for (const host::tables::PlainCell& c : *cells) put(reals_.size(), c, true);
    return true;
  }
  // One cell at index i: put in (a new cell) or written over.
  void put(std::size_t i, const host::tables::PlainCell& c, bool in) {
    if (in) {
      reals_.insert(reals_.begin() + static_cast<std::ptrdiff_t>(i), 0.0);
      real_.insert(real_.begin() + static_cast<std::ptrdiff_t>(i), true);
    }
    if (!real_[i]) --unreal_;
    real_[i] = c.real();
    if (!real_[i]) ++unreal_;
    reals_[i] = c.real() ? c.numbers[0] : 0.0;
  }
  bool followed(LAOBJ* table) {
    std::optional<std::vector<std::size_t>> changed = host::tables::rows_changed_since(
        table, revision_, columns(), reals_.size() / kWidth, [&](std::size_t at, int change) {
          std::size_t first = at * kWidth;
          for (std::size_t i = 0; i < kWidth; ++i) {
            if (change > 0) {
              put(first + i, host::tables::PlainCell::number(0), true);
              continue;
            }
            if (!real_[first]) --unreal_;
            reals_.erase(reals_.begin() + static_cast<std::ptrdiff_t>(first));
            real_.erase(real_.begin() + static_cast<std::ptrdiff_t>(first));
          }
        });
    if (!changed) return false;
    std::optional<std::vector<host::tables::PlainCell>> read =
        host::tables::read_plain_rows(table, columns(), *changed);
    if (!read) return false;
    for (std::size_t k = 0; k < changed->size(); ++k)
      for (std::size_t i = 0; i < kWidth; ++i) put((*changed)[k] * kWidth + i, (*read)[k * kWidth + i], false);
    return true;
  }

  std::uint64_t revision_ = 0;  // 0: nothing kept
  std::vector<double> reals_;
  std::vector<bool> real_;
  std::size_t unreal_ = 0;
};
KeptCoordinates& kept_coordinates() {
  static auto* kept = new KeptCoordinates();  // lives for the process
  return *kept;
}

LAOBJ* check_duplicated_point(LAOBJ* points, LAOBJ* index) {
  if (lisp::is_nil(points)) return ok();
  // One point, a structure or a list of three numbers as the host's vector
  // calls take it, stands for a list of one.
  if (!lisp::is_list(points) || one_point(points)) points = lisp::list({points});
  if (!lisp::is_list(index)) index = lisp::list({index});
  std::vector<lisp::Ref> moved = lisp::to_vector(points);
  std::vector<lisp::Ref> idx = lisp::to_vector(index);
  std::vector<long long> numbers;  // the points being moved: their old places do not count
  for (const lisp::Ref& n : idx)
    if (lisp::is_integer(n)) numbers.push_back(lisp::to_integer(n));
  std::size_t pairs = lisp::is_nil(index) ? moved.size() : std::min(moved.size(), idx.size());
  long long rows = table_rows();
  std::optional<std::vector<double>> table_points = kept_coordinates().now();
  for (std::size_t i = 0; i < pairs; ++i) {
    LAOBJ* p = moved[i];
    LAOBJ* n = i < idx.size() ? idx[i].get() : lisp::nil();
    // A point that stays where it is changes nothing; the next one is checked.
    if (lisp::is_integer(n) && vec_equal(p, kcall("GET-CABLE-POINT", {n}))) continue;
    if (std::optional<long long> k = row_at(table_points, p, rows, numbers); k != 0) {
      if (k) return conf_message(kw("DUPLICATED_POINT"), lisp::list({p, lisp::integer(*k)}));
      // Rows the table cannot answer as numbers are read one by one.
      for (long long k = 1; k <= rows; ++k) {
        if (member_number(k, numbers)) continue;
        LAOBJ* number = lisp::integer(k);
        if (vec_equal(p, kcall("GET-CABLE-POINT", {number})))
          return conf_message(kw("DUPLICATED_POINT"), lisp::list({p, number}));
      }
    }
    // Two moved points may not land on one place either.
    for (std::size_t j = 0; j < i; ++j)
      if (vec_equal(p, moved[j]) && j < idx.size() && lisp::is_integer(idx[j]))
        return conf_message(kw("DUPLICATED_POINT"), lisp::list({p, idx[j]}));
  }
  return ok();
}

// ---------------------------------------------------------------- candidate path

LAOBJ* with_radius(LAOBJ* element, LAOBJ* rad) {
  std::vector<lisp::Ref> items = lisp::to_vector(element);
  if (items.size() < 3) items.resize(3);
  items[1] = rad;
  return lisp::list(items);
}

// A moved row's point or sub-points: an arc or a spline row keeps its
// sub-points with the last one, its own point, moved, as the move writes them
// (kro-write-coord-to-ltab); a row whose sub-points are no proper list keeps
// them, for the check to refuse by name.
LAOBJ* moved_row_point(LAOBJ* first, LAOBJ* point) {
  std::vector<lisp::Ref> subs;
  LAOBJ* l = first;
  for (; lisp::is_cons(l); l = lisp::cdr(l)) subs.emplace_back(lisp::car(l));
  if (subs.empty()) return point;
  if (!lisp::is_nil(l)) return first;
  subs.back() = lisp::Ref(point);
  return lisp::list(subs);
}

LAOBJ* preview_points(LAOBJ* point, LAOBJ* index, bool insert_mode, LAOBJ* bend_rad) {
  std::vector<lisp::Ref> list = lisp::to_vector(kcall("CREATE-POINTS-RAD-LIST"));
  LAOBJ* cable_rad = get_cable_var(kw("BEND_RAD"));
  if (lisp::is_nil(point)) {
    if (!lisp::is_nil(bend_rad))
      for (lisp::Ref& e : list) e = with_radius(e, bend_rad);
  } else if (lisp::is_nil(index)) {
    LAOBJ* spline_mode = get_kro_var(kw("SPLINE-MODE"));
    if (lisp::is_nil(spline_mode)) {
      list.emplace_back(lisp::list({point, cable_rad, kw("LINE")}));
    } else if (lisp::is_integer(spline_mode) && lisp::to_integer(spline_mode) == 0) {
      list.emplace_back(lisp::list({lisp::list({point}), cable_rad, kw("SPLINE-ARC")}));
    } else {
      std::vector<lisp::Ref> subs =
          lisp::to_vector(kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SUB-POINTS")}));
      subs.emplace_back(point);
      lisp::Ref element =
          lisp::list({lisp::list(subs), kcall("KRO-GET-CABLE-RAD", {lisp::integer(table_rows())}), kw("SPLINE-ARC")});
      if (list.empty())
        list.push_back(element);
      else
        list.back() = element;
    }
  } else if (!insert_mode) {
    std::vector<lisp::Ref> points = lisp::is_list(point) ? lisp::to_vector(point) : std::vector<lisp::Ref>{point};
    std::vector<lisp::Ref> numbers = lisp::is_list(index) ? lisp::to_vector(index) : std::vector<lisp::Ref>{index};
    for (std::size_t i = 0; i < std::min(points.size(), numbers.size()); ++i) {
      long long n = lisp::is_integer(numbers[i]) ? lisp::to_integer(numbers[i]) : 0;
      if (n < 1 || n > static_cast<long long>(list.size()))
        lisp::error("create-preview-pts-for-violation: there is no point ~A to move", {numbers[i]});
      LAOBJ* rad = lisp::is_nil(bend_rad) ? kcall("KRO-GET-CABLE-RAD", {numbers[i]}) : bend_rad;
      list[n - 1] = lisp::list({moved_row_point(lisp::car(list[n - 1]), points[i]), rad, lisp::nth(list[n - 1], 2)});
    }
  } else {
    if (!lisp::is_integer(index)) lisp::type_error(index, "INTEGER");
    long long i = lisp::to_integer(index);
    if (i < 1 || i > static_cast<long long>(list.size()) + 1)
      lisp::error("create-preview-pts-for-violation: cannot insert point ~A", {index});
    bool spline = i <= static_cast<long long>(list.size()) &&
                  lisp::eq(kcall("GET-CABLE-POINT", {index, kw("D-TYPE"), kw("SEG-TYPE")}), kw("SPLINE-ARC"));
    lisp::Result on = spline ? lisp::call_checked(ksym("CHECK-POINT"), {point}) : lisp::Result{};
    LAOBJ* segment = spline ? on.value() : lisp::nil();
    LAOBJ* edge = on.values.size() > 1 ? on.values[1].get() : lisp::nil();
    long long s = lisp::is_integer(segment) ? lisp::to_integer(segment) : -1;
    if (s >= 0 && s < static_cast<long long>(list.size()) && !lisp::is_nil(edge)) {
      // A new interpolation point of the spline segment the point lies on.
      list[s] = lisp::list(
          {kcall("CALC-I-POINT-DATA", {segment, edge, point}), kcall("KRO-GET-CABLE-RAD", {index}), kw("SPLINE-ARC")});
    } else {
      list.insert(list.begin() + (i - 1), lisp::list({point, cable_rad, kw("LINE")}));
    }
  }
  return lisp::list(list);
}

// ---------------------------------------------------------------- rules on a wire

LAOBJ* wire_or_feedback(LAOBJ* wire) { return lisp::is_nil(wire) ? kcall("GET-KRO-VAR-WIRE-FEEDBACK") : wire; }

// The path's edges with their marks and measures, in the walk's order.
using Edges = std::vector<const PathEdgeFacts*>;

// The walked edges of wire; none for a path the walk refuses (it has said why).
struct WalkedEdges {
  host::wire::WalkedPath walked;
  Edges edges;
};
WalkedEdges path_of(LAOBJ* wire) {
  std::optional<host::wire::WalkedPath> path = path_edge_facts(wire);
  WalkedEdges out{path ? *path : std::make_shared<const std::vector<PathEdgeFacts>>(), {}};
  out.edges.reserve(out.walked->size());
  for (const PathEdgeFacts& e : *out.walked) out.edges.push_back(&e);
  return out;
}

bool is_bend(const PathEdgeFacts& edge) { return lisp::eq(path_operation(edge), kw("BEND")); }

// The connector's room on the path's first (conn1) or last (conn2) straight;
// n is the path's number of rows.
LAOBJ* conn_rule(const Edges& path, long long n, LAOBJ* key, LAOBJ* name) {
  if (lisp::is_nil(name)) name = get_cable_var(key);
  LAOBJ* room = conn_room(name, "INTERNAL");
  if (same(lisp::real(0), room) || n <= 1) return ok();
  const PathEdgeFacts* edge = nullptr;
  // A bend that used up the end segment leaves it 0 long.
  bool used_up = false;
  if (lisp::eq(key, kw("CONN1"))) {
    if (!path.empty() && num(path_segment(*path.front())) == 1) edge = path.front();
    used_up = edge && is_bend(*edge);
  } else if (lisp::eq(key, kw("CONN2"))) {
    // The last edge: the last segment itself, or a bend before it that used it up.
    const PathEdgeFacts* last = path.empty() ? nullptr : path.back();
    double seg = last ? num(path_segment(*last)) : 0;
    if (last && seg == static_cast<double>(n - 1)) edge = last;
    if (last && seg == static_cast<double>(n - 2) && is_bend(*last)) {
      edge = last;
      used_up = true;
    }
  } else {
    show_error(format("unknown connector type ~A specified in kro-check-min-str-dist-to-conn", {key}));
  }
  if (!edge) return ok();
  LAOBJ* length = used_up ? lisp::integer(0) : lisp::real(edge->facts.length);
  if (num(room) > num(length) && !same(room, length)) return conf_message(key, lisp::list({name, length}));
  return ok();
}

LAOBJ* check_conn(LAOBJ* wire, LAOBJ* points, LAOBJ* key, LAOBJ* name) {
  if (!rules_on()) return ok();
  wire = wire_or_feedback(wire);
  long long n = lisp::is_nil(points) ? table_rows() : static_cast<long long>(lisp::length(points));
  return conn_rule(path_of(wire).edges, n, key, name);
}

LAOBJ* min_str_dist_rule(const Edges& path) {
  LAOBJ* minimum = kcall("KRO-GET-CABLE-DATA", {get_cable_var(kw("CABLE_DIA")), kw("COL"), kw("MIN_STR_DIST")});
  if (!rules_on()) return ok();
  LAOBJ* bend = kw("BEND");
  LAOBJ* nil = lisp::nil();
  const double least = num(minimum);
  // A bend that used up its whole straight leaves no segment edge: the path
  // starts or ends with a bend, or two bends meet. That straight is 0 long.
  bool after_bend = true;  // the path's start counts as a bend before it
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathEdgeFacts& edge = *path[i];
    LAOBJ* seg = path_segment(edge);
    LAOBJ* op = path_operation(edge);
    // The marks are symbols: the same symbol is the same object.
    if (op == bend) {
      bool last = i + 1 == path.size();
      if ((after_bend || last) && lisp::is_integer(seg) && clearly_less(lisp::integer(0), minimum))
        return conf_message(kw("MIN_STR_DIST"), after_bend ? seg : lisp::integer(lisp::to_integer(seg) + 1));
      after_bend = true;
      continue;
    }
    if (op != nil && op != nullptr) continue;
    after_bend = false;
    double length = edge.facts.length;
    if (host::numbers_equal(length, 0)) continue;
    // The length and the minimum compared as clearly_less compares them.
    if (length < least && !same(lisp::real(length), minimum)) return conf_message(kw("MIN_STR_DIST"), seg);
  }
  return ok();
}

LAOBJ* check_min_str_dist(LAOBJ* wire) { return min_str_dist_rule(path_of(wire_or_feedback(wire)).edges); }

LAOBJ* max_bend_rule(const Edges& path) {
  if (!rules_on()) return ok();
  LAOBJ* max = kvalue("*KRO-MAX-BEND-ANGLE*");
  const double most = num(max);
  for (const PathEdgeFacts* edge : path) {
    if (edge->facts.curve != host::wire::EdgeCurve::circle) continue;
    // The maximum and the angle compared as clearly_less compares them.
    double angle = edge->facts.angle;
    if (most < angle && !same(max, lisp::real(angle))) return conf_message(kw("MAX_ANGLE"), path_segment(*edge));
  }
  return ok();
}

LAOBJ* check_max_bend(LAOBJ* wire) { return max_bend_rule(path_of(wire_or_feedback(wire)).edges); }

// The rules after the duplicates, in their order, on a candidate path's
// edges (n rows): the connectors' room (where asked), the minimum straight
// distance, the maximum bend angle.
LAOBJ* rules_on_edges(const Edges& path, long long n, bool connectors) {
  LAOBJ* conn = ok();
  if (connectors && rules_on()) {
    conn = conn_rule(path, n, kw("CONN1"), lisp::nil());
    if (is_ok(conn)) conn = conn_rule(path, n, kw("CONN2"), lisp::nil());
  }
  if (!is_ok(conn)) return lisp::list({kw("MIN-STR-TO-CONN"), lisp::car(lisp::cdr(conn))});
  LAOBJ* result = min_str_dist_rule(path);
  if (is_ok(result)) result = max_bend_rule(path);
  return result;
}

// ---------------------------------------------------------------- the pipeline

bool& last_check_near_change_flag() {
  static bool near = false;
  return near;
}

// The rules and the check wire's build as the plug-in defines them: once a
// customization redefines one, the check builds the whole path and asks
// them by name.
OwnDefinitions& own_rules() {
  static auto* own = new OwnDefinitions{"CREATE-PREVIEW-PTS-FOR-VIOLATION", "TURN-CABLE-WIRE-FEEDBACK-ON",
                                        "KRO-CHECK-MIN-STR-DIST-TO-CONN", "KRO-CHECK-CABLE-MIN-STR-DIST",
                                        "KRO-CHECK-CABLE-MAX-BEND"};  // lives for the process
  return *own;
}

struct Candidate {
  LAOBJ* point;
  LAOBJ* index;
  LAOBJ* insert_mode;
  LAOBJ* bend_rad;
};

// Where a row's segment ends: its point, or the last of its sub-points.
LAOBJ* row_end(LAOBJ* element) {
  LAOBJ* end = lisp::is_cons(element) ? lisp::car(element) : lisp::nil();
  for (LAOBJ* l = end; lisp::is_cons(l); l = lisp::cdr(l)) end = lisp::car(l);
  return end;
}

// Why the path the points table holds cannot be drawn, in its own rows'
// words, with the ways on tried on it; empty where it draws.
std::string table_not_drawn() {
  if (standing_table_preview()) return {};
  lisp::Ref table(kcall("CREATE-POINTS-RAD-LIST"));
  if (lisp::length(table) < 2) return {};
  if (std::string problem = path_rows_problem(table); !problem.empty()) return problem;
  UntoldRefusals untold;
  lisp::Ref wire(kcall("TURN-CABLE-WIRE-FEEDBACK-ON", {kw("CHECK-POINTS"), table, kw("FDBK-PTS"), lisp::nil()}));
  if (!lisp::is_nil(wire)) {
    kcall("DELETE-WIRE-OBJ", {wire});
    return {};
  }
  return unmade_segment();
}

// The refusal of a point whose path cannot be drawn (problem, in the rows
// of the path with it, list), told of the table the point is not taken
// into: where the table's own path cannot be drawn, its refusal; where it
// draws, the point is the cause, told by the path with it (the point as the
// row it would be), with no way on of that path.
std::string not_drawn_with(LAOBJ* point, LAOBJ* list, std::string problem) {
  // No point (the whole path checked), or a fault inside the kernel (which
  // may pass): the path's own words.
  if (!frame::truthy(host_call("GPNT3D-P", {point})) || kernel_failed(problem))
    return "The path cannot be drawn: " + problem;
  if (std::string own = table_not_drawn(); !own.empty()) return "The path cannot be drawn: " + own;
  if (const std::size_t way = problem.find("; "); way != std::string::npos) problem.erase(way);
  std::string as_row;
  lisp::Ref table(kcall("CREATE-POINTS-RAD-LIST"));
  std::vector<lisp::Ref> with = lisp::to_vector(list), without = lisp::to_vector(table);
  if (with.size() == without.size() + 1) {
    std::size_t k = 0;
    while (k < without.size() && frame::truthy(host_call("HOST-VEC-EQUAL-P", {row_end(with[k]), row_end(without[k])})))
      ++k;
    as_row = " as point " + std::to_string(k + 1);
  }
  return "The point " + point_as_typed(point) + " was not taken: with it" + as_row +
         ", the path cannot be drawn: " + problem;
}

Values check_for_violation(const Candidate& c, const Args& a) {
  LAOBJ* given = a["points-rad-list"];
  if (table_rows() == 0 && lisp::is_nil(given)) return ok();
  // The table's rows stop at one without all its coordinates: the path is
  // refused there, not checked short of it. A preview standing for the table
  // as it is now was drawn from every row.
  if (lisp::is_nil(given) && !standing_table_preview())
    if (std::string missing = path_rows_missing(kcall("CREATE-POINTS-RAD-LIST")); !missing.empty())
      return Values{lisp::list({kw("ERROR"), lisp::string("The path cannot be drawn: " + missing)}), lisp::nil()};
  // An inserted point moves no point away: every existing point counts.
  LAOBJ* result = frame::truthy(c.insert_mode) ? kcall("KRO-CHECK-DUPLICATED-POINT", {c.point})
                                               : kcall("KRO-CHECK-DUPLICATED-POINT", {c.point, kw("INDEX"), c.index});
  lisp::Ref wire;
  bool delete_wire = !a.supplied("delete-wire") || frame::truthy(a["delete-wire"]);
  bool connectors = !a.supplied("check-conn") || frame::truthy(a["check-conn"]);
  last_check_near_change_flag() = false;
  // A point typed, inserted or moved on a standing preview is checked where
  // it changes the path; the check wire is built only for a caller that
  // takes it, or a change the preview cannot answer for.
  CandidateEdges near;
  if (is_ok(result) && lisp::is_nil(given) && delete_wire && own_rules().intact() &&
      candidate_edges_near_change(c.point, c.index, frame::truthy(c.insert_mode), c.bend_rad, near)) {
    last_check_near_change_flag() = true;
    return Values{rules_on_edges(near.path, near.rows, connectors), lisp::nil()};
  }
  if (is_ok(result)) {
    LAOBJ* list = !lisp::is_nil(given)
                      ? given
                      : kcall("CREATE-PREVIEW-PTS-FOR-VIOLATION", {c.point, kw("INDEX"), c.index, kw("INSERT-MODE"),
                                                                   c.insert_mode, kw("BEND-RAD"), c.bend_rad});
    // A row that makes no segment from its own data is named: a wire
    // without that segment would check a path cut short there.
    std::string unmade = lisp::length(list) > 1 ? path_rows_problem(list) : std::string();
    if (!unmade.empty()) {
      result = lisp::list(
          {kw("ERROR"), lisp::string(lisp::is_nil(given) && (frame::truthy(c.insert_mode) || lisp::is_nil(c.index))
                                         ? not_drawn_with(c.point, list, unmade)
                                         : "The path cannot be drawn: " + unmade)});
    } else if (lisp::length(list) > 1) {
      LAOBJ* fdbk_pts = a.supplied("fdbk-pts") ? a["fdbk-pts"] : lisp::t();
      LAOBJ* color = a.supplied("color") ? a["color"] : kvalue("*KRO-FEEDBACK-COLOR*");
      {
        // The rules ask the wire, never which radii would fit a bend it
        // refuses: a check wire no caller keeps is laid without seeking them.
        std::optional<host::FitsUnsought> unsought;
        if (delete_wire && own_rules().intact()) unsought.emplace();
        wire = kcall("TURN-CABLE-WIRE-FEEDBACK-ON",
                     {kw("CHECK-POINTS"), list, kw("FDBK-PTS"), fdbk_pts, kw("COLOR"), color});
      }
      if (std::string told = unmade_segment(); lisp::is_nil(wire) && !told.empty()) {
        // A segment the check wire could not make: the rules would check a
        // path cut short there.
        result = lisp::list(
            {kw("ERROR"), lisp::string(lisp::is_nil(given) && (frame::truthy(c.insert_mode) || lisp::is_nil(c.index))
                                           ? not_drawn_with(c.point, list, told)
                                           : "The path cannot be drawn: " + told)});
      } else if (lisp::is_nil(wire)) {
        result =
            lisp::list({kw("ERROR"), lisp::string("last pick pt failed, try picking another location for this point")});
      } else {
        LAOBJ* conn = ok();
        if (connectors) {
          conn = kcall("KRO-CHECK-MIN-STR-DIST-TO-CONN",
                       {kw("WIRE-PART"), wire, kw("POINTS"), list, kw("CONN-KEY"), kw("CONN1")});
          if (is_ok(conn))
            conn = kcall("KRO-CHECK-MIN-STR-DIST-TO-CONN",
                         {kw("WIRE-PART"), wire, kw("POINTS"), list, kw("CONN-KEY"), kw("CONN2")});
        }
        if (!is_ok(conn)) {
          result = lisp::list({kw("MIN-STR-TO-CONN"), lisp::car(lisp::cdr(conn))});
        } else {
          result = kcall("KRO-CHECK-CABLE-MIN-STR-DIST", {wire});
          if (is_ok(result)) result = kcall("KRO-CHECK-CABLE-MAX-BEND", {wire});
        }
      }
    }
  }
  lisp::Ref kept = result;
  if (!lisp::is_nil(wire) && delete_wire) {
    kcall("DELETE-WIRE-OBJ", {wire});
    wire = lisp::Ref();
  }
  return Values{kept.get(), wire.get()};
}

}  // namespace

double connector_room(LAOBJ* key) {
  if (!rules_on()) return 0;
  const double room = num(conn_room(get_cable_var(key), "INTERNAL"));
  return std::isfinite(room) && room > 0 ? room : 0;
}

bool last_rule_check_near_change() { return last_check_near_change_flag(); }

void register_design_rule_functions() {
  def("KRO-CHECK-DESIGN-RULES", "()", [](const Args&) { return kvalue("*KRO-CHECK-DESIGN-RULES-USER*"); });
  def("KRO-SET-CHECK-DESIGN-RULES", "(mode &key user)", [](const Args& a) {
    const char* name = frame::truthy(a["user"]) ? "*KRO-CHECK-DESIGN-RULES-USER*" : "*KRO-CHECK-DESIGN-RULES*";
    lisp::set_symbol_value(ksym(name), a["mode"]);
    return a["mode"];
  });
  def("GET-CONF-MESSAGE", "(key &optional data)", [](const Args& a) {
    return lisp::list({a["key"], conf_text(a["key"], a["data"])});
  });
  def("KRO-CHECK-DUPLICATED-POINT", "(points &key index)",
      [](const Args& a) { return check_duplicated_point(a["points"], a["index"]); });
  def("CREATE-PREVIEW-PTS-FOR-VIOLATION", "(point &key index insert-mode bend-rad)", [](const Args& a) {
    return preview_points(a["point"], a["index"], frame::truthy(a["insert-mode"]), a["bend-rad"]);
  });
  def("KRO-CHECK-MIN-STR-DIST-TO-CONN", "(&key wire-part points conn-key conn-name)",
      [](const Args& a) { return check_conn(a["wire-part"], a["points"], a["conn-key"], a["conn-name"]); });
  def("KRO-CHECK-CABLE-MIN-STR-DIST", "(wire-part)", [](const Args& a) { return check_min_str_dist(a["wire-part"]); });
  def("KRO-CHECK-CABLE-MAX-BEND", "(wire-part)", [](const Args& a) { return check_max_bend(a["wire-part"]); });
  own_rules().keep();
  def("KRO-CHECK-FOR-VIOLATION",
      "(point &key index insert-mode bend-rad (check-conn t) (fdbk-pts t) (delete-wire t) "
      "(color *kro-feedback-color*) points-rad-list)",
      [](const Args& a) {
        return check_for_violation({a["point"], a["index"], a["insert-mode"], a["bend-rad"]}, a);
      });
  def("KRO-DISPLAY-VIOLATED-DESIGN-RULES", "()", [](const Args&) -> Values {
    LAOBJ* result = kcall("KRO-CHECK-FOR-VIOLATION", {lisp::nil()});
    if (is_ok(result)) return lisp::nil();
    LAOBJ* text = lisp::car(lisp::cdr(result));
    frame::display(text);
    return text;
  });
  def("KRO-HAS-DUPLICATE-POINTS", "(cable)", [](const Args& a) -> Values {
    if (lisp::is_nil(a["cable"])) return lisp::nil();
    auto text = [](const char* key) { return kcall("KRO-DISPLAY-ERROR", {kw(key), kw("DISPLAY"), lisp::nil()}); };
    if (table_rows() == 0) return text("NO-POINTS");
    LAOBJ* points = kcall("KRO-GET-POINTS-LIST", {kcall("GET-KRO-CABLE-VAR-PART"), kw("ALLOW-NULL-VECS"), lisp::nil()});
    if (lisp::is_nil(points)) {
      // The resource's words, and which points they are about.
      LAOBJ* said = text("DUPLICATE-POINTS");
      std::string which = repeated_points_clause();
      if (!lisp::is_string(said) || which.empty()) return said;
      return lisp::string(lisp::to_utf8(said) + " Here " + which + ": delete one of them or move it.");
    }
    return lisp::nil();
  });
}

}  // namespace cables
