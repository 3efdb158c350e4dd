// The mini toolbar's entries, their refresh and pressing them.
#include "host/ui/mini_toolbar.h"

#include "host/plugin/text.h"
#include "host/runtime/startup.h"
#include "host/ui/controls.h"
#include "host/ui/ui_args.h"

namespace host {

// Made on first use and never deleted, so no destructor touches the Lisp references it holds when
// the program ends.
MiniToolbar& mini_toolbar() {
  static MiniToolbar* toolbar = new MiniToolbar();
  return *toolbar;
}

// Keeps at most one entry list per command, whatever the case of the name: a second call replaces
// the list in place. The entries are expected to be checked already, as checked_entries does for
// the Lisp callers.
void MiniToolbar::set_command_entries(const std::string& command, LAOBJ* entries) {
  std::string key = text::upper(command);
  for (auto& [c, e] : commands_)
    if (c == key) {
      e = entries;
      return;
    }
  commands_.emplace_back(key, entries);
}

// There is one additional list, not one per command: refresh appends it for whichever command it
// is asked about.
void MiniToolbar::set_additional_entries(LAOBJ* entries) { additional_ = entries; }

// Looks at the commands' own entries only; additional entries do not make a command known.
bool MiniToolbar::has_command(const std::string& command) const {
  std::string key = text::upper(command);
  for (const auto& [c, e] : commands_)
    if (c == key) return true;
  return false;
}

void MiniToolbar::clear() {
  commands_.clear();
  additional_ = lisp::nil();
}

namespace {

// Tells code from data: a list headed by an ordinary symbol is a form, while a list headed by a
// keyword, a string, a number or a bare symbol is taken as it stands.
bool is_form(LAOBJ* x) { return lisp::is_cons(x) && lisp::is_symbol(lisp::car(x)) && !lisp::is_keyword(lisp::car(x)); }

// A rule's value now: a form is evaluated, anything else is taken as it is.
LAOBJ* rule(LAOBJ* value, std::string& error) {
  // A failing form counts as NIL, and only the first error of a button is kept. So a failing
  // ENABLE rule disables the button, a failing ISVISIBLE rule hides it, and a failing TITLE rule
  // leaves the title empty.
  if (!is_form(value)) return value;
  lisp::Result r = lisp::eval(value);
  if (!r.ok) {
    if (error.empty()) error = r.error;
    return lisp::nil();
  }
  return r.value();
}

// NIL becomes an empty text, not the word NIL.
std::string text_of(LAOBJ* x) { return lisp::is_nil(x) ? std::string() : ui_args::value_text(x); }

MtbarButton button_of(LAOBJ* entry) {
  MtbarButton b;
  b.kind = lisp::symbol_name(lisp::car(entry));
  LAOBJ* p = lisp::cdr(entry);
  auto has = [p](const char* k) { return lisp::plist_has(p, lisp::keyword(k)); };
  auto get = [p](const char* k) { return lisp::plist_get(p, lisp::keyword(k)); };
  b.title = text_of(rule(get("TITLE"), b.error));
  b.description = text_of(rule(get("DESCRIPTION"), b.error));
  b.image = text_of(rule(get("IMAGE"), b.error));
  // These three are tested for presence because a missing key and a NIL value differ: without
  // :enable the button keeps its default, with :enable nil it is disabled.
  if (has("ENABLE")) b.enabled = !lisp::is_nil(rule(get("ENABLE"), b.error));
  if (has("ISVISIBLE")) b.visible = !lisp::is_nil(rule(get("ISVISIBLE"), b.error));
  if (has("ISSET")) b.set = !lisp::is_nil(rule(get("ISSET"), b.error));
  // The actions are stored unevaluated; press_mtbar runs one of them when the button is pressed.
  b.push_action = get("PUSHACTION");
  b.release_action = get("RELEASEACTION");
  return b;
}

void add_buttons(LAOBJ* entries, std::vector<MtbarButton>& out) {
  for (const lisp::Ref& entry : lisp::to_vector(lisp::cdr(entries))) out.push_back(button_of(entry));
}

}  // namespace

// Evaluates every rule anew on each call, so the buttons reflect the state at that moment. The
// command's own buttons come first, then the additional ones. The search through commands_ ends
// before any rule runs, since a rule that installs entries could otherwise change the vector
// during the loop.
std::vector<MtbarButton> MiniToolbar::refresh(const std::string& command) const {
  std::vector<MtbarButton> out;
  std::string key = text::upper(command);
  // Copies: a rule form may install entries while the toolbar refreshes.
  lisp::Ref own, additional = additional_;
  for (const auto& [c, e] : commands_)
    if (c == key) own = e;
  add_buttons(own, out);
  add_buttons(additional, out);
  return out;
}

// Works on a fresh refresh, not on what was shown before. A number counts visible buttons from 1:
// if the second of three is hidden, 2 presses the third. A string is compared with the titles
// ignoring case, and the first match decides, even if it is disabled and a later button has the
// same title.
lisp::Result press_mtbar(const std::string& command, LAOBJ* which) {
  std::vector<MtbarButton> shown;
  for (MtbarButton& b : mini_toolbar().refresh(command))
    if (b.visible) shown.push_back(std::move(b));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const MtbarButton& b = shown[i];
    bool match = lisp::is_integer(which)
                     ? static_cast<long long>(i + 1) == lisp::to_integer(which)
                     : lisp::is_string(which) && text::equal_ignoring_case(b.title, lisp::to_utf8(which));
    if (!match) continue;
    if (!b.enabled) ui_args::fail("press-mtbar", "the button is disabled", which);
    // Only a radio or toggle button that is set gets its release action; a push button gets its
    // push action even when its ISSET rule is true. Nothing here changes the set state: the next
    // refresh reads it from the rule again.
    bool release = b.kind != "PUSHBUTTON" && b.set;
    lisp::Ref action = release ? b.release_action : b.push_action;
    return run_action_as(pressed(b.title), action);
  }
  ui_args::fail("press-mtbar", "the mini toolbar of " + command + " shows no such button", which);
}

