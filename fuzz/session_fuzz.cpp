// Typed sessions of the main cable dialog and its sub-dialogs (target
// session): a person starting rigid_cable on a new or an existing cable,
// typing points (good, doubled, far, malformed), every option of whatever
// dialog runs with good, bad and edge values, clicking rows, editing cells,
// opening the point editors and dragging their copilot, opening sub-dialogs
// and leaving them by every exit, answering questions every way, building,
// saving and opening the model, and ending with OK or cancel; or opening a
// stored cable whose record the session changed key by key
// (stored_records.h). A cable ended by OK is often opened again at once.
// Each session is at one of the sites of tests/support/cable_sites.h: the
// round or the flat shape, or a shape without bend radii, as the default;
// it is typed in mm or in inches, and a cable built in one unit is often
// opened (and ended) in the other.
//
// Each line is made from what the running dialogs declare and ask, run at
// once, and kept; the session's text replays it (one typed line, or a Lisp
// form standing for a click, per line). What must hold needs no expected
// value:
// - no crash, hang or debugger, and no dialog ended by an exception;
// - no message a person reads names internals: a host or package-qualified
//   name, a function's name before a colon, NIL, a printed structure or
//   object, an UPPER_CASE command prefix;
// - a value whose input was refused (an error, the field asking again) is
//   unchanged, and so is a value a message says was not taken;
// - the points table holds only what its own guard takes;
// - a session ended by cancel that never built leaves the model digest as
//   it was before it started;
// - OK that ends the dialog after a build (its own or an earlier one) leaves
//   a cable with a volume, and its stored record is what was built: points,
//   size, and the length of the path the solid was swept along; and its
//   build's stamp names the places where its component members stand;
// - a stored record is its solid's (size and length) after every OK and
//   every model save;
// - the model saves (or its save is refused in words, leaving it as it was),
//   and what was saved opens as the model that was saved: at the end of
//   every session, and wherever a session saves and opens it;
// - a cable opened right after its OK shows no message, and OK with no
//   change right after that says nothing and leaves the model digest;
// - OK says "Modified" only where the record or the solid of the cable is
//   not as the dialog took it, and a command that ends the dialog right
//   after the cable was taken or built claims no change not kept;
// - no prompt is made from a field's name ("Enter Insert_Point") or asks
//   to enter a switch ("Enter Mfg Rules"): the field says what to give.
// (The checks of a line: session_lines.h, record_checks.h.)
//
// Sessions run in worker processes forked from the driver as its setup left
// it, so that a finding's kept text replays in a fresh driver as it ran: the
// session alone, or, where what an earlier session left behind (a setting,
// a table) takes part, with the sessions its worker ran before it. A crash
// or a hang of a worker is a finding like any other, with the lines so far.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/child_process.h"
#include "fuzz/fuzz_driver.h"
#include "fuzz/record_checks.h"
#include "fuzz/session_findings.h"
#include "fuzz/session_lines.h"
#include "fuzz/session_typist.h"
#include "fuzz/stored_records.h"
#include "fuzz/way_changes.h"
#include "fuzz/ways_on.h"
#include "host/dialogs/action_runtime.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"
#include "tests/support/cable_sites.h"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;
using namespace fuzz::session;
using host::dialogs::runtime;

// Where the dialogs store their settings: beside the bend-data folder, so
// that no listing of it shows the folder; emptied with it.
fs::path settings_dir() { return g_dir.string() + "-settings"; }

// The driver's folders (its workers leave without running exit handlers).
void remove_dirs() {
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  fs::remove_all(settings_dir(), ec);
}

void fresh_dir() {
  remove_dirs();
  fs::create_directories(g_dir);
  std::ofstream(g_dir / "junk.bnd") << "not a bend-data file\n";
}

std::map<std::string, std::pair<std::size_t, std::string>> g_kinds;  // kind: count, first file

// FUZZ_SESSION_KEEP=DIR keeps every session's text as DIR/session-N.txt
// (N the session's run), to replay the very same lines
// elsewhere (scripts/replay-against.sh); FUZZ_SESSION_COUNT=N ends the run
// after N sessions. A kept run goes on past a finding (see g_go_on).
const char* const g_keep = std::getenv("FUZZ_SESSION_KEEP");
const std::size_t g_count =
    std::getenv("FUZZ_SESSION_COUNT") ? std::strtoul(std::getenv("FUZZ_SESSION_COUNT"), nullptr, 10) : 0;
