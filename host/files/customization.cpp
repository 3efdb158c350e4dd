// Customization levels, file status and language variants.
#include "host/files/customization.h"

#include <unistd.h>

#include <cstdlib>

#include "host/lisp/bridge.h"
#include "host/plugin/text.h"
#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {
namespace fs = std::filesystem;
namespace {

// Customization files are code a site runs on purpose: read with reader
// evaluation on, whatever the caller's setting, and loaded quietly.
constexpr const char* kLoadLisp = R"LISP(
(defpackage "HOST-FILES" (:use "COMMON-LISP"))
(in-package "HOST-FILES")
(defun load-customization (path)
  (let ((*read-eval* t)) (load path :verbose nil :print nil)))
(in-package "CL-USER")
)LISP";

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
  fs::path path = path_arg(a["path"]);
  LAOBJ* what = a["what"];
  std::error_code ec;
  if (lisp::is_nil(what)) return fs::exists(path, ec) ? lisp::t() : lisp::nil();
  if (lisp::eq(what, lisp::keyword("READ-ACCESS")))
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0 ? lisp::t() : lisp::nil();
  lisp::error("HOST-INQ-FILE-STATUS: unknown inquiry ~S (:read-access)", {what});
}

StartupStep step("customization", 4, [] {
  lisp::checked(lisp::eval_string(kLoadLisp, false), "customization");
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
    if (!fs::is_regular_file(path, ec)) continue;
    CustomizationLoad load{path, false, {}};
    lisp::Result r = lisp::call(lisp::symbol("LOAD-CUSTOMIZATION", "HOST-FILES"), {lisp::string(path.string())});
    load.ok = r.ok;
    if (!r.ok) {
      load.error = r.error;
      show_error("The customization file " + path.string() + " failed: " + r.error);
    }
    loads.push_back(std::move(load));
  }
  return loads;
}

}  // namespace host
