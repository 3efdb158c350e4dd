// The registry of recorded panels and what a click on a control does.
#include "host/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "host/plugin/number_text.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/ui/display_tables.h"
#include "host/ui/ui_args.h"

namespace host {

// Holds panels as records under upper-cased names and carries out what a person does to them.
// Records refer to their parent and children by key, looked up at each use, so a record can be
// replaced under its key without touching its neighbours. Controls of every kind are created
// through place(). The person-side operations at the end first have control_of() check kind,
// enabled state and visibility, then change the record, and run the action last, so that the
// action sees the new state and may even destroy the control.
const char* kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::shell:
      return "Shell";
    case ControlKind::area:
      return "Area";
    case ControlKind::grid_area:
      return "Grid area";
    case ControlKind::label:
      return "Label";
    case ControlKind::toggle_button:
      return "Toggle";
    case ControlKind::push_button:
      return "Button";
    case ControlKind::text:
      return "Text";
    case ControlKind::range:
      return "Range";
    case ControlKind::table_window:
      return "Table window";
    case ControlKind::table_control:
      return "Table";
    case ControlKind::widget:
      return "Widget";
    case ControlKind::scale:
      return "Scale";
  }
  // Reached only by a value outside the enumeration. With no default label in the switch, a
  // compiler can warn when a new kind is not handled.
  return "Control";
}

Controls& controls() {
  // Never destroyed: the Refs it holds must not outlive the Lisp environment.
  static Controls* registry = new Controls();
  return *registry;
}

std::string Controls::key(const std::string& name) { return text::upper(name); }

Controls::Controls(const Controls& other) { *this = other; }

// Pointers and references to this registry's earlier controls are dead after an assignment, since
// every record is made anew.
Controls& Controls::operator=(const Controls& other) {
  // Without this test, clear() would empty the very map that is about to be copied.
  if (this == &other) return *this;
  controls_.clear();
  for (const auto& [key, control] : other.controls_) {
    auto copy = std::make_unique<Control>(*control);
    // Copying the Control copies only the shared pointer, and both registries would then change
    // one table. The copy gets a table state of its own.
    if (copy->table) copy->table = std::make_shared<DisplayTableState>(*copy->table);
    controls_.emplace(key, std::move(copy));
  }
  images_ = other.images_;
  return *this;
}

Control* Controls::find(const std::string& name) {
  // The const overload does the search. Casting const away is allowed because this overload is
  // only called on a non-const registry.
  return const_cast<Control*>(static_cast<const Controls*>(this)->find(name));
}

const Control* Controls::find(const std::string& name) const {
  std::string k = key(name);
  auto it = controls_.find(k);
  if (it != controls_.end()) return it->second.get();
  // A shell answers to its widget name too.
  if (k.size() > 3 && k.compare(k.size() - 3, 3, "-DS") == 0) {
    it = controls_.find(k.substr(0, k.size() - 3));
    if (it != controls_.end() && it->second->kind == ControlKind::shell) return it->second.get();
  }
  return nullptr;
}

Control& Controls::get(const std::string& call, const std::string& name) {
  Control* c = find(name);
  if (!c) ui_args::fail(call, "no control is named so", lisp::string(name));
  return *c;
}

// Puts a new record under the key, replacing any old one together with its contents. References to
// the old control are dead afterwards, and its title, actions and options are not carried over.
Control& Controls::place(ControlKind kind, const std::string& parent, const std::string& name) {
  std::string k = key(name);
  auto old = controls_.find(k);
  // The parent may be named by a shell's widget name; callers have checked it exists.
  Control* parent_control = parent.empty() ? nullptr : find(parent);
  // Taken from the parent's own name: a parent given as "MAIN-DS" is stored as "MAIN". The alias
  // would not do, because visible() and remove() look the parent key up directly in the map.
  std::string parent_key = parent_control ? key(parent_control->name) : std::string();
  int line = parent_control ? parent_control->current_line : 0;
  bool replaced_in_place = false;
  if (old != controls_.end()) {
    // Re-created under the same name: it keeps its place when it stays in the
    // same container, and loses whatever was inside it.
    Control& was = *old->second;
    replaced_in_place = was.parent == parent_key;
    if (replaced_in_place) line = was.line;
    // A copy, because each remove(child) erases that child from was.children while the loop runs.
    std::vector<std::string> inside = was.children;
    for (const std::string& child : inside) remove(child);
    // The control moves to another container, so the old one must drop the key or the control
    // would be listed in both.
    if (!replaced_in_place && !was.parent.empty()) {
      auto p = controls_.find(was.parent);
      if (p != controls_.end()) std::erase(p->second->children, k);
    }
  }
  auto c = std::make_unique<Control>();
  c->kind = kind;
  c->name = name;
  c->parent = parent_key;
  c->line = line;
  Control& made = *c;
  // This destroys the old record, if any. `made` stays valid because only the owning pointer
  // moves, not the Control itself.
  controls_[k] = std::move(c);
  // When replaced in place, the key still stands at its old index in the parent's list, and adding
  // it again would list the control twice.
  if (parent_control && !replaced_in_place) parent_control->children.push_back(k);
  return made;
}

