#include "fuzz/way_changes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fuzz/session_findings.h"
#include "fuzz/session_lines.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/text.h"
#include "host/runtime/message_log.h"

namespace fuzz::session {

using namespace host::dialogs;

namespace {

// The cable as a step may change it, and what changed between two such
// states: each change a (what . how) pair, what being ROW-RADIUS (a row's
// bend radius), ROW (anything else of the rows), RULES, or the name of a
// setting of the cable state. The build's own bookkeeping (due for a build,
// the length built, who built it and when) is no setting a way names.
constexpr const char* kWayLisp = R"LISP(
(in-package "LUMO-CABLES")
(defvar *fuzz-way-bookkeeping* '(:need_build :tot_length :part_rev :lumocablerev :creator :create_date :builder))
(defun fuzz-way-state ()
  (list (ignore-errors (make-points-list nil)) (copy-list *cable-vars*) (and *kro-check-design-rules-user* t)))
(defun fuzz-way-changes (a b &aux (*print-pretty* nil) out)
  (let ((ra (first a)) (rb (first b)))
    (unless (= (length ra) (length rb))
      (push (cons "ROW" (format nil "the points table's ~D rows became ~D" (length ra) (length rb))) out))
    (loop for x in ra for y in rb for n from 1
          do (flet ((look (what of how)
                      (unless (fuzz-alike (funcall of x) (funcall of y))
                        (push (cons what (format nil "point ~D's ~A ~S became ~S" n how (funcall of x) (funcall of y)))
                              out))))
               (look "ROW" (lambda (r) (list (nth 1 r) (nth 2 r) (nth 3 r))) "place")
               (look "ROW-RADIUS" (lambda (r) (nth 4 r)) "bend radius")
               (look "ROW" (lambda (r) (nth 10 r)) "sub-points")
               (look "ROW" (lambda (r) (nth 11 r)) "kind of segment"))))
  (let ((va (second a)) (vb (second b)) keys)
    (loop for (k) on va by #'cddr do (pushnew k keys))
    (loop for (k) on vb by #'cddr do (pushnew k keys))
    (dolist (k (reverse keys))
      (unless (or (member k *fuzz-way-bookkeeping*) (fuzz-alike (getf va k) (getf vb k)))
        (push (cons (symbol-name k) (format nil "~A ~S became ~S" k (getf va k) (getf vb k))) out))))
  (unless (eq (third a) (third b))
    (push (cons "RULES" (format nil "the design rules' switch ~A became ~A" (if (third a) "on" "off")
                                (if (third b) "on" "off")))
          out))
  (nreverse out))
;; The rows as they stand against those of an earlier state, but the rows
;; named and those deleted (1-based; the rows named counted after the
;; deletion): NIL where each other row is as it was (its place, bend radius,
;; sub-points and kind of segment), else how not.
(defun fuzz-way-rows-changed-but (a b named deleted &aux (*print-pretty* nil))
  (let ((ra (loop for r in (first a) for n from 1 unless (member n deleted) collect r)) (rb (first b)))
    (if (/= (length ra) (length rb))
        (format nil "the points table's ~D rows became ~D" (length ra) (length rb))
        (flet ((entered (r) (list (nth 1 r) (nth 2 r) (nth 3 r) (nth 4 r) (nth 10 r) (nth 11 r))))
          (loop for x in ra for y in rb for n from 1
                unless (or (member n named) (fuzz-alike (entered x) (entered y)))
                  return (format nil "point ~D ~S became ~S" n (entered x) (entered y)))))))
)LISP";

// What a step names.
struct Named {
  bool all = false;    // the whole cable: nothing after it is weighed
  bool rows = false;   // the rows, every part of them
  bool radii = false;  // the rows' bend radii
  bool value = false;  // a value typed at a field's prompt: that field's
  std::set<std::string> keys;
  bool allows(const std::string& what) const {
    if (all) return true;
    if (what == "ROW-RADIUS") return rows || radii;
    if (what == "ROW") return rows;
    return keys.count(what) > 0;
  }
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The cable dialog's options and what each one's field sets; an option not
// listed sets the setting of its own name.
Named named_in_cable_dialog(const std::string& option) {
  Named n;
  static const std::set<std::string> row_options = {"points", "insert_point", "cable_points"};
  static const std::set<std::string> opening = {"call_edit_point",
                                                "call_edit_i_point",
                                                "call_offset_point",
                                                "import_curves",
                                                "export_curves",
                                                "merge_curves",
                                                "col_rot_exp",
                                                "build_cbl",
                                                "write_bnd",
                                                "ref_cable",
                                                "mtbar_mode",
                                                "i_vertex",
                                                "done"};
  static const std::map<std::string, std::vector<std::string>> settings = {
      {"bend_rad", {"BEND_RAD"}},
      {"cable_dia_vals", {"SHAPE-UID", "CURRENT-SHAPE-PARAMS", "CABLE_DIA", "BEND_RAD", "CABLE_MATERIAL"}},
      {"check_rules", {"RULES"}},
      {"components", {"COMP-LIST"}},
      {"comp_edit", {"COMP-LIST"}},
      {"conn1", {"CONN1", "CONN1_ROT", "CONN1_COL"}},
      {"conn2", {"CONN2", "CONN2_ROT", "CONN2_COL"}},
  };
  if (option == "cable_part" || option == "bnd_file") {
    n.all = true;
  } else if (row_options.count(option)) {
    n.rows = true;
  } else if (opening.count(option)) {
    // names nothing
  } else if (auto s = settings.find(option); s != settings.end()) {
    n.keys.insert(s->second.begin(), s->second.end());
    n.radii = option == "bend_rad" || option == "cable_dia_vals";
  } else {
    std::string key = upper(option);
    n.keys.insert(key);
    std::replace(key.begin(), key.end(), '_', '-');
    n.keys.insert(key);
  }
  return n;
}

// What a sub-dialog edits: its options and its endings name that.
Named edited_by(const std::string& dialog) {
  Named n;
  static const std::set<std::string> row_dialogs = {"RIGID_CABLE_EDIT_POINT", "RIGID_CABLE_EDIT_I_POINT",
                                                    "RIGID_CABLE_OFFSET_POINT", "RIGID_CABLE_IMPORT_CURVE",
                                                    "RIGID_CABLE_MERGE_CURVE"};
  if (row_dialogs.count(dialog)) n.rows = true;
  if (dialog == "RIGID_CABLE_EDIT_COMP") n.keys.insert("COMP-LIST");
  return n;
}

bool declares(const DialogAction& d, const std::string& option) {
  for (const VarDecl& v : d.decl().vars)
    if (v.name == option) return true;
  return false;
}

// Whether the step is one of the dialog's endings: complete, cancel, or
// its accept or abort option.
bool ends(const DialogAction& d, const std::string& step) {
  if (step == "complete" || step == "cancel") return true;
  for (const VarDecl& v : d.decl().vars)
    if (v.role != VarDecl::Role::plain && step == ":" + v.name) return true;
  return false;
}

// What the step before named, in this copy of the session: an answer to a
// question names what the step that asked it names (none before it: the
// whole cable, not weighed).
Named& last_named() {
  static Named named = [] {
    Named whole;
    whole.all = true;
    return whole;
  }();
  return named;
}

Named named_by(const std::string& step) {
  DialogAction* d = innermost_dialog();
  Named whole;
  whole.all = true;
  if (!d || step.empty()) return whole;
  if (question_waits()) return last_named();
  // A click on a row selects it: it names nothing.
  if (step[0] == '(') return Named();
  const std::string word = step.substr(0, step.find(' '));
  const std::string option = word.size() > 1 && word[0] == ':' ? word.substr(1) : std::string();
  if (d->name() == "RIGID_CABLE") {
    if (option.empty() && step.find(',') != std::string::npos) {  // a point typed: the rows
      Named rows;
      rows.rows = true;
      return rows;
    }
    if (option.empty() || !declares(*d, option)) {
      Named value;
      value.value = true;
      return value;
    }
    return named_in_cable_dialog(option);
  }
  Named n = edited_by(d->name());
  // An option the sub-dialog does not offer and the cable dialog does ends
  // the sub-dialog and is the cable dialog's.
  if (!option.empty() && !declares(*d, option) && main_dialog()) {
    Named m = named_in_cable_dialog(option);
    n.all = m.all;
    n.rows = n.rows || m.rows;
    n.radii = m.radii;
    n.keys.insert(m.keys.begin(), m.keys.end());
  }
  return n;
}

// A value typed at a field's prompt names that field: the fields of the
// dialog that took it whose values it changed.
void add_fields_changed(Named& n, const DialogAction& d, const std::vector<std::pair<std::string, lisp::Ref>>& before) {
  for (const auto& [name, value] : before) {
    if (!lisp::is_nil(cables_call("FUZZ-SAME", {value.get(), d.get(name)}).get())) continue;
    const Named m = d.name() == "RIGID_CABLE" ? named_in_cable_dialog(name) : Named();
    n.all = n.all || m.all;
    n.rows = n.rows || m.rows;
    n.radii = n.radii || m.radii;
    n.keys.insert(m.keys.begin(), m.keys.end());
  }
}

// The field whose prompt waits where a value is typed bare (no option of
// the dialog, no ending, no click, no question open): null where none.
const VarDecl* value_at_prompt(const DialogAction* d, const std::string& step) {
  if (!d || step.empty() || step[0] == '(' || question_waits() || ends(*d, step)) return nullptr;
  const std::string word = step.substr(0, step.find(' '));
  if (word.size() > 1 && word[0] == ':' && declares(*d, word.substr(1))) return nullptr;
  const std::string prompt = last_prompt();
  for (const VarDecl& v : d->decl().vars)
    if (!v.prompt.empty() && v.prompt == prompt) return &v;
  return nullptr;
}

// Whether the value typed at the field's prompt was kept: the dialog runs
// on past the prompt (it does not ask again), and the field holds what was
// typed (a switch its :on or :off, another field a value it did not hold).
bool kept_at_prompt(const DialogAction& d, const VarDecl& v, const std::string& step, const lisp::Ref& held) {
  if (!running(&d) || innermost_dialog() != &d || question_waits() || last_prompt() == v.prompt) return false;
  LAOBJ* now = d.get(v.name);
  if (step == ":on" || step == ":off") return lisp::is_nil(now) == (step == ":off");
  return lisp::is_nil(cables_call("FUZZ-SAME", {held.get(), now}).get());
}

std::string part_name() {
  const Action* main = main_dialog();
  if (!main) return {};
  lisp::Ref name = cables_call("FUZZ-PART-NAME", {static_cast<const DialogAction*>(main)->get("cable_part")});
  return lisp::is_string(name.get()) ? lisp::to_utf8(name.get()) : std::string();
}

}  // namespace

void load_way_changes() { load_lisp(kWayLisp); }

lisp::Ref cable_state() { return cables_call("FUZZ-WAY-STATE", {}); }

std::string rows_changed_but(const lisp::Ref& before, const std::vector<int>& named, const std::vector<int>& deleted) {
  const auto listed = [](const std::vector<int>& rows) {
    std::vector<lisp::Ref> items;
    for (int r : rows) items.emplace_back(lisp::integer(r));
    return lisp::Ref(lisp::list(items));
  };
  const lisp::Ref rows = listed(named), gone = listed(deleted);
  lisp::Ref changed =
      cables_call("FUZZ-WAY-ROWS-CHANGED-BUT", {before.get(), cable_state().get(), rows.get(), gone.get()});
  return lisp::is_string(changed.get()) ? lisp::to_utf8(changed.get()) : std::string();
}

StepTyped type_step(const std::string& typed) {
  StepTyped t;
  // A step typed only where a question waits, or where a dialog runs.
  std::string step = typed;
  if (step.rfind("?", 0) == 0 && step.find(' ') != std::string::npos) {
    const std::string when = step.substr(1, step.find(' ') - 1);
    step = step.substr(step.find(' ') + 1);
    if (when == "question" ? !question_waits() : !(innermost_dialog() && innermost_dialog()->name() == when)) return t;
  }
  Named named = named_by(step);
  last_named() = named;
  const Action* main = main_dialog();
  DialogAction* dialog = innermost_dialog();
  std::vector<std::pair<std::string, lisp::Ref>> fields;
  if (named.value && dialog)
    for (const VarDecl& v : dialog->decl().vars) fields.emplace_back(v.name, lisp::Ref(dialog->get(v.name)));
  lisp::Ref before = cables_call("FUZZ-WAY-STATE", {});
  const std::string part = part_name();
  const VarDecl* waiting = value_at_prompt(dialog, step);
  const lisp::Ref held = waiting ? lisp::Ref(dialog->get(waiting->name)) : lisp::Ref(lisp::nil());
  // Whether the step is one of the dialog's endings, asked before it is
  // typed: an ending that is taken leaves no dialog to ask.
  const bool ending = dialog && ends(*dialog, step);
  const std::size_t from = host::message_log().entries().size();
  if (step[0] == '(') {
    lisp::Result r = lisp::eval_string(step, false);
    if (!r.ok) t.refused = r.error;
  } else {
    runtime().feed(step);
  }
  // An ending that ended its dialog was taken: an error then tells what
  // follows (a build due that cannot be made yet), not a refusal.
  const bool ended = ending && !running(dialog);
  // So is a value its field kept, the field's prompt left: an error then is
  // the dialog's word on what stands now (the preview of the path).
  const bool kept = waiting && kept_at_prompt(*dialog, *waiting, step, held);
  // So is a point typed that point input took (a row added, or a point of
  // the spline being appended): it asks again at once, and an error then is
  // the preview's word on the path as it now stands.
  lisp::Ref after = cables_call("FUZZ-WAY-STATE", {});
  lisp::Ref changes = cables_call("FUZZ-WAY-CHANGES", {before.get(), after.get()});
  bool added = false;
  static const std::regex point_typed(R"(-?[0-9.e+-]+,-?[0-9.e+-]+,-?[0-9.e+-]+)");
  if (std::regex_match(step, point_typed))
    for (LAOBJ* l = changes.get(); lisp::is_cons(l) && !added; l = lisp::cdr(l))
      added = lisp::to_utf8(lisp::car(lisp::car(l))) == "ROW";
  // So is an option that entered its own field: the dialog waits at that
  // field's prompt now (:points and point input beside a path the preview
  // refuses as it stands).
  const std::string option = step.size() > 1 && step[0] == ':' ? step.substr(1, step.find(' ') - 1) : std::string();
  const bool entered = !option.empty() && dialog && running(dialog) && innermost_dialog() == dialog &&
                       text::lower(dialog->waiting_field()) == text::lower(option);
  const auto& log = host::message_log().entries();
  for (std::size_t i = from; i < log.size() && t.refused.empty() && !ended && !kept && !added && !entered; ++i)
    if (log[i].kind == host::MessageKind::error) t.refused = log[i].text;
  if (named.value && dialog && running(dialog)) add_fields_changed(named, *dialog, fields);
  if (named.all || !main || !running(main)) {
    t.weighed = false;
    return t;
  }
  after = cables_call("FUZZ-WAY-STATE", {});
  changes = cables_call("FUZZ-WAY-CHANGES", {before.get(), after.get()});
  for (LAOBJ* l = changes.get(); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* change = lisp::car(l);
    if (named.allows(lisp::to_utf8(lisp::car(change)))) continue;
    t.unnamed += (t.unnamed.empty() ? "" : "; ") + lisp::to_utf8(lisp::cdr(change));
  }
  if (const std::string now = part_name(); now != part)
    t.unnamed += (t.unnamed.empty() ? "" : "; ") + ("the cable's part \"" + part + "\" became \"" + now + "\"");
  return t;
}

}  // namespace fuzz::session
