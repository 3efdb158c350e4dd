// The Lisp names of the viewport records: markers and redraws (OLI), the
// dialogs' feedback objects (FRAME2) and curve feedback (ELAN), labels (BL,
// bare through OLI), persistent highlights (ELAN, bare through OLI),
// viewports, drawlists and picking (OLI), and the person's listing (MODELER).
#include <cmath>

#include "host/geometry/curve.h"
#include "host/model/items.h"
#include "host/plugin/text.h"
#include "host/runtime/action_call.h"
#include "host/runtime/startup.h"
#include "host/tables/vectors.h"
#include "host/ui/copilot.h"
#include "host/ui/ui_args.h"
#include "host/ui/viewport.h"
#include "host/ui/viewport_args.h"

namespace host {
namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;
namespace va = viewport_args;

// Ties the Lisp entries to the records kept by viewports(). An entry that makes something wraps
// the id it gets in a handle with one of these tags, and later entries turn the handle back into
// an id with va::id_of, which takes only the tag it is given. A marker handed to a label entry is
// therefore refused before its id is looked up. Feedback objects go another way: their id sits in
// a Lisp structure and is read by feedback_id.
constexpr const char* kMarkerTag = "VIEWPORT-FEEDBACK";
constexpr const char* kLabelTag = "LABEL";
constexpr const char* kMarkerMadeBy = "a marker of host-start-point-feedback or host-start-polyline-feedback";
constexpr const char* kLabelMadeBy = "a label of lbl-stub";
// A marker without a colour of its own shows in the host's feedback colour.
constexpr Rgb kDefaultMarkerColor{1, 1, 1};
// Points an order-4 curve feedback shows per span between two of its points.
constexpr int kCurveSamplesPerSpan = 8;

// The C++ below depends on this structure by name and by position. %MAKE-FEEDBACK takes id,
// all-gports and permanent-fdbck in that order, as ADD-FBACK passes them, and feedback_id calls
// FEEDBACK-P and FEEDBACK-ID, which defstruct derives from the structure and slot names. Slots
// count from 0, so a new slot placed before curve would move it from index 2.
constexpr const char* kFeedbackLisp = R"LISP(
(in-package "FRAME2")
;; Slot 2 (curve) is where a dialog keeps the points of its last curve.
(defstruct (feedback (:constructor %make-feedback (id all-gports permanent-fdbck)) (:copier nil))
  id all-gports curve permanent-fdbck)
(in-package "CL-USER")
)LISP";

LAOBJ* point_list(const std::vector<Point3>& points) {
  std::vector<lisp::Ref> out;
  for (const Point3& p : points) out.emplace_back(make_point(p));
  return lisp::list(out);
}

// ------------------------------------------------------------------ markers and redraws

ViewportWindow& window_arg(const Args& a, LAOBJ* x) {
  // An argument that gives no name and a name no viewport has end in the same complaint. The
  // dereference below relies on ua::fail not returning.
  std::optional<std::string> name = ua::name_if(x);
  ViewportWindow* w = name ? viewports().window(*name) : nullptr;
  if (!w) ua::fail(a, "no viewport is named so", x);
  return *w;
}

void check_redraw_target(const Args& a) {
  LAOBJ* vp = a["vp"];
  // NIL and :ALL stand for no single viewport, so there is nothing to look up.
  if (lisp::is_nil(vp) || lisp::eq(vp, lisp::keyword("ALL"))) return;
  // Called for its complaint about an unknown name; the viewport it answers is not needed.
  window_arg(a, vp);
}

