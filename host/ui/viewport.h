// What the viewports show besides the model: point and polyline markers,
// the dialogs' feedback objects, 3D labels, persistent highlights, and per
// viewport the drawlist and the picking modes. Nothing is drawn: each item
// is a record with the state a person would see, listed by describe() for
// tests and the modeler. The 3D copilot and its quickviews are in copilot.h.
//
// Points are model coordinates (mm); the user's units never apply here.
// Colours are RGB reals 0..1.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/geometry/points.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"

namespace host {

using Rgb = Point3;

// A temporary marker started by host-start-point-feedback or
// host-start-polyline-feedback, alive until host-end-feedback.
struct Marker {
  std::uint64_t id = 0;
  bool polyline = false;
  std::vector<Point3> points;
  Rgb color{1, 1, 1};
};

// A dialog's feedback object (frame2::add-fback) and its named elements.
struct FeedbackElement {
  std::string name;
  std::vector<Point3> points;
};
struct FeedbackObject {
  std::uint64_t id = 0;
  bool all_ports = false, permanent = false;
  std::vector<FeedbackElement> elements;
};

// A 3D label: its texts, anchored on an item at a position.
struct Label {
  std::uint64_t id = 0;
  std::vector<std::string> texts;
  lisp::Ref item, transform;
  Point3 position{};
  std::optional<Rgb> color;
  std::optional<double> size;  // nothing: the host's default size
  lisp::Ref text_disp_mode;    // a keyword, or NIL for the default
  bool in_view = false;
};

// A persistently highlighted entity (selection path and item).
struct Highlight {
  lisp::Ref path, item;
  std::optional<Rgb> color;  // nothing: the host's highlight colour
};

// One viewport window. Every item of the model is on its drawlist unless
// removed from it, so parts made later show at once.
struct ViewportWindow {
  std::string name;
  std::set<Path> removed;
};

struct RedrawCounts {
  int requested = 0;       // host-request-redraw-vp: redrawn when the command ends
  int immediate = 0;       // host-redraw-vp
  int screen_updates = 0;  // update-screen
};

class Viewports {
 public:
  Viewports();

  // ------------------------------------------------------------ markers
  std::uint64_t start_point(const Point3& p, const Rgb& color);
  std::uint64_t start_polyline(std::vector<Point3> points, const Rgb& color);
  // False when the marker was ended already (or never existed).
  bool end(std::uint64_t id);
  const Marker* marker(std::uint64_t id) const;
  const std::vector<Marker>& markers() const { return markers_; }

  RedrawCounts& redraws() { return redraws_; }
  const RedrawCounts& redraws() const { return redraws_; }

  // ------------------------------------------------------------ feedback objects
  std::uint64_t add_feedback(bool all_ports, bool permanent);
  FeedbackObject* feedback(std::uint64_t id);
  bool delete_feedback(std::uint64_t id);
  const std::vector<FeedbackObject>& feedbacks() const { return feedbacks_; }

  // ------------------------------------------------------------ labels
  std::uint64_t add_label(Label label);
  Label* label(std::uint64_t id);
  bool delete_label(std::uint64_t id);
  const std::vector<Label>& labels() const { return labels_; }

  // ------------------------------------------------------------ highlights
  // Highlighting an entity that is highlighted already changes its colour.
  void highlight(LAOBJ* path, LAOBJ* item, std::optional<Rgb> color);
  bool unhighlight(LAOBJ* path, LAOBJ* item);
  void clear_highlights() { highlights_.clear(); }
  bool highlighted(LAOBJ* path, LAOBJ* item) const;
  const std::vector<Highlight>& highlights() const { return highlights_; }

  // ------------------------------------------------------------ viewports, drawlists, picking
  const std::vector<ViewportWindow>& windows() const { return windows_; }
  const std::string& current() const { return current_; }
  ViewportWindow* window(const std::string& name);  // by name, any letter case
  // Opens another viewport window (a person's act); answers false when one of
  // that name is open already.
  bool open(const std::string& name);
  bool on_drawlist(const ViewportWindow& vp, const Path& item) const;
  // with_workplanes: the workplanes under the item go (or come back) too.
  void remove_from_drawlist(ViewportWindow& vp, const Path& item, bool with_workplanes);
  void add_to_drawlist(ViewportWindow& vp, const Path& item, bool with_workplanes);
  // Part vertices shown by frame2::prim-show-part-vertices.
  void show_part_vertices(const Path& part, bool on);
  const std::set<Path>& parts_with_vertices() const { return shown_vertices_; }

  // Front-first picking per category (:catch ...); on unless set.
  LAOBJ* front_first(LAOBJ* category) const;
  void set_front_first(LAOBJ* category, LAOBJ* mode);

  // ------------------------------------------------------------ listing
  // Lines a person reads: sections "viewports", "markers", "feedback",
  // "labels", "highlights", "redraws" (empty section = all of them).
  std::vector<std::string> describe(const std::string& section = {}) const;

  // Back to one empty viewport: no markers, feedback, labels, highlights.
  void clear();

 private:
  std::optional<std::size_t> find_highlight(LAOBJ* path, LAOBJ* item) const;

  std::uint64_t next_id_ = 1;  // shared by markers, feedback objects and labels: a stale id never names a later item
  std::vector<Marker> markers_;
  std::vector<FeedbackObject> feedbacks_;
  std::vector<Label> labels_;
  std::vector<Highlight> highlights_;
  std::vector<ViewportWindow> windows_;
  std::string current_;
  std::set<Path> shown_vertices_;
  std::map<std::string, lisp::Ref> front_first_;  // category name -> mode
  RedrawCounts redraws_;
};

Viewports& viewports();

// Texts of a number (6 decimals at most), a point "(x,y,z)" and a colour
// "#RRGGBB", as the listings print them.
std::string number_text(double v);
std::string point_text(const Point3& p);
std::string color_text(const Rgb& c);
// What a person sees for an item: its pathname, "<pathname> edge 3" for an
// entity, or the printed value of anything the model does not know.
std::string item_text(LAOBJ* item, LAOBJ* path = nullptr);

}  // namespace host
