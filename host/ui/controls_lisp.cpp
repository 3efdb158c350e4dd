// The Lisp names of dialog shells, grid areas, controls and images (package
// OLI), and the person's side of them for scripts and tests (package
// MODELER: panel listings, pressing, picking, typing, dragging a slider).
#include <cstring>

#include "host/plugin/text.h"
#include "host/runtime/startup.h"
#include "host/ui/controls.h"
#include "host/ui/display_tables.h"
#include "host/ui/ui_args.h"

namespace host {
namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;

LAOBJ* truth(bool b) { return b ? lisp::t() : lisp::nil(); }

// The keywords a &key function was given, as a plist, for inspection.
LAOBJ* given(const Args& a, std::initializer_list<const char*> keys) {
  // A key counts when it was passed, even with NIL, so an explicit :title nil is kept as (:TITLE
  // NIL) while an omitted title leaves no trace. The order is that of keys, not of the call.
  std::vector<lisp::Ref> plist;
  for (const char* k : keys)
    if (a.supplied(k)) {
      plist.emplace_back(lisp::keyword(text::upper(k)));
      plist.emplace_back(a[k]);
    }
  return lisp::list(plist);
}

// A container a grid area or a control can go into.
Control& container(const Args& a, const std::string& name) {
  // Works by exclusion: a kind not listed here is accepted as a parent, so a new kind of leaf
  // control has to be added to this test. Otherwise areas and controls could be put inside it.
  Control* c = controls().find(name);
  if (!c || c->kind == ControlKind::label || c->kind == ControlKind::toggle_button ||
      c->kind == ControlKind::push_button || c->kind == ControlKind::text || c->kind == ControlKind::range ||
      c->kind == ControlKind::table_control || c->kind == ControlKind::scale)
    ua::fail(a, "no shell or area is named so", lisp::string(name));
  return *c;
}

// The look keywords that the label, toggle, push button, text and range creators share. Each of
// them adds its own through with(), and control_options hands the sum to ua::options as the
// allowed set.
const std::initializer_list<const char*> kLook = {
    "X", "Y", "WIDTH", "HEIGHT", "TITLE", "ALIGNMENT", "FOREGROUND", "BACKGROUND", "TITLEFOREGROUND", "TOOLTIP"};

std::vector<const char*> with(std::initializer_list<const char*> more) {
  std::vector<const char*> all(kLook);
  all.insert(all.end(), more);
  return all;
}

// The creators take &rest instead of &key, so Lisp itself does no keyword checking for them; the
// allowed list passed on here is what the check has to go by.
ua::Options control_options(const Args& a, const std::vector<const char*>& allowed) {
  return ua::options(a, a.rest(), allowed);
}

// Creates a control of kind in the area named by the second argument.
Control& new_control(const Args& a, ControlKind kind, const ua::Options& o) {
  // Expects the parameters name and area in a. The names, the container and the title are checked
  // before add_control, so a call that fails on one of them leaves no half-made control behind.
  std::string name = ua::name(a, a["name"], "the control name");
  std::string area = ua::name(a, a["area"], "the area name");
  container(a, area);
  std::string title = ua::text(a, o.get("TITLE"), "the title");
  Control& c = controls().add_control(kind, area, name);
  c.options = o.plist;
  c.title = title;
  return c;
}

void set_action(Control& c, const char* which, LAOBJ* action) {
  // NIL takes the entry out, so a cleared action looks the same as one never set and lookups need
  // only compare with end(). Setting an action again replaces the earlier one.
  if (lisp::is_nil(action))
    c.actions.erase(which);
  else
    c.actions[which] = action;
}

// When a person's act fails, the script gets NIL and no Lisp error, so NIL can mean either a
// failure or an act that returned NIL.
Values person(const lisp::Result& r) { return r.ok ? r.value() : lisp::nil(); }

// The previous definition of a name another area may also define (the
// module controller's toggle buttons); calls that are not about a panel
// control go to it.
lisp::Ref* previous_definition(const char* name) {
  // Must run before the defun that replaces the name; afterwards SYMBOL-FUNCTION would return the
  // new function, which would then pass calls on to itself. An unbound name gives nullptr: there
  // is nothing to pass on to.
  LAOBJ* symbol = lisp::symbol(name, "OLI");
  lisp::Result bound = lisp::call(lisp::symbol("FBOUNDP", "COMMON-LISP"), {symbol});
  if (!bound.ok || lisp::is_nil(bound.value())) return nullptr;
  lisp::Result f = lisp::call(lisp::symbol("SYMBOL-FUNCTION", "COMMON-LISP"), {symbol});
  return f.ok ? new lisp::Ref(f.value()) : nullptr;  // kept for the process's life
}

// One body serves both setters: on is the state to store, and it also chooses which action runs,
// PUSHACTION when true and RELEASEACTION when false.
void define_toggle_setter(const char* lisp_name, bool on) {
  lisp::Ref* previous = previous_definition(lisp_name);
  lisp::defun("OLI", lisp_name, "(button &rest options)", [on, previous](const Args& a) -> Values {
    // A panel toggle is named; any other button (the module controller's)
    // belongs to the definition made before this one.
    std::optional<std::string> n = ua::name_if(a["button"]);
    if (!n && previous) {
      // The first argument is put back in front of the rest, so the earlier definition gets the
      // call as it was made, with its keywords unchecked here.
      return lisp::checked(lisp::apply(*previous, lisp::cons(a["button"], a.rest()))).value();
    }
    Control* c = n ? controls().find(*n) : nullptr;
    if (!c || c->kind != ControlKind::toggle_button) ua::fail(a, "no toggle button is named so", a["button"]);
    LAOBJ* rest = a.rest();
    if (lisp::length(rest) % 2 != 0) ua::fail(a, "the keyword arguments must come in pairs", rest);
    // Only the even positions are keys: for (:callaction nil) the loop looks at index 0 and leaves
    // the value at 1. The pair check above keeps a last key from standing without a value.
    for (std::size_t i = 0; i < lisp::length(rest); i += 2)
      if (!lisp::eq(lisp::nth(rest, i), lisp::keyword("CALLACTION")))
        ua::fail(a, "unknown keyword", lisp::nth(rest, i));
    // Leaving :callaction out means the action runs; only an explicit NIL suppresses it.
    // HOST-SET-TOGGLEBUTTON with :callaction nil thus sets the button silently.
    bool call = !lisp::plist_has(rest, lisp::keyword("CALLACTION")) ||
                !lisp::is_nil(lisp::plist_get(rest, lisp::keyword("CALLACTION")));
    // The state is stored before the action runs, so an action that asks HOST-TOGGLEBUTTON-SET-P
    // reads the new value. The action runs even if the button already stood in this state.
    c->set = on;
    if (call) {
      auto it = c->actions.find(on ? "PUSHACTION" : "RELEASEACTION");
      // A Ref of its own is held while the action runs, because the action may replace or clear
      // its own entry in the map.
      lisp::Ref action = it == c->actions.end() ? lisp::Ref() : it->second;
      run_action(action);
    }
    return lisp::t();
  });
}

// Range items: a value, or (value :title text).
std::vector<RangeItem> range_items(const Args& a, LAOBJ* range) {
  // Callers build the list before they change or create a control, so a range that is refused
  // leaves the controls as they were.
  ua::list(a, range, "the range");
  std::vector<RangeItem> items;
  for (const lisp::Ref& item : lisp::to_vector(range)) {
    RangeItem r;
    // Only a list with :TITLE in second place is split: (5 :title "Five") gives the value 5 and
    // the title Five, while (5 6) stays whole as the value.
    if (lisp::is_cons(item) && lisp::eq(lisp::nth(item, 1), lisp::keyword("TITLE"))) {
      r.value = lisp::car(item);
      r.title = ua::text(a, lisp::nth(item, 2), "a range item's title");
    } else {
      r.value = item;
    }
    items.push_back(std::move(r));
  }
  return items;
}

void register_shells() {
  lisp::defun(
      "OLI", "HOST-CREATE-DIALOG-SHELL", "(name &key title bottomline okaction cancelaction helpaction background)",
      [](const Args& a) -> Values {
        std::string name = ua::name(a, a["name"], "the shell name");
        std::string title = ua::text(a, a["title"], "the title");
        for (const char* k : {"okaction", "cancelaction", "helpaction"}) ua::action(a, a[k], k);
        Control& shell = controls().add_shell(name, title);
        // Actions stand both here, as they were given, and in the actions map.
        // HOST-SET-CONTROL-ACTION later changes only the map, so options tell how the shell was
        // made, not what its buttons do now.
        shell.options = given(a, {"title", "bottomline", "okaction", "cancelaction", "helpaction", "background"});
        set_action(shell, "OKACTION", a["okaction"]);
        set_action(shell, "CANCELACTION", a["cancelaction"]);
        set_action(shell, "HELPACTION", a["helpaction"]);
        return lisp::string(name);
      });
  lisp::defun("OLI", "HOST-SHOW-DIALOG-SHELL", "(name &key position)", [](const Args& a) -> Values {
    std::string name = ua::name(a, a["name"], "the shell name");
    Control* c = controls().find(name);
    // Unlike hiding, showing needs an existing shell; a control or area of that name is refused
    // too.
    if (!c || c->kind != ControlKind::shell) ua::fail(a, "no dialog shell is named so", a["name"]);
    controls().show(*c, a["position"]);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-HIDE-DIALOG-SHELL", "(name &key ignorepin)", [](const Args& a) -> Values {
    std::string name = ua::name(a, a["name"], "the shell name");
    Control* c = controls().find(name);
    if (!c || c->kind != ControlKind::shell) return lisp::nil();  // hiding what is not there changes nothing
    return truth(controls().hide(*c, !lisp::is_nil(a["ignorepin"])));
  });
  lisp::defun("OLI", "HOST-CONTROL-VISIBLE-P", "(name)", [](const Args& a) -> Values {
    // A value that is no name counts as not visible, so this predicate answers NIL where its
    // neighbours raise an error.
    std::optional<std::string> n = ua::name_if(a["name"]);
    return truth(n && controls().visible(*n));
  });
}

void register_areas() {
  lisp::defun("OLI", "HOST-APPEND-GRID-AREA",
              "(parent name &key frame title width height spacing margin cellsize titleforeground foreground "
              "background)",
              [](const Args& a) -> Values {
                std::string parent = ua::name(a, a["parent"], "the parent name");
                std::string name = ua::name(a, a["name"], "the grid area name");
                container(a, parent);
                std::string title = ua::text(a, a["title"], "the title");
                // The numbers are only checked here; the values travel on in options as the caller
                // gave them.
                for (const char* k : {"width", "height", "spacing", "margin"}) ua::number(a, a[k], k);
                Control& g = controls().add_area(ControlKind::grid_area, parent, name);
                g.title = title;
                g.options = given(a, {"frame", "title", "width", "height", "spacing", "margin", "cellsize",
                                      "titleforeground", "foreground", "background"});
                return lisp::string(name);
              });
  lisp::defun("OLI", "HOST-APPEND-NEWLINE", "(parent)", [](const Args& a) -> Values {
    std::string parent = ua::name(a, a["parent"], "the parent name");
    container(a, parent);
    controls().new_line(parent);
    return lisp::t();
  });
}

void register_controls() {
  lisp::defun("OLI", "HOST-CREATE-LABEL-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o = control_options(a, with({"IMAGE"}));
    std::string image;
    // The image has to be known before a label refers to it, and the check comes before the
    // control is made. The control keeps only the image's name.
    if (!lisp::is_nil(o.get("IMAGE"))) {
      image = ua::name(a, o.get("IMAGE"), "the image name");
      if (!controls().find_image(image)) ua::fail(a, "no image is named so", o.get("IMAGE"));
    }
    Control& c = new_control(a, ControlKind::label, o);
    c.image = image;
    return lisp::string(c.name);
  });
  lisp::defun("OLI", "HOST-CREATE-TOGGLEBUTTON-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o = control_options(a, with({"INDICATOR", "PUSHACTION", "RELEASEACTION", "IMAGE"}));
    ua::action(a, o.get("PUSHACTION"), "the push action");
    ua::action(a, o.get("RELEASEACTION"), "the release action");
    Control& c = new_control(a, ControlKind::toggle_button, o);
    set_action(c, "PUSHACTION", o.get("PUSHACTION"));
    set_action(c, "RELEASEACTION", o.get("RELEASEACTION"));
    return lisp::string(c.name);
  });
  lisp::defun("OLI", "HOST-CREATE-PUSHBUTTON-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o = control_options(a, with({"ACTION", "PUSHACTION", "RELEASEACTION", "IMAGE"}));
    // ACTION is a second name for PUSHACTION. When both are given PUSHACTION wins, even if it is
    // NIL, because presence is tested and not the value.
    LAOBJ* push = o.has("PUSHACTION") ? o.get("PUSHACTION") : o.get("ACTION");
    ua::action(a, push, "the action");
    ua::action(a, o.get("RELEASEACTION"), "the release action");
    Control& c = new_control(a, ControlKind::push_button, o);
    set_action(c, "PUSHACTION", push);
    set_action(c, "RELEASEACTION", o.get("RELEASEACTION"));
    return lisp::string(c.name);
  });
  lisp::defun("OLI", "HOST-CREATE-TEXT-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o =
        control_options(a, with({"EDITABLE", "TEXT", "ENTERACTION", "SINGLELINE", "SHOWMODIFICATION", "SHOWFOCUS"}));
    std::string text = ua::text(a, o.get("TEXT"), "the text");
    ua::action(a, o.get("ENTERACTION"), "the enter action");
    Control& c = new_control(a, ControlKind::text, o);
    c.text = text;
    // False unless the option is given and is not NIL.
    c.editable = !lisp::is_nil(o.get("EDITABLE"));
    set_action(c, "ENTERACTION", o.get("ENTERACTION"));
    return lisp::string(c.name);
  });
  lisp::defun("OLI", "HOST-CREATE-RANGE-CONTROL", "(name area &rest options)", [](const Args& a) -> Values {
    ua::Options o = control_options(a, with({"RANGE", "SELECTIONACTION"}));
    std::vector<RangeItem> items = range_items(a, o.get("RANGE"));
    ua::action(a, o.get("SELECTIONACTION"), "the selection action");
    Control& c = new_control(a, ControlKind::range, o);
    c.items = std::move(items);
    set_action(c, "SELECTIONACTION", o.get("SELECTIONACTION"));
    return lisp::string(c.name);
  });
  lisp::defun("OLI", "HOST-CREATE-IMAGE", "(name &key filename foreground background)", [](const Args& a) -> Values {
    Image image;
    image.name = ua::name(a, a["name"], "the image name");
    image.filename = ua::text(a, a["filename"], "the file name");
    image.foreground = ua::text(a, a["foreground"], "the foreground");
    ua::text(a, a["background"], "the background");
    controls().add_image(image);
    return lisp::string(image.name);
  });
  lisp::defun("OLI", "HOST-GET-DEFAULT-CONTROL-HEIGHT", "()", [](const Args&) -> Values { return lisp::integer(22); });
}

