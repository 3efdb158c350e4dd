#include "cables/dialogs/curves/rigid_cable_export_curve.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/dialogs/curves/curve_rows.h"
#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/model/cable_objects.h"
#include "host/plugin/error_text.h"

namespace cables {
namespace {

using namespace host::dialogs;
using namespace cables::curves;

// The curves exported since the cable dialog last took them.
std::vector<CurveExported> g_exported;

LAOBJ* pcall(std::string_view package, std::string_view name, std::initializer_list<LAOBJ*> args) {
  return frame::call(frame::sym(package, name), args);
}
LAOBJ* pathname(LAOBJ* item) { return host_call("HOST-INQ-OBJ-PATHNAME", {item}); }
// A picked part comes as a one-item list, a typed name as a string.
LAOBJ* part_value(LAOBJ* v) { return lisp::is_cons(v) ? lisp::car(v) : v; }

// Text with nothing but blanks in it, or none at all.
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// A new part's name as a pathname ("exp1" and "/exp1" name the same part).
std::string as_pathname(const std::string& name) { return !name.empty() && name[0] == '/' ? name : "/" + name; }

// The cable part's pathname, whether it is a part or the name of one the
// cable is to be built into.
std::optional<std::string> cable_pathname(LAOBJ* cable) {
  if (is_sel_item(cable)) {
    LAOBJ* p = pathname(cable);
    if (lisp::is_string(p)) return lisp::to_utf8(p);
  } else if (lisp::is_string(cable) && !blank(lisp::to_utf8(cable))) {
    return as_pathname(lisp::to_utf8(cable));
  }
  return std::nullopt;
}

bool lies_below(const std::string& path, const std::string& outer) {
  return path.size() > outer.size() && path.compare(0, outer.size(), outer) == 0 && path[outer.size()] == '/';
}

// A target at path inside the cable part: the cable is built into that
// part, which would then hold more than the cable and be no cable part.
std::optional<CheckResult> inside_cable(LAOBJ* cable, const std::string& path) {
  std::optional<std::string> outer = cable_pathname(cable);
  if (!outer || !lies_below(path, *outer)) return std::nullopt;
  return CheckResult::with_status(
      kw("ERROR"), format("The curve cannot be exported into ~S: it lies inside the cable part ~S, which the cable "
                          "is built into; enter a part or a new part name outside it",
                          {lisp::string(path), lisp::string(*outer)}));
}

// The target: an empty part that is not the cable part, or the name of a
// part to make, which must not name the cable part (a name or a part). Neither
// lies inside the cable part.
CheckResult empty_or_new(DialogRun& run, LAOBJ* given) {
  LAOBJ* value = part_value(given);
  LAOBJ* cable = part_value(lisp::plist_get(run.start_data(), kw("CABLE-PART")));
  const char* same = "Selected part can not be same as cable part";
  if (is_sel_item(value)) {
    if (!truthy(host_call("HOST-INQ-EMPTY-PART-P", {value})))
      return CheckResult::error("Selected part must be an empty part");
    if (is_sel_item(cable) && truthy(pcall("CUST_FEAT", "SAME-ENTITY", {value, cable})))
      return CheckResult::error(same);
    LAOBJ* p = pathname(value);
    if (lisp::is_string(p))
      if (std::optional<CheckResult> refused = inside_cable(cable, lisp::to_utf8(p))) return *refused;
    return CheckResult::ok();
  }
  if (!lisp::is_string(value) || blank(lisp::to_utf8(value)))
    return CheckResult::error("Enter a part or a new part name");
  std::string name = as_pathname(lisp::to_utf8(value));
  // "/" is the model's top, which holds the model: no part is made there.
  if (name == "/") return CheckResult::error("Selected part must be an empty part");
  // Every name along the path is one a part can have: not empty, not blank.
  for (std::size_t from = 1; from <= name.size();) {
    std::size_t to = std::min(name.find('/', from), name.size());
    if (blank(name.substr(from, to - from)))
      return CheckResult::with_status(
          kw("ERROR"), format("~S is not a name for a new part: enter a part or a new part name", {value}));
    from = to + 1;
  }
  if (has_path_step(name))
    return CheckResult::with_status(kw("ERROR"),
                                    format("~S is not a name for a new part: ~A; enter a part or a new part name",
                                           {value, lisp::string(kPathStepsAreNoPartNames)}));
  std::optional<std::string> cable_path = cable_pathname(cable);
  if (cable_path && *cable_path == name) return CheckResult::error(same);
  if (std::optional<CheckResult> refused = inside_cable(cable, name)) return *refused;
  // A new part is made under a part or assembly that exists already.
  std::size_t slash = name.rfind('/');
  if (slash > 0) {
    std::string parent = name.substr(0, slash);
    if (lisp::is_nil(host_call("HOST-PATHNAME-TO-OBJ", {lisp::string(parent)})))
      return CheckResult::with_status(
          kw("ERROR"), format("There is no part or assembly ~A to make ~A in: enter a name under an existing one",
                              {lisp::string(parent), lisp::string(name)}));
  }
  return CheckResult::ok();
}

bool keep_bends(DialogRun& run) { return !lisp::is_nil(run.get("keep_bends")); }

void highlight_edges(DialogRun& run) {
  std::optional<long long> s = row_of(run.get("start_row")), e = row_of(run.get("end_row"));
  if (!s || !e) return;
  bool bends = keep_bends(run);
  std::vector<lisp::Ref> taken;
  for (const PathEdge& p : path_edges()) {
    if (p.index < *s || p.index > *e - 1) continue;
    if (p.kind == PathEdge::Kind::segment || (p.kind == PathEdge::Kind::bend && bends) ||
        (p.kind == PathEdge::Kind::extension && !bends))
      taken.push_back(p.edge);
  }
  highlight_items(run, "highlighted", taken);
  run.set("highlight_edges", lisp::list(taken));
  run.value_to_gui("highlight_edges");
}

// The wire built into the target runs in one piece from the rows' first
// point to their last: every place joins at most two edge ends, and the two
// free ends are those points (a fillet may use a whole segment up, so the
// edges are not counted).
bool wire_complete(LAOBJ* target, LAOBJ* rows) {
  lisp::Result edges = lisp::call(frame::sym("OLI", "GET_SELECTION"),
                                  {kw("SELECT"), kw("SELECTED_PART"), target, kw("EDGE_3D"), kw("ALL_3D")});
  if (!edges.ok || lisp::is_nil(edges.value())) return false;
  struct Place {
    lisp::Ref point;
    int ends;
  };
  std::vector<Place> places;
  for (const lisp::Ref& e : lisp::to_vector(edges.value())) {
    LAOBJ* geo = host_call("HOST-INQ-EDGE-GEO", {e, kw("DEST-SPACE"), kw("GLOBAL")});
    for (const char* side : {"HOST-EDGE-START-PNT", "HOST-EDGE-END-PNT"}) {
      LAOBJ* p = pcall("K2", side, {geo});
      bool known = false;
      for (Place& pl : places)
        if (!known && vec_equal(pl.point, p)) {
          ++pl.ends;
          known = true;
        }
      if (!known) places.push_back({lisp::Ref(p), 1});
    }
  }
  long long n = static_cast<long long>(lisp::length(rows));
  LAOBJ* first = kcall("GET-COORD-FROM-POINTS-LIST", {rows, lisp::integer(0)});
  LAOBJ* last = kcall("GET-COORD-FROM-POINTS-LIST", {rows, lisp::integer(n - 1)});
  int free_ends = 0;
  for (const Place& pl : places) {
    if (pl.ends > 2) return false;
    if (pl.ends == 1) {
      if (!vec_equal(pl.point, first) && !vec_equal(pl.point, last)) return false;
      ++free_ends;
    }
  }
  return free_ends == 2;
}

lisp::Ref export_rows(DialogRun& run) {
  long long s = lisp::to_integer(run.get("start_row")), e = lisp::to_integer(run.get("end_row"));
  LAOBJ* target_value = part_value(run.get("export_part"));
  LAOBJ* current = host_call("HOST-INQ-CURR-PART");
  LAOBJ* checkpoint = host_call("HOST-SET-MODEL-CHECKPOINT");
  LAOBJ* rows =
      kcall("CREATE-POINTS-RAD-LIST", {kw("START"), lisp::integer(s - 1), kw("NUM-ROWS"), lisp::integer(e - s + 1)});
  std::string shown = is_sel_item(target_value) ? lisp::to_utf8(pathname(target_value)) : lisp::to_utf8(target_value);
  bool built = false;
  std::string failure;
  {
    lisp::Result r = lisp::call(frame::sym("LUMO-CABLES", "EXPORT-CURVE-WIRE"),
                                {target_value, rows, frame::boolean(keep_bends(run))});
    if (r.ok) {
      built = !lisp::is_nil(r.value()) && wire_complete(r.value(), rows);
    } else {
      failure = ::text::without_function_names(r.error);
    }
  }
  if (!built) {
    host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
    refuse_input(format("The curve could not be exported into ~A~A",
                        {lisp::string(shown), lisp::string(failure.empty() ? "" : ": " + failure)}));
    if (run.programmatic()) return kw("ERROR");
    return kw("DEFER-DIALOG-TERMINATION");
  }
  g_exported.push_back({is_sel_item(target_value) ? shown : as_pathname(shown), !is_sel_item(target_value)});
  if (lisp::is_nil(current)) return lisp::nil();
  return pcall("ELAN", "SET_CURR_NPARCEL", {pcall("ELAN", "SEL_ITEM-PATH", {current})});
}

// The wire of rows built into the target part (made first from a new name);
// answers the target, or NIL when nothing was drawn.
LAOBJ* export_curve_wire(LAOBJ* target, LAOBJ* rows, bool bends) {
  if (!is_sel_item(target)) {
    LAOBJ* name = lisp::string(as_pathname(lisp::to_utf8(target)));
    pcall("ELAN-UI", "3DCV-MAKE-NEW-PART-FROM-STRING", {name});
    target = host_call("HOST-PATHNAME-TO-OBJ", {name});
  }
  LAOBJ* drawn = kcall("CALC-WIRE-FEEDBACK", {target, kw("POINTS-LIST"), rows, kw("WITH-BENDS"),
                                              bends ? kw("FOR-EXPORT") : lisp::nil(), kw("FDBK-PTS"), lisp::nil()});
  return lisp::is_nil(drawn) ? lisp::nil() : target;
}

}  // namespace

std::vector<CurveExported> take_curves_exported() { return std::exchange(g_exported, {}); }
bool any_curve_exported() { return !g_exported.empty(); }

void declare_export_curve_dialog() {
  def("EXPORT-CURVE-WIRE", "(target rows keep-bends)",
      [](const lisp::Args& a) { return export_curve_wire(a["target"], a["rows"], truthy(a["keep-bends"])); });

  DialogDecl d = curve_dialog("rigid_cable_export_curve", "Export Curve", "user-manual.html#exporting_curve");

  VarDecl& part = d.add("export_part", UiType::toggle_data, ValueType::part_incl_new);
  part.title = "Part";
  part.prompt = "Select the part to export the curves to";
  part.input.kind = InputKind::select;
  part.input.selection = {"part"};
  part.input.accept_string = true;
  part.input.typed_point = point_refused_in_subdialog("the part to export to, picked or named in quotes", false);
  part.must = true;
  part.check = empty_or_new;
  part.display = [](DialogRun&, LAOBJ* value) {
    LAOBJ* part = part_value(value);
    return lisp::Ref(is_sel_item(part) ? pathname(part) : part);
  };

  add_row_range(d, "export", highlight_edges);

  VarDecl& bends = d.add("keep_bends", UiType::boolean, ValueType::boolean);
  bends.title = "Keep Bends";
  bends.prompt = "Keep the bends of the path in the exported curve (on), or export sharp corners (off)";
  bends.initial = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  bends.after_input = highlight_edges;
  bends.dependants = {{.variable = "highlight_edges"}};

  VarDecl& edges = add_highlight_edges(d);
  edges.dependants = {{.variable = "highlight_edges", .visibilityp = true}};
  edges.rows_as_declared = true;

  add_accept_abort(d);
  half_width(d);
  tell_rows_lost_when_ended(d, "exported");

  d.start = [](DialogRun& run) {
    LAOBJ* current = host_call("HOST-INQ-CURR-PART");
    if (!lisp::is_nil(current) && empty_or_new(run, current).is("OK")) run.set("export_part", current);
    start_row_range(run, "EXPORT-ROWS");
    highlight_edges(run);
  };
  d.ok_action = [](DialogRun& run) {
    unhighlight_items(run, "highlighted");
    frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
    return export_rows(run);
  };
  d.cleanup = [](DialogRun& run) {
    unhighlight_items(run, "highlighted");
    frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
    frame::call(frame::sym("PERS", "CLEAR-DIALOG-POLESTARS"), {});
  };
  declare_dialog(std::move(d));
}

}  // namespace cables