void register_markers() {
  // The keys read from the arguments are the parameter names of the lambda list, so the two must
  // change together. Both arguments are converted before the marker is started, so a bad point or
  // colour leaves no marker behind.
  va::def("OLI", "HOST-START-POINT-FEEDBACK", "(point &key color)", [](const Args& a) -> Values {
    Point3 p = va::point(a, a["point"], "the point");
    std::uint64_t id = viewports().start_point(p, va::color(a, a["color"]).value_or(kDefaultMarkerColor));
    return va::handle(id, kMarkerTag);
  });
  va::def("OLI", "HOST-START-POLYLINE-FEEDBACK", "(points &key color)", [](const Args& a) -> Values {
    // A missing point (NIL) is left out: the line joins the points there are.
    std::vector<Point3> pts = va::points(a, a["points"], "the points", true);
    std::uint64_t id =
        viewports().start_polyline(std::move(pts), va::color(a, a["color"]).value_or(kDefaultMarkerColor));
    return va::handle(id, kMarkerTag);
  });
  va::def("OLI", "HOST-END-FEEDBACK", "(feedback)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = va::id_of(a, a["feedback"], kMarkerTag, "the feedback", kMarkerMadeBy);
    // NIL stops at the first half of the test and answers NIL without a complaint, so a caller may
    // end a marker it never started.
    return va::truth(id && viewports().end(*id));
  });
  va::def("OLI", "HOST-REQUEST-REDRAW-VP", "(&optional vp)", [](const Args& a) -> Values {
    check_redraw_target(a);
    // A redraw is recorded as a count, one counter for each of the three kinds of request. The
    // viewport named decides only whether the call is accepted, and since the check comes first, a
    // refused call leaves the count as it was.
    ++viewports().redraws().requested;
    return lisp::t();
  });
  va::def("OLI", "HOST-REDRAW-VP", "(&optional vp)", [](const Args& a) -> Values {
    check_redraw_target(a);
    ++viewports().redraws().immediate;
    return lisp::t();
  });
  va::def("OLI", "UPDATE-SCREEN", "()", [](const Args&) -> Values {
    ++viewports().redraws().screen_updates;
    return lisp::t();
  });
}

// ------------------------------------------------------------------ feedback objects

std::optional<std::uint64_t> feedback_id(const Args& a, LAOBJ* x) {
  // NIL gives no id and no complaint; each caller decides what that means. ADD-FBACK-POLYLINE
  // refuses it, while the two deleting entries answer NIL.
  if (lisp::is_nil(x)) return std::nullopt;
  // The structure type exists only on the Lisp side, so its own predicate is asked. A predicate
  // call that fails is treated like a value of another kind.
  lisp::Result is = lisp::call(lisp::symbol("FEEDBACK-P", "FRAME2"), {x});
  if (!is.ok || lisp::is_nil(is.value())) ua::fail(a, "the feedback must be made by frame2::add-fback", x);
  lisp::Result id = lisp::call(lisp::symbol("FEEDBACK-ID", "FRAME2"), {x});
  // The slots of the structure can be set from Lisp, so passing the predicate does not prove that
  // the id is still an integer.
  if (!id.ok || !lisp::is_integer(id.value())) ua::fail(a, "the feedback is damaged", x);
  return static_cast<std::uint64_t>(lisp::to_integer(id.value()));
}