std::size_t g_clean = 0, g_sessions = 0;
std::size_t g_streak = 0, g_longest = 0;  // clean sessions in a row: now, and the most

// (fuzz-site name): the site of that name (tests/support/cable_sites.h)
// made the one the next cable is built at.
std::string site_lisp() {
  std::string text = "(in-package \"LUMO-CABLES\")\n(defun fuzz-site (name) (cond";
  for (const test::CableSite& site : test::kCableSites)
    text += std::string(" ((equal name \"") + site.name + "\") " + site.use + ")";
  return text + ") t)\n";
}

// Every session starts at the round site, as the sample catalogs leave it,
// in mm; a session at another site or in inches says so in its first lines.
void begin(Session& s) {
  ++g_begun;
  runtime().reset();
  host::units() = host::Units();
  host::input_buffer().clear();
  host::message_log().clear();
  host::model().clear();
  fresh_dir();
  forget_builds();
  forget_ways_tried();
  cables_call("FUZZ-SITE", {lisp::string("round")});
  s.digest = host::model().digest();
}

// Ends what still runs as a person would: OK first, often, then cancel for
// whatever that leaves open (a dialog refusing its OK for a missing value,
// the main dialog refusing it for a path too short); each dialog must end
// by its cancel. A replay goes on from its text's last line the same way.
void end(Session& s, Typist* typist) {
  if (typist && typist->chance(60) && !runtime().running().empty()) run_line(s, "complete");
  for (int i = 0; i < 12 && !runtime().running().empty(); ++i) run_line(s, "cancel");
  if (!runtime().running().empty()) finding("the dialogs do not end with cancel");
}

// A cable was just ended by OK, and no other part is current: the dialog
// opens on the cable typed.
bool can_reopen(const Session& s) {
  return !s.ok_cable.empty() && !lisp::is_nil(cables_call("FUZZ-ROOT-CURRENT-P", {}).get());
}

constexpr const char* kOtherUnitReopen = "a cable opened in the other unit right after its OK";

// The cable just ended by OK opened again, in the other unit when asked or
// now and then, and often OK at once.
void reopen(Session& s, Typist& typist, bool other_unit = false) {
  bool switched = other_unit || typist.chance(40);
  if (switched) run_line(s, Typist::other_unit());
  run_line(s, "rigid_cable \"" + s.ok_cable + "\"");
  if (switched && s.reopened) tell('C', kOtherUnitReopen);
  if (!runtime().running().empty() && typist.chance(60)) run_line(s, "complete");
  // Now and then ended by a command instead: nothing was typed.
  else if (!runtime().running().empty() && typist.chance(10))
    run_line(s, typist.one<std::string>({"KRO_SETTINGS", "MITL_SETTINGS"}));
}

