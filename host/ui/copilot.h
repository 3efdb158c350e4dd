// The 3D copilot (the host's manipulator, "polestar") and the quickviews that
// follow its drags. A copilot is a record of its origin, its components
// (translation axes and rotation rings) and its pick token; a person's click
// on one component queues the token in the input buffer and fixes the pick
// (mode, position, direction) that the drag then uses. A drag is a sequence
// of positions: the first is where the copilot was grabbed, each later one
// moves it; the drag's quickview hook is called with :create, :update per
// move and :destroy, and answers the drag's translation or angle meanwhile.
//
// All positions are model coordinates (mm).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry/points.h"
#include "host/lisp/bridge.h"

namespace host {

enum class ComponentType { line, disc };

struct CopilotComponent {
  ComponentType type = ComponentType::line;
  Point3 origin{};
  Point3 dir{};  // a translation axis (line) or the axis of a ring (disc); never null
};

enum class PickMode { none, linear, planar, circular };

struct CopilotPick {
  PickMode mode = PickMode::none;
  Point3 pos{};
  Point3 dir{};  // the axis (linear), the plane's normal (planar), the ring's axis (circular)
};

struct Copilot {
  std::uint64_t id = 0;
  lisp::Ref handle;  // what Lisp holds for it (set by the Lisp layer)
  Point3 origin{};
  std::string pick_token;
  bool forward_picking = false;
  std::vector<CopilotComponent> components;
  std::optional<CopilotPick> pick;  // the last click on it
};

struct Quickview {
  std::uint64_t id = 0;
  lisp::Ref hook;    // called (action quickview extra)
  lisp::Ref handle;  // what Lisp holds for it (set by the Lisp layer)
  Point3 translation{};
  double angle = 0;
  int updates = 0;  // :update calls of the current or last drag
};

class Copilots {
 public:
  std::uint64_t create(Point3 origin, std::string pick_token, bool forward_picking,
                       std::vector<CopilotComponent> components);
  bool remove(std::uint64_t id);
  void clear();  // every copilot goes (a drag on one ends)
  Copilot* find(std::uint64_t id);
  const std::vector<Copilot>& all() const { return copilots_; }
  // The copilot a person sees last made, if any.
  Copilot* newest();

  // A click on components[index] (translation axis or ring), or on the plane
  // of two translation axes (planar). Queues the pick token unless picking is
  // not forwarded. Throws lisp::Error for a component the copilot lacks.
  void click(Copilot& c, std::size_t index, std::optional<std::size_t> second = std::nullopt);

  std::uint64_t create_quickview(LAOBJ* hook);
  // Ends a drag that runs on the quickview first (:destroy), then forgets it.
  bool destroy_quickview(std::uint64_t id);
  Quickview* quickview(std::uint64_t id);
  Quickview* newest_quickview();
  const std::vector<Quickview>& quickviews() const { return quickviews_; }

  // The drag. begin_drag ends any drag still running; the quickview may be
  // absent (0): the copilot is then dragged with nothing following it.
  // A hook that fails is reported in the message log; the drag goes on.
  void begin_drag(std::uint64_t copilot, std::uint64_t quickview, const Point3& grabbed);
  void drag_to(const Point3& position);
  void end_drag();
  bool dragging() const { return drag_.has_value(); }
  // The transformation of the running (or last) drag of a quickview.
  const Quickview* drag_quickview() const;

  std::vector<std::string> describe() const;

  // What a person saw of the last drag: one line per step (the grab, each
  // move, the release) naming the polylines and feedback elements the
  // viewport showed right after it, so a dialog's rubber band is seen during the drag and gone after.
  const std::vector<std::string>& drag_record() const { return drag_record_; }
  // Calls the running drag's quickview hook as the drag would call it (false,
  // and no call, when no drag runs): what a dialog's feedback hook uses to
  // end or collect the drag's band on the dialog whose drag is running.
  bool call_running_hook(const char* action);

 private:
  struct Drag {
    std::uint64_t copilot = 0, quickview = 0;
    Point3 grabbed{};
    CopilotPick pick;
  };
  void call_hook(std::uint64_t quickview, const char* action);
  void record(const char* step);

  std::uint64_t next_id_ = 1;
  std::vector<Copilot> copilots_;
  std::vector<Quickview> quickviews_;
  std::optional<Drag> drag_;
  std::vector<std::string> drag_record_;
};

Copilots& copilots();

// The standard components of a copilot for an element picked at a point:
// for an edge, translation axes along its tangent there and two directions
// across it with rings about those two; for anything else the model axes with
// a ring about each.
std::vector<CopilotComponent> classic_components(LAOBJ* element, const Point3& at);

// The translation (linear, planar) or angle (circular) of moving the grab
// point `from` to `to` under a pick.
Point3 drag_translation(const CopilotPick& pick, const Point3& from, const Point3& to);
double drag_angle(const CopilotPick& pick, const Point3& from, const Point3& to);

}  // namespace host