// The points of an order-4 curve feedback: the cubic spline through the
// points (with the given end or inner tangents), sampled per span so that
// every given point is on the answer. Points that coincide with the one
// before are taken once: the cursor resting on the last point adds nothing.
std::vector<Point3> curve_points(const std::vector<Point3>& given, const std::vector<std::optional<Vec3>>& dirs) {
  // pts and tangents grow together: tangents[i] belongs to pts[i], which is no longer given[i]
  // once a coinciding point has been dropped. dirs must be empty or as long as given, since it is
  // read with the same index.
  std::vector<gp_Pnt> pts;
  std::vector<std::optional<gp_Vec>> tangents;
  bool any_tangent = false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    std::optional<gp_Vec> t;
    // A zero vector has no direction, so it counts as no tangent, just like NIL.
    if (!dirs.empty() && dirs[i] && !vec_null(*dirs[i])) t = gp_Vec((*dirs[i])[0], (*dirs[i])[1], (*dirs[i])[2]);
    gp_Pnt p(given[i][0], given[i][1], given[i][2]);
    // The distance is taken to the last point kept, not the last one given. With steps of 0.6
    // kResolution along a line, the second point is dropped, but the third lies 1.2 kResolution
    // from the first and is kept.
    if (!pts.empty() && p.Distance(pts.back()) < kResolution) {
      if (!tangents.back()) tangents.back() = t;
      continue;
    }
    pts.push_back(p);
    tangents.push_back(t);
    any_tangent = any_tangent || t.has_value();
  }
  auto as_points = [&] {
    std::vector<Point3> out;
    for (const gp_Pnt& p : pts) out.push_back({p.X(), p.Y(), p.Z()});
    return out;
  };
  // After merging, one point or none may be left. No curve can be laid through that, so the answer
  // is what there is, possibly an empty list.
  if (pts.size() < 2) return as_points();
  CurvePtr curve;
  try {
    // With no tangent noted the list is passed empty, not as a row of empty entries.
    curve = interpolate_bspline(pts, any_tangent ? tangents : std::vector<std::optional<gp_Vec>>{});
  } catch (const GeometryError&) {
    return as_points();  // no spline fits these conditions: the straight pieces show the points
  }
  std::vector<Point3> out;
  double s0 = curve->relax_parameter(pts.front());
  // Each span gives its start point and seven samples, and the last point is added after the loop.
  // Three points make two spans, hence 2 * 8 + 1 = 17 points.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    double s1 = curve->relax_parameter(pts[i + 1]);
    // The given point itself goes out, not the curve evaluated at its parameter, so no rounding
    // moves it.
    out.push_back({pts[i].X(), pts[i].Y(), pts[i].Z()});
    for (int k = 1; k < kCurveSamplesPerSpan; ++k) {
      // Evaluated from left to right this stays in double: between parameters 2 and 4, k = 4 gives
      // 2 + 2 * 4 / 8 = 3. Grouping k / kCurveSamplesPerSpan would be an integer division and give
      // 0 for each k here.
      gp_Pnt p = curve->point(s0 + (s1 - s0) * k / kCurveSamplesPerSpan);
      out.push_back({p.X(), p.Y(), p.Z()});
    }
    // The end of this span is the start of the next, so each point's parameter is looked up once.
    s0 = s1;
  }
  out.push_back({pts.back().X(), pts.back().Y(), pts.back().Z()});
  return out;
}

void register_feedback_objects() {
  va::def("FRAME2", "ADD-FBACK", "(&key all-gports permanent-fdbck)", [](const Args& a) -> Values {
    bool all = !lisp::is_nil(a["all-gports"]), permanent = !lisp::is_nil(a["permanent-fdbck"]);
    std::uint64_t id = viewports().add_feedback(all, permanent);
    // The arguments go by position and must keep the order of the constructor in kFeedbackLisp.
    // The id is stored as a signed Lisp integer, and feedback_id casts it back.
    return lisp::call_checked(lisp::symbol("%MAKE-FEEDBACK", "FRAME2"),
                              {lisp::integer(static_cast<long long>(id)), va::truth(all), va::truth(permanent)})
        .value();
  });
  va::def("FRAME2", "ADD-FBACK-POLYLINE", "(feedback name points &optional visible)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = feedback_id(a, a["feedback"]);
    std::string name = ua::name(a, a["name"], "the element name");
    std::vector<Point3> pts = va::points(a, a["points"], "the points", true);
    // The object is looked up after the name and points have been read, so a bad argument is
    // reported before a deleted feedback. The element is added in one step once everything is
    // valid.
    FeedbackObject* f = id ? viewports().feedback(*id) : nullptr;
    if (!f) ua::fail(a, "the feedback was deleted", a["feedback"]);
    f->elements.push_back({std::move(name), std::move(pts)});
    return lisp::t();
  });
  va::def("FRAME2", "DEL-FBACK-ALL-ELEMENTS", "(feedback)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = feedback_id(a, a["feedback"]);
    FeedbackObject* f = id ? viewports().feedback(*id) : nullptr;
    // A feedback that is NIL or already deleted answers NIL here, where adding to it is an error.
    // An object that exists answers T even if it held no elements, and it stays usable afterwards.
    if (!f) return lisp::nil();
    f->elements.clear();
    return lisp::t();
  });
  va::def("FRAME2", "DEL-FBACK", "(feedback)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = feedback_id(a, a["feedback"]);
    return va::truth(id && viewports().delete_feedback(*id));
  });
  va::def("ELAN", "MAKE-CURVE_FEEDBACK", "(&key order ipnts idir feedback no-cursor sisl-interpolation)",
          [](const Args& a) -> Values {
            LAOBJ* order = a["order"];
            // NIL is accepted and later treated like 2: the points come back as they were given.
            if (!lisp::is_nil(order) &&
                !(lisp::is_integer(order) && (lisp::to_integer(order) == 2 || lisp::to_integer(order) == 4)))
              ua::fail(a, ":order must be 2 (straight pieces) or 4 (a cubic spline)", order);
            if (!lisp::is_nil(a["feedback"]) && !lisp::is_keyword(a["feedback"]))
              ua::fail(a, ":feedback must be a keyword such as :curve", a["feedback"]);
            // NIL entries are not skipped here, unlike for polylines, because :idir is matched to
            // the points by position. Leaving one out would shift each direction after it to the
            // wrong point.
            std::vector<Point3> pts = va::points(a, a["ipnts"], ":ipnts", false);
            std::vector<std::optional<Vec3>> dirs;
            if (!lisp::is_nil(a["idir"])) {
              // Three points need three entries, for example a direction, NIL and a direction; a
              // point without a tangent must still have its NIL.
              if (!lisp::is_list(a["idir"]) || lisp::length(a["idir"]) != pts.size())
                ua::fail(a, ":idir must hold one direction or NIL per point", a["idir"]);
              for (const lisp::Ref& d : lisp::to_vector(a["idir"]))
                dirs.push_back(lisp::is_nil(d) ? std::nullopt : std::optional<Vec3>(va::point(a, d, "a direction")));
            }
            bool spline = lisp::is_integer(order) && lisp::to_integer(order) == 4;
            // The directions matter only to the spline; for straight pieces they are checked and
            // then left aside.
            return point_list(spline ? curve_points(pts, dirs) : pts);
          });
  va::def("FRAME2", "PRIM-SHOW-PART-VERTICES", "(item &optional (on t))", [](const Args& a) -> Values {
    Path part = resolve_path(a["item"], "FRAME2::PRIM-SHOW-PART-VERTICES");
    // Leaving the argument out switches the vertices on; only an explicit NIL switches them off.
    viewports().show_part_vertices(part, !a.supplied("on") || !lisp::is_nil(a["on"]));
    return lisp::t();
  });
}

