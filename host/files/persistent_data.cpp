// Persistent data: the per-module files and their Lisp functions.
#include "host/files/persistent_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/plugin/text.h"
#include "host/runtime/action_call.h"
#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {
namespace fs = std::filesystem;
namespace {

// Printing and reading in standard syntax, so what one session writes the
// next reads back the same whatever the printer settings of the moment.
constexpr const char* kDataLisp = R"LISP(
(defpackage "HOST-FILES" (:use "COMMON-LISP"))
(in-package "HOST-FILES")
(defun print-data (x)
  (with-standard-io-syntax
    (let ((*print-readably* t) (*print-pretty* nil)) (prin1-to-string x))))
(defun read-data (text)
  (with-standard-io-syntax
    (let ((*read-eval* nil) (eof '#:eof))
      (multiple-value-bind (form end) (read-from-string text nil eof)
        (unless (eq (read-from-string text nil eof :start end) eof)
          (error "there is more text after the data"))
        (when (eq form eof) (setq form nil))
        (unless (listp form) (error "it holds no list of entries"))
        (dolist (e form form)
          (unless (and (consp e) (eql (ignore-errors (list-length e)) 3)
                       (typep (first e) '(or null string)) (typep (second e) '(or null string)))
            (error "the entry ~S is not (dialog subkey value)" e)))))))
(in-package "CL-USER")
)LISP";

LAOBJ* files(const char* name) { return lisp::symbol(name, "HOST-FILES"); }

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

struct Entry {
  lisp::Ref dialog, subkey, value;
};

struct FileData {
  std::vector<Entry> entries;
  bool damaged = false;
};

// A key part as stored: a string, or NIL for none.
LAOBJ* key_object(const std::optional<std::string>& part) { return part ? lisp::string(*part) : lisp::nil(); }

bool same_key(LAOBJ* stored, const std::optional<std::string>& part) {
  if (!part) return lisp::is_nil(stored);
  return lisp::is_string(stored) && lisp::to_utf8(stored) == *part;
}

FileData read_file(const fs::path& file) {
  FileData data;
  std::error_code ec;
  if (!fs::exists(file, ec)) return data;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string problem;
  if (!in) problem = std::strerror(errno);
  lisp::Result r;
  if (problem.empty()) {
    r = lisp::call(files("READ-DATA"), {lisp::string(text.str())});
    if (!r.ok) problem = r.error;
  }
  if (problem.empty())
    for (const lisp::Ref& e : lisp::to_vector(r.value()))
      data.entries.push_back({lisp::nth(e, 0), lisp::nth(e, 1), lisp::nth(e, 2)});
  if (!problem.empty()) {
    data.entries.clear();
    data.damaged = true;
    show_error("The persistent data file " + file.string() + " is damaged and was ignored: " + problem);
  }
  return data;
}

// Writes text to a temporary file beside file, then renames it over file.
bool write_atomically(const fs::path& file, const std::string& text, std::string& problem) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    problem = "cannot make " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::path temp = file;
  temp += ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool ok = done == text.size() && ::fsync(fd) == 0;
  if (!ok) problem = "cannot write " + temp.string() + ": " + std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem = "cannot write " + temp.string() + ": " + std::strerror(errno);
  }
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    problem = "cannot replace " + file.string() + ": " + std::strerror(errno);
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

std::string module_arg(LAOBJ* x) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  if (lisp::is_symbol(x) && !lisp::is_nil(x)) return lisp::symbol_name(x);
  lisp::type_error(x, "(OR STRING SYMBOL)");
}

std::optional<std::string> part_arg(LAOBJ* x) {
  if (lisp::is_nil(x)) return std::nullopt;
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  if (lisp::is_symbol(x)) return lisp::symbol_name(x);
  lisp::type_error(x, "(OR NULL STRING SYMBOL)");
}

PersistentKey key_of(const lisp::Args& a) {
  return {module_arg(a["module"]), part_arg(a["dialog"]), part_arg(a["subkey"])};
}

StartupStep step("persistent-data", 4, [] {
  lisp::checked(lisp::eval_string(kDataLisp, false), "persistent-data");
  lisp::defun("OLI", "HOST-GET-PERSISTENT-DATA", "(module dialog &key subkey)",
              [](const lisp::Args& a) -> lisp::Values { return get_persistent_data(key_of(a)); });
  lisp::defun("OLI", "HOST-SET-PERSISTENT-DATA", "(module dialog value &key subkey)",
              [](const lisp::Args& a) -> lisp::Values {
                LAOBJ* answer = set_persistent_data(key_of(a), a["value"]) ? lisp::t() : lisp::nil();
                set_action_result(answer);
                return answer;
              });
});

}  // namespace

fs::path settings_directory() {
  if (std::string home = env("MODELER_HOME"); !home.empty()) return home;
  if (std::string xdg = env("XDG_CONFIG_HOME"); !xdg.empty()) return fs::path(xdg) / "modeler";
  if (std::string home = env("HOME"); !home.empty()) return fs::path(home) / ".config" / "modeler";
  return {};
}

fs::path persistent_data_file(const std::string& module_id) {
  bool plain = !module_id.empty() && module_id.front() != '.';
  std::string name;
  for (char c : module_id) {
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
    name.push_back(text::lower(c));
  }
  if (!plain) lisp::error("~S is no module id (letters, digits, _ - and .)", {lisp::string(module_id)});
  return settings_directory() / (name + ".lsp");
}

LAOBJ* get_persistent_data(const PersistentKey& key) {
  fs::path file = persistent_data_file(key.module);
  if (file.parent_path().empty()) return lisp::nil();
  for (const Entry& e : read_file(file).entries)
    if (same_key(e.dialog, key.dialog) && same_key(e.subkey, key.subkey)) return e.value.get();
  return lisp::nil();
}

bool set_persistent_data(const PersistentKey& key, LAOBJ* value) {
  fs::path file = persistent_data_file(key.module);
  lisp::Result printed =
      lisp::call_checked(files("PRINT-DATA"), {value}, "HOST-SET-PERSISTENT-DATA: the value cannot be stored");
  if (file.parent_path().empty()) {
    show_error("The settings of " + key.module + " cannot be stored: set MODELER_HOME (or HOME).");
    return false;
  }
  FileData data = read_file(file);
  if (data.damaged) {
    std::error_code ec;
    fs::path kept = file;
    kept += ".damaged";
    fs::rename(file, kept, ec);
    show_error("The damaged file is kept as " + kept.string() + ".");
  }
  std::string text = ";; Persistent data of the module " + key.module + ", written by the modeler.\n(\n";
  bool replaced = false;
  for (const Entry& e : data.entries) {
    bool mine = same_key(e.dialog, key.dialog) && same_key(e.subkey, key.subkey);
    LAOBJ* entry = lisp::list({e.dialog, e.subkey, mine ? value : e.value.get()});
    replaced = replaced || mine;
    lisp::Result r = lisp::call(files("PRINT-DATA"), {entry});
    if (r.ok) text += " " + lisp::to_utf8(r.value()) + "\n";
  }
  if (!replaced) {
    LAOBJ* entry = lisp::list({key_object(key.dialog), key_object(key.subkey), value});
    lisp::Result r = lisp::call(files("PRINT-DATA"), {entry});
    text += " " + (r.ok ? lisp::to_utf8(r.value()) : std::string()) + "\n";
  }
  text += ")\n";
  std::string problem;
  if (!write_atomically(file, text, problem)) {
    show_error("The settings of " + key.module + " could not be stored: " + problem);
    return false;
  }
  return true;
}

}  // namespace host