void register_control_state() {
  lisp::defun("OLI", "HOST-SET-CONTROL-ACTION",
              "(name &key action pushaction releaseaction enteraction okaction cancelaction helpaction "
              "selectionaction doubleclickaction applyaction)",
              [](const Args& a) -> Values {
                Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
                // Spelled in lower case for looking up the parameters; the storing loop turns them
                // to upper case for the actions map. The plain action key is left out because it
                // is handled on its own.
                static const char* const kKeys[] = {"pushaction",      "releaseaction",     "enteraction",
                                                    "okaction",        "cancelaction",      "helpaction",
                                                    "selectionaction", "doubleclickaction", "applyaction"};
                // The first pass only checks. Storing waits until after it, so one wrong action
                // among several leaves the control's actions unchanged.
                for (const char* k : kKeys) {
                  if (!a.supplied(k)) continue;
                  // Tables also take the host's own apply and double-click behaviours.
                  if (c.table && lisp::is_keyword(a[k]) && std::strcmp(k, "applyaction") == 0)
                    ua::keyword(a, a[k], k, {"DEFAULT", "DEFAULT-TOKENS"});
                  else if (c.table && lisp::is_keyword(a[k]) && std::strcmp(k, "doubleclickaction") == 0)
                    ua::keyword(a, a[k], k, {"EDIT-CELL"});
                  else
                    ua::action(a, a[k], k);
                }
                // Stored ahead of the second pass, so when a call gives both :action and
                // :pushaction the latter overwrites the former.
                if (a.supplied("action")) set_action(c, "PUSHACTION", ua::action(a, a["action"], "action"));
                for (const char* k : kKeys) {
                  // An omitted key is skipped and keeps its action, whereas an explicit NIL goes
                  // on to set_action and removes it.
                  if (!a.supplied(k)) continue;
                  std::string key = text::upper(k);
                  // A table keeps these three in its own record, where NIL is stored as a value;
                  // its other actions go into the map like those of other controls.
                  if (c.table && key == "SELECTIONACTION")
                    c.table->selection_action = a[k];
                  else if (c.table && key == "DOUBLECLICKACTION")
                    c.table->double_click_action = a[k];
                  else if (c.table && key == "APPLYACTION")
                    c.table->apply_action = a[k];
                  else
                    set_action(c, key.c_str(), a[k]);
                }
                return lisp::t();
              });
  lisp::defun("OLI", "HOST-SET-CONTROL-TITLE", "(name &key title)", [](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
    c.title = ua::text(a, a["title"], "the title");
    return lisp::t();
  });
  struct Flag {
    const char* name;
    bool enabled_field, value;
  };
  // The field hidden has the opposite sense of showing, so HOST-SHOW-CONTROL writes false and
  // HOST-HIDE-CONTROL true. The lambda captures f by value because the loop variable is gone by
  // the time Lisp calls it.
  for (Flag f : {Flag{"HOST-ENABLE-CONTROL", true, true}, Flag{"HOST-DISABLE-CONTROL", true, false},
                 Flag{"HOST-SHOW-CONTROL", false, false}, Flag{"HOST-HIDE-CONTROL", false, true}}) {
    // A control that is not (yet) built has nothing to switch: a panel's
    // buttons may be switched before the panel is first made.
    lisp::defun("OLI", f.name, "(name)", [f](const Args& a) -> Values {
      Control* c = controls().find(ua::name(a, a["name"], "the control name"));
      if (!c) return lisp::nil();
      (f.enabled_field ? c->enabled : c->hidden) = f.value;
      return lisp::t();
    });
  }
  // The keyboard focus goes to a control a person could use now; to any
  // other (not built, hidden, disabled) it does not move: NIL.
  lisp::defun("OLI", "HOST-SET-CONTROL-FOCUS", "(name)", [](const Args& a) -> Values {
    return truth(controls().set_focus(ua::name(a, a["name"], "the control name")));
  });
  lisp::defun("OLI", "HOST-GET-TEXT-CONTROL-VALUE", "(name)", [](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
    if (c.kind != ControlKind::text) ua::fail(a, "the control is no text control", a["name"]);
    return lisp::string(c.text);
  });
  lisp::defun("OLI", "HOST-SET-TEXT-CONTROL-VALUE", "(name &key text)", [](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
    if (c.kind != ControlKind::text) ua::fail(a, "the control is no text control", a["name"]);
    // Only the text is replaced; the enter action does not run for a value set this way.
    c.text = ua::text(a, a["text"], "the text");
    return lisp::t();
  });
  lisp::Ref* previous_set_p = previous_definition("HOST-TOGGLEBUTTON-SET-P");
  lisp::defun("OLI", "HOST-TOGGLEBUTTON-SET-P", "(name)", [previous_set_p](const Args& a) -> Values {
    // An argument that is a name is looked up among the panel controls and is not passed on, even
    // when no control has it.
    if (!ua::name_if(a["name"]) && previous_set_p) {
      return lisp::call_checked(*previous_set_p, {a["name"]}).value();
    }
    Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
    if (c.kind != ControlKind::toggle_button) ua::fail(a, "the control is no toggle button", a["name"]);
    return truth(c.set);
  });
  define_toggle_setter("HOST-SET-TOGGLEBUTTON", true);
  define_toggle_setter("HOST-RESET-TOGGLEBUTTON", false);
  // Where a scale's slider stands (a value-change callback reads it).
  lisp::defun("UIB", "GET_SCALE_WID_VALUE_F", "(widget)", [](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), ua::name(a, a["widget"], "the scale's name"));
    if (c.kind != ControlKind::scale) ua::fail(a, "the control is no scale", a["widget"]);
    return lisp::real(c.scale_value);
  });
  lisp::defun("OLI", "HOST-SET-RANGE-CONTROL-ITEMS", "(name &key range)", [](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
    if (c.kind != ControlKind::range) ua::fail(a, "the control is no range control", a["name"]);
    std::vector<RangeItem> items = range_items(a, a["range"]);
    // The selection survives when its value is still offered.
    lisp::Ref selected = c.selected >= 0 ? c.items[static_cast<std::size_t>(c.selected)].value : lisp::Ref();
    bool had = c.selected >= 0;
    // The old value had to be copied out first, since selected is an index into the list replaced
    // here.
    c.items = std::move(items);
    c.selected = -1;
    // With items 1 2 3 and 2 selected, a new range 2 4 moves selected from 1 to 0. A value no
    // longer offered leaves -1, and among equal items the last one is taken. No selection action
    // runs.
    for (std::size_t i = 0; had && i < c.items.size(); ++i)
      if (lisp::equal(c.items[i].value, selected)) c.selected = static_cast<int>(i);
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-SET-RANGE-CONTROL-SELECTED-ITEM", "(name &key item callaction)",
              [](const Args& a) -> Values {
                Control& c = controls().get(a.function_name(), ua::name(a, a["name"], "the control name"));
                if (c.kind != ControlKind::range) ua::fail(a, "the control is no range control", a["name"]);
                // NIL clears the selection, so an item whose value is NIL cannot be chosen through
                // this function. Clearing runs no action, even with :callaction.
                if (lisp::is_nil(a["item"])) {
                  c.selected = -1;
                  return lisp::t();
                }
                for (std::size_t i = 0; i < c.items.size(); ++i) {
                  if (!lisp::equal(c.items[i].value, a["item"])) continue;
                  // The first equal item is taken. The index is stored before the action runs, so
                  // the action finds the new selection.
                  c.selected = static_cast<int>(i);
                  // Here the action runs only on request, the opposite default of the toggle
                  // button setters.
                  if (!lisp::is_nil(a["callaction"])) {
                    auto it = c.actions.find("SELECTIONACTION");
                    lisp::Ref action = it == c.actions.end() ? lisp::Ref() : it->second;
                    run_action(action, {a["item"]});
                  }
                  // Returning at once matters: the action may have changed c.items, over which the
                  // loop runs.
                  return lisp::t();
                }
                return lisp::nil();  // not offered: the selection stays as it was
              });
}