// ------------------------------------------------------------------ labels

Label& live_label(const Args& a, LAOBJ* x) {
  std::optional<std::uint64_t> id = va::id_of(a, x, kLabelTag, "the label", kLabelMadeBy);
  Label* l = id ? viewports().label(*id) : nullptr;
  if (!l) ua::fail(a, "the label was deleted", x);
  return *l;
}

void register_labels() {
  va::def(
      "BL", "LBL-FULL-TM", "(path item)",
      [](const Args& a) -> Values {
        // Called for its check alone, as the answer does not depend on the path.
        ua::list(a, a["path"], "the selection path");
        if (lisp::is_nil(a["item"])) ua::fail(a, "the item must be an item of the model", a["item"]);
        // Parts carry no placement of their own in this model: an item's full
        // transformation into global space is the identity, which the
        // geometry calls take as NIL.
        return lisp::nil();
      },
      true);
  va::def(
      "BL", "LBL-STUB", "(texts item transform position)",
      [](const Args& a) -> Values {
        LAOBJ* texts = a["texts"];
        // NIL is not a cons, so an empty list of texts is refused too and a label has at least one
        // text.
        if (!lisp::is_cons(texts)) ua::fail(a, "the texts must be a list of strings", texts);
        // The label is filled in locally and handed over as the last step, so a complaint on the
        // way leaves no half-made label in the records.
        Label l;
        for (const lisp::Ref& t : lisp::to_vector(texts)) {
          if (!lisp::is_string(t)) ua::fail(a, "the texts must be a list of strings", texts);
          l.texts.push_back(lisp::to_utf8(t));
        }
        if (lisp::is_nil(a["item"])) ua::fail(a, "the label needs the item it is anchored on", a["item"]);
        l.item = a["item"];
        l.transform = a["transform"];
        l.position = va::point(a, a["position"], "the position");
        return va::handle(viewports().add_label(std::move(l)), kLabelTag);
      },
      true);
  va::def(
      "BL", "LBL-SET-ONE-PARAM", "(label parameter value)",
      [](const Args& a) -> Values {
        // This is a reference to the stored label, so the assignments below change it in place.
        // Each branch checks its value before assigning, and a refused value leaves the old
        // setting.
        Label& l = live_label(a, a["label"]);
        std::string p =
            ua::keyword(a, a["parameter"], "the parameter", {"COLOR", "SIZE", "TEXT-DISP-MODE", "IN-VIEW"}, false);
        LAOBJ* v = a["value"];
        if (p == "COLOR") {
          l.color = va::color(a, v);
        } else if (p == "SIZE") {
          // NIL takes the label's own size away. Zero and negative numbers are refused along with
          // values that are not real.
          if (!lisp::is_nil(v) && !(lisp::is_real(v) && lisp::to_double(v) > 0))
            ua::fail(a, "the size must be a positive number or NIL", v);
          l.size = lisp::is_nil(v) ? std::nullopt : std::optional<double>(lisp::to_double(v));
        } else if (p == "TEXT-DISP-MODE") {
          if (!lisp::is_keyword(v) && !lisp::is_nil(v)) ua::fail(a, "the text display mode must be a keyword", v);
          l.text_disp_mode = v;
        } else {
          // Only IN-VIEW can arrive here, because the list given to ua::keyword admits four names.
          // A fifth name needs a branch of its own, or it would change in_view.
          l.in_view = !lisp::is_nil(v);
        }
        return lisp::t();
      },
      true);
  va::def(
      "BL", "LBL-DELETE", "(label)",
      [](const Args& a) -> Values {
        std::optional<std::uint64_t> id = va::id_of(a, a["label"], kLabelTag, "the label", kLabelMadeBy);
        // Unlike setting a parameter, deleting does not go through live_label, so a NIL label
        // answers NIL and raises no error.
        return va::truth(id && viewports().delete_label(*id));
      },
      true);
}