// One session made from its seed. Each starts from an empty model, so that
// its text alone replays it; a cable to edit is built by its first lines:
// a cable to open, or one whose stored record the session changes before
// it opens it. Now and then the session is one of a settings dialog.
void session(std::uint64_t seed, std::size_t run) {
  Typist typist(seed, run);
  Session s;
  begin(s);
  // The site: round as the default (as the samples leave it), flat as the
  // default, or a shape without bend radii as the default.
  std::size_t site = typist.pick(100);
  if (site >= 40) run_line(s, std::string("(kro::fuzz-site \"") + (site < 70 ? "flat" : "bare") + "\")");
  // The unit: mm, as the default, or inches (always, with FUZZ_SESSION_INCH=1
  // in the environment).
  static const bool inch = std::getenv("FUZZ_SESSION_INCH") != nullptr;
  if (typist.chance(35) || inch) run_line(s, Typist::kInch);
  std::size_t steps = 3 + typist.pick(typist.chance(20) ? 80 : 25);
  std::size_t start = typist.pick(100);
  if (start < 25) {
    const std::vector<std::string> lines = stored_record_start(typist);
    for (const std::string& line : lines) run_line(s, line);
    // A damaged record opens in a dialog that lives (the structure
    // browser offers Modify Cable only on a part that carries a record).
    const bool from_browser = lines.back().find("Modify Cable") != std::string::npos;
    const std::string part = lines.back().find("\"/e\"") != std::string::npos ? "/e" : "/d";
    if (runtime().running().empty() &&
        (!from_browser || !lisp::is_nil(cables_call("FUZZ-CABLE-RECORD-P", {lisp::string(part)}).get())))
      finding("opening a changed stored record left no dialog running");
    // Now and then ended at once by a command: nothing was typed, so the
    // ending claims no change not kept.
    if (!runtime().running().empty() && typist.chance(10)) {
      run_line(s, typist.one<std::string>({"KRO_SETTINGS", "MITL_SETTINGS"}));
      for (int i = 0; i < 4 && !runtime().running().empty(); ++i) run_line(s, "cancel");
    }
    // Now and then every reader in turn: Build, OK, the cable opened and
    // OK'd again, which says nothing: the first OK stored what it built.
    if (typist.chance(40)) {
      run_line(s, ":build_cbl");
      run_line(s, "complete");
      if (runtime().running().empty() && can_reopen(s)) {
        run_line(s, "rigid_cable \"" + s.ok_cable + "\"");
        const std::size_t from = host::message_log().entries().size();
        run_line(s, "complete");
        const auto& log = host::message_log().entries();
        for (std::size_t i = from; i < log.size(); ++i)
          if (log[i].kind == host::MessageKind::error || log[i].kind == host::MessageKind::warning ||
              (log[i].kind == host::MessageKind::status && log[i].text.rfind("Modified", 0) == 0))
            finding("OK right after the OK of a changed stored record said: " + host::format_message(log[i]));
      }
    }
  } else if (start < 28) {
    run_line(s, typist.one<std::string>({"kro_settings", "mitl_settings"}));
  } else {
    bool base = start < 50;
    if (base)
      run_line(s, typist.one<std::string>({"rigid_cable \"/base\" 0,0,0 100,0,0 100,100,0 complete",
                                           "rigid_cable \"/base\" 0,0,0 100,0,0 100,100,0 :build_method :assy complete",
                                           "rigid_cable \"/base\" 0,0,0 100,0,0 100,100,100 200,100,100 complete"}));
    // The cable opened in the other unit: often ended by OK at once first.
    if (base && typist.chance(35)) {
      if (can_reopen(s) && typist.chance(60)) {
        reopen(s, typist, true);
        end(s, nullptr);
      } else {
        run_line(s, Typist::other_unit());
      }
    }
    run_line(s, "rigid_cable");
    run_line(s, typist.cable_part(base));
  }
  // A cable ended by OK is often opened again at once, and then ended by
  // OK with no change or edited further.
  std::size_t reopens = 2;
  for (std::size_t i = 0; i < steps; ++i) {
    if (runtime().running().empty()) {
      if (!can_reopen(s) || reopens-- == 0 || !typist.chance(80)) break;
      reopen(s, typist);
      continue;
    }
    std::string line = typist.line();
    if (line.empty()) break;
    run_line(s, line);
  }
  end(s, &typist);
  if (can_reopen(s) && typist.chance(70)) {
    reopen(s, typist);
    end(s, &typist);
  }
  // Every session's model saves and opens again as it was.
  run_line(s, Typist::kSaveModel);
  run_line(s, Typist::kOpenModel);
}

// A saved text: one session, or several that ran in one process one after
// the other, each after a separator line; every line with the same checks.
// With a transcript, each line is shown as it runs.
constexpr const char* kNextSession = "--- next session ---";

void play(const std::string& text) {
  // Once the sessions are gone, the input on record is the whole text again
  // (declared before the session, so it runs after the session's end).
  struct InputKept {
    const std::string& text;
    ~InputKept() { fuzz::current_input(text); }
  } kept{text};
  Session s;
  begin(s);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (g_echo) *g_echo << "> " << line << std::endl;
    if (line == kNextSession) {
      end(s, nullptr);
      s = Session();
      begin(s);
    } else {
      run_line(s, line);
    }
  }
  end(s, nullptr);
}

// ------------------------------------------------------------ processes

// Sessions run in processes forked from the driver as its setup left it,
// so that a kept text replays in a fresh driver as it ran: a worker runs
// up to kWorkerSessions sessions, one after the other, as the driver asks
// for them; a session that finds something ends its worker. A crash or a
// hang of a worker is a finding with the lines so far.
constexpr int kLineSeconds = 20;  // a line that takes more processor time hangs
constexpr std::size_t kWorkerSessions = 64;

using fuzz::Child;

struct Outcome {
  std::string text;     // the lines that ran, one a line
  std::string finding;  // empty: none
  std::size_t known = 0;
};

