// Typed sessions of the main cable dialog and its sub-dialogs (target
// session): a person starting rigid_cable on a new or an existing cable,
// typing points (good, doubled, far, malformed), every option of whatever
// dialog runs with good and bad values, clicking rows, opening sub-dialogs
// and leaving them by every exit, answering questions every way, building,
// and ending with OK or cancel.
//
// Each line is made from what the running dialogs declare and ask, run at
// once, and kept; the session's text replays it (one typed line, or a Lisp
// form standing for a click, per line). What must hold needs no expected
// value:
// - no crash, hang or debugger, and no dialog ended by an exception;
// - no message a person reads names internals: a host or package-qualified
//   name, NIL, a printed structure or object, an UPPER_CASE command prefix;
// - a value whose input was refused (an error, the field asking again) is
//   unchanged;
// - a session ended by cancel that never built leaves the model digest as
//   it was before it started;
// - OK that ends the dialog after a build (its own or an earlier one) leaves
//   a cable with a volume.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;
using namespace host::dialogs;

fs::path g_dir;  // bend-data files the sessions write and read

constexpr const char* kSessionLisp = R"LISP(
(in-package "LUMO-CABLES")
(defun fuzz-part-name (v)
  (cond ((and (stringp v) (plusp (length v))) v)
        ((and v (not (stringp v)) (ignore-errors (host-inq-obj-pathname v))))
        (t (get-kro-cable-var-part :return-name t))))
