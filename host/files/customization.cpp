// Customization levels, file status and language variants.
#include "host/files/customization.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/lisp/bridge.h"
#include "host/plugin/file_names.h"
#include "host/plugin/text.h"
#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {
namespace fs = std::filesystem;
namespace {

// Customization files are code a site runs on purpose: read with reader
// evaluation on, whatever the caller's setting, and loaded quietly. Each file
// gets the host's reader and printer settings and its own copy of the host's
// readtable, as LOAD binds *PACKAGE*: what one file sets there ends with it.
// A break, or the debugger called any other way, ends the file instead (its
// text comes back as the file's error): the modeler never waits in a
// debugger, and nothing reads the modeler's own input as debugger commands.
constexpr const char* kLoadLisp = R"LISP(
(host-bridge::ensure-package "HOST-FILES" () '("COMMON-LISP"))
(in-package "HOST-FILES")
(defvar *host-readtable* (copy-readtable))
(defvar *host-read-default-float-format* *read-default-float-format*)
(defun stopped-text (condition)
  (handler-case (format nil "~A" condition)
    (serious-condition () (format nil "a condition of type ~S" (type-of condition)))))
(defun load-customization (path)
  (let ((outcome
          (catch 'customization-stopped
            ;; BREAK binds *DEBUGGER-HOOK* to NIL; the implementation's own
            ;; hook is heeded even then.
            (let* ((stop (lambda (condition hook)
                           (declare (ignore hook))
                           (throw 'customization-stopped (stopped-text condition))))
                   (*debugger-hook* stop)
                   (ext:*invoke-debugger-hook* stop)
                   (*standard-input* (make-string-input-stream ""))
                   (*readtable* (copy-readtable *host-readtable*))
                   (*package* *package*)
                   (*read-eval* t)
                   (*read-base* 10)
                   (*read-suppress* nil)
                   (*read-default-float-format* *host-read-default-float-format*)
                   (*print-base* 10) (*print-radix* nil) (*print-case* :upcase) (*print-circle* nil)
                   (*print-escape* t) (*print-pretty* nil) (*print-readably* nil) (*print-level* nil)
                   (*print-length* nil) (*print-lines* nil) (*print-array* t) (*print-gensym* t))
              (load path :verbose nil :print nil)
              :loaded))))
    (unless (eq outcome :loaded) (error "~A" outcome))
    t))
(in-package "CL-USER")
)LISP";

// Nesting the Lisp reader holds without running out of stack, with room to
// spare for evaluating what it read.
constexpr int kMaxNesting = 1000;
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

// Why the file's text is not given to the Lisp reader (lists nested deeper
// than it holds, a file too large), or empty. Counts parentheses outside
// strings, comments, |names| and characters (#\( ); a text this scan
// misjudges is one no site writes.
std::string text_problem(const fs::path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return ec.message();
  if (size > kMaxFileBytes) return "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int depth = 0, block = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\n') ++line;
    if (block > 0) {
      if (c == '|' && next == '#') {
        --block;
        ++i;
      } else if (c == '#' && next == '|') {
        ++block;
        ++i;
      }
      continue;
    }
    if (c == ';') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '#' && next == '|') {
      ++block;
      ++i;
    } else if (c == '#' && next == '\\') {
      i += 2;  // the character itself, whatever it is
    } else if (c == '"' || c == '|') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\n') ++line;
        if (text[i] == '\\') ++i;
      }
    } else if (c == '(') {
      if (++depth > kMaxNesting)
        return "line " + std::to_string(line) + ": lists nested deeper than " + std::to_string(kMaxNesting);
    } else if (c == ')') {
      depth = depth > 0 ? depth - 1 : 0;
    }
  }
  return {};
}

// A name inside a level's directory: relative, and never climbing out of it.
bool stays_inside(const fs::path& p) {
  if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

std::string path_arg(LAOBJ* x) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  lisp::Result r = lisp::call(lisp::symbol("NAMESTRING", "COMMON-LISP"), {x});
  if (!r.ok) lisp::type_error(x, "(OR STRING PATHNAME)");
  return lisp::to_utf8(r.value());
}

