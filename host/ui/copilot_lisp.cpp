// The Lisp names of the 3D copilot and its quickviews: OLI (create, delete,
// standard components, the pick, the quickview's transformation), NX (the
// dialog's copilot variable, drag specs, quickviews, and the drag steps the
// dialog runtime's nx::drag drives), and the person's click and drag
// (MODELER).
#include "host/runtime/startup.h"
#include "host/tables/vectors.h"
#include "host/ui/copilot.h"
#include "host/ui/ui_args.h"
#include "host/ui/viewport_args.h"

namespace host {
namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;
namespace va = viewport_args;

constexpr const char* kCopilotTag = "POLESTAR";
constexpr const char* kQuickviewTag = "QUICKVIEW";
constexpr const char* kQuickviewMadeBy = "a quickview of nx::quickview-create";

LAOBJ* kw(const char* name) { return lisp::keyword(name); }

std::optional<std::uint64_t> copilot_id(const Args& a, LAOBJ* x) {
  return va::id_of(a, x, kCopilotTag, "the copilot", "a copilot of host-create-polestar");
}

Copilot& live_copilot(const Args& a, LAOBJ* x) {
  std::optional<std::uint64_t> id = copilot_id(a, x);
  Copilot* c = id ? copilots().find(*id) : nullptr;
  if (!c) ua::fail(a, "the copilot was deleted", x);
  return *c;
}

Quickview& live_quickview(const Args& a, LAOBJ* x) {
  std::optional<std::uint64_t> id = va::id_of(a, x, kQuickviewTag, "the quickview", kQuickviewMadeBy);
  Quickview* q = id ? copilots().quickview(*id) : nullptr;
  if (!q) ua::fail(a, "the quickview was destroyed", x);
  return *q;
}

// The copilot a person's act is on: the given one, or the one last made.
std::uint64_t person_copilot(const Args& a) {
  if (a.supplied("polestar")) return live_copilot(a, a["polestar"]).id;
  Copilot* c = copilots().newest();
  if (!c) lisp::error("no 3D copilot is shown", {});
  return c->id;
}

// The quickview a drag follows: the given one (NIL: none), or the one last made.
std::uint64_t drag_quickview(const Args& a) {
  if (a.supplied("quickview")) return lisp::is_nil(a["quickview"]) ? 0 : live_quickview(a, a["quickview"]).id;
  Quickview* q = copilots().newest_quickview();
  return q ? q->id : 0;
}

LAOBJ* component_plist(const CopilotComponent& c) {
  return lisp::list({kw("TYPE"), kw(c.type == ComponentType::line ? "LINE" : "DISC"), kw("ORIGIN"),
                     make_point(c.origin), kw("DIR"), make_point(c.dir)});
}

std::vector<CopilotComponent> components_arg(const Args& a, LAOBJ* x, const Point3& origin) {
  const char* complaint = ":components must be a list of (:type :line|:disc :origin point :dir vector)";
  if (!lisp::is_cons(x)) ua::fail(a, complaint, x);
  std::vector<CopilotComponent> out;
  for (const lisp::Ref& c : lisp::to_vector(x)) {
    if (!lisp::is_list(c) || lisp::length(c) % 2 != 0) ua::fail(a, complaint, c);
    for (std::size_t i = 0; i < lisp::length(c); i += 2) {
      LAOBJ* key = lisp::nth(c, i);
      bool known = lisp::is_keyword(key);
      if (known) {
        std::string n = lisp::symbol_name(key);
        known = n == "TYPE" || n == "ORIGIN" || n == "DIR";
      }
      if (!known) ua::fail(a, "unknown keyword in a component", key);
    }
    CopilotComponent k;
    std::string type = ua::keyword(a, lisp::plist_get(c, kw("TYPE")), "a component's :type", {"LINE", "DISC"}, false);
    k.type = type == "LINE" ? ComponentType::line : ComponentType::disc;
    LAOBJ* o = lisp::plist_get(c, kw("ORIGIN"));
    k.origin = lisp::is_nil(o) ? origin : va::point(a, o, "a component's :origin");
    k.dir = va::point(a, lisp::plist_get(c, kw("DIR")), "a component's :dir");
    if (vec_null(k.dir)) ua::fail(a, "a component's :dir must not be the null vector", c);
    out.push_back(k);
  }
  return out;
}

LAOBJ* pick_plist(const CopilotPick& p) {
  const char* mode = p.mode == PickMode::linear     ? "LINEAR"
                     : p.mode == PickMode::planar   ? "PLANAR-2D-COPILOT"
                     : p.mode == PickMode::circular ? "CIRCULAR"
                                                    : "NONE";
  return lisp::list({kw("MODE"), kw(mode), kw("POS"), make_point(p.pos), kw("DIR"), make_point(p.dir)});
}

LAOBJ* transform_plist(const Point3& translation, double angle) {
  return lisp::list({kw("TRANSLATION"), make_point(translation), kw("ANGLE"), lisp::real(angle)});
}

void register_copilot() {
  va::def("OLI", "HOST-CREATE-POLESTAR", "(&key origin pick-token forward-picking components)",
          [](const Args& a) -> Values {
            Point3 origin = va::point(a, a["origin"], ":origin");
            std::string token = ua::text(a, a["pick-token"], ":pick-token");
            std::vector<CopilotComponent> components = components_arg(a, a["components"], origin);
            std::uint64_t id = copilots().create(origin, token, !lisp::is_nil(a["forward-picking"]), components);
            LAOBJ* h = va::handle(id, kCopilotTag);
            copilots().find(id)->handle = h;
            return h;
          });
  va::def("OLI", "HOST-DELETE-POLESTAR", "(polestar)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = copilot_id(a, a["polestar"]);
    return va::truth(id && copilots().remove(*id));
  });
  va::def("OLI", "HOST-CLASSIC-POLESTAR-COMPONENTS", "(element point)", [](const Args& a) -> Values {
    Point3 at = va::point(a, a["point"], "the point");
    std::vector<lisp::Ref> out;
    for (const CopilotComponent& c : classic_components(a["element"], at)) out.emplace_back(component_plist(c));
    return lisp::list(out);
  });
  va::def("OLI", "HOST-INQ-POLESTAR-PICK", "(polestar)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = copilot_id(a, a["polestar"]);
    Copilot* c = id ? copilots().find(*id) : nullptr;
    return c && c->pick ? pick_plist(*c->pick) : lisp::nil();
  });
  va::def("OLI", "HOST-INQ-QUICKVIEW", "(quickview what)", [](const Args& a) -> Values {
    Quickview& q = live_quickview(a, a["quickview"]);
    std::string what = ua::keyword(a, a["what"], "the inquiry", {"VECTOR-TRANSFORM", "ANGLE"}, false);
    if (what == "ANGLE") return lisp::real(q.angle);
    return transform_plist(q.translation, q.angle);
  });
  // This host always shows its copilot.
  va::def("OLI", "SUPPRESS-COPILOT-P", "()", [](const Args&) -> Values { return lisp::nil(); });

  va::def("NX", "POLESTAR-DRAG-SPEC", "(polestar &key jump force-pick)", [](const Args& a) -> Values {
    Copilot& c = live_copilot(a, a["polestar"]);
    return lisp::list({kw("POLESTAR"), c.handle, kw("JUMP"), va::truth(!lisp::is_nil(a["jump"])), kw("FORCE-PICK"),
                       va::truth(!lisp::is_nil(a["force-pick"]))});
  });
  va::def("NX", "QUICKVIEW-CREATE", "(&key qv_lisp)", [](const Args& a) -> Values {
    LAOBJ* hook = a["qv_lisp"];
    if (lisp::is_nil(hook) || !(lisp::is_function(hook) || (lisp::is_symbol(hook) && !lisp::is_keyword(hook))))
      ua::fail(a, ":qv_lisp must be a function or a function name", hook);
    std::uint64_t id = copilots().create_quickview(hook);
    LAOBJ* h = va::handle(id, kQuickviewTag);
    copilots().quickview(id)->handle = h;
    return h;
  });
  va::def("NX", "QUICKVIEW-DESTROY", "(quickview)", [](const Args& a) -> Values {
    std::optional<std::uint64_t> id = va::id_of(a, a["quickview"], kQuickviewTag, "the quickview", kQuickviewMadeBy);
    return va::truth(id && copilots().destroy_quickview(*id));
  });

  // The steps of a drag, for the dialog runtime's nx::drag: the first
  // position grabs the copilot, each later one moves it, the end lets go.
  va::def("NX", "DRAG-BEGIN", "(position &key polestar quickview)", [](const Args& a) -> Values {
    Point3 p = va::point(a, a["position"], "the position");
    copilots().begin_drag(person_copilot(a), drag_quickview(a), p);
    return lisp::t();
  });
  va::def("NX", "DRAG-TO", "(position)", [](const Args& a) -> Values {
    copilots().drag_to(va::point(a, a["position"], "the position"));
    const Quickview* q = copilots().drag_quickview();
    return q ? transform_plist(q->translation, q->angle) : lisp::nil();
  });
  va::def("NX", "DRAG-END", "()", [](const Args&) -> Values {
    const Quickview* q = copilots().drag_quickview();
    LAOBJ* result = q ? transform_plist(q->translation, q->angle) : lisp::nil();
    copilots().end_drag();
    return result;
  });
}

