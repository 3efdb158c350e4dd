// The records behind the viewports: markers, feedback objects, labels,
// highlights, drawlists and picking modes, and their listing.
#include "host/ui/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/model/items.h"
#include "host/plugin/number_text.h"
#include "host/plugin/text.h"
#include "host/tables/numbers.h"
#include "host/ui/ui_args.h"

namespace host {
namespace {

// Keeps, as plain records, what the viewports show on top of the model, and turns those records
// into lines of text. The methods that start or add something hand out a number from one shared
// counter, and the lookup and removal methods take that number back; highlights have no number and
// are found by comparing path and item, partly through Lisp calls. A drawlist stores only what was
// taken off it, so an empty set means that everything shows. describe() reads the same records
// without changing them, and viewports() gives callers one shared instance.
constexpr const char* kDefaultViewport = "VP1";

template <typename T>
auto find_id(std::vector<T>& items, std::uint64_t id) {
  // Gives end() when no record has the id, so callers must compare before they dereference or
  // erase.
  return std::find_if(items.begin(), items.end(), [id](const T& x) { return x.id == id; });
}

// Whether two items name one entity: the same handle, or the model's (or the
// geometry's) identity of entities for handles made apart.
bool same_item(LAOBJ* a, LAOBJ* b) {
  // Identical handles are settled here, without a call into Lisp.
  if (lisp::eq(a, b)) return true;
  for (const char* name : {"SAME-ENTITY", "SAME-ENTITY-PTR"}) {
    // A call that fails counts like a NIL answer, so a predicate that rejects these handles still
    // leaves the other one to decide.
    lisp::Result r = lisp::call(lisp::symbol(name, "CUST_FEAT"), {a, b});
    if (r.ok && !lisp::is_nil(r.value())) return true;
  }
  return false;
}

std::string points_text(const std::vector<Point3>& points) {
  std::string s;
  // The space goes before each point except the first, so an empty list gives an empty string.
  for (const Point3& p : points) s += (s.empty() ? "" : " ") + point_text(p);
  return s;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string number_text(double v) { return number_as_read(v, 6); }

std::string point_text(const Point3& p) {
  return "(" + number_text(p[0]) + "," + number_text(p[1]) + "," + number_text(p[2]) + ")";
}

std::string color_text(const Rgb& c) {
  char buf[16];
  // Clamping first keeps each channel within two hex digits, so the text is seven characters long.
  // A channel of 0.5 gives 127.5, which rounds to 128 and prints as 80.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c[0]), byte(c[1]), byte(c[2]));
  return buf;
}

std::string item_text(LAOBJ* item, LAOBJ* path) {
  std::optional<ResolvedItem> r;
  try {
    r = resolve_item(item, "viewport", Missing::nil, true);
  } catch (const lisp::Error&) {
    r.reset();  // not a model item: printed below
  }
  if (!r) return lisp::prin1(item);
  // A given path that can be read replaces the resolved one, so a highlight is listed under the
  // path stored with it.
  Path where = r->target.path;
  if (path && !lisp::is_nil(path))
    if (std::optional<Path> p = path_of_list(path)) where = *p;
  // Without a path there is no pathname to show, so the printed Lisp value takes its place; an
  // entity's type and number are still added after it.
  std::string text = where.empty() ? lisp::prin1(item) : model().pathname(where);
  if (r->target.entity)
    text += " " + text::lower(lisp::symbol_name(seltype_keyword(r->type))) + " " + std::to_string(*r->target.entity);
  return text;
}

// Goes through clear() so that a new object and a cleared one both have the default viewport open
// and current.
Viewports::Viewports() { clear(); }

// ------------------------------------------------------------------ markers

std::uint64_t Viewports::start_point(const Point3& p, const Rgb& color) {
  // The record takes the counter's present value and the return advances it afterwards, so the
  // caller gets the id that was stored.
  markers_.push_back({next_id_, false, {p}, color});
  return next_id_++;
}

std::uint64_t Viewports::start_polyline(std::vector<Point3> points, const Rgb& color) {
  markers_.push_back({next_id_, true, std::move(points), color});
  return next_id_++;
}

bool Viewports::end(std::uint64_t id) {
  auto it = find_id(markers_, id);
  if (it == markers_.end()) return false;
  markers_.erase(it);
  return true;
}

const Marker* Viewports::marker(std::uint64_t id) const {
  auto it = std::find_if(markers_.begin(), markers_.end(), [id](const Marker& m) { return m.id == id; });
  return it == markers_.end() ? nullptr : &*it;
}

// ------------------------------------------------------------------ feedback objects

std::uint64_t Viewports::add_feedback(bool all_ports, bool permanent) {
  feedbacks_.push_back({next_id_, all_ports, permanent, {}});
  return next_id_++;
}

// The pointer leads into the vector, so it is good only until the next add_feedback(),
// delete_feedback() or clear(). Pointers from marker() and label() are bound to their own lists in
// the same way.
FeedbackObject* Viewports::feedback(std::uint64_t id) {
  auto it = find_id(feedbacks_, id);
  return it == feedbacks_.end() ? nullptr : &*it;
}

bool Viewports::delete_feedback(std::uint64_t id) {
  auto it = find_id(feedbacks_, id);
  if (it == feedbacks_.end()) return false;
  feedbacks_.erase(it);
  return true;
}

// ------------------------------------------------------------------ labels

std::uint64_t Viewports::add_label(Label label) {
  // Overwrites whatever id the caller left in the label, so that it comes from the shared counter.
  label.id = next_id_++;
  labels_.push_back(std::move(label));
  return labels_.back().id;
}

Label* Viewports::label(std::uint64_t id) {
  auto it = find_id(labels_, id);
  return it == labels_.end() ? nullptr : &*it;
}

bool Viewports::delete_label(std::uint64_t id) {
  auto it = find_id(labels_, id);
  if (it == labels_.end()) return false;
  labels_.erase(it);
  return true;
}

// ------------------------------------------------------------------ highlights

// The identity test calls Lisp, which may change anything: the lists are
// walked by index and looked at again after each call.
std::optional<std::size_t> Viewports::find_highlight(LAOBJ* path, LAOBJ* item) const {
  for (std::size_t i = 0; i < highlights_.size(); ++i) {
    // Local Refs are used for the comparison, not references into the vector, because the Lisp
    // calls may lead to the record being moved or erased.
    lisp::Ref p = highlights_[i].path, x = highlights_[i].item;
    // The size is tested last, after the Lisp calls, because the list may have shrunk meanwhile;
    // highlight() and unhighlight() use the index without a check of their own.
    if (lisp::equal(p, path) && same_item(x, item) && i < highlights_.size()) return i;
  }
  return std::nullopt;
}

void Viewports::highlight(LAOBJ* path, LAOBJ* item, std::optional<Rgb> color) {
  // An existing record has its colour replaced even when none is given, which puts it back to the
  // host's highlight colour.
  if (std::optional<std::size_t> i = find_highlight(path, item))
    highlights_[*i].color = color;
  else
    highlights_.push_back({lisp::Ref(path), lisp::Ref(item), color});
}

bool Viewports::unhighlight(LAOBJ* path, LAOBJ* item) {
  std::optional<std::size_t> i = find_highlight(path, item);
  if (!i) return false;
  highlights_.erase(highlights_.begin() + static_cast<std::ptrdiff_t>(*i));
  return true;
}

bool Viewports::highlighted(LAOBJ* path, LAOBJ* item) const { return find_highlight(path, item).has_value(); }

// ------------------------------------------------------------------ viewports and drawlists

ViewportWindow* Viewports::window(const std::string& name) {
  for (ViewportWindow& w : windows_)
    if (text::equal_ignoring_case(w.name, name)) return &w;
  return nullptr;
}

bool Viewports::open(const std::string& name) {
  // The lookup ignores letter case, so "vp1" is refused while "VP1" is open. A successful open
  // leaves the current viewport as it was, but may move the windows and so invalidate pointers got
  // from window().
  if (window(name)) return false;
  windows_.push_back({name, {}});
  return true;
}

// Tests this exact path only: an item whose parent was removed still counts as on the drawlist
// unless it was removed itself.
bool Viewports::on_drawlist(const ViewportWindow& vp, const Path& item) const { return !vp.removed.count(item); }

namespace {
// The item and, when asked, every workplane below it.
std::vector<Path> drawlist_items(const Path& item, bool with_workplanes) {
  // The item itself is listed first whatever its kind; the workplane test applies only to what
  // lies below it.
  std::vector<Path> out{item};
  if (!with_workplanes) return out;
  // Walks the tree with a stack instead of recursion. Children of each visited item are followed,
  // not just those of workplanes, so a workplane nested under another kind of item is found too.
  std::vector<Path> todo = model().children(item);
  while (!todo.empty()) {
    Path p = todo.back();
    todo.pop_back();
    if (model().contents_of(p).kind == ContentsKind::workplane) out.push_back(p);
    for (Path& c : model().children(p)) todo.push_back(std::move(c));
  }
  return out;
}
}  // namespace

void Viewports::remove_from_drawlist(ViewportWindow& vp, const Path& item, bool with_workplanes) {
  for (Path& p : drawlist_items(item, with_workplanes)) vp.removed.insert(std::move(p));
}

void Viewports::add_to_drawlist(ViewportWindow& vp, const Path& item, bool with_workplanes) {
  // Erasing a path that is not in the set does nothing, so items already on the drawlist may be
  // added again.
  for (const Path& p : drawlist_items(item, with_workplanes)) vp.removed.erase(p);
}

void Viewports::show_part_vertices(const Path& part, bool on) {
  if (on)
    shown_vertices_.insert(part);
  else
    shown_vertices_.erase(part);
}

LAOBJ* Viewports::front_first(LAOBJ* category) const {
  // The key is the symbol's name alone, so symbols of the same name from different packages share
  // one mode.
  auto it = front_first_.find(lisp::symbol_name(category));
  return it == front_first_.end() ? lisp::t() : it->second.get();
}

void Viewports::set_front_first(LAOBJ* category, LAOBJ* mode) { front_first_[lisp::symbol_name(category)] = mode; }

// ------------------------------------------------------------------ listing

std::vector<std::string> Viewports::describe(const std::string& section) const {
  std::vector<std::string> out;
  // An unknown section name matches no block below, and the result is then an empty list.
  auto wanted = [&](const char* s) { return section.empty() || section == s; };
  if (wanted("viewports")) {
    for (const ViewportWindow& w : windows_) {
      std::string line = "Viewport " + w.name + (w.name == current_ ? " (current)" : "");
      std::vector<std::string> hidden;
      // Paths the model no longer knows stay in the set but are left out here, since they have no
      // pathname to print.
      for (const Path& p : w.removed)
        if (model().is_valid(p)) hidden.push_back(model().pathname(p));
      std::sort(hidden.begin(), hidden.end());
      // The first name brings the heading and later ones a comma: with A and B hidden, VP1 reads
      // "Viewport VP1 (current): off the drawlist A, B".
      for (std::size_t i = 0; i < hidden.size(); ++i) line += (i ? ", " : ": off the drawlist ") + hidden[i];
      out.push_back(line);
    }
    std::string picking = "Front-first picking:";
    // Says "on" alone when no category was set, matching the T that front_first() gives for an
    // unset one.
    if (front_first_.empty()) picking += " on";
    for (const auto& [category, mode] : front_first_)
      picking += " :" + category + " " +
                 (lisp::is_nil(mode)          ? "off"
                  : lisp::eq(mode, lisp::t()) ? "on"
                                              : lisp::prin1(mode));
    out.push_back(picking);
    for (const Path& p : shown_vertices_)
      if (model().is_valid(p)) out.push_back("Vertices shown: " + model().pathname(p));
  }
  if (wanted("markers"))
    for (const Marker& m : markers_)
      out.push_back(std::string(m.polyline ? "Polyline " : "Point ") + std::to_string(m.id) + " " +
                    color_text(m.color) + ": " + points_text(m.points));
  if (wanted("feedback"))
    for (const FeedbackObject& f : feedbacks_) {
      out.push_back("Feedback " + std::to_string(f.id) + (f.permanent ? " permanent" : "") +
                    (f.all_ports ? " all-ports" : "") + (f.elements.empty() ? " (empty)" : ""));
      for (const FeedbackElement& e : f.elements)
        out.push_back("  Polyline " + in_quotes(e.name) + ": " + points_text(e.points));
    }
  if (wanted("labels"))
    for (const Label& l : labels_) {
      std::string texts;
      for (const std::string& t : l.texts) texts += (texts.empty() ? "" : " ") + in_quotes(t);
      std::string line =
          "Label " + std::to_string(l.id) + " " + texts + " at " + point_text(l.position) + " on " + item_text(l.item);
      // Colour, size, text mode and the in-view flag are printed only when set, so a label with
      // defaults ends after its item.
      if (l.color) line += " colour " + color_text(*l.color);
      if (l.size) line += " size " + number_text(*l.size);
      if (!lisp::is_nil(l.text_disp_mode)) line += " text " + lisp::prin1(l.text_disp_mode);
      if (l.in_view) line += " in-view";
      out.push_back(line);
    }
  if (wanted("highlights"))
    for (const Highlight& h : highlights_)
      out.push_back("Highlight " + item_text(h.item, h.path) + (h.color ? " " + color_text(*h.color) : ""));
  if (wanted("redraws"))
    out.push_back("Redraws: requested " + std::to_string(redraws_.requested) + ", immediate " +
                  std::to_string(redraws_.immediate) + ", screen updates " + std::to_string(redraws_.screen_updates));
  return out;
}

void Viewports::clear() {
  // The id counter is left running on purpose of uniqueness: restarting it would let a handle from
  // before the clear match a record made later.
  markers_.clear();
  feedbacks_.clear();
  labels_.clear();
  highlights_.clear();
  windows_ = {{kDefaultViewport, {}}};
  current_ = kDefaultViewport;
  shown_vertices_.clear();
  front_first_.clear();
  redraws_ = {};
}

Viewports& viewports() {
  // Never destroyed: the Refs it holds must not outlive the Lisp environment.
  static Viewports* v = new Viewports();
  return *v;
}

}  // namespace host