lisp::Values load_customization(const lisp::Args& a) {
  std::string file = path_arg(a["file"]);
  std::string application;
  if (LAOBJ* app = a["application"]; !lisp::is_nil(app)) {
    if (!lisp::is_string(app) && !lisp::is_symbol(app)) lisp::type_error(app, "(OR STRING SYMBOL)");
    application = lisp::is_string(app) ? lisp::to_utf8(app) : lisp::symbol_name(app);
  }
  if (a.supplied("which") && !lisp::eq(a["which"], lisp::keyword("ALL")))
    lisp::error("HOST-LOAD-CUSTOMIZATION-FILE: unknown :which ~S (:all)", {a["which"]});
  if (a.supplied("order") && !lisp::eq(a["order"], lisp::keyword("HOST-CORP-SITE-USER")))
    lisp::error("HOST-LOAD-CUSTOMIZATION-FILE: unknown :order ~S (:host-corp-site-user)", {a["order"]});
  if (!stays_inside(file) || (!application.empty() && !stays_inside(text::lower(application))))
    lisp::error("HOST-LOAD-CUSTOMIZATION-FILE: ~S must name a file inside the customization directories", {a["file"]});
  std::vector<lisp::Ref> loaded;
  for (const CustomizationLoad& l : load_customization_file(file, application))
    if (l.ok) loaded.emplace_back(lisp::string(l.file.string()));
  return lisp::list(loaded);
}

lisp::Values file_status(const lisp::Args& a) {
  // A text no file name can hold names no file (never the file its NUL
  // would cut the name to).
  if (lisp::is_string(a["path"]) && !host::file_name_text_problem(lisp::to_utf8(a["path"])).empty()) return lisp::nil();
  fs::path path = path_arg(a["path"]);
  LAOBJ* what = a["what"];
  std::error_code ec;
  if (lisp::is_nil(what)) return fs::exists(path, ec) ? lisp::t() : lisp::nil();
  if (lisp::eq(what, lisp::keyword("READ-ACCESS")))
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0 ? lisp::t() : lisp::nil();
  lisp::error("HOST-INQ-FILE-STATUS: unknown inquiry ~S (:read-access)", {what});
}

StartupStep step("customization", 4, [] {
  lisp::checked(lisp::eval_definitions(kLoadLisp), "customization");
  lisp::defun("OLI", "HOST-LOAD-CUSTOMIZATION-FILE", "(file &key application which order)", load_customization);
  lisp::defun("OLI", "HOST-INQ-FILE-STATUS", "(path &optional what)", file_status);
  // One language: the base name is its own variant.
  lisp::defun("OLI", "HOST-MULTI-LANG-STRING", "(name &rest variants)", [](const lisp::Args& a) -> lisp::Values {
    if (!lisp::is_string(a["name"])) lisp::type_error(a["name"], "STRING");
    return a["name"];
  });
});

}  // namespace

std::vector<fs::path> customization_directories() {
  std::vector<fs::path> dirs;
  for (const char* name : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) {
    const char* v = std::getenv(name);
    dirs.emplace_back(v ? v : "");
  }
  return dirs;
}

std::vector<CustomizationLoad> load_customization_file(const std::string& file, const std::string& application) {
  std::vector<CustomizationLoad> loads;
  for (const fs::path& dir : customization_directories()) {
    if (dir.empty()) continue;
    fs::path path = application.empty() ? dir / file : dir / text::lower(application) / file;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) continue;
    // A device or a pipe would never end the load: reported, left alone.
    CustomizationLoad load{path, false,
                           fs::is_regular_file(status) ? text_problem(path) : std::string("it is not a regular file")};
    if (load.error.empty()) {
      lisp::Result r = lisp::call(lisp::symbol("LOAD-CUSTOMIZATION", "HOST-FILES"), {lisp::string(path.string())});
      load.ok = r.ok;
      if (!r.ok) load.error = r.error;
    }
    if (!load.ok) show_error("The customization file " + path.string() + " failed: " + load.error);
    loads.push_back(std::move(load));
  }
  return loads;
}

}  // namespace host