void register_running_drag() {
  // The quickview the running drag moves, or NIL when no drag runs.
  va::def("NX", "RUNNING-DRAG-QUICKVIEW", "()", [](const Args&) -> Values {
    const Quickview* q = copilots().drag_quickview();
    return q ? q->handle.get() : lisp::nil();
  });
  // The drag steps of the dialog whose drag is running, by the global names
  // a dialog's feedback-update hook calls: init collects the drag's points,
  // destroy ends its band. Outside a drag they do nothing and answer NIL.
  for (const char* name : {"INIT-POLESTAR-FEEDBACK", "DESTROY-POLESTAR-FEEDBACK"}) {
    const char* action = name[0] == 'I' ? "CREATE" : "DESTROY";
    lisp::export_symbol(lisp::defun("OLI", name, "(&optional context)", [action](const Args&) -> Values {
      return va::truth(copilots().call_running_hook(action));
    }));
  }
}

void register_person() {
  lisp::make_package("MODELER", {}, {"COMMON-LISP"});
  va::def("MODELER", "CLICK-POLESTAR", "(component &key polestar)", [](const Args& a) -> Values {
    std::uint64_t id = person_copilot(a);
    LAOBJ* c = a["component"];
    auto index = [&](LAOBJ* x) -> std::size_t {
      if (!lisp::is_integer(x) || lisp::to_integer(x) < 0)
        ua::fail(a, "the component must be its index, or a list of two axis indexes for a plane", c);
      return static_cast<std::size_t>(lisp::to_integer(x));
    };
    Copilot& copilot = *copilots().find(id);
    if (lisp::is_cons(c)) {
      if (lisp::length(c) != 2) index(lisp::nil());
      copilots().click(copilot, index(lisp::nth(c, 0)), index(lisp::nth(c, 1)));
    } else {
      copilots().click(copilot, index(c));
    }
    return pick_plist(*copilots().find(id)->pick);
  });
  va::def("MODELER", "DRAG-POLESTAR", "(positions &key polestar quickview)", [](const Args& a) -> Values {
    std::vector<Point3> pts = va::points(a, a["positions"], "the positions", false);
    if (pts.empty()) ua::fail(a, "a drag needs at least the position where the copilot is grabbed", a["positions"]);
    std::uint64_t copilot = person_copilot(a);
    std::uint64_t quickview = drag_quickview(a);
    CopilotPick pick = copilots().find(copilot)->pick.value_or(CopilotPick{});
    copilots().begin_drag(copilot, quickview, pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) copilots().drag_to(pts[i]);
    copilots().end_drag();
    return transform_plist(drag_translation(pick, pts.front(), pts.back()), drag_angle(pick, pts.front(), pts.back()));
  });
  va::def("MODELER", "DRAG-RECORD", "()", [](const Args&) -> Values {
    std::vector<lisp::Ref> lines;
    for (const std::string& l : copilots().drag_record()) lines.emplace_back(lisp::string(l));
    return lisp::list(lines);
  });
}

StartupStep step("copilot", 46, [] {
  // The copilot a dialog shows; the dialogs bind it as their own variable.
  lisp::checked(lisp::eval_string("(defvar nx::polestar nil)", false), "copilot");
  register_copilot();
  register_running_drag();
  register_person();
});

}  // namespace
}  // namespace host