// ------------------------------------------------------------------ highlights

void register_highlights() {
  va::def(
      "ELAN", "PERSISTENT-HILITE-ENTITY", "(path item &key color)",
      [](const Args& a) -> Values {
        ua::list(a, a["path"], "the selection path");
        if (lisp::is_nil(a["item"])) ua::fail(a, "the item must be an item of the model", a["item"]);
        // No default colour is filled in, unlike for markers: without :color the highlight is
        // recorded as having none.
        viewports().highlight(a["path"], a["item"], va::color(a, a["color"]));
        return lisp::t();
      },
      true);
  va::def(
      "ELAN", "PERSISTENT-UNHILITE-ENTITY", "(path item)",
      [](const Args& a) -> Values {
        ua::list(a, a["path"], "the selection path");
        return va::truth(viewports().unhighlight(a["path"], a["item"]));
      },
      true);
}

// ------------------------------------------------------------------ viewports, drawlists, picking

// The drawlist commands take the viewport, then objects and the flag :with-wp
// in any order.
void drawlist_command(const Args& a, bool add) {
  ViewportWindow& vp = window_arg(a, a["vp"]);
  // The arguments are all read before the drawlist is touched. An unknown keyword or object
  // therefore changes nothing, and :with-wp applies to each object wherever it stands: in (a
  // :with-wp b) it holds for a as well as b.
  bool with_wp = false;
  std::vector<Path> items;
  for (const lisp::Ref& x : lisp::to_vector(a.rest())) {
    // Keywords are sorted out first, since resolve_path would otherwise take the flag for an
    // object.
    if (lisp::is_keyword(x)) {
      if (lisp::symbol_name(x) != "WITH-WP") ua::fail(a, "unknown keyword", x);
      with_wp = true;
      continue;
    }
    items.push_back(resolve_path(x, add ? "OLI::ADD_TO_VP_DRAWLIST" : "OLI::REMOVE_FROM_VP_DRAWLIST"));
  }
  // :with-wp alone names no object and is refused like an empty call.
  if (items.empty()) ua::fail(a, "no object was given", a.rest());
  for (const Path& p : items) {
    if (add)
      viewports().add_to_drawlist(vp, p, with_wp);
    else
      viewports().remove_from_drawlist(vp, p, with_wp);
  }
  set_action_result(lisp::t());
}