Control& Controls::add_shell(const std::string& name, const std::string& title) {
  // Copied out now because place() destroys the old shell's record. Only these three values
  // survive; actions and options have to be set again by the caller.
  bool shown = false, pinned = false;
  lisp::Ref position;
  if (const Control* old = find(name); old && old->kind == ControlKind::shell) {
    shown = old->shown;
    pinned = old->pinned;
    position = old->position;
  }
  Control& shell = place(ControlKind::shell, "", name);
  shell.title = title;
  shell.shown = shown;
  shell.pinned = pinned;
  shell.position = position;
  add_area(ControlKind::area, name, name + "-AA");
  return *find(name);
}

Control& Controls::add_area(ControlKind kind, const std::string& parent, const std::string& name) {
  return place(kind, parent, name);
}

Control& Controls::add_control(ControlKind kind, const std::string& parent, const std::string& name) {
  return place(kind, parent, name);
}

Control& Controls::add_widget(ControlKind kind, const std::string& name) { return place(kind, "", name); }

// Affects only children placed from now on; those already there keep their line. An unknown area
// is ignored.
void Controls::new_line(const std::string& area) {
  Control* a = find(area);
  if (a) ++a->current_line;
}

// Takes the control's own name only. Unlike find(), it does not accept a shell's "NAME-DS".
bool Controls::remove(const std::string& name) {
  std::string k = key(name);
  auto it = controls_.find(k);
  if (it == controls_.end()) return false;
  // The children and the parent key are both copied: removing a child edits the live list, and the
  // parent is still needed once this record has been erased.
  std::vector<std::string> inside = it->second->children;
  std::string parent = it->second->parent;
  for (const std::string& child : inside) remove(child);
  controls_.erase(k);
  if (!parent.empty()) {
    auto p = controls_.find(parent);
    if (p != controls_.end()) std::erase(p->second->children, k);
  }
  return true;
}

std::vector<const Control*> Controls::all() const {
  std::vector<const Control*> out;
  for (const auto& [k, c] : controls_) out.push_back(c.get());
  return out;
}

// Walks up from the control to its outermost container. A hidden record on the way ends the walk,
// while `shown` is read only at the top and decides only for shells and table windows: a widget
// without a parent is visible even if it was never shown. A parent key without a record makes the
// control invisible.
bool Controls::visible(const std::string& name) const {
  const Control* c = find(name);
  while (c) {
    if (c->hidden) return false;
    if (c->parent.empty()) return c->shown || (c->kind != ControlKind::shell && c->kind != ControlKind::table_window);
    auto p = controls_.find(c->parent);
    c = p == controls_.end() ? nullptr : p->second.get();
  }
  return false;
}

// Clears `hidden` as well, since visible() tests that first. A NIL position keeps the one from
// before.
void Controls::show(Control& c, LAOBJ* position) {
  c.shown = true;
  c.hidden = false;
  if (!lisp::is_nil(position)) c.position = position;
}

bool Controls::hide(Control& c, bool ignore_pin) {
  // A shell the person pinned stays open until a caller insists.
  if (c.pinned && !ignore_pin) return false;
  // The position stays in the record, so a later show() without one finds it again.
  c.shown = false;
  return true;
}

const Image* Controls::find_image(const std::string& name) const {
  auto it = images_.find(key(name));
  return it == images_.end() ? nullptr : &it->second;
}

void Controls::clear() {
  controls_.clear();
  images_.clear();
  focus_.clear();
}

bool Controls::set_focus(const std::string& name) {
  const Control* c = find(name);
  if (!c || !c->enabled || !visible(name)) return false;
  // The key comes from the control's own name, so a shell focused as "NAME-DS" is stored under
  // "NAME".
  focus_ = key(c->name);
  return true;
}

// Visibility is tested at each reading because remove() and hide() leave focus_ alone. A control
// that is hidden and then shown again therefore has the focus back.
std::optional<std::string> Controls::focus() const {
  if (focus_.empty()) return std::nullopt;
  const Control* c = find(focus_);
  if (!c || !visible(focus_)) return std::nullopt;
  return c->name;
}

