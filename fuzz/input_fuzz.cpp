// Text a person types, and the cable plug-in's tables fed by it (targets
// input_buffer, size_text and points_table).
//
// input_buffer: typed text reaching a dialog with a value of each kind the
// grammar reads; whatever the text, the process answers, every value the
// dialog took is of its kind (finite numbers, a colour in range, plain data
// in a list) and cancelling ends the dialog.
// size_text: a size text checked against the sample shapes' size tables
// (mm and inch); the answer is :ok with finite parameters or an error with a
// formatted message, never a Lisp error.
// points_table: a list of row operations (plain data, with :inf, :nan, :big,
// :circ and (:pt x y z) standing for values the reader does not make) run on
// the points table; after each the table holds only finite coordinates and
// proper lists of finite sub-points, and a refused operation changed nothing.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/lisp/bridge.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/modules.h"
#include "tests/host/dialogs/test_dialogs.h"

namespace {

using fuzz::broken;
using namespace host::dialogs;

// ------------------------------------------------------------ input buffer

const fuzz::Corpus& typing_corpus() {
  // Built on the first call and kept for the rest of the process, because Mutator holds only a
  // reference to the corpus it is given. The seed list must not be empty: Mutator::next() and its
  // splice step index into it even when pick() answers 0 for an empty list.
  static const fuzz::Corpus c{
      {
          "fuzz_typing :label \"a b\" :notes '(1 (2 \"x\") :k sym 2/3 1.5d0) :at 1,2,3 :count 3 :width 2.5 :tint "
          "255,0,0",
          "fuzz_typing :notes '(:a (b \"c)\" d)) :at pick 1,2,3 :width -1e3 :count +7 complete",
          "fuzz_typing :tint 16711680 :at 1.5,-2.25e1,0 :label \"\\\"quoted\\\"\" :width .5 cancel",
          "fuzz_typing :count 42 :width 0.25d0 :at 0,0,0 :notes '() :tint none :label \"\xC3\xA4\"",
      },
      {"#",
       "#1=",
       "#1#",
       "#P",
       "#.",
       "#$",
       "'(",
       "'",
       "(",
       ")",
       "\"",
       "\\",
       ",",
       "1,2,3",
       ":label",
       ":notes",
       ":at",
       ":count",
       ":width",
       ":tint",
       "complete",
       "cancel",
       "pick",
       "nan",
       "inf",
       "-inf",
       "1e999",
       "1l999999999",
       "\xF4\x90\x80\x80",
       "\xC0",
       " ",
       "\n",
       "\t",
       "fuzz_typing",
       ":yes",
       ":no",
       "99999999999999999999",
       "1/0",
       "0.",
       ".",
       "e5",
       "none",
       "hover"},
      // 32 KB of typing is far past any line a person types; each dialog
      // start costs milliseconds under the sanitizers, and a text of
      // thousands of starts would pass the hang bound with no hang in it.
      std::size_t{1} << 15,
  };
  return c;
}

// Returns the first running action that is a dialog, or null when none runs, for instance after a
// text that completed or cancelled it. The static_cast relies on is_dialog() being true for
// DialogAction objects only. The result must be asked for again after each feed(), since the text
// may have ended the dialog.
DialogRun* typing_dialog() {
  for (const Action* a : runtime().running())
    if (a->is_dialog()) return const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
  return nullptr;
}

// The kind is tested first, so that to_double() is only reached with a real number. Infinities and
// NaN fail, a ratio such as 2/3 passes.
bool finite_real(LAOBJ* x) { return lisp::is_real(x) && std::isfinite(lisp::to_double(x)); }

// Nil stands for a value not given yet and passes each check, so this may run after a text at any
// stage of the dialog. The first value of a wrong kind ends the process through broken(), with the
// offending value printed where that helps.
void check_typed_values(const DialogRun& run) {
  auto var = [&](const char* name) { return run.get(name); };
  LAOBJ* v = var("count");
  if (!lisp::is_nil(v) && !lisp::is_integer(v)) broken("the count is no integer: " + lisp::prin1(v));
  v = var("width");
  if (!lisp::is_nil(v) && !finite_real(v)) broken("the width is no finite number: " + lisp::prin1(v));
  v = var("label");
  if (!lisp::is_nil(v) && !lisp::is_string(v)) broken("the label is no string: " + lisp::prin1(v));
  v = var("tint");
  // The bounds are asked of integers only, as to_integer() needs one. The highest colour let
  // through is 0xFFFFFF, which is 16777215, so the seed's 16711680 is within range while 16777216
  // or -1 would be reported.
  if (lisp::is_integer(v) && (lisp::to_integer(v) < 0 || lisp::to_integer(v) > 0xFFFFFF))
    broken("the colour is out of range: " + lisp::prin1(v));
  // Besides an integer, a symbol is accepted as a colour; a string, a list or a float is not.
  if (!lisp::is_nil(v) && !lisp::is_integer(v) && !lisp::is_symbol(v)) broken("the colour is no colour");
  v = var("at");
  if (!lisp::is_nil(v)) {
    // The predicate is evaluated once, at the first position seen, and held in a Ref because the
    // driver collects garbage between executions. In it (= c c) rejects NaN, which is unequal to
    // itself, and the comparison with most-positive-double-float rejects both infinities. A
    // non-point stops at gpnt3d-p, before its coordinates are read.
    static const lisp::Ref finite_point = [] {
      lisp::Result r = lisp::eval_string(
          "(lambda (p) (and (oli::gpnt3d-p p) (every (lambda (c) (and (realp c) (= c c) "
          "(< (abs c) most-positive-double-float))) (list (oli::gpnt3d-x p) "
          "(oli::gpnt3d-y p) (oli::gpnt3d-z p)))))",
          false);
      if (!r.ok) broken(r.error);
      return lisp::Ref(r.value());
    }();
    // An error inside the predicate counts the same as the answer nil, so a value it cannot
    // examine is reported too.
    lisp::Result ok = lisp::call(finite_point, {v});
    if (!ok.ok || lisp::is_nil(ok.value())) broken("the position is no finite point: " + lisp::prin1(v));
  }
  v = var("notes");
  if (!lisp::is_nil(v)) {
    // problem() answers with a description of what is wrong, and an empty one means the value is
    // plain data throughout.
    std::string problem = plain_data::problem(v);  // symbols of the current package
    if (!problem.empty()) broken("the notes are no plain data: " + problem);
  }
}

// The dialog runs on from one text to the next (as a person types on); it
// is started again when a text ended it, and ended now and then.
void typing_once(const std::string& text, std::size_t run) {
  // Run 0 is included, so the first execution and each replayed file, which is also passed run 0,
  // begin with a fresh dialog. In between, values taken from one text stay in the dialog for the
  // next, for at most 64 texts in a row.
  if (run % 64 == 0) {
    runtime().reset();
    // After a reset no action at all may be left, not just no dialog; this is the check that
    // cancelling ends it.
    if (!runtime().running().empty()) broken("the dialog does not end");
  }
  // What the previous execution left unread must go before the start command is fed, or it would
  // be read ahead of that command.
  host::input_buffer().clear();
  if (!typing_dialog() && !runtime().feed("fuzz_typing")) broken("the dialog does not start");
  // The answer of feed() is ignored on purpose: a refused text is an ordinary outcome, and only
  // the values the dialog holds afterwards are judged.
  runtime().feed(text);
  // The text may have completed or cancelled the dialog, and then there are no values left to
  // check.
  if (DialogRun* dialog = typing_dialog()) check_typed_values(*dialog);
  host::input_buffer().clear();
}

// The constructor adds the target to targets() during static initialisation, before main() looks
// the name up. The two null entries are tidy and finish, and the hang bound stays at the default
// of 20 seconds.
fuzz::Register typing_target({"input_buffer", typing_corpus,
                              [] {
                                // The package has to exist before the dialog is declared with its
                                // name.
                                lisp::make_package("FUZZ-TYPING", {}, {"COMMON-LISP"});
                                dialog_tests::declare_typing("fuzz_typing", "FUZZ-TYPING");
                              },
                              typing_once, nullptr, nullptr});

// ------------------------------------------------------------ the cable plug-in

}  // namespace