void register_viewports() {
  va::def("OLI", "HOST-INQ-VP-NAMES", "()", [](const Args&) -> Values {
    std::vector<lisp::Ref> names;
    for (const ViewportWindow& w : viewports().windows()) names.emplace_back(lisp::string(w.name));
    return lisp::list(names);
  });
  va::def("OLI", "HOST-INQ-CURRENT-VP", "()",
          [](const Args&) -> Values { return lisp::string(viewports().current()); });
  va::def("OLI", "HOST-INQ-VP-DRAWLIST-MEMBER-P", "(vp obj)", [](const Args& a) -> Values {
    ViewportWindow& vp = window_arg(a, a["vp"]);
    // An object that cannot be resolved leads to the answer NIL below, as this is a question and
    // not a command.
    std::optional<ResolvedItem> r = resolve_item(a["obj"], "OLI::HOST-INQ-VP-DRAWLIST-MEMBER-P", Missing::nil);
    if (!r || r->target.path.empty() || r->target.entity) return lisp::nil();  // only items of the tree are drawn
    return va::truth(viewports().on_drawlist(vp, r->target.path));
  });
  va::def("OLI", "REMOVE_FROM_VP_DRAWLIST", "(vp &rest args)", [](const Args& a) -> Values {
    drawlist_command(a, false);
    return lisp::t();
  });
  va::def("OLI", "ADD_TO_VP_DRAWLIST", "(vp &rest args)", [](const Args& a) -> Values {
    drawlist_command(a, true);
    return lisp::t();
  });
  va::def("OLI", "INQ-PICKING-FRONT-FIRST", "(category)", [](const Args& a) -> Values {
    if (!lisp::is_keyword(a["category"]))
      ua::fail(a, "the picking category must be a keyword such as :catch", a["category"]);
    return viewports().front_first(a["category"]);
  });
  va::def("OLI", "SET-PICKING-FRONT-FIRST", "(category mode)", [](const Args& a) -> Values {
    if (!lisp::is_keyword(a["category"]))
      ua::fail(a, "the picking category must be a keyword such as :catch", a["category"]);
    viewports().set_front_first(a["category"], a["mode"]);
    // Answers the mode as it was passed in, not as read back.
    return a["mode"];
  });
}

// ------------------------------------------------------------------ the person's side

void register_person() {
  // The package has to exist before the two entries below are defined in it.
  lisp::make_package("MODELER", {}, {"COMMON-LISP"});
  va::def("MODELER", "VIEWPORT", "(&optional section)", [](const Args& a) -> Values {
    std::string section;
    if (!lisp::is_nil(a["section"]))
      section = ua::keyword(a, a["section"], "the section",
                            {"VIEWPORTS", "MARKERS", "FEEDBACK", "LABELS", "HIGHLIGHTS", "COPILOT", "REDRAWS"});
    section = text::lower(section);
    std::vector<std::string> lines;
    // An empty section asks for the whole listing. The copilot section has its own source, so
    // lines stays empty for it.
    if (section != "copilot") lines = viewports().describe(section);
    if (section.empty() || section == "copilot") {
      std::vector<std::string> more = copilots().describe();
      // The copilot goes before the redraw counts, which close the listing.
      auto at = section.empty() ? lines.end() - 1 : lines.end();
      lines.insert(at, more.begin(), more.end());
    }
    std::vector<lisp::Ref> out;
    for (const std::string& l : lines) out.emplace_back(lisp::string(l));
    return lisp::list(out);
  });
  va::def("MODELER", "OPEN-VIEWPORT", "(name)", [](const Args& a) -> Values {
    return va::truth(viewports().open(ua::name(a, a["name"], "the viewport name")));
  });
}

// The definitions of the feedback structure are handed over before the entries that call its
// constructor, predicate and accessor are registered.
StartupStep step("viewport", 45, [] {
  // The structure is made with the first feedback object (or the first call
  // of a function of its type); its stand-ins live for the process, kept
  // where a leak check finds them.
  static const auto* const feedback = new lisp::DeferredDefinitions(kFeedbackLisp);
  // The pointer is held only to keep the object reachable; the cast marks it as used for the
  // compiler.
  static_cast<void>(feedback);
  register_markers();
  register_feedback_objects();
  register_labels();
  register_highlights();
  register_viewports();
  register_person();
});

}  // namespace
}  // namespace host