(defun fuzz-cable-volume (name)
  (let* ((o (and name (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (c (and o (kro-find-cable-obj o :comp :cable))))
    (if c (or (host-inq-part-volume c) 0) :none)))
(defun fuzz-same (a b) (equalp a b))
)LISP";

// A broken property. A long run that surveys (FUZZ_SURVEY=DIR in the
// environment) keeps the first session of each kind of finding in DIR, ends
// that session and goes on; otherwise the run stops at the first.
struct Finding {
  std::string what;
};
const char* g_survey = std::getenv("FUZZ_SURVEY");
std::ostream* g_echo = nullptr;                                      // a replay's transcript
std::map<std::string, std::pair<std::size_t, std::string>> g_kinds;  // kind: count, first file
std::size_t g_clean = 0, g_sessions = 0;

// Numbers, quoted texts and names of parts stripped: the kind of a finding.
std::string kind_of(const std::string& what) {
  static const std::regex varying("\"[^\"]*\"|0x[0-9a-fA-F]+|-?[0-9][0-9.e+-]*|/c[0-9]+");
  return std::regex_replace(what, varying, "#").substr(0, 120);
}

// Findings that are known and still open (fuzz/session_known.txt, one
// pattern a line): a run that does not survey counts them and goes on, so
// that the short CI run fails on what is new. FUZZ_SESSION_STRICT=1 in the
// environment counts none as known.
std::vector<std::regex> g_known;
std::size_t g_known_seen = 0;

void read_known() {
  if (std::getenv("FUZZ_SESSION_STRICT")) return;
  std::ifstream in(SOURCE_ROOT "/fuzz/session_known.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') g_known.emplace_back(line);
}

// A replay shows every finding in its transcript and goes on (FUZZ_SURVEY
// set) or stops at the first.
void finding(const std::string& what) {
  if (!g_survey)
    for (const std::regex& known : g_known)
      if (std::regex_search(what, known)) {
        ++g_known_seen;
        if (g_echo) *g_echo << "KNOWN FINDING: " << what << std::endl;
        return;
      }
  if (g_echo && g_survey) {
    *g_echo << "FINDING: " << what << std::endl;
    return;
  }
  if (!g_survey || g_echo) broken(what);
  throw Finding{what};
}

LAOBJ* cables_symbol(const char* name) { return lisp::symbol(name, "LUMO-CABLES"); }

lisp::Ref cables_call(const char* name, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(cables_symbol(name), args);
  if (!r.ok) broken(std::string(name) + ": " + r.error);
  return r.values.empty() ? lisp::Ref(lisp::nil()) : r.values.front();
}

// ------------------------------------------------------------ what runs

DialogAction* innermost_dialog() {
  for (const Action* a : runtime().running())
    if (a->is_dialog()) return const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
  return nullptr;
}

bool running(const Action* action) {
  for (const Action* a : runtime().running())
    if (a == action) return true;
  return false;
}

const Action* main_dialog() {
  for (const Action* a : runtime().running())
    if (a->name() == "RIGID_CABLE") return a;
  return nullptr;
}

bool question_waits() {
  std::vector<const Action*> r = runtime().running();
  return !r.empty() && !r.front()->negative_answer().empty();
}

std::string last_prompt() {
  std::vector<std::string> p = host::message_log().texts(host::MessageKind::prompt);
  return p.empty() ? "" : p.back();
}

// ------------------------------------------------------------ messages

// A text that names the system's internals, or empty.
std::string internals_in(std::string text, const std::string& typed) {
  // What the person typed may come back in the message as typed.
  std::istringstream words(typed);
  for (std::string w; words >> w;)
    if (w.size() > 1)
      for (std::size_t at; (at = text.find(w)) != std::string::npos;) text.erase(at, w.size());
  static const std::vector<std::pair<std::regex, const char*>> patterns = {
      {std::regex("HOST-[A-Z]"), "a host function's name"},
      {std::regex("[A-Za-z0-9_-]::[A-Za-z_~]"), "a package-qualified name"},
      {std::regex("(^|[^A-Za-z0-9_-])NIL([^A-Za-z0-9_-]|$)"), "NIL"},
      {std::regex("#S\\("), "a printed structure"},
      {std::regex("#<"), "a printed object"},
      {std::regex("(^|[^A-Za-z0-9_-]):[a-z]+-[a-z-]+"), "a keyword argument"},
      {std::regex("(^|[^A-Za-z0-9])[A-Z][A-Z0-9]*(_[A-Z0-9]+)+:"), "a command's name"},
      {std::regex("is not of type|is not a (sequence|list)|undefined function|The function [A-Z]"), "a Lisp error"},
  };
  for (const auto& [re, what] : patterns)
    if (std::regex_search(text, re)) return what;
  return {};
}

bool shown_to_person(host::MessageKind k) {
  return k == host::MessageKind::error || k == host::MessageKind::warning || k == host::MessageKind::message ||
         k == host::MessageKind::prompt;
}

// Checks what the line showed; answers whether it showed an error.
bool check_messages(std::size_t from, const std::string& typed) {
  const auto& log = host::message_log().entries();
  bool error = false;
  for (std::size_t i = from; i < log.size(); ++i) {
    const host::Message& m = log[i];
    if (m.kind == host::MessageKind::error) error = true;
    if (!shown_to_person(m.kind)) continue;
    if (m.text.rfind("Exception in ", 0) == 0 ||
        m.text.find("Internal error in the dialog runtime") != std::string::npos)
      finding("a dialog ended by an exception: " + m.text);
    std::string what = internals_in(m.text, typed);
    if (!what.empty()) finding("a message names " + what + ": " + host::format_message(m));
  }
  return error;
}

// ------------------------------------------------------------ one session

struct Session {
  std::string text;         // every line so far, as replayed
  std::string digest;       // the model before the session
  bool built = false;       // a build, an export or another model change was asked for
  bool build_done = false;  // a build answered a cable
  bool cancelled = false;   // the main dialog ended by cancel
};

// Runs one line with its checks.
void run_line(Session& s, const std::string& line) {
  s.text += line + "\n";
  fuzz::current_input(s.text);
  std::size_t from = host::message_log().entries().size();
  if (!line.empty() && line[0] == '(') {  // a click on a table, a pick: the person's hand
    lisp::Result r = lisp::eval_string(line, false);
    if (g_echo) *g_echo << (r.ok ? lisp::prin1(r.value()) : r.error) << std::endl;
    check_messages(from, line);
    return;
  }
  if (runtime().running().empty() && line.rfind("rigid_cable", 0) == 0) {  // a new run of the dialog
    s.digest = host::model().digest();
    s.built = s.build_done = false;
  }
  // The state a refusal must leave alone, and what OK must leave behind.
  DialogAction* dialog = innermost_dialog();
  const Action* main = main_dialog();
  std::string var;
  lisp::Ref before;
  if (dialog && line.size() > 1 && line[0] == ':') {
    var = line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
    const VarDecl* decl = nullptr;
    for (const VarDecl& v : dialog->decl().vars)
      if (v.name == var) decl = &v;
    if (!decl || decl->type == ValueType::measure_point ||
        (decl->input.kind != InputKind::none && !(decl->input.kind == InputKind::select && decl->input.single)) ||
        decl->ui == UiType::push_action || line.find(' ') == std::string::npos)
      var.clear();
    else
      before = lisp::Ref(dialog->get(var));
  }
  std::string cable;
  bool need_build = false;
  if (main) {
    const DialogRun& m = *static_cast<const DialogAction*>(main);
    lisp::Ref name = cables_call("FUZZ-PART-NAME", {m.get("cable_part")});
    if (lisp::is_string(name.get())) cable = lisp::to_utf8(name.get());
    need_build = !lisp::is_nil(cables_call("GET-CABLE-VAR", {lisp::keyword("NEED_BUILD")}).get());
  }
  bool ends = line.find("complete") != std::string::npos || line.find("cancel") != std::string::npos;
  if (line.find(":build_cbl") != std::string::npos) s.built = true;
  if (ends && dialog && dialog->name() != "RIGID_CABLE" && dialog->name() != "RIGID_CABLE_EDIT_POINT")
    s.built = true;  // a sub-dialog's OK may change the model (an export); the check is off
  std::size_t errors_before = host::message_log().texts(host::MessageKind::error).size();

  runtime().feed(line);

  bool error = check_messages(from, line);
  if (!var.empty() && error && running(dialog) && innermost_dialog() == dialog) {
    const VarDecl* decl = nullptr;
    for (const VarDecl& v : dialog->decl().vars)
      if (v.name == var) decl = &v;
    if (decl && !decl->prompt.empty() && last_prompt() == decl->prompt) {
      lisp::Ref now = cables_call("FUZZ-SAME", {before.get(), dialog->get(var)});
      if (lisp::is_nil(now.get()))
        finding("the refused input changed " + var + ": " + lisp::prin1(before.get()) + " became " +
                lisp::prin1(dialog->get(var)));
    }
  }
  if (line.find(":build_cbl") != std::string::npos && main && running(main) &&
      host::message_log().texts(host::MessageKind::error).size() == errors_before &&
      lisp::is_nil(cables_call("GET-CABLE-VAR", {lisp::keyword("NEED_BUILD")}).get()))
    s.build_done = true;
  if (main && !running(main)) {
    if (line.find("cancel") != std::string::npos && line.find("complete") == std::string::npos) {
      s.cancelled = true;
      if (!s.built && host::model().digest() != s.digest) finding("cancel without a build changed the model");
    } else if (line.find("complete") != std::string::npos && (need_build || s.build_done)) {
      lisp::Ref volume = cables_call("FUZZ-CABLE-VOLUME", {lisp::string(cable)});
      if (!lisp::is_real(volume.get()) || !(lisp::to_double(volume.get()) > 0))
        finding("OK ended the dialog without a cable with a volume at \"" + cable + "\": " + lisp::prin1(volume.get()));
    }
  }
}

// ------------------------------------------------------------ making lines

class Typist {
 public:
  Typist(std::uint64_t seed, std::size_t run) : rng_(seed), run_(run) {}

  std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
  template <typename T>
  const T& one(const std::vector<T>& v) {
    return v[pick(v.size())];
  }

  // The cable part at the start: new, existing, or no part name at all.
  std::string cable_part(bool base) {
    if (base && chance(80)) return one<std::string>({"\"/base\"", "pick 50,0,0"});
    if (chance(85)) return quoted("/c" + std::to_string(run_));
    return one<std::string>({"\"\"", "\"/no/such/part\"", "42", "\"c d\"", "pick 0,0,0", "cancel"});
  }

  // A path point: mostly the next corner of a plausible path.
  std::string point() {
    static const std::vector<double> steps = {0, 5, 10, 20, 30, 40, 60, 100, 150, 250};
    if (chance(8))
      return one<std::string>(
          {"1,2", "a,b,c", "1e999,0,0", "nan,0,0", "1,2,3,4", "\"1,2,3\"", ",,", "-0,-0,-0", "1e6,0,0"});
    if (!chance(8)) {
      int axis = static_cast<int>(pick(3));
      double d = steps[pick(steps.size())] * (chance(30) ? -1 : 1);
      if (chance(15)) {
        at_[0] += d;
        at_[1] += steps[pick(steps.size())];
      } else {
        at_[axis] += d;
      }
    }
    return xyz(at_[0], at_[1], at_[2]);
  }

  // A value for the variable, good or bad.
  std::string value(DialogRun& run, const VarDecl& v) {
    bool good = chance(70);
    if (good && v.proposals && chance(70)) {
      std::vector<std::string> offered;
      for (LAOBJ* l = v.proposals(run).get(); lisp::is_cons(l); l = lisp::cdr(l))
        offered.push_back(lisp::prin1(lisp::car(l)));
      if (!offered.empty()) return one(offered);
    }
    if (!v.range.empty() && (good || chance(50))) return ":" + one(v.range).keyword;
    switch (v.type) {
      case ValueType::length:
      case ValueType::number:
      case ValueType::scale:
        return good ? one<std::string>({"0", "5", "10", "12.5", "30", "50", "100"})
                    : one<std::string>({"-10", "abc", "1e999", "nan", "\"5\"", "1,2,3", "100000000", "-0"});
      case ValueType::angle:
        return good ? one<std::string>({"0", "30", "45", "90", "-90", "180", "359"})
                    : one<std::string>({"abc", "1e999", "\"9\"", "1,2", "7200", "-1e308"});
      case ValueType::integer:
        return good ? one<std::string>({"0", "1", "2", "3"}) : one<std::string>({"-1", "1000", "x", "2.5", "1/2"});
      case ValueType::rgb_color:
        return good ? one<std::string>({"255,0,0", "0,0,255", "16711680", "none"})
                    : one<std::string>({"300,0,0", "-1", "1,2", "red", "1.5,0,0"});
      case ValueType::point_3d:
      case ValueType::measure_point:
      case ValueType::measure_vector:
        return good ? point() : one<std::string>({"1,2", "x,y,z", "1e999,0,0", "pick 0,0,0"});
      case ValueType::part_assembly:
      case ValueType::part_incl_new:
      case ValueType::edge:
        return good ? one<std::string>({quoted("/c" + std::to_string(run_)), "\"/base\"", "pick 50,0,0", "pick 0,0,0"})
                    : one<std::string>({"\"\"", "\"/no/such/part\"", "42", "\"c d\""});
      case ValueType::filename:
        return file_name(good);
      case ValueType::boolean:
      case ValueType::grouped_boolean:
        return good ? one<std::string>({":on", ":off"}) : one<std::string>({":maybe", "1", "\"on\""});
      case ValueType::keyword:
        if (v.name == "cable_points")
          return one<std::string>({":delete", ":clear", ":edit", ":spline-mode", ":polyline-mode", ":append-spline",
                                   ":point-fback", ":update-shape", ":enable-multi-rad", ":disable-multi-rad",
                                   ":nonsense"});
        return good ? one<std::string>({":part", ":assy", ":on", ":off"}) : ":nonsense";
      case ValueType::string:
        return good ? one<std::string>({"\"Ann\"", "\"P-100\"", "\"A\"", "\"2026-12-13\"", "\"0000-0000\""})
                    : one<std::string>({"\"\"", "42", "\"" + std::string(300, 'x') + "\"", "\"a\\\"b\"", ":x"});
      default:
        return one<std::string>({"\"x\"", "1", ":x"});
    }
  }

  std::string file_name(bool good) {
    std::string name = (g_dir / ("b" + std::to_string(pick(4)) + ".bnd")).string();
    if (good) return quoted(name);
    return one<std::string>({"\"\"", quoted((g_dir / "missing.bnd").string()), "\"/nowhere/at/all.bnd\"",
                             quoted(g_dir.string()), quoted((g_dir / "junk.bnd").string()), "42"});
  }

  // One line for whatever waits now.
  std::string line() {
    if (question_waits())
      return one<std::string>({":yes", ":yes", ":no", ":no", ":other", "cancel", "complete", ":bend_rad", "0,0,0"});
    DialogAction* dialog = innermost_dialog();
    if (!dialog) return "";
    const DialogDecl& d = dialog->decl();
    std::size_t roll = pick(100);
    if (roll < 25) return point();
    if (roll < 30) return click(dialog->name());
    if (roll < 36) return one<std::string>({"complete", "cancel", "complete", "cancel", "rigid_cable_offset_point"});
    if (roll < 39)
      return one<std::string>({":nonsense", "hello", "\"text\"", "1,2", ":points", "pick 0,0,0", ":build_cbl"});
    // An option of the dialog, with a value where it takes one.
    std::vector<const VarDecl*> options;
    for (const VarDecl& v : d.vars) {
      if (v.ui == UiType::subtitle || v.ui == UiType::separator || v.ui == UiType::label_text) continue;
      if (v.ui == UiType::invisible && v.input.kind != InputKind::subdialog && v.name != "cable_points") continue;
      if (v.ui == UiType::none || v.type == ValueType::display_only) continue;
      options.push_back(&v);
    }
    if (options.empty()) return "complete";
    const VarDecl& v = *one(options);
    if (v.ui == UiType::push_action) return v.push_token.empty() ? ":" + v.name : v.push_token;
    if (v.ui == UiType::expand_shrink) return ":" + v.name + one<std::string>({"_expand", "_shrink", ""});
    if (v.input.kind == InputKind::subdialog) return ":" + v.name;
    if ((v.ui == UiType::boolean || v.type == ValueType::boolean) && chance(40)) return ":" + v.name;
    if (chance(5)) return ":" + v.name;  // entered, the value comes next
    return ":" + v.name + " " + value(*dialog, v);
  }

  std::string click(const std::string& dialog) {
    const char* table = dialog == "RIGID_CABLE_EDIT_COMP" || chance(20) ? "KRO-COMPS-21-DT" : "KRO-POINTS-21-DT";
    return std::string("(modeler:click-rows \"") + table + "\" '(" + std::to_string(pick(5)) + "))";
  }

 private:
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
  static std::string xyz(double x, double y, double z) {
    std::ostringstream o;
    o << x << "," << y << "," << z;
    return o.str();
  }
  std::mt19937_64 rng_;
  std::size_t run_;
  double at_[3] = {0, 0, 0};
};

void begin(Session& s) {
  runtime().reset();
  host::input_buffer().clear();
  s.digest = host::model().digest();
}

// Ends what still runs by cancel or OK, as a person would, and checks that it ends.
void end(Session& s, Typist* typist) {
  for (int i = 0; i < 12 && !runtime().running().empty(); ++i)
    run_line(s, typist ? typist->one<std::string>({"cancel", "complete", "cancel"}) : "cancel");
  if (!runtime().running().empty()) finding("the dialogs do not end with cancel and OK");
}

void survey(const Session& s, const Finding& f) {
  auto& [count, file] = g_kinds[kind_of(f.what)];
  if (count++ == 0) {
    file = (fs::path(g_survey) / ("finding-" + std::to_string(g_kinds.size()) + ".txt")).string();
    std::ofstream(file) << s.text;
    std::ofstream(fs::path(g_survey) / "findings.txt", std::ios::app) << file << ": " << f.what << "\n";
  }
  runtime().reset();
}

void session(std::uint64_t seed, std::size_t run);

void generate(std::uint64_t seed, std::size_t run) {
  if (!g_survey) return session(seed, run);
  ++g_sessions;
  std::size_t kinds = 0;
  for (auto& k : g_kinds) kinds += k.second.first;
  session(seed, run);
  std::size_t after = 0;
  for (auto& k : g_kinds) after += k.second.first;
  if (after == kinds) ++g_clean;
}

void session(std::uint64_t seed, std::size_t run) {
  Typist typist(seed, run);
  Session s;
  // Each session starts from an empty model, so that its text alone replays
  // it; a cable to edit is built by its first lines.
  host::model().clear();
  begin(s);
  bool base = typist.chance(30);
  std::size_t steps = 3 + typist.pick(typist.chance(20) ? 80 : 25);
  try {
    if (base) {
      run_line(s, typist.one<std::string>({"rigid_cable \"/base\" 0,0,0 100,0,0 100,100,0 complete",
                                           "rigid_cable \"/base\" 0,0,0 100,0,0 100,100,0 :build_method :assy complete",
                                           "rigid_cable \"/base\" 0,0,0 100,0,0 100,100,100 200,100,100 complete"}));
    }
    run_line(s, "rigid_cable");
    run_line(s, typist.cable_part(base));
    for (std::size_t i = 0; i < steps && !runtime().running().empty(); ++i) {
      std::string line = typist.line();
      if (line.empty()) break;
      run_line(s, line);
    }
    end(s, &typist);
  } catch (const Finding& f) {
    survey(s, f);
  }
  host::input_buffer().clear();
}

void report_survey() {
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  if (g_known_seen) std::printf("session: %zu findings that are known and open\n", g_known_seen);
  if (!g_survey) return;
  std::printf("session survey: %zu sessions, %zu clean, %zu kinds of finding\n", g_sessions, g_clean, g_kinds.size());
  for (const auto& [kind, entry] : g_kinds)
    std::printf("%6zu  %s\n        %s\n", entry.first, kind.c_str(), entry.second.c_str());
}

// A saved session, line by line, with the same checks.
// The transcript shows as it runs: what was typed, and what a person reads.
void replay(const std::string& text, std::size_t) {
  Session s;
  runtime().reset();
  host::model().clear();
  begin(s);
  host::message_log().set_echo(g_echo = &std::cout);
  std::istringstream lines(text);
  try {
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) {
        std::cout << "> " << line << std::endl;
        run_line(s, line);
      }
    end(s, nullptr);
  } catch (const Finding& f) {
    broken(f.what);
  }
}

fuzz::Register session_target({"session", nullptr,
                               [] {
                                 fuzz::load_cables();
                                 fuzz::load_module("mirt_tools");
                                 read_known();
                                 lisp::Result r = lisp::eval_string(kSessionLisp, false);
                                 if (!r.ok) broken(r.error);
                                 g_dir = fs::temp_directory_path() / ("fuzz-session-" + std::to_string(::getpid()));
                                 fs::create_directories(g_dir);
                                 std::ofstream(g_dir / "junk.bnd") << "not a bend-data file\n";
                                 if (g_survey) fs::create_directories(g_survey);
                               },
                               replay, nullptr, report_survey, 30, generate});

}  // namespace