namespace {

using lisp::Args;
using lisp::Values;
namespace ua = ui_args;

// Checks the shape of an entry list: (:options button ...) or
// (:post-options button ...), each button (kind :key value ...).
LAOBJ* checked_entries(const Args& a, LAOBJ* entries, const char* head) {
  // Raises on the first thing wrong, before the caller stores anything, so a refused list leaves
  // the earlier entries in force.
  if (!lisp::is_cons(entries) || !lisp::eq(lisp::car(entries), lisp::keyword(head)))
    ua::fail(a, std::string("the entries must be a list headed by :") + head, entries);
  for (const lisp::Ref& entry : lisp::to_vector(lisp::cdr(entries))) {
    if (!lisp::is_cons(entry)) ua::fail(a, "a button must be a list", entry);
    ua::keyword(a, lisp::car(entry), "a button's kind", {"PUSHBUTTON", "RADIOBUTTON", "TOGGLEBUTTON"}, false);
    LAOBJ* p = lisp::cdr(entry);
    // The keys stand at the even positions after the kind, so an even length is needed before the
    // loop can step by two. Only keys are checked; values may be forms that are not evaluated
    // until a refresh.
    if (lisp::length(p) % 2 != 0) ua::fail(a, "a button's keywords must come in pairs", entry);
    for (std::size_t i = 0; i < lisp::length(p); i += 2)
      ua::keyword(a, lisp::nth(p, i), "a button's key",
                  {"TITLE", "PUSHACTION", "RELEASEACTION", "DESCRIPTION", "IMAGE", "ENABLE", "ISVISIBLE", "ISSET"},
                  false);
  }
  return entries;
}

StartupStep step("mini toolbar", 42, [] {
  lisp::defun("OLI", "HOST-SET-CMD-SPECIFIC-OPTION-MTBAR-ENTRIES", "(command entries)", [](const Args& a) -> Values {
    std::string command = ua::name(a, a["command"], "the command name");
    mini_toolbar().set_command_entries(command, checked_entries(a, a["entries"], "OPTIONS"));
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-SET-CURR-CMD-ADDITIONAL-OPTION-MTBAR-ENTRIES", "(entries)", [](const Args& a) -> Values {
    mini_toolbar().set_additional_entries(checked_entries(a, a["entries"], "POST-OPTIONS"));
    return lisp::t();
  });
  // The toolbar as a person sees it: (kind title [:disabled] [:set]) per visible button.
  ua::defun_exported("MODELER", "MTBAR", "(command)", [](const Args& a) -> Values {
    std::vector<lisp::Ref> rows;
    for (const MtbarButton& b : mini_toolbar().refresh(ua::name(a, a["command"], "the command name"))) {
      // Hidden buttons are skipped here just as in press_mtbar, so a button's place in this list,
      // counted from 1, is the number PRESS-MTBAR takes, provided no rule changes its answer in
      // between.
      if (!b.visible) continue;
      std::vector<lisp::Ref> row{lisp::keyword(b.kind), lisp::string(b.title)};
      if (!b.enabled) row.emplace_back(lisp::keyword("DISABLED"));
      if (b.set) row.emplace_back(lisp::keyword("SET"));
      rows.emplace_back(lisp::list(row));
    }
    return lisp::list(rows);
  });
  ua::defun_exported("MODELER", "PRESS-MTBAR", "(command button)", [](const Args& a) -> Values {
    // A missing or disabled button raises, while an action that runs and fails gives NIL.
    lisp::Result r = press_mtbar(ua::name(a, a["command"], "the command name"), a["button"]);
    return r.ok ? r.value() : lisp::nil();
  });
});

}  // namespace
}  // namespace host
