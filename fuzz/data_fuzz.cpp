// A deterministic random-mutation driver for the readers of data from
// outside the process: the safe data reader and the persisted-data files.
//
//   fuzz_data TARGET SECONDS [SEED]      TARGET: data_reader | persistent_data
//
// Each execution mutates one of a few seed texts (bit flips, bytes and tokens
// put in, ranges cut or repeated, two texts spliced) and checks what must
// hold: the reader answers (never crashes or hangs), an error names a place
// inside the text, plain data it accepts prints and reads back equal; a
// persisted-data file of any text is read without harm, and a value stored
// over it reads back. A crash, a hang (no answer within kHangSeconds) or a
// broken property writes the input to fuzz-failure-<target>.txt and ends the
// run with a non-zero status. The same seed gives the same inputs.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/files/persistent_data.h"
#include "host/lisp/bridge.h"
#include "host/plugin/data_reader.h"
#include "host/runtime/message_log.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kHangSeconds = 20;

// The input under test, for the signal handlers (async-signal-safe writes).
const char* g_input = nullptr;
std::size_t g_input_size = 0;
char g_failure_file[256] = "fuzz-failure.txt";

void save_input() {
  int fd = ::open(g_failure_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (g_input && done < g_input_size) {
    ssize_t n = ::write(fd, g_input + done, g_input_size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void on_fatal(int sig) {
  save_input();
  const char text[] = "fuzz_data: the input that ended the process is saved\n";
  ssize_t ignored = ::write(2, text, sizeof text - 1);
  (void)ignored;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

[[noreturn]] void broken(const std::string& what) {
  save_input();
  std::fprintf(stderr, "fuzz_data: %s\nthe input is saved in %s\n", what.c_str(), g_failure_file);
  std::exit(1);
}

const std::vector<std::string>& seeds() {
  static const std::vector<std::string> s = {
      "(:kro_cable_dia 12.5d0 :name \"Cable \\\"A\\\" \xC3\xA4\" :count 3 :big 123456789012345678901234567890)",
      "(:ratio 2/3 :single 0.1 :double 0.1d0 :negative -1.0d-7 :zero 0 :flags (t nil :x (1 (2 (3)))))",
      ";; Persistent data of the module LUMO_CABLES, written by the modeler.\n(\n"
      " (\"KRO_SETTINGS\" \"VALUES\" (:MODEL_TIP_DIST NIL :CONN1_COLOR 16764416 :REL_LBL_SIZE 0.015d0))\n"
      " (NIL \"DIALOG-VALUES\" (:NOTES (1 (2 \"three\")) :MODE :PART))\n)\n",
      "(1 (2 (3 (4 (5 (6 (7 (8))))))) \"\" \"a\\\\b\" :k sym 1e10 -.5 1.e2 +7.)",
  };
  return s;
}

// Pieces worth putting in: the syntax the reader refuses and its edges.
const std::vector<std::string>& tokens() {
  static const std::vector<std::string> t = {
      "#",
      "#1=",
      "#1#",
      "#.",
      "#P",
      "#$",
      "#\\",
      "#(",
      "#|",
      "|",
      "\\",
      "'",
      "`",
      ",",
      ".",
      " . ",
      "(",
      ")",
      "\"",
      ";",
      "\n",
      ":",
      "::",
      "1e",
      "1d999",
      "1l999999999",
      "1e-400",
      "2/0",
      "/",
      "-",
      "+",
      "e",
      "0.",
      "\xC0",
      "\xF4\x90\x80\x80",
      "\xED\xA0\x80",
      "\xC3\xA4",
      "\x01",
      "nil",
      "NIL",
      "t",
      "()",
      " ",
      "\t",
  };
  return t;
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  std::string next() {
    std::string s = seeds()[pick(seeds().size())];
    int rounds = 1 + static_cast<int>(pick(8));
    for (int i = 0; i < rounds; ++i) mutate(s);
    return s;
  }

 private:
  std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }

  void mutate(std::string& s) {
    std::size_t at = pick(s.size() + 1);
    switch (pick(9)) {
      case 0:
        if (!s.empty()) s[at % s.size()] = static_cast<char>(s[at % s.size()] ^ (1 << pick(8)));
        break;
      case 1:
        s.insert(at, 1, static_cast<char>(pick(256)));
        break;
      case 2:
      case 3:
        s.insert(at, tokens()[pick(tokens().size())]);
        break;
      case 4:
        s.erase(at, pick(16));
        break;
      case 5: {  // a range repeated: long digit runs, deep nesting
        std::size_t len = 1 + pick(8);
        std::string piece = s.substr(at, len);
        std::size_t times = 1 + pick(pick(4) == 0 ? 20000 : 16);
        std::string run;
        for (std::size_t i = 0; i < times && run.size() < (1u << 20); ++i) run += piece;
        s.insert(at, run);
        break;
      }
      case 6: {  // nesting
        std::size_t depth = 1 + pick(pick(4) == 0 ? 30000 : 70);
        s.insert(at, std::string(depth, '('));
        s.append(std::string(depth, ')'));
        break;
      }
      case 7: {  // splice with another seed
        const std::string& other = seeds()[pick(seeds().size())];
        s = s.substr(0, at) + other.substr(pick(other.size()));
        break;
      }
      default:
        s.insert(at, std::to_string(static_cast<long long>(rng_())));
        break;
    }
  }

  std::mt19937_64 rng_;
};

LAOBJ* fuzz_package() {
  LAOBJ* p = lisp::find_package("FUZZ-DATA");
  return lisp::is_nil(p) ? lisp::make_package("FUZZ-DATA", {}, {"COMMON-LISP"}) : p;
}

// Symbols made by earlier inputs go with their package now and then.
void renew_package() {
  lisp::Result r = lisp::call(lisp::symbol("DELETE-PACKAGE", "COMMON-LISP"), {fuzz_package()});
  if (!r.ok) broken("the fuzzing package cannot be renewed: " + r.error);
}

void data_reader_once(const std::string& text) {
  plain_data::ReadResult r = plain_data::read(text, fuzz_package());
  if (!r.ok) {
    if (r.error.empty() || r.position > text.size()) broken("an error without a place: " + r.error);
    return;
  }
  if (!plain_data::problem(r.value(), fuzz_package()).empty()) return;  // read, but not written back plainly
  lisp::Result printed = lisp::call(lisp::symbol_value(lisp::symbol("*FUZZ-PRINTER*", "CL-USER")), {r.value()});
  if (!printed.ok) broken("plain data does not print: " + printed.error);
  std::string again = lisp::to_utf8(printed.value());
  plain_data::ReadResult back = plain_data::read(again, fuzz_package());
  if (!back.ok || !lisp::equal(back.value(), r.value()))
    broken("plain data does not read back equal: " + again + (back.ok ? "" : " (" + back.error + ")"));
}

void persistent_data_once(const std::string& text, const fs::path& file, std::size_t run) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  host::PersistentKey settings{"FUZZ_MODULE", "KRO_SETTINGS", "VALUES"};
  lisp::Ref stored = host::get_persistent_data(settings);
  if (run % 8 != 0) return;
  // Now and then a value stored over whatever the file held reads back.
  LAOBJ* value = lisp::list({lisp::keyword("RUN"), lisp::integer(static_cast<long long>(run)), stored.get()});
  bool ok = false;
  try {
    ok = host::set_persistent_data(settings, value);
  } catch (const lisp::Error&) {
    value = lisp::list({lisp::keyword("RUN"), lisp::integer(static_cast<long long>(run))});  // unstorable: a plain one
    ok = host::set_persistent_data(settings, value);
  }
  if (!ok) broken("a value could not be stored");
  if (!lisp::equal(host::get_persistent_data(settings), value)) broken("a stored value did not read back");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_data data_reader|persistent_data SECONDS [SEED]\n");
    return 2;
  }
  std::string target = argv[1];
  double seconds = std::atof(argv[2]);
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  if (target != "data_reader" && target != "persistent_data") {
    std::fprintf(stderr, "fuzz_data: unknown target %s\n", target.c_str());
    return 2;
  }
  std::snprintf(g_failure_file, sizeof g_failure_file, "fuzz-failure-%s.txt", target.c_str());
  host::start();
  lisp::eval_string("(defvar cl-user::*fuzz-printer* nil)", false);
  lisp::Result f = lisp::eval_string(
      "(setq cl-user::*fuzz-printer* (lambda (x) (with-standard-io-syntax (let ((*package* (find-package "
      "\"FUZZ-DATA\")) (*print-readably* t)) (prin1-to-string x)))))",
      false);
  if (!f.ok) broken(f.error);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM}) ::signal(sig, on_fatal);

  fs::path home;
  if (target == "persistent_data") {
    // In memory where there is such a place: every store syncs its file.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "fuzz-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) broken("no temporary directory");
    home = pattern;
    ::setenv("MODELER_HOME", home.c_str(), 1);
  }

  Mutator mutator(seed);
  auto start = std::chrono::steady_clock::now();
  auto budget = std::chrono::duration<double>(seconds);
  std::size_t runs = 0;
  while (std::chrono::steady_clock::now() - start < budget) {
    std::string text = mutator.next();
    g_input = text.data();
    g_input_size = text.size();
    ::alarm(kHangSeconds);
    if (target == "data_reader")
      data_reader_once(text);
    else
      persistent_data_once(text, home / "fuzz_module.lsp", runs);
    ::alarm(0);
    g_input = nullptr;
    ++runs;
    if (runs % 4096 == 0) {
      renew_package();
      host::message_log().clear();
      lisp::collect_garbage();
    }
    host::message_log().clear();
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %zu executions in %.1f s (seed %llu), no failure\n", target.c_str(), runs, took,
              static_cast<unsigned long long>(seed));
  if (!home.empty()) fs::remove_all(home);
  return 0;
}
