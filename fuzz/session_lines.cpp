#include "fuzz/session_lines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <regex>
#include <utility>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "fuzz/host_refusals.h"
#include "fuzz/record_checks.h"
#include "fuzz/session_findings.h"
#include "fuzz/shown_text.h"
#include "fuzz/ways_on.h"
#include "host/dialogs/panel.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"

namespace fuzz::session {

using namespace host::dialogs;

std::filesystem::path g_dir;

std::string with_dir(std::string line) {
  for (std::size_t at; (at = line.find(kDirToken)) != std::string::npos;)
    line.replace(at, std::strlen(kDirToken), g_dir.string());
  return line;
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

namespace {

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
    if (!fuzz::host_refusal_in(m.text, typed).empty())
      finding("a message is a host refusal, not in the cable's words: " + host::format_message(m));
    std::string numbers = fuzz::wrong_numbers_in(m.text, typed, m.kind == host::MessageKind::error);
    if (!numbers.empty()) finding("a message shows " + numbers + ": " + host::format_message(m));
  }
  return error;
}

// What a person reads of what the line did: errors, questions, messages,
// and the status line's "Modified"; empty when it said nothing.
std::string said_since(std::size_t from) {
  const auto& log = host::message_log().entries();
  for (std::size_t i = from; i < log.size(); ++i) {
    const host::Message& m = log[i];
    if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning ||
        m.kind == host::MessageKind::message ||
        (m.kind == host::MessageKind::status && m.text.find("Modified") != std::string::npos))
      return host::format_message(m);
  }
  return {};
}

// What the panels' fields show: no number printed whole.
void check_panels(const std::string& typed) {
  for (const PanelState& p : panels().all())
    for (const FieldState& f : p.fields) {
      std::string numbers = fuzz::wrong_numbers_in(f.value, typed, false);
      if (!numbers.empty())
        finding("the field " + f.keyword + " of " + p.dialog + " shows " + numbers + ": " + f.value);
    }
}

// A save of the model and an open of what was saved: a model a person made
// saves (a record the tester changed by hand may hold what no file carries:
// its save is refused, and the model stays as it was), and the file saved
// opens as the model that was saved. While a dialog runs, an open is
// refused in words.
void check_model_file(Session& s, const std::string& line, const lisp::Result& r, bool idle,
                      const std::string& before) {
  const bool save = line.find("host-save-model") != std::string::npos;
  if (!save && line.find("host-open-model") == std::string::npos) return;
  if (save) {
    if (r.ok) {
      s.saved = host::model().digest();
      return;
    }
    if (!s.record_changed) finding("the model cannot be saved: " + r.error);
    if (idle && host::model().digest() != before) finding("a refused save changed the model");
    return;
  }
  if (s.saved.empty()) return;  // nothing was saved in this session: its file is gone
  if (!r.ok && idle) finding("the model saved does not open: " + r.error);
  if (r.ok && host::model().digest() != s.saved) finding("the model opened is not the model saved");
}

// Whether the last build placed its whole component list: one whose
// question was answered no stores the entries it left out, and the cable
// opens naming them, due for a build.
bool all_components_built() {
  return lisp::is_nil(cables_call("GET-KRO-VAR", {lisp::keyword("COMPS-TAKEN-BACK")}).get());
}

// The stored cable the main dialog holds now, where it took another since
// the last line: noted as found, with its record and solid, and nothing
// typed since where the line did no more than take it (a click, or the
// cable named).
void note_cable_taken(Session& s, const std::string& line) {
  const Action* main = main_dialog();
  if (!main) return;
  const DialogRun& m = *static_cast<const DialogAction*>(main);
  lisp::Ref part(m.get("cable_part"));
  if (lisp::is_string(part.get()) || lisp::is_nil(part.get())) return;
  lisp::Ref name = cables_call("FUZZ-PART-NAME", {part.get()});
  if (!lisp::is_string(name.get()) || lisp::to_utf8(name.get()) == s.found_cable) return;
  s.found_cable = lisp::to_utf8(name.get());
  // A cable a build in this run made (or that a build may have changed
  // before it was taken) is not weighed: its part is the run's.
  lisp::Ref state = cables_call("FUZZ-CABLE-STATE", {name.get()});
  s.found_state = lisp::is_string(state.get()) && !s.built ? lisp::to_utf8(state.get()) : std::string();
  static const std::regex only_taken(R"re(^\s*(rigid_cable\s+)?(:cable_part\s+)?("[^"]*"|pick [-0-9.,e]+)\s*$)re");
  s.typed_since_kept = !line.empty() && (line[0] == '(' || std::regex_match(line, only_taken)) ? 0 : 1;
}

