// The structure browser's popup menu entries that modules add, and the file
// browser that input tools open. A browser node handed to an entry's
// functions is a small host object that answers its object path.
//
// The file browser only offers a name: choosing a file types the name, as a
// Lisp string, into the input buffer, where the waiting dialog field reads
// it; the browser then closes.
#pragma once

#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

struct PopupEntry {
  std::string browser, label;
  lisp::Ref is_visible, action;  // called with (node nil)
  bool at_top = false;
};

struct FileBrowser {
  bool shown = false;
  lisp::Ref options;  // the keywords it was shown with
  std::string directory, selection, pattern;
  bool output = false, add_suffix = false;
};

class Browsers {
 public:
  // Adds an entry; one of the same label in that browser is replaced.
  void add_popup_entry(PopupEntry entry);
  // The labels the popup menu of the node at path shows, top entries first.
  std::vector<std::string> popup_labels(const std::string& browser, const std::string& path);
  // Runs the entry's menu action for the node at path; lisp::Error when the
  // menu shows no such entry.
  lisp::Result choose_popup_entry(const std::string& browser, const std::string& path, const std::string& label);

  FileBrowser& file_browser() { return file_; }
  void clear();

 private:
  std::vector<PopupEntry> entries_;
  FileBrowser file_;
};

Browsers& browsers();

// A browser node for path (a Lisp object browsernode-objpath reads).
LAOBJ* make_browser_node(const std::string& path);

// Chooses a file in the shown file browser: name (completed by the
// browser's directory and, for output with add-suffix, the pattern's
// suffix) goes to the input buffer as a string. lisp::Error when no file
// browser is shown.
lisp::Result choose_file(const std::string& name);

}  // namespace host
