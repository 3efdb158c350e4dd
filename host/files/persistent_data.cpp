// Persistent data: the per-module files and their Lisp functions.
#include "host/files/persistent_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "host/plugin/data_reader.h"
#include "host/plugin/text.h"
#include "host/runtime/action_call.h"
#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {
namespace fs = std::filesystem;
namespace {

// Printing in standard syntax, so what one session writes the next reads back
// the same whatever the printer settings of the moment. Reading is the safe
// data reader's (host/plugin/data_reader.h): the file is text from outside
// this process, never given to the Lisp reader.
constexpr const char* kDataLisp = R"LISP(
(host-bridge::ensure-package "HOST-FILES" () '("COMMON-LISP"))
(in-package "HOST-FILES")
(defun print-data (x)
  (with-standard-io-syntax
    (let ((*print-readably* t) (*print-pretty* nil)) (prin1-to-string x))))
(in-package "CL-USER")
)LISP";

// A settings file is small; anything larger is damage, not settings.
constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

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
  bool not_regular = false;  // a device, a pipe...: never read, never replaced
};

const plain_data::Limits& data_limits() {
  static const plain_data::Limits limits = [] {
    plain_data::Limits l;
    l.max_bytes = kMaxFileBytes;
    return l;
  }();
  return limits;
}

// A key part as stored: a string, or NIL for none.
LAOBJ* key_object(const std::optional<std::string>& part) { return part ? lisp::string(*part) : lisp::nil(); }

bool same_key(LAOBJ* stored, const std::optional<std::string>& part) {
  if (!part) return lisp::is_nil(stored);
  return lisp::is_string(stored) && lisp::to_utf8(stored) == *part;
}

// Each damage of a file (its text, or its kind when it is no regular file) is
// reported once: every read of the module's settings meets it again.
// A sound read forgets the damage (empty).
bool first_report(const fs::path& file, const std::string& damage) {
  static auto* reported = new std::map<std::string, std::string>();  // lives for the process
  std::string& last = (*reported)[file.string()];
  if (damage.empty()) {
    last.clear();
    return false;
  }
  if (last == damage) return false;
  last = damage;
  return true;
}

// Why the text is not a list of entries (dialog subkey value), or empty.
std::string entries_problem(LAOBJ* form) {
  if (!lisp::is_list(form)) return "it holds no list of entries";
  for (LAOBJ* l = form; !lisp::is_nil(l); l = lisp::cdr(l)) {
    LAOBJ* e = lisp::car(l);
    // The data reader answers proper lists only, so a cons here is one.
    bool key_part_ok = lisp::is_cons(e) && [&] {
      for (int i = 0; i < 2; ++i)
        if (!lisp::is_nil(lisp::nth(e, i)) && !lisp::is_string(lisp::nth(e, i))) return false;
      return true;
    }();
    if (!key_part_ok || lisp::length(e) != 3) return "the entry " + lisp::prin1(e) + " is not (dialog subkey value)";
  }
  return {};
}

// Reads the file's text: only a regular file of bounded size, opened without
// waiting (a named pipe never blocks the start).
enum class FileText { none, text, not_regular, unreadable };
FileText file_text(const fs::path& file, std::string& text, std::string& problem) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileText::none;
    problem = std::strerror(errno);
    return FileText::unreadable;
  }
  struct stat st {};
  FileText kind = FileText::text;
  if (::fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
    kind = FileText::unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    kind = FileText::not_regular;
    problem = std::to_string(st.st_mode & S_IFMT);  // reported once per kind
  } else if (static_cast<std::size_t>(st.st_size) > kMaxFileBytes) {
    problem = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else {
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::strerror(errno);
        kind = FileText::unreadable;
      }
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > kMaxFileBytes) {
        problem = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  return kind;
}

FileData read_file(const fs::path& file) {
  FileData data;
  std::string text, problem;
  switch (file_text(file, text, problem)) {
    case FileText::none:
      return data;
    case FileText::not_regular:
      data.not_regular = true;
      if (first_report(file, problem))
        show_error("The persistent data file " + file.string() + " is not a regular file and was left alone.");
      return data;
    case FileText::unreadable:
    case FileText::text:
      break;
  }
  LAOBJ* form = lisp::nil();
  if (problem.empty()) {
    plain_data::ReadResult r = plain_data::read(text, "CL-USER", data_limits());
    if (r.ok) form = r.value();
    problem = r.ok ? entries_problem(form) : r.error;
  }
  if (problem.empty()) {
    first_report(file, {});
    for (const lisp::Ref& e : lisp::to_vector(form))
      data.entries.push_back({lisp::nth(e, 0), lisp::nth(e, 1), lisp::nth(e, 2)});
  }
  if (!problem.empty()) {
    data.entries.clear();
    data.damaged = true;
    if (first_report(file, std::to_string(std::hash<std::string>()(text)) + ' ' + problem))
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

// Refuses (a lisp::Error) a value the data reader would not take back equal:
// what is stored is never lost at the next read.
void check_storable(LAOBJ* value) {
  plain_data::Limits limits = data_limits();
  limits.max_depth -= 2;  // the file's list and the entry hold the value
  std::string problem = plain_data::problem(value, lisp::find_package("CL-USER"), limits);
  lisp::Result printed;
  if (problem.empty()) {
    printed = lisp::call(files("PRINT-DATA"), {value});
    if (!printed.ok) problem = printed.error;
  }
  if (problem.empty()) {
    plain_data::ReadResult back = plain_data::read(lisp::to_utf8(printed.value()), "CL-USER", data_limits());
    if (!back.ok || !lisp::equal(back.value(), value)) problem = "it would not read back the same";
  }
  if (!problem.empty())
    lisp::error("HOST-SET-PERSISTENT-DATA: the value cannot be stored: ~A", {lisp::string(problem)});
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
  lisp::checked(lisp::eval_definitions(kDataLisp), "persistent-data");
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
  check_storable(value);
  if (file.parent_path().empty()) {
    show_error("The settings of " + key.module + " cannot be stored: set MODELER_HOME (or HOME).");
    return false;
  }
  FileData data = read_file(file);
  if (data.not_regular) {
    show_error("The settings of " + key.module + " could not be stored: " + file.string() + " is not a regular file.");
    return false;
  }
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
  // Whatever the entries held, the file written is one the next read takes.
  if (plain_data::ReadResult back = plain_data::read(text, "CL-USER", data_limits()); !back.ok)
    lisp::error("HOST-SET-PERSISTENT-DATA: the settings cannot be stored: ~A", {lisp::string(back.error)});
  std::string problem;
  if (!write_atomically(file, text, problem)) {
    show_error("The settings of " + key.module + " could not be stored: " + problem);
    return false;
  }
  return true;
}

}  // namespace host
