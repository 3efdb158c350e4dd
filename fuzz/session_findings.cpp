#include "fuzz/session_findings.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
#include <vector>

#include "fuzz/child_process.h"
#include "fuzz/fuzz_driver.h"

namespace fuzz::session {

const char* g_survey = std::getenv("FUZZ_SURVEY");
std::ostream* g_echo = nullptr;
// For the tester's own test, FUZZ_SESSION_PLANT=N in the environment makes
// the N-th session a process runs find "a planted finding" at its first
// line, and no other: from N = 2 on, its text alone does not bring it back.
std::size_t g_plant =
    std::getenv("FUZZ_SESSION_PLANT") ? std::strtoul(std::getenv("FUZZ_SESSION_PLANT"), nullptr, 10) : 0;
std::size_t g_begun = 0;
std::size_t g_known_seen = 0;
bool g_go_on = false;

namespace {
// Findings that are known and still open (fuzz/session_known.txt, one
// pattern a line): a run that does not survey counts them and goes on, so
// that the short CI run fails on what is new.
std::vector<std::regex> g_known;
}  // namespace

void read_known() {
  if (std::getenv("FUZZ_SESSION_STRICT")) return;
  std::ifstream in(SOURCE_ROOT "/fuzz/session_known.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') g_known.emplace_back(line);
}

void tell(char what, const std::string& text) { fuzz::report(what, text); }

std::string kind_of(const std::string& what) {
  static const std::regex varying("\"[^\"]*\"|0x[0-9a-fA-F]+|-?[0-9][0-9.e+-]*|/c[0-9]+");
  return std::regex_replace(what, varying, "#").substr(0, 120);
}

// A replay that surveys shows every finding in its transcript and goes on.
// With a finding planted, the others do not count.
void finding(const std::string& what) {
  if (g_plant && what != "a planted finding") return;
  if (!g_survey)
    for (const std::regex& known : g_known)
      if (std::regex_search(what, known)) {
        ++g_known_seen;
        tell('K', what);
        if (g_echo) *g_echo << "KNOWN FINDING: " << what << std::endl;
        return;
      }
  if (g_go_on) {
    tell('K', what);
    return;
  }
  if (g_echo && g_survey) {
    *g_echo << "FINDING: " << what << std::endl;
    return;
  }
  throw Finding{what};
}

bool known_to_driver(const std::string& what) {
  if (g_survey) return false;
  for (const std::regex& known : g_known)
    if (std::regex_search(what, known)) {
      ++g_known_seen;
      return true;
    }
  return false;
}

lisp::Ref cables_call(const char* name, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(lisp::symbol(name, "LUMO-CABLES"), args);
  if (!r.ok) throw Finding{std::string("the tester's own question ") + name + " failed: " + r.error};
  return r.values.empty() ? lisp::Ref(lisp::nil()) : r.values.front();
}

void load_lisp(const char* text) {
  lisp::Result r = lisp::eval_string(text, false);
  if (!r.ok) broken(r.error);
}

}  // namespace fuzz::session