// OK just ended the main dialog on the cable named: "Modified" only where
// its record or its solid are not as the dialog found them (a record the
// session changed by hand may show in faces only, and is not weighed).
void check_modified_after_ok(const Session& s, const std::string& cable, std::size_t from) {
  if (s.record_changed || cable.empty() || cable != s.found_cable || s.found_state.empty()) return;
  const auto& log = host::message_log().entries();
  bool modified = false;
  for (std::size_t i = from; i < log.size(); ++i)
    modified =
        modified || (log[i].kind == host::MessageKind::status &&
                     (log[i].text == "Modified: " + cable || log[i].text.rfind("Modified: " + cable + "/", 0) == 0));
  if (!modified) return;
  lisp::Ref state = cables_call("FUZZ-CABLE-STATE", {lisp::string(cable)});
  if (lisp::is_string(state.get()) && lisp::to_utf8(state.get()) == s.found_state)
    finding("OK said \"Modified\" where neither the record nor the solid of " + cable + " changed");
}

}  // namespace

// ------------------------------------------------------------ one line

void run_line(Session& s, const std::string& typed) {
  // A round trip: the line right after an OK opens its cable again, and
  // the line after that is OK with no change.
  const std::string just_ok = std::exchange(s.ok_cable, {});
  const bool reopened = std::exchange(s.reopened, false);
  s.text += typed + "\n";
  fuzz::current_input(s.text);
  tell('L', typed);
  if (g_plant && g_plant == g_begun) finding("a planted finding");
  const std::string line = with_dir(typed);
  std::size_t from = host::message_log().entries().size();
  Kept kept = keep_before();
  if (!line.empty() && line[0] == '(') {  // a click on a table, a pick: the person's hand
    if (main_dialog()) ++s.typed_since_kept;
    bool idle = runtime().running().empty();
    std::string digest = idle ? host::model().digest() : "";
    lisp::Result r = lisp::eval_string(line, false);
    if (line.rfind("(kro::fuzz-", 0) == 0 && line.rfind("(kro::fuzz-site ", 0) != 0) s.record_changed = true;
    if (line.find("host-open-model") != std::string::npos) s.built = true;  // the model is another
    // The model is another, or a hand took a part away: what a build made
    // is no longer there to keep.
    if (line.find("host-open-model") != std::string::npos || line.find("delete") != std::string::npos)
      s.kept_cable.clear();
    if (idle && main_dialog()) {  // a click that started the dialog (the structure browser's entry)
      s.digest = digest;
      s.built = s.build_done = false;
      s.found_cable.clear();
      s.typed_since_kept = 1;
    }
    note_cable_taken(s, line);
    // The session's unit switched between commands: the cable just ended by
    // OK is still the one its round trip opens next.
    if (idle && r.ok && line.find("host-set-user-units") != std::string::npos) s.ok_cable = just_ok;
    if (g_echo) *g_echo << (r.ok ? lisp::prin1(r.value()) : r.error) << std::endl;
    check_messages(from, line);
    check_panels(line);
    check_not_taken(kept, from, line);
    check_table(line);
    if (r.ok && line.find("host-save-model") != std::string::npos && !s.record_changed) check_saved_records();
    check_model_file(s, line, r, idle, digest);
    return;
  }
  if (runtime().running().empty() && line.rfind("rigid_cable", 0) == 0) {  // a new run of the dialog
    s.digest = host::model().digest();
    s.built = s.build_done = false;
    s.kept_cable.clear();
    s.found_cable.clear();
    s.typed_since_kept = 1;  // what the line types beside the command counts
  }
  // A command that ends the dialogs: what the main dialog's ending claims
  // is weighed against what was typed since its cable was taken or built.
  static const std::regex ending_command(R"re(^\s*(kro_settings|mitl_settings)\s*$)re", std::regex::icase);
  const bool ending_by_command = main_dialog() && std::regex_match(line, ending_command);
  if (main_dialog()) ++s.typed_since_kept;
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
    // A pick of several items or a drag still open is ended by this line,
    // and what taking it does (a new chain starts unflipped, the point goes
    // where it was dragged) is the pick's or the drag's, not the refused
    // value's.
    for (const VarDecl& v : dialog->decl().vars)
      if (((v.input.kind == InputKind::select && !v.input.single) || v.input.kind == InputKind::drag) &&
          !v.prompt.empty() && last_prompt() == v.prompt)
        var.clear();
  }
  std::string cable;
  bool need_build = false;
  // The components entered, before a line that may build them and changes
  // none: every one is stored, whatever the build's question is answered.
  static const std::regex builds_only(R"re(^\s*(complete|:build_cbl|:yes|:no)\s*$)re");
  const bool may_build = main && !s.record_changed && std::regex_match(line, builds_only);
  lisp::Ref entered;
  std::size_t builds_before = 0;
  if (may_build) {
    entered = cables_call("GET-CABLE-VAR", {lisp::keyword("COMP-LIST")});
    builds_before = builds_so_far();
  }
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
  const bool reopening = !just_ok.empty() && !main && typed == "rigid_cable \"" + just_ok + "\"" &&
                         !lisp::is_nil(cables_call("FUZZ-ROOT-CURRENT-P", {}).get());
  const bool ok_again = reopened && main && typed == "complete";

  // FUZZ_SESSION_GC=1: a finding tried under other collection timings.
  static const bool gc_each = std::getenv("FUZZ_SESSION_GC") != nullptr;
  if (gc_each) lisp::collect_garbage();
  runtime().feed(line);
  if (gc_each) lisp::collect_garbage();

  if (reopening) {
    std::string shown = said_since(from);
    if (!shown.empty()) finding("a cable opened right after its OK shows a message: " + shown);
    s.reopened = main_dialog() != nullptr;
  }
  if (ok_again && !running(main)) {
    std::string shown = said_since(from);
    if (!shown.empty()) finding("OK with no change right after the cable was opened says: " + shown);
    if (host::model().digest() != s.digest)  // the model as the run started on it
      finding("OK with no change right after the cable was opened changed the model");
  }

  // Only what this ending said: an earlier run's ending named what was typed
  // in that run.
  if (ending_by_command && !main_dialog() && s.typed_since_kept == 1)
    for (std::size_t i = from; i < host::message_log().entries().size(); ++i) {
      const host::Message& said = host::message_log().entries()[i];
      if (said.kind == host::MessageKind::message &&
          (said.text.find("that were not built were not kept") != std::string::npos ||
           said.text.find(" was not built: ") != std::string::npos))
        finding("an ending claims a change not kept where none was typed: " + said.text);
    }
  bool error = check_messages(from, line);
  try_ways_on(from);
  if (may_build && !cable.empty() && builds_so_far() > builds_before) check_entries_kept(cable, entered.get());
  check_panels(line);
  check_not_taken(kept, from, line);
  check_table(line);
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
      lisp::is_nil(cables_call("GET-CABLE-VAR", {lisp::keyword("NEED_BUILD")}).get())) {
    s.build_done = true;
    s.typed_since_kept = 0;
  }
  // What the dialog holds after a Build, built or not: a cable with a solid
  // stands until the person undoes it, whatever the build's questions were
  // answered, so cancel or a command that ends the dialog keeps it.
  if (line.find(":build_cbl") != std::string::npos && main && running(main)) {
    const DialogRun& m = *static_cast<const DialogAction*>(main);
    lisp::Ref name = cables_call("FUZZ-PART-NAME", {m.get("cable_part")});
    lisp::Ref volume =
        lisp::is_string(name.get()) ? cables_call("FUZZ-CABLE-VOLUME", {name.get()}) : lisp::Ref(lisp::nil());
    s.kept_cable.clear();
    if (lisp::is_real(volume.get()) && lisp::to_double(volume.get()) > 0) {
      s.kept_cable = lisp::to_utf8(name.get());
      s.kept_volume = lisp::to_double(volume.get());
    }
  }
  if (main && !running(main) && line.find("complete") == std::string::npos && !s.kept_cable.empty()) {
    tell('C', kKeptAfterBuild);
    lisp::Ref volume = cables_call("FUZZ-CABLE-VOLUME", {lisp::string(s.kept_cable)});
    const double v = lisp::is_real(volume.get()) ? lisp::to_double(volume.get()) : 0;
    if (!(std::abs(v - s.kept_volume) <= 1e-9 * s.kept_volume))
      finding("the dialog ended without OK lost the cable its Build made: \"" + s.kept_cable + "\" held " +
              lisp::prin1(volume.get()));
    s.kept_cable.clear();
  }
  if (main && !running(main)) {
    if (line.find("cancel") != std::string::npos && line.find("complete") == std::string::npos) {
      s.cancelled = true;
      if (!s.built && host::model().digest() != s.digest) finding("cancel without a build changed the model");
    } else if (line.find("complete") != std::string::npos) {
      if (need_build || s.build_done) {
        lisp::Ref volume = cables_call("FUZZ-CABLE-VOLUME", {lisp::string(cable)});
        if (!lisp::is_real(volume.get()) || !(lisp::to_double(volume.get()) > 0))
          finding("OK ended the dialog without a cable with a volume at \"" + cable +
                  "\": " + lisp::prin1(volume.get()));
      }
      check_record_after_ok(cable, s.record_changed);
      check_modified_after_ok(s, cable, from);
      check_record_vs_solid(cable, "OK stored");
      lisp::Ref volume = cables_call("FUZZ-CABLE-VOLUME", {lisp::string(cable)});
      if (lisp::is_real(volume.get()) && lisp::to_double(volume.get()) > 0 && all_components_built())
        s.ok_cable = cable;
    }
  }
  note_cable_taken(s, line);
  // A line that started the dialog on the part it names and ended it by OK.
  static const std::regex started(R"re(^rigid_cable "(/[^"]+)" .* complete$)re");
  std::smatch named;
  if (!main && !main_dialog() && std::regex_match(typed, named, started)) {
    const std::string part = named[1].str();
    check_record_vs_solid(part, "OK stored");
    lisp::Ref volume = cables_call("FUZZ-CABLE-VOLUME", {lisp::string(part)});
    if (lisp::is_real(volume.get()) && lisp::to_double(volume.get()) > 0 && all_components_built()) s.ok_cable = part;
  }
}

}  // namespace fuzz::session