namespace {

// A scale's value as its slider shows it: with the scale's decimals ("4.00").
std::string scale_text(const Control& c) { return number_to_fixed_places(c.scale_value, c.decimal_points); }

// pick_range_item() compares against this same text, so an item can be picked by the words the
// panel shows for it.
std::string item_text(const RangeItem& item) {
  return item.title.empty() ? ui_args::value_text(item.value) : item.title;
}

}  // namespace

// Writes the control's own line, then its table rows, then its children one level deeper, each
// level indented by two spaces.
void Controls::describe_into(const Control& c, int depth, std::vector<std::string>& out) const {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += std::string(kind_name(c.kind)) + " " + c.name;
  if (!c.title.empty()) line += ": " + c.title;
  switch (c.kind) {
    case ControlKind::shell:
    case ControlKind::table_window:
      line += c.shown ? " (shown)" : " (not shown)";
      break;
    case ControlKind::label:
      if (!c.image.empty()) line += " [image " + c.image + "]";
      break;
    case ControlKind::toggle_button:
      line += c.set ? " [on]" : " [off]";
      break;
    case ControlKind::text:
      line += " [" + c.text + "]" + (c.editable ? "" : " (read only)");
      break;
    case ControlKind::scale:
      line += " [" + scale_text(c) + "]";
      break;
    case ControlKind::range: {
      line += " [";
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        std::string t = item_text(c.items[i]);
        // The selected item gets a star: items A, B, C with selected 1 give "[A | *B | C]". With
        // selected at -1 there is no star.
        line += (i ? " | " : "") + (static_cast<int>(i) == c.selected ? "*" + t : t);
      }
      line += "]";
      break;
    }
    default:
      break;
  }
  if (c.hidden) line += " (hidden)";
  if (!c.enabled) line += " (disabled)";
  out.push_back(line);
  if (c.table) {
    std::string pad(static_cast<std::size_t>(depth + 1) * 2, ' ');
    for (const std::string& row : describe_table_rows(c)) out.push_back(pad + row);
  }
  int last_line = -1;
  for (const std::string& k : c.children) {
    auto it = controls_.find(k);
    if (it == controls_.end()) continue;
    const Control& child = *it->second;
    if (last_line >= 0 && child.line != last_line)
      out.push_back(std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') + "--");
    last_line = child.line;
    describe_into(child, depth + 1, out);
  }
}

std::vector<std::string> Controls::describe(const std::string& name) const {
  std::vector<std::string> out;
  if (const Control* c = find(name)) describe_into(*c, 0, out);
  return out;
}

// ---------------------------------------------------------------- actions

lisp::Result run_action(LAOBJ* action, std::initializer_list<LAOBJ*> args) {
  // A NIL action succeeds with no values. A string answers itself, not whatever came of reading
  // it.
  lisp::Result r;
  if (lisp::is_nil(action)) {
    r.ok = true;
    return r;
  }
  if (lisp::is_string(action)) {
    // Holds the string while read_now() may run Lisp, so that it can still be answered afterwards.
    lisp::Ref text = action;
    input_buffer().put(lisp::to_utf8(action));
    input_buffer().read_now();
    r.ok = true;
    r.values.emplace_back(text);
    return r;
  }
  if (lisp::is_cons(action))
    r = lisp::eval(action);
  else
    r = lisp::apply(action, lisp::list(args));
  // Logged here and still answered as failed, so callers need not report the error again.
  if (!r.ok) message_log().add(MessageKind::error, r.error);
  return r;
}

lisp::Result run_action_as(InputBuffer::Act act, LAOBJ* action, std::initializer_list<LAOBJ*> args) {
  // An act without words (a control without a title) puts as typing does.
  if (act.event.empty()) return run_action(action, args);
  if (lisp::is_string(action)) {
    lisp::Ref text = action;
    // The act covers only put(). The earlier act is back before read_now(), so text that Lisp puts
    // during the reading is not credited to this press.
    InputBuffer::Act before = input_buffer().set_act(std::move(act));
    input_buffer().put(lisp::to_utf8(action));
    input_buffer().set_act(std::move(before));
    input_buffer().read_now();
    lisp::Result r;
    r.ok = true;
    r.values.emplace_back(text);
    return r;
  }
  // A function or a form may put text at any moment while it runs, so here the act stays set for
  // the whole run. Restoring the earlier act lets one action run inside another.
  InputBuffer::Act before = input_buffer().set_act(std::move(act));
  lisp::Result r = run_action(action, args);
  input_buffer().set_act(std::move(before));
  return r;
}

