// Structure-browser popup entries and the file browser, with their Lisp
// names (G-BROWSER, FRAME2-UI) and the person's side (MODELER).
#include "host/ui/browsers.h"

#include <filesystem>

#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/startup.h"
#include "host/ui/controls.h"
#include "host/ui/ui_args.h"

namespace host {

namespace ua = ui_args;

// Keeps a single record of popup entries and of the file browser, and registers the Lisp functions
// that fill and read it. Listing and choosing popup entries go through the same two filters,
// menu() by browser name and entry_visible() by the entry's own predicate, so a label can be
// chosen only while it would be listed. The file browser is plain state: SHOW-FILE-BROWSER
// replaces it whole, and choose_file() needs it shown, closes it and types the completed name into
// the input buffer. The record is made on first use and not deleted, so static destruction does
// not release its Lisp references.
Browsers& browsers() {
  static Browsers* b = new Browsers();
  return *b;
}

// Browser names match in any letter case but labels exactly, so "Open" and "OPEN" are two entries.
// A replacement takes the old entry's index and so keeps its place among entries with the same
// at_top.
void Browsers::add_popup_entry(PopupEntry entry) {
  for (PopupEntry& e : entries_)
    if (text::equal_ignoring_case(e.browser, entry.browser) && e.label == entry.label) {
      e = std::move(entry);
      return;
    }
  entries_.push_back(std::move(entry));
}

namespace {

constexpr const char* kNodeTag = "browsernode";

struct Node {
  std::string path;
};

// The pointer arrives untyped, so this cast must name the type that make_browser_node() allocates.
void delete_node(void* p) { delete static_cast<Node*>(p); }

// The entries of a browser in menu order: those placed at the top first.
std::vector<PopupEntry> menu(const std::vector<PopupEntry>& all, const std::string& browser) {
  // Entries are copied, not pointed to: callers run Lisp predicates and actions while looping over
  // this list, and that Lisp may add an entry and reallocate the original vector.
  std::vector<PopupEntry> out;
  // Two passes keep the order of adding within each group: A, B (top), C, D (top) come out as B,
  // D, A, C.
  for (bool top : {true, false})
    for (const PopupEntry& e : all)
      if (e.at_top == top && text::equal_ignoring_case(e.browser, browser)) out.push_back(e);
  return out;
}

bool entry_visible(const PopupEntry& e, LAOBJ* node) {
  if (lisp::is_nil(e.is_visible)) return true;
  lisp::Result r = lisp::call(e.is_visible, {node, lisp::nil()});
  // A predicate that fails hides its entry, just as one that answers NIL does.
  return r.ok && !lisp::is_nil(r.value());
}

}  // namespace

LAOBJ* make_browser_node(const std::string& path) { return lisp::wrap(new Node{path}, kNodeTag, delete_node); }

std::vector<std::string> Browsers::popup_labels(const std::string& browser, const std::string& path) {
  LAOBJ* node = make_browser_node(path);
  std::vector<std::string> out;
  for (const PopupEntry& e : menu(entries_, browser))
    if (entry_visible(e, node)) out.push_back(e.label);
  return out;
}

lisp::Result Browsers::choose_popup_entry(const std::string& browser, const std::string& path,
                                          const std::string& label) {
  LAOBJ* node = make_browser_node(path);
  // The menu is worked out afresh, so an entry that became hidden since it was listed is refused.
  // The label is compared first, which means only the matching entry's predicate is called.
  for (const PopupEntry& e : menu(entries_, browser))
    if (e.label == label && entry_visible(e, node)) return run_action(e.action, {node, lisp::nil()});
  ua::fail("browser-popup", "the popup menu of " + path + " shows no such entry", lisp::string(label));
}

void Browsers::clear() {
  entries_.clear();
  file_ = FileBrowser();
}

lisp::Result choose_file(const std::string& name) {
  FileBrowser& fb = browsers().file_browser();
  if (!fb.shown) ua::fail("choose-file", "no file browser is shown", lisp::string(name));
  std::filesystem::path file(name);
  // An absolute name ignores the browser's directory. With directory "/work", the name "a.bnd"
  // becomes "/work/a.bnd".
  if (file.is_relative() && !fb.directory.empty()) file = std::filesystem::path(fb.directory) / file;
  // Writing with add-suffix: a name typed without extension gets the
  // pattern's ("*.BND" -> ".BND").
  if (fb.add_suffix && !file.has_extension()) {
    std::string::size_type dot = fb.pattern.rfind('.');
    // Only a literal suffix is appended. "*.BND" has nothing wild after its last dot and gives
    // ".BND"; "*.*" has a wildcard there, and "*" has no dot, so both leave the name as typed.
    if (dot != std::string::npos && fb.pattern.find_first_of("*?", dot) == std::string::npos)
      file += fb.pattern.substr(dot);
  }
  // Closed before the name is read, because the reading may run Lisp that shows a file browser
  // again, and clearing the flag later would close that new one.
  fb.shown = false;
  // prin1 adds the quotes and escapes, so a name holding a quote or a backslash is still read back
  // as one string.
  std::string text = lisp::prin1(lisp::string(file.string()));
  input_buffer().put(text);
  input_buffer().read_now();
  lisp::Result r;
  r.ok = true;
  r.values.emplace_back(lisp::string(file.string()));
  return r;
}

namespace {

using lisp::Args;
using lisp::Values;

StartupStep step("browsers", 43, [] {
  ua::defun_exported("G-BROWSER", "HOST-BROWSER-ADD-POPUP-ENTRY",
                     "(browser &key label is-entry-visible menu-action place-at-top)", [](const Args& a) -> Values {
                       PopupEntry e;
                       e.browser = ua::name(a, a["browser"], "the browser name");
                       e.label = ua::text(a, a["label"], "the label");
                       // Refused before anything is stored, so a failing call leaves the existing
                       // entries as they were.
                       if (e.label.empty()) ua::fail(a, "the label must be a string", a["label"]);
                       e.is_visible = ua::action(a, a["is-entry-visible"], "the visibility function");
                       e.action = ua::action(a, a["menu-action"], "the menu action");
                       e.at_top = !lisp::is_nil(a["place-at-top"]);
                       browsers().add_popup_entry(std::move(e));
                       return lisp::t();
                     });
  ua::defun_exported("G-BROWSER", "BROWSERNODE-OBJPATH", "(node)", [](const Args& a) -> Values {
    // The tag has to be checked before the cast below, which would otherwise read some other
    // wrapped object as a Node.
    if (!lisp::is_wrapped(a["node"], kNodeTag)) ua::fail(a, "the node must be a browser node", a["node"]);
    return lisp::string(static_cast<Node*>(lisp::unwrap(a["node"], kNodeTag))->path);
  });
  ua::defun_exported(
      "FRAME2-UI", "SHOW-FILE-BROWSER",
      "(&key initialdirectory initialselection filetype initialpattern shell-position abort ok direction "
      "add-suffix canonical-file-names)",
      [](const Args& a) -> Values {
        // Filled as a local and moved into place at the end, so an argument that is refused leaves
        // the current browser untouched.
        FileBrowser fb;
        fb.directory = ua::text(a, a["initialdirectory"], "the initial directory");
        fb.selection = ua::text(a, a["initialselection"], "the initial selection");
        fb.pattern = ua::text(a, a["initialpattern"], "the initial pattern");
        fb.output = ua::keyword(a, a["direction"], "the direction", {"INPUT", "OUTPUT"}) == "OUTPUT";
        fb.add_suffix = !lisp::is_nil(a["add-suffix"]);
        // A flat list of keyword and value for the supplied arguments only: :direction :output
        // alone gives (:DIRECTION :OUTPUT). Arguments without a field of their own, such as
        // filetype and ok, are kept only here.
        std::vector<lisp::Ref> given;
        for (const char* k : {"initialdirectory", "initialselection", "filetype", "initialpattern", "shell-position",
                              "abort", "ok", "direction", "add-suffix", "canonical-file-names"})
          if (a.supplied(k)) {
            given.emplace_back(lisp::keyword(text::upper(k)));
            given.emplace_back(a[k]);
          }
        fb.options = lisp::list(given);
        fb.shown = true;
        browsers().file_browser() = std::move(fb);
        return lisp::t();
      });
  ua::defun_exported("FRAME2-UI", "HIDE-FILE-BROWSER", "()", [](const Args&) -> Values {
    browsers().file_browser().shown = false;
    return lisp::t();
  });

  ua::defun_exported("MODELER", "BROWSER-POPUP", "(browser path)", [](const Args& a) -> Values {
    std::vector<lisp::Ref> labels;
    for (const std::string& l :
         browsers().popup_labels(ua::name(a, a["browser"], "the browser name"), ua::text(a, a["path"], "the path")))
      labels.emplace_back(lisp::string(l));
    return lisp::list(labels);
  });
  ua::defun_exported("MODELER", "CHOOSE-POPUP-ENTRY", "(browser path label)", [](const Args& a) -> Values {
    lisp::Result r =
        browsers().choose_popup_entry(ua::name(a, a["browser"], "the browser name"), ua::text(a, a["path"], "the path"),
                                      ua::text(a, a["label"], "the label"));
    // run_action() has already logged a failure, so the caller gets NIL here instead of a second
    // error.
    return r.ok ? r.value() : lisp::nil();
  });
  ua::defun_exported("MODELER", "FILE-BROWSER", "()", [](const Args&) -> Values {
    const FileBrowser& fb = browsers().file_browser();
    if (!fb.shown) return lisp::nil();
    // A browser shown without keywords has an empty list, which is NIL and would look like no
    // browser at all; T tells the two apart.
    return lisp::is_nil(fb.options) ? lisp::t() : fb.options.get();
  });
  ua::defun_exported("MODELER", "CHOOSE-FILE", "(name)", [](const Args& a) -> Values {
    return choose_file(ua::text(a, a["name"], "the file name")).value();
  });
});

}  // namespace
}  // namespace host
