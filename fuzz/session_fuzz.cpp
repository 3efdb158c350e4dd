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
//   name, a function's name before a colon, NIL, a printed structure or
//   object, an UPPER_CASE command prefix;
// - a value whose input was refused (an error, the field asking again) is
//   unchanged;
// - a session ended by cancel that never built leaves the model digest as
//   it was before it started;
// - OK that ends the dialog after a build (its own or an earlier one) leaves
//   a cable with a volume;
// - no prompt is made from a field's name ("Enter Insert_Point") or asks
//   to enter a switch ("Enter Mfg Rules"): the field says what to give.
//
// Sessions run in worker processes forked from the driver as its setup left
// it, so that a finding's kept text replays in a fresh driver as it ran: the
// session alone, or, where what an earlier session left behind (a setting,
// a table) takes part, with the sessions its worker ran before it. A crash
// or a hang of a worker is a finding like any other, with the lines so far.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/child_process.h"
#include "fuzz/fuzz_driver.h"
#include "fuzz/shown_text.h"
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
// The bend-data folder as a session's text names it: each run puts its own
// folder in its place, emptied at the start of every session.
constexpr const char* kDirToken = "$BND";

std::string with_dir(std::string line) {
  for (std::size_t at; (at = line.find(kDirToken)) != std::string::npos;)
    line.replace(at, std::strlen(kDirToken), g_dir.string());
  return line;
}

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

// A broken property: it ends the session. A long run that surveys
// (FUZZ_SURVEY=DIR in the environment) keeps the first session of each kind
// of finding in DIR and goes on; otherwise the run stops at the first.
struct Finding {
  std::string what;
};
const char* g_survey = std::getenv("FUZZ_SURVEY");
std::ostream* g_echo = nullptr;                                      // a replay's transcript
std::map<std::string, std::pair<std::size_t, std::string>> g_kinds;  // kind: count, first file
std::size_t g_clean = 0, g_sessions = 0;
std::size_t g_streak = 0, g_longest = 0;  // clean sessions in a row: now, and the most

// For the tester's own test, FUZZ_SESSION_PLANT=N in the environment makes
// the N-th session a process runs find "a planted finding" at its first
// line, and no other: from N = 2 on, its text alone does not bring it back.
std::size_t g_plant =
    std::getenv("FUZZ_SESSION_PLANT") ? std::strtoul(std::getenv("FUZZ_SESSION_PLANT"), nullptr, 10) : 0;
std::size_t g_begun = 0;  // sessions this process began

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

// In a session's process, what it tells the driver: each line before it
// runs ('L'), each known finding ('K'), the end of a session ('E') and the
// finding that ended it ('F').
void tell(char what, const std::string& text) { fuzz::report(what, text); }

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
  if (g_echo && g_survey) {
    *g_echo << "FINDING: " << what << std::endl;
    return;
  }
  throw Finding{what};
}

LAOBJ* cables_symbol(const char* name) { return lisp::symbol(name, "LUMO-CABLES"); }

lisp::Ref cables_call(const char* name, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(cables_symbol(name), args);
  if (!r.ok) throw Finding{std::string("the tester's own question ") + name + " failed: " + r.error};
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

bool shown_to_person(host::MessageKind k) {
  return k == host::MessageKind::error || k == host::MessageKind::warning || k == host::MessageKind::message ||
         k == host::MessageKind::prompt;
}

// The field whose generic prompt ("Enter " and its title) the text is, when
// that title is no words a person reads there: a name joined by underscores
// or run together ("Insert_Point", "CableFdbk"), or a switch's label (a
// switch is not entered). None when the text is no such prompt.
const VarDecl* prompt_from_name(const std::string& text) {
  static const std::regex name_like("_|[a-z][A-Z]");
  if (text.rfind("Enter ", 0) != 0) return nullptr;
  for (const Action* a : runtime().running())
    if (a->is_dialog())
      for (const VarDecl& v : static_cast<const DialogAction*>(a)->decl().vars) {
        if (!v.prompt.empty() || v.prompt_fn) continue;
        std::string title = v.title.empty() ? default_title(v.name) : v.title;
        if (text == "Enter " + title && (std::regex_search(title, name_like) || v.type == ValueType::boolean ||
                                         v.type == ValueType::grouped_boolean))
          return &v;
      }
  return nullptr;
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
    if (m.kind == host::MessageKind::prompt)
      if (const VarDecl* v = prompt_from_name(m.text))
        finding("a prompt made from the name of " + v->name + ": " + m.text);
    std::string what = fuzz::internals_in(m.text, typed);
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
void run_line(Session& s, const std::string& typed) {
  s.text += typed + "\n";
  fuzz::current_input(s.text);
  tell('L', typed);
  if (g_plant && g_plant == g_begun) finding("a planted finding");
  const std::string line = with_dir(typed);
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
    const std::string dir = kDirToken;
    if (good) return quoted(dir + "/b" + std::to_string(pick(4)) + ".bnd");
    return one<std::string>({"\"\"", quoted(dir + "/missing.bnd"), "\"/nowhere/at/all.bnd\"", quoted(dir),
                             quoted(dir + "/junk.bnd"), "42"});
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
  ++g_begun;
  runtime().reset();
  host::input_buffer().clear();
  host::message_log().clear();
  host::model().clear();
  fresh_dir();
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

// One session made from its seed. Each starts from an empty model, so that
// its text alone replays it; a cable to edit is built by its first lines.
void session(std::uint64_t seed, std::size_t run) {
  Typist typist(seed, run);
  Session s;
  begin(s);
  bool base = typist.chance(30);
  std::size_t steps = 3 + typist.pick(typist.chance(20) ? 80 : 25);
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
constexpr int kLineSeconds = 20;  // a line that takes longer hangs
constexpr std::size_t kWorkerSessions = 64;

using fuzz::Child;

struct Outcome {
  std::string text;     // the lines that ran, one a line
  std::string finding;  // empty: none
  std::size_t known = 0;
};

// Reads one session's reports (up to its end or its finding).
Outcome follow(Child& c) {
  Outcome o;
  for (;;) {
    auto [what, text] = fuzz::next_report(c, kLineSeconds);
    if (what == 'L') o.text += text + "\n";
    if (what == 'K') ++o.known;
    if (what == 'E') return o;
    if (what == 'F') {
      o.finding = text;
      fuzz::reap(c);
      return o;
    }
    if (what == 'T' || what == 'X') {
      o.finding = fuzz::reap(c);
      if (what == 'T') o.finding = "a hang: a line took longer than " + std::to_string(kLineSeconds) + " s";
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
  if (o.finding.empty()) {
    ++g_clean;
    g_longest = std::max(g_longest, ++g_streak);
    return;
  }
  g_streak = 0;
  if (g_survey) return survey(o.finding, o.text, g_history);
  static std::string kept;
  kept = replayable(o.finding, o.text, g_history);
  fuzz::current_input(kept.empty() ? g_history : kept);
  broken(o.finding + (kept.empty() ? " (the saved sessions do not bring it back)" : ""));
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
                                 read_known();
                                 lisp::Result r = lisp::eval_string(kSessionLisp, false);
                                 if (!r.ok) broken(r.error);
                                 if (g_survey) fs::create_directories(g_survey);
                               },
                               replay, nullptr, report_survey, 30, generate});

}  // namespace
