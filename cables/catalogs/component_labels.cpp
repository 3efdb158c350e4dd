// Components along the cable as the designer sees them. Each row of the
// components table "Rigid-Cable-Comps" gets a label "Comp<n>" on the path
// preview, anchored on a point vertex of the preview wire that names its row;
// the cable variable :comp-list mirrors the table.
//
// A row whose position no longer lies on the path is told and removed, and
// :comp-list loses it at once, so a build never places a component the table
// no longer has. A row whose position is on the path but whose wire edge
// cannot be picked keeps its place: it is told and stays without a label.
#include "cables/catalogs/component_labels.h"

#include <cmath>
#include <optional>
#include <vector>

#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/component_positions.h"
#include "cables/model/package.h"
#include "cables/preview/path_wire.h"
#include "cables/preview/point_markers.h"
#include "host/plugin/action_call.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* elan(const char* name, std::initializer_list<LAOBJ*> args) {
  return frame::call(frame::sym("ELAN", name), args);
}
LAOBJ* bl(const char* name, std::initializer_list<LAOBJ*> args) { return frame::call(frame::sym("BL", name), args); }

LAOBJ* comps_table() { return kvalue("*KRO-COMPS-TABLE*"); }

long long comp_rows() {
  LAOBJ* n = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {comps_table()});
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