// What the sessions reached: each field given an edge value, each editor
// whose copilot was dragged ('C' reports), and how often.
std::map<std::string, std::size_t> g_reached;

// Reads one session's reports (up to its end or its finding).
Outcome follow(Child& c) {
  Outcome o;
  for (;;) {
    auto [what, text] = fuzz::next_report(c, kLineSeconds);
    if (what == 'L') o.text += text + "\n";
    if (what == 'K') ++o.known;
    if (what == 'C') ++g_reached[text];
    if (what == 'E') return o;
    if (what == 'F') {
      o.finding = text;
      fuzz::reap(c);
      return o;
    }
    if (what == 'T' || what == 'X') {
      o.finding = fuzz::reap(c);
      if (what == 'T') o.finding = "a hang: a line took " + text;
      if (o.finding.empty()) o.finding = "the session's process ended in the middle of a session";
      return o;
    }
  }
}

// A saved text played in a fresh process: what it finds.
std::string replayed(const std::string& text) {
  Child c = fuzz::spawn([&](int) {
    try {
      play(text);
    } catch (const Finding& f) {
      tell('F', f.what);
    }
  });
  Outcome o = follow(c);
  if (c.pid >= 0 && o.finding.empty()) o.finding = fuzz::reap(c);
  return o.finding;
}

// ------------------------------------------------------------ the run

Child g_worker;
std::size_t g_worker_runs = 0;
std::string g_history;  // the sessions the worker ran, as one text

// The text that brings a finding back in a fresh process: its session
// alone, or with the sessions its worker ran before it; empty when neither.
std::string replayable(const std::string& what, const std::string& text, const std::string& history) {
  std::string kind = kind_of(what);
  if (kind_of(replayed(text)) == kind) return text;
  if (history != text && kind_of(replayed(history)) == kind) return history;
  return {};
}

// The first session of each kind is kept where it replays.
void survey(const std::string& what, const std::string& text, const std::string& history) {
  auto& [count, file] = g_kinds[kind_of(what)];
  if (count++ > 0) return;
  file = (fs::path(g_survey) / ("finding-" + std::to_string(g_kinds.size()) + ".txt")).string();
  std::string kept = replayable(what, text, history);
  std::ofstream(file) << (kept.empty() ? history : kept);
  std::ofstream list(fs::path(g_survey) / "findings.txt", std::ios::app);
  list << file << ": " << what << "\n";
  if (kept == text) return;
  if (!kept.empty()) {
    list << file << ": it needs the sessions before it\n";
    return;
  }
  list << file << ": it does not replay\n";
  auto& [missed, first] = g_kinds["a kept session does not replay its finding"];
  if (missed++ == 0) first = file;
}

void generate(std::uint64_t seed, std::size_t run) {
  ::alarm(0);  // the worker's lines are timed here
  if (g_worker.pid >= 0 && g_worker_runs == kWorkerSessions) fuzz::reap(g_worker);
  if (g_worker.pid < 0) {
    g_history.clear();
    g_worker_runs = 0;
    g_worker = fuzz::spawn([](int input) {
      try {
        for (std::uint64_t ask[2]; fuzz::read_input(input, ask, sizeof ask);) {
          session(ask[0], ask[1]);
          tell('E', {});
        }
      } catch (const Finding& f) {
        tell('F', f.what);
      }
    });
  }
  std::uint64_t ask[2] = {seed, run};
  if (::write(g_worker.to, ask, sizeof ask) != static_cast<ssize_t>(sizeof ask)) broken("session: the worker is gone");
  ++g_worker_runs;
  Outcome o = follow(g_worker);
  g_history += (g_history.empty() ? "" : std::string(kNextSession) + "\n") + o.text;
  g_known_seen += o.known;
  ++g_sessions;
  if (g_keep) {
    char name[64];
    std::snprintf(name, sizeof name, "session-%05zu.txt", run);
    std::ofstream(fs::path(g_keep) / name) << o.text;
    return;
  }
  if (o.finding.empty()) {
    ++g_clean;
    g_longest = std::max(g_longest, ++g_streak);
    return;
  }
  g_streak = 0;
  if (g_survey) return survey(o.finding, o.text, g_history);
  if (known_to_driver(o.finding)) return;  // the worker is gone; the next session starts a new one
  static std::string kept;
  kept = replayable(o.finding, o.text, g_history);
  fuzz::current_input(kept.empty() ? g_history : kept);
  broken(o.finding + (kept.empty() ? " (the saved sessions do not bring it back)" : ""));
}