// Defined outside the unnamed namespace because other targets call it through fuzz_driver.h. The
// pointer kept is to what open_module() returns, not to the loop's own m, so that object has to
// outlive the loop.
void fuzz::load_module(const char* name) {
  const host::Module* module = nullptr;
  for (const host::Module& m : host::find_modules({MODULE_ROOT}))
    if (m.name == name) module = &host::open_module(m);
  // During setup no input has been set yet, so a failure here leaves an empty failure file and
  // ends the process with status 1.
  if (!module) broken(std::string("the module ") + name + " is not in " MODULE_ROOT);
  host::init_module(*module);
}

void fuzz::load_cables() {
  load_module("lumo_cables");
  // The order matters: the plug-in is loaded and switched on before the customisation file is
  // read. SOURCE_ROOT is joined to the path at compile time, so the file is found whatever
  // directory the driver runs in.
  for (const char* form : {"(oli::host-ui-press-togglebutton \"LUMO_CABLES\")",
                           "(load \"" SOURCE_ROOT "/examples/customize.lsp\" :verbose nil)"}) {
    lisp::Result r = lisp::eval_string(form, false);
    if (!r.ok) broken(std::string(form) + ": " + r.error);
  }
}

namespace {

using fuzz::load_cables;

// Looks the name up in the plug-in's package, so it is for use after load_cables() has run. Names
// are given in capitals, as the Lisp reader would store them.
LAOBJ* cables_symbol(const char* name) { return lisp::symbol(name, "LUMO-CABLES"); }

// ------------------------------------------------------------ size texts

const fuzz::Corpus& size_corpus() {
  // The tokens "~S" and "~A" are there to reach the code that formats error messages with the
  // typed text in them; size_once() allows for them when it looks for leftover directives.
  static const fuzz::Corpus c{
      {"0.25", " 20  3 ", "1/2", "6.5d0", "\"Flat\" 20", "12 x 5", "+7.", "1e3\t2.5"},
      {" ",
       "\t",
       "\n",
       "1e999",
       "1d308",
       "-",
       "+",
       ".",
       "/",
       "0/0",
       "1/0",
       "e",
       "\"",
       "\\",
       "#.",
       "#1=",
       "(",
       ")",
       "'",
       "`",
       ",",
       ";",
       "|",
       "~S",
       "~A",
       "nil",
       "99999999999999999999999999999999",
       "\xC0",
       "\xF4\x90\x80\x80"},
      std::size_t{1} << 16,
  };
  return c;
}

// The run number chooses the surroundings of the text: its parity gives the units and its
// remainder by 4 the shape. Run 6 checks against "Rigid-Cable-Diameters" in mm, run 7 against
// "Nope" in inches.
void size_once(const std::string& text, std::size_t run) {
  static const char* const shapes[] = {"Round", "Flat", "Rigid-Cable-Diameters", "Nope"};
  lisp::Result units = lisp::eval_string(
      run % 2 ? "(oli::host-set-user-units :length :inch)" : "(oli::host-set-user-units :length :mm)", false);
  if (!units.ok) broken(units.error);
  lisp::Ref size;
  try {
    // Bytes that cannot become a Lisp string make this throw, and such an input is skipped instead
    // of reported. The Ref is declared outside the try block so that the string stays held for the
    // call below.
    size = lisp::string(text);
  } catch (const lisp::Error&) {
    return;  // no text of the Lisp world
  }
  lisp::Result r = lisp::call(cables_symbol("IS-CABLE-DATA-VALID"), {lisp::string(shapes[run % 4]), size.get()});
  if (!r.ok) broken("a Lisp error: " + r.error);
  // The function answers with several values: the verdict first, then the message. No value at all
  // is taken as nil, which fails below as neither :ok nor :error.
  LAOBJ* answer = r.values.empty() ? lisp::nil() : r.values.front().get();
  if (lisp::eq(answer, lisp::keyword("OK"))) {
    lisp::Result params = lisp::call(cables_symbol("GET-CABLE-VAR"), {lisp::keyword("CURRENT-SHAPE-PARAMS")});
    if (!params.ok) broken(params.error);
    // Walks the list cell by cell up to its first tail that is no cons. Entries that are not real
    // numbers, such as names or nil, are passed over; only a real one can be infinite or NaN.
    for (LAOBJ* l = params.value(); lisp::is_cons(l); l = lisp::cdr(l))
      if (lisp::is_real(lisp::car(l)) && !finite_real(lisp::car(l)))
        broken("a size parameter is not finite: " + lisp::prin1(params.value()));
    return;
  }
  // The count of values is tested before the second one is read, so a lone :error is reported and
  // not indexed past its end.
  if (!lisp::eq(answer, lisp::keyword("ERROR")) || r.values.size() < 2 || !lisp::is_string(r.values[1].get()))
    broken("neither :ok nor an error with its message: " + lisp::prin1(answer));
  std::string message = lisp::to_utf8(r.values[1].get());
  // A directive left in the message means it was never formatted, unless the person typed it and
  // the message quotes the text. For the text "12" a message with "~A" in it is reported; for the
  // text "~A 12" it is not, though a "~S" still would be.
  for (const char* directive : {"~S", "~A", "~D", "~%", "~a", "~s"})
    if (message.find(directive) != std::string::npos && text.find(directive) == std::string::npos)
      broken("an unformatted message: " + message);
}

fuzz::Register size_target({"size_text", size_corpus, load_cables, size_once, nullptr, nullptr});

// ------------------------------------------------------------ points table

constexpr const char* kPointsLisp = R"LISP(
(in-package "LUMO-CABLES")
(defpackage "FUZZ-POINTS" (:use "COMMON-LISP"))
(defun fuzz-subst (x)
  (let ((inf ext:double-float-positive-infinity))
    (cond ((eq x :inf) inf)
          ((eq x :-inf) (- inf))
          ((eq x :nan) (- inf inf))
          ((eq x :big) (expt 10 400))
          ((eq x :circ) (let ((l (list (make-gpnt3d)))) (setf (cdr l) l) l))
          ((and (consp x) (eq (car x) :pt))
           (make-gpnt3d :x (fuzz-subst (second x)) :y (fuzz-subst (third x)) :z (fuzz-subst (fourth x))))
          ((consp x) (mapcar #'fuzz-subst x))
          (t x))))
(defun fuzz-proper-p (l) (and (listp l) (handler-case (list-length l) (error () nil))))
(defun fuzz-finite-p (x) (and (realp x) (= x x) (< (abs x) most-positive-double-float)))
(defun fuzz-point-p (p)
  (if (gpnt3d-p p)
      (every #'fuzz-finite-p (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))
      (and (fuzz-proper-p p) (= (length p) 3) (every #'fuzz-finite-p p))))
(defun fuzz-table ()
  (loop for r below (kro-num-table-rows) collect (host-read-logical-table-row *kro-points-table* :row r)))
(defun fuzz-bad-row (row)
  (loop for (key value) on row by #'cddr
        do (case key
             ((:x_coor :y_coor :z_coor :rad :str_seg :bnd_seg :bnd_ang :num)
              (unless (or (null value) (fuzz-finite-p value)) (return (format nil "~S holds ~S" key value))))
             (:sub_points
              (unless (and (fuzz-proper-p value) (every #'fuzz-point-p value))
                (return (format nil "the sub-points are ~S" (if (fuzz-proper-p value) value :not-a-list)))))
             (:bnd_plane
              (unless (or (null value) (fuzz-point-p value)) (return (format nil "the plane is ~S" value)))))))
(defun fuzz-op (op)
  (let ((args (cdr op)))
    (case (car op)
      (:insert (apply #'kro-insert-points-table-row args))
      (:coord (apply #'kro-write-coord-to-ltab args))
      (:subpoints (apply #'kro-write-subpoints-to-ltab args))
      (:cell (apply #'kro-write-to-ltab args))
      (:contents (kro-change-points-table-contents :contents (first args)))
      (:remove (kro-remove-ltab-row (first args)))
      (:plane (apply #'kro-write-plane-to-ltab nil args))
      (:read (list (kro-read-coord-from-ltab (first args) :units :external)
                   (kro-read-subpoints-from-ltab (first args))
                   (kro-get-points-list nil)
                   (kro-get-points-list nil :with-sub-points t :allow-null-vecs nil)
                   (get-cable-point (if (integerp (first args)) (first args) 1))
                   (kro-get-points-table-row nil (first args) :global)))
      (:units (host-set-user-units :length (if (first args) :inch :mm))))))
(defun fuzz-run (ops)
  (kro-remove-ltab-row :all)
  (host-set-user-units :length :mm)
  (dolist (op (if (listp ops) ops (list ops)) nil)
    (when (consp op)
      (let ((before (fuzz-table)) (op (fuzz-subst op)))
        (handler-case (fuzz-op op)
          (error ()
            (unless (equalp before (fuzz-table))
              (return (format nil "the refused ~S changed the table" (car op))))))
        (dolist (row (fuzz-table))
          (let ((bad (fuzz-bad-row row)))
            (when bad (return-from fuzz-run (format nil "after ~S: ~A" (car op) bad)))))))))
)LISP";

const fuzz::Corpus& points_corpus() {
  // Each text is one list of operations, and the head of each names a branch of fuzz-op, with the
  // rest passed as its arguments. The tokens are mostly keywords and values of those operations,
  // so that a change often yields another list the reader accepts.
  static const fuzz::Corpus c{
      {
          "((:insert :position :bottom :x 1 :y 2 :z 3) (:insert :position :bottom :x 10 :sub-points ((:pt 5 5 0) "
          "(:pt 10 0 0)) :seg-type :spline-arc) (:coord 0 4 5 6) (:read 1))",
          "((:contents ((0 1 2 3 4 nil 0 0 0 nil nil :line) (1 5 6 7 4 nil 0 0 0 (:pt 0 0 1) ((1 2 3) (5 6 7)) "
          ":spline-arc))) (:cell 1 :x_coor :inf) (:subpoints 0 :circ) (:read 0))",
          "((:units t) (:insert :position :bottom :x :big) (:cell 0 :bnd_plane (:pt :nan 0 1)) (:remove 0) (:read -1) "
          "(:units nil))",
          "((:insert :position :bottom) (:insert :row 0 :position :above-specific :x 2.5d0 :rad 1/3) (:plane 1 (:pt 0 "
          "0 4)) (:cell 1 :feedback (1 2)) (:subpoints 1 ((0 0 0) (2.5d0 0 0)) :s-type :circular-arc) (:read 1))",
      },
      {":inf",
       ":nan",
       ":-inf",
       ":big",
       ":circ",
       "(:pt 1 2 3)",
       ":insert",
       ":coord",
       ":subpoints",
       ":cell",
       ":contents",
       ":remove",
       ":read",
       ":units",
       ":plane",
       ":x_coor",
       ":sub_points",
       ":bnd_plane",
       ":feedback",
       ":seg_type",
       ":rad",
       "nil",
       "t",
       "(",
       ")",
       "1e308",
       "-0",
       "0",
       "1/3",
       "\"s\"",
       ":position",
       ":bottom",
       ":row",
       ":above-specific",
       ":overwriteifexists",
       ":all",
       ":x",
       ":contents",
       " ",
       "99999999999999999999"},
      std::size_t{1} << 16,
  };
  return c;
}

// Looked up afresh at each use, because the tidy step deletes the package and makes a new one
// under the same name; a kept pointer would still mean the deleted one.
LAOBJ* points_package() { return lisp::find_package("FUZZ-POINTS"); }

void points_once(const std::string& text) {
  // New symbols of the text are interned in FUZZ-POINTS, where tidy can drop them. That package
  // uses COMMON-LISP, so nil and t in a text are Lisp's own.
  plain_data::ReadResult ops = plain_data::read(text, points_package());
  // A text that does not read as plain data never reaches the table, and is no failure.
  if (!ops.ok) return;
  // FUZZ-RUN empties the table and sets mm, so inputs do not depend on each other. For (:cell 1
  // :x_coor :inf) it copies the table, puts in a real infinity and tries the write: an error is
  // fine if the table still equals the copy, and otherwise every row is checked.
  lisp::Result r = lisp::call(cables_symbol("FUZZ-RUN"), {ops.value()});
  // FUZZ-RUN handles the errors of the operations themselves, so one that arrives here came from
  // outside them, for example from reading the table back.
  if (!r.ok) broken("a Lisp error escaped: " + r.error);
  // Nil means that every operation kept the rules; anything else is the text describing the first
  // broken one.
  if (!lisp::is_nil(r.value())) broken(lisp::to_utf8(r.value()));
}

fuzz::Register points_target({"points_table", points_corpus,
                              [] {
                                // The plug-in comes first, since the Lisp source evaluated next
                                // begins by entering its package and its functions call the
                                // plug-in's own.
                                load_cables();
                                lisp::Result r = lisp::eval_string(kPointsLisp, false);
                                if (!r.ok) broken(r.error);
                              },
                              [](const std::string& text, std::size_t) { points_once(text); },
                              [] {
                                // Symbols made by earlier inputs go with their package.
                                lisp::call(lisp::symbol("DELETE-PACKAGE", "COMMON-LISP"), {points_package()});
                                // Made again at once with the same use list, so the next input
                                // finds a package to be read into.
                                lisp::make_package("FUZZ-POINTS", {}, {"COMMON-LISP"});
                              },
                              nullptr});

}  // namespace