LAOBJ* comp_row(long long i) {
  return host_call("HOST-READ-LOGICAL-TABLE-ROW",
                   {comps_table(), kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
}

LAOBJ* comp_label_text(long long number) { return format("Comp~A", {lisp::integer(number)}); }

// The table's rows as :comp-list entries: each row without its :num.
void comp_list_from_table() {
  std::vector<lisp::Ref> entries;
  for (long long i = 0, n = comp_rows(); i < n; ++i) {
    LAOBJ* row = comp_row(i);
    entries.emplace_back(lisp::is_cons(row) && lisp::eq(lisp::car(row), kw("NUM")) ? lisp::cdr(lisp::cdr(row)) : row);
  }
  set_cable_var(kw("COMP-LIST"), lisp::list(entries));
}

// Ends the labels and takes their anchors out of the wire. The list is
// cleared first and each record ends on its own, so a label or an anchor that
// cannot be ended never keeps the others, nor itself, for the next call. An
// anchor is found again in its wire by its identity: a return to a model
// checkpoint (a build's component answered :no, a cancelled run, a size's
// trial profile) gives the wire back as a copy, and an anchor that is no
// longer there (the wire went, or came back from before the labels) has
// nothing to delete.
LAOBJ* delete_lbl_cmp_fdbk() {
  lisp::Ref records = get_kro_var(kw("LBL-FEEDBACK"));
  if (!lisp::is_cons(records.get())) {
    set_kro_var(kw("LBL-FEEDBACK"), lisp::nil());
    return lisp::t();
  }
  PreviewMarksChange marks;
  set_kro_var(kw("LBL-FEEDBACK"), lisp::nil());
  for (const lisp::Ref& record : lisp::to_vector(records)) {
    if (!lisp::is_list(record.get())) continue;
    LAOBJ* label = lisp::plist_get(record, kw("LBL"));
    LAOBJ* vertex = lisp::plist_get(record, kw("VTX"));
    try {
      if (!lisp::is_nil(label)) bl("LBL-DELETE", {label});
    } catch (const lisp::Error&) {
      // A label the viewport no longer shows is ended already.
    }
    try {
      lisp::Ref now = host::wire::wire_vertex_now(vertex);
      if (!lisp::is_nil(now)) frame::call(frame::sym("K2", "DELETE-WIRE-VERTEX"), {now});
    } catch (const lisp::Error&) {
      // An anchor the wire no longer holds as a free vertex is none to delete.
    }
  }
  return lisp::t();
}

LAOBJ* lbl_comp_fdbk(long long index, LAOBJ* edge, LAOBJ* pos, LAOBJ* color, LAOBJ* size) {
  LAOBJ* item = elan("SEL_ITEM-ITEM", {edge});
  lisp::Ref transform = bl("LBL-FULL-TM", {elan("SEL_ITEM-PATH", {edge}), item});
  lisp::Ref label = bl("LBL-STUB", {lisp::list({comp_label_text(index)}), item, transform, pos});
  if (!lisp::is_nil(color)) bl("LBL-SET-ONE-PARAM", {label, kw("COLOR"), color});
  bl("LBL-SET-ONE-PARAM", {label, kw("SIZE"), size});
  if (frame::truthy(kvalue("*KRO-LBL-IN-VIEW*"))) bl("LBL-SET-ONE-PARAM", {label, kw("TEXT-DISP-MODE"), kw("IN-VIEW")});
  return label;
}

LAOBJ* lbl_comp_pt_fdbk(LAOBJ* wire, LAOBJ* pos, LAOBJ* index) {
  lisp::Ref vertex = kcall("CREATE-WIRE-VTX", {wire, pos});
  if (!lisp::is_nil(vertex)) kcall("ATTACH-FEEDBACK-ATTR", {vertex, kw("COMP"), index});
  return vertex;
}

// The wire edge under a component's point, picked as a person would.
LAOBJ* edge_at(LAOBJ* wire, LAOBJ* point) {
  lisp::Ref found;
  host::action_call([&](host::ActionBody& body) {
    found = body.call(oli("GET_SELECTION"),
                      {kw("SINGLE_SELECTION"), kw("SELECT"), kw("EDGE_3D"), kw("SELECTED_PART"), wire, point});
  });
  LAOBJ* edge = found.get();
  return lisp::is_cons(edge) ? lisp::car(edge) : edge;
}

// Whether a component row lies off the path as one the cable's build
// skipped did (built_stamp::skipped_at_build), the path unchanged.
bool skipped_at_build(LAOBJ* row) {
  lisp::Ref part = kcall("GET-KRO-CABLE-VAR-PART");
  if (!is_sel_item(part)) return false;
  lisp::Ref rows = kcall("MAKE-POINTS-LIST", {part});
  return built_stamp::skipped_at_build(part, rows, row);
}

// Whether a component row is the n-th (0-based) entry of the cable's stored
// record as it stands: the record keeps it at its number, placed or not,
// and the build names it where it cannot place it.
bool stored_as_is(LAOBJ* row, long long n) {
  lisp::Ref part = kcall("GET-KRO-CABLE-VAR-PART");
  if (!is_sel_item(part)) return false;
  LAOBJ* record = cable_obj_p(part);
  LAOBJ* props = lisp::is_cons(record) ? lisp::plist_get(record, kw("PROP_LIST")) : lisp::nil();
  LAOBJ* entries = lisp::is_cons(props) ? lisp::plist_get(props, kw("COMP-LIST")) : lisp::nil();
  for (long long i = 0; i < n && lisp::is_cons(entries); ++i) entries = lisp::cdr(entries);
  return lisp::is_cons(entries) && built_stamp::same_components(lisp::list({lisp::car(entries)}), lisp::list({row}));
}

struct Placed {
  long long row;  // in the table as it is after the removals
  lisp::Ref edge, point, color;
};

LAOBJ* create_lbl_cmp_fdbk() {
  lisp::Ref wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  if (lisp::is_nil(wire) || !frame::truthy(kvalue("*KRO-CREATE-LBL-COMP-FEEDBACK*"))) return lisp::nil();
  std::optional<PreviewMarksChange> marks;
  if (comp_rows() > 0) marks.emplace();
  delete_lbl_cmp_fdbk();

  std::vector<long long> removed;
  std::vector<Placed> placed;
  for (long long i = 0, n = comp_rows(); i < n; ++i) {
    lisp::Ref row = comp_row(i);
    lisp::Ref component = lisp::plist_get(row, kw("COMPONENT"));
    lisp::Ref name = comp_label_text(i + 1);
    Values at =
        component_position(lisp::plist_get(row, kw("DIST_LEN")), lisp::plist_get(row, kw("DIST_PERC")),
                           lisp::plist_get(row, kw("DIST_TYPE")), lisp::plist_get(row, kw("FROM_END")), lisp::nil());
    lisp::Ref point = at.n > 0 ? at.v[0] : lisp::nil();
    lisp::Ref violation = at.n > 2 ? at.v[2] : lisp::nil();
    if (lisp::is_nil(point)) {
      // An entry the cable's build skipped, on the path it was built along,
      // keeps its row (also after an earlier row was deleted): a longer path
      // may take it later.
      if (skipped_at_build(row) || stored_as_is(row, i)) continue;
      show_error(lisp::nth(kcall("GET-CONF-MESSAGE", {violation, lisp::list({component, name})}), 1));
      removed.push_back(i);
      continue;
    }
    lisp::Ref edge = edge_at(wire, point);
    if (lisp::is_nil(edge)) {
      show_error(
          format("The component ~A(Type=~A) keeps its place but has no label: its point on the cable could "
                 "not be picked",
                 {name, component}));
      continue;
    }
    placed.push_back({i - static_cast<long long>(removed.size()), edge, point, lisp::plist_get(row, kw("COLOR"))});
  }
  for (auto r = removed.rbegin(); r != removed.rend(); ++r)
    kcall("KRO-REMOVE-LTAB-ROW", {lisp::integer(*r), kw("TABLE"), comps_table()});
  if (!removed.empty()) {
    comp_list_from_table();
    // The cable's components now differ from those it was built with (a
    // stored cable opened with one beyond its end): it is built again
    // before OK stores them.
    kcall_if_defined("NEED-CABLE-BUILD", {lisp::t()});
  }

  // The cable's length times the settings' share; a size that is no
  // positive number (a share of 0, a length of 0 or none) leaves each label
  // its own default size.
  LAOBJ* total = get_cable_var(kw("TOT_LENGTH"));
  LAOBJ* share = kvalue("*KRO-LBL-REL-SIZE*");
  double product = lisp::is_real(total) && lisp::is_real(share) ? lisp::to_double(total) * lisp::to_double(share) : 0;
  lisp::Ref size = std::isfinite(product) && product > 0 ? lisp::real(product) : lisp::nil();
  std::vector<lisp::Ref> records;
  for (const Placed& p : placed) {
    lisp::Ref label = lbl_comp_fdbk(p.row + 1, p.edge, p.point, p.color, size);
    lisp::Ref vertex = lbl_comp_pt_fdbk(wire, p.point, lisp::integer(p.row));
    records.emplace_back(lisp::list({kw("LBL"), label, kw("VTX"), vertex}));
  }
  lisp::Ref answer = lisp::list(records);
  set_kro_var(kw("LBL-FEEDBACK"), answer);
  return answer;
}

LAOBJ* rgb(LAOBJ* color) { return lisp::is_integer(color) ? host_call("HOST-COLOR-TO-RGB", {color}) : color; }

// Point marks of components: of the given rows, each at its own position
// unless the keywords say otherwise, or of the keywords' position alone. A
// picked position is a distance from the start, whatever end was chosen.
LAOBJ* show_pt_feedback_comp(LAOBJ* rows_arg, LAOBJ* dist, LAOBJ* percentage, LAOBJ* dist_type, LAOBJ* from_end,
                             LAOBJ* position, LAOBJ* color) {
  lisp::Ref rows = lisp::is_list(rows_arg) ? rows_arg : lisp::list({rows_arg});
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
  lisp::Ref given_color = rgb(color);
  lisp::Ref d = dist, type = dist_type, end = from_end;
  if (!lisp::is_nil(position)) {
    lisp::Result r = lisp::call_checked(ksym("CALC-COMPONENT-DIST"), {position});
    d = r.value();
    type = kw("DISTANCE");
    end = kw("START");
  }
  std::vector<lisp::Ref> handles, points, colours;
  auto mark = [&](LAOBJ* dd, LAOBJ* pp, LAOBJ* tt, LAOBJ* ee, LAOBJ* cc) {
    Values at = component_position(dd, pp, tt, ee, lisp::nil());
    if (at.n > 0 && !lisp::is_nil(at.v[0])) {
      handles.emplace_back(host_call("HOST-START-POINT-FEEDBACK", {at.v[0], kw("COLOR"), cc}));
      points.emplace_back(at.v[0]);
      colours.emplace_back(cc);
    }
  };
  if (lisp::is_nil(rows)) {
    mark(d, percentage, type, end, given_color);
  } else {
    for (const lisp::Ref& r : lisp::to_vector(rows)) {
      if (!lisp::is_integer(r)) continue;
      lisp::Ref row = comp_row(lisp::to_integer(r));
      auto own = [&](LAOBJ* value, const char* column) {
        return lisp::is_nil(value) ? lisp::plist_get(row, kw(column)) : value;
      };
      lisp::Ref c = rgb(own(given_color, "COLOR"));
      mark(own(d, "DIST_LEN"), own(percentage, "DIST_PERC"), own(type, "DIST_TYPE"), own(end, "FROM_END"), c);
    }
  }
  lisp::Ref answer = lisp::list(handles);
  set_kro_var(kw("PT-FEEDBACK-COMP"), answer);
  record_markers(kw("PT-FEEDBACK-COMP"), answer, lisp::list(points), lisp::list(colours));
  host_call("HOST-REDRAW-VP");
  return answer;
}

}  // namespace

void register_component_label_functions() {
  def("DELETE-LBL-CMP-FDBK", "()", [](const Args&) { return delete_lbl_cmp_fdbk(); });
  def("CREATE-LBL-CMP-FDBK", "()", [](const Args&) { return create_lbl_cmp_fdbk(); });
  def("LBL-COMP-FDBK", "(name index edge pos color size)", [](const Args& a) -> Values {
    long long index = lisp::is_integer(a["index"]) ? lisp::to_integer(a["index"]) : 0;
    return lbl_comp_fdbk(index, a["edge"], a["pos"], a["color"], a["size"]);
  });
  def("LBL-COMP-PT-FDBK", "(wire-part pos index)",
      [](const Args& a) { return lbl_comp_pt_fdbk(a["wire-part"], a["pos"], a["index"]); });
  def("UPDATE-COMPS-TABLE-DATA", "()", [](const Args&) -> Values {
    kcall("CREATE-LBL-CMP-FDBK");
    comp_list_from_table();
    return lisp::t();
  });
  def("KRO-SHOW-PT-FEEDBACK-COMP", "(rows &key dist percentage dist-type from-end position color)", [](const Args& a) {
    return show_pt_feedback_comp(a["rows"], a["dist"], a["percentage"], a["dist-type"], a["from-end"], a["position"],
                                 a["color"]);
  });
}

}  // namespace cables