void register_person() {
  auto name_of = [](const Args& a, const char* p) { return ua::name(a, a[p], "the name"); };
  ua::defun_exported("MODELER", "PANELS", "()", [](const Args&) -> Values {
    std::vector<lisp::Ref> names;
    for (const Control* c : controls().all())
      if (c->parent.empty() && (c->kind == ControlKind::shell || c->kind == ControlKind::table_window))
        names.emplace_back(lisp::string(c->name));
    return lisp::list(names);
  });
  ua::defun_exported("MODELER", "PANEL", "(name)", [name_of](const Args& a) -> Values {
    std::string name = name_of(a, "name");
    // Called for its check alone: an unknown name is to end in an error here and not in an empty
    // listing.
    controls().get(a.function_name(), name);
    std::vector<lisp::Ref> lines;
    for (const std::string& l : controls().describe(name)) lines.emplace_back(lisp::string(l));
    return lisp::list(lines);
  });
  // Where the keyboard focus is: the control's name, or NIL.
  ua::defun_exported("MODELER", "FOCUS", "()", [](const Args&) -> Values {
    std::optional<std::string> f = controls().focus();
    return f ? lisp::string(*f) : lisp::nil();
  });
  ua::defun_exported("MODELER", "PRESS", "(name)",
                     [name_of](const Args& a) -> Values { return person(press(name_of(a, "name"))); });
  ua::defun_exported("MODELER", "PRESS-SHELL-BUTTON", "(shell which)", [name_of](const Args& a) -> Values {
    std::string which = ua::keyword(a, a["which"], "the button", {"OK", "CANCEL", "HELP"}, false);
    return person(press_shell_button(name_of(a, "shell"), which));
  });
  ua::defun_exported("MODELER", "PICK", "(name item)", [name_of](const Args& a) -> Values {
    return person(pick_range_item(name_of(a, "name"), a["item"]));
  });
  ua::defun_exported("MODELER", "DRAG-SCALE", "(name value)", [name_of](const Args& a) -> Values {
    if (!lisp::is_real(a["value"])) ua::fail(a, "a slider is dragged to a number", a["value"]);
    return person(drag_scale(name_of(a, "name"), lisp::to_double(a["value"])));
  });
  ua::defun_exported("MODELER", "ENTER-TEXT", "(name text)", [name_of](const Args& a) -> Values {
    return person(enter_text(name_of(a, "name"), ua::text(a, a["text"], "the text")));
  });
  ua::defun_exported("MODELER", "PIN", "(name &optional (on t))", [name_of](const Args& a) -> Values {
    Control& c = controls().get(a.function_name(), name_of(a, "name"));
    // Leaving the second argument out pins the shell, as does a value other than NIL; an explicit
    // NIL unpins it. The new state is the answer.
    c.pinned = !a.supplied("on") || !lisp::is_nil(a["on"]);
    return truth(c.pinned);
  });
}

// When this step runs, register_control_state captures whatever the toggle button names are bound
// to at that moment. A definition that is to receive the passed-on calls must therefore exist
// before this step.
StartupStep step("controls", 40, [] {
  register_shells();
  register_areas();
  register_controls();
  register_control_state();
  register_person();
});

}  // namespace
}  // namespace host