// The title "Edit" gives "Edit was pressed", "Edit" and "press Edit again". An empty title gives
// an empty act, which run_action_as() treats as plain typing.
InputBuffer::Act pressed(const std::string& title) {
  if (title.empty()) return {};
  return {title + " was pressed", title, "press " + title + " again"};
}

InputBuffer::Act chosen(const std::string& item) {
  if (item.empty()) return {};
  return {item + " was chosen", item, "choose " + item + " again"};
}

namespace {

// Refuses an unknown name, then a wrong kind, then a control that is disabled or not visible,
// which includes one inside a shell that is not shown. Callers change nothing before this, so a
// refused operation leaves the record as it was.
Control& control_of(const char* call, const std::string& name, std::initializer_list<ControlKind> kinds) {
  Control& c = controls().get(call, name);
  if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end())
    ui_args::fail(call, std::string("the control is a ") + kind_name(c.kind), lisp::string(name));
  if (!c.enabled || !controls().visible(name))
    ui_args::fail(call, "the control cannot be used now (hidden or disabled)", lisp::string(name));
  return c;
}

// The action to run, copied out of the record: the action may re-create or
// destroy the very control that runs it.
lisp::Ref action_of(const Control& c, const char* which) {
  auto it = c.actions.find(which);
  return it == c.actions.end() ? lisp::Ref() : it->second;
}

}  // namespace

lisp::Result press(const std::string& name) {
  Control& c = control_of("press", name, {ControlKind::push_button, ControlKind::toggle_button});
  if (c.kind == ControlKind::push_button) return run_action_as(pressed(c.title), action_of(c, "PUSHACTION"));
  // Flipped first, because the new state picks the action: a toggle that was off becomes on and
  // runs PUSHACTION, and the next press runs RELEASEACTION. A failing action does not flip it
  // back.
  c.set = !c.set;
  std::string title = c.title;
  return run_action_as(pressed(title), action_of(c, c.set ? "PUSHACTION" : "RELEASEACTION"));
}

// The action key is built from the button's name, so "ok" looks up "OKACTION". The shell is not
// closed here; that is left to the action.
lisp::Result press_shell_button(const std::string& shell, const std::string& which) {
  Control& c = control_of("press-shell-button", shell, {ControlKind::shell, ControlKind::widget});
  return run_action(action_of(c, (text::upper(which) + "ACTION").c_str()));
}

lisp::Result pick_range_item(const std::string& name, LAOBJ* item) {
  Control& c = control_of("pick-range-item", name, {ControlKind::range});
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    // An item matches by its Lisp value or, for a string, by its displayed text in any letter
    // case. The first match wins, so of two items with the same title the earlier one is picked.
    if (lisp::equal(c.items[i].value, item) ||
        (lisp::is_string(item) && text::equal_ignoring_case(item_text(c.items[i]), lisp::to_utf8(item)))) {
      c.selected = static_cast<int>(i);
      // Held apart from the record, because the action may rebuild the items while it is still
      // using its argument.
      lisp::Ref value = c.items[i].value;
      return run_action_as(chosen(item_text(c.items[i])), action_of(c, "SELECTIONACTION"), {value.get()});
    }
  }
  ui_args::fail("pick-range-item", "the range " + c.name + " has no such item", item);
}

lisp::Result enter_text(const std::string& name, const std::string& text) {
  Control& c = control_of("enter-text", name, {ControlKind::text});
  if (!c.editable) ui_args::fail("enter-text", "the text control is read only", lisp::string(name));
  // Stored before the action runs, since ENTERACTION gets no argument. The text stays even when
  // the action fails.
  c.text = text;
  return run_action(action_of(c, "ENTERACTION"));
}

lisp::Result drag_scale(const std::string& name, double value) {
  Control& c = control_of("drag-scale", name, {ControlKind::scale});
  // Clamping would not stop a NaN: its comparisons are all false, so it would end up in the
  // record.
  if (!std::isfinite(value)) ui_args::fail("drag-scale", "a slider stands at a finite number", lisp::real(value));
  double scale = std::pow(10.0, std::clamp(c.decimal_points, 0, 12));
  // With 2 decimals and ends 0 and 100, 3.14159 is scaled to 314.159, rounded to 314 and stored as
  // 3.14, while 250 is first cut to 100. Limiting the decimals to 0..12 keeps the factor between 1
  // and 1e12.
  c.scale_value = std::round(std::clamp(value, c.scale_minimum, c.scale_maximum) * scale) / scale;
  return run_action(action_of(c, "VALUECHANGEACTION"));
}

}  // namespace host