// The fields of every dialog the sessions run that take a number or a
// point, and the two editors' drags: those the survey never reached.
std::vector<std::string> never_reached() {
  std::vector<std::string> missed;
  for (const char* name : {"RIGID_CABLE", "RIGID_CABLE_EDIT_POINT", "RIGID_CABLE_EDIT_I_POINT",
                           "RIGID_CABLE_OFFSET_POINT", "RIGID_CABLE_IMPORT_CURVE", "RIGID_CABLE_EXPORT_CURVE",
                           "RIGID_CABLE_MERGE_CURVE", "RIGID_CABLE_EDIT_COMP", "KRO_SETTINGS", "MITL_SETTINGS"}) {
    std::shared_ptr<const host::dialogs::DialogDecl> d = host::dialogs::find_dialog(name);
    if (!d) {
      missed.push_back(std::string("the dialog ") + name);
      continue;
    }
    for (const host::dialogs::VarDecl* v : offered_options(*d))
      if (takes_edge_values(*v) && !g_reached.count(std::string(name) + " " + v->name))
        missed.push_back(std::string(name) + " " + v->name);
  }
  for (const char* editor : {"RIGID_CABLE_EDIT_POINT", "RIGID_CABLE_EDIT_I_POINT"})
    if (!g_reached.count(std::string("a drag in ") + editor)) missed.push_back(std::string("a drag in ") + editor);
  if (!g_reached.count(kOtherUnitReopen)) missed.push_back(kOtherUnitReopen);
  return missed;
}

void report_survey() {
  fuzz::reap(g_worker);
  remove_dirs();
  if (g_known_seen) std::printf("session: %zu findings that are known and open\n", g_known_seen);
  if (!g_survey) return;
  std::printf("session survey: %zu sessions, %zu clean, %zu kinds of finding\n", g_sessions, g_clean, g_kinds.size());
  std::printf("session longest clean run: %zu sessions in a row\n", g_longest);
  for (const auto& [kind, entry] : g_kinds)
    std::printf("%6zu  %s\n        %s\n", entry.first, kind.c_str(), entry.second.c_str());
  if (g_sessions == 0) return;  // a replay
  std::vector<std::string> missed = never_reached();
  std::printf("session edge values: %zu fields and drags reached, %zu never\n", g_reached.size(), missed.size());
  std::printf("session round trips in the other unit: %zu\n",
              g_reached.count(kOtherUnitReopen) ? g_reached.at(kOtherUnitReopen) : 0);
  std::printf("session builds kept by an ending without OK: %zu\n",
              g_reached.count(kKeptAfterBuild) ? g_reached.at(kKeptAfterBuild) : 0);
  for (const std::string& m : missed) std::printf("  never reached: %s\n", m.c_str());
}

// A saved text, in this process, with its transcript: what was typed, and
// what a person reads.
void replay(const std::string& text, std::size_t) {
  host::message_log().set_echo(g_echo = &std::cout);
  try {
    play(text);
  } catch (const Finding& f) {
    broken(f.what);
  }
}

fuzz::Register session_target({"session", nullptr,
                               [] {
                                 g_dir = fs::temp_directory_path() / ("fuzz-session-" + std::to_string(::getpid()));
                                 // The settings the dialogs store stay with the session that stored
                                 // them: never the user's own, and none carried to the next session.
                                 ::setenv("MODELER_HOME", settings_dir().c_str(), 1);
                                 // Gone however the run ends, a finding included.
                                 std::atexit(remove_dirs);
                                 fuzz::load_cables();
                                 fuzz::load_module("mirt_tools");
                                 load_lisp(test::kSiteShapes);
                                 load_lisp(site_lisp().c_str());
                                 read_known();
                                 load_record_checks();
                                 load_way_changes();
                                 load_stored_records();
                                 load_typist();
                                 if (g_survey) fs::create_directories(g_survey);
                                 if (g_keep) fs::create_directories(g_keep);
                                 g_go_on = g_keep != nullptr;
                               },
                               replay, nullptr, report_survey, 30, generate,
                               // With a finding planted, the run ends once it is kept: a slow
                               // machine still reaches the planted session.
                               [] {
                                 return (g_plant && g_kinds.count(kind_of("a planted finding"))) ||
                                        (g_count && g_sessions >= g_count);
                               }});

}  // namespace
