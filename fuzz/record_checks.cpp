/*
 * Checks that the points table, the stored cable records and the solids still agree while a
 * fuzzing session runs, and reports what does not through finding. The Lisp text wraps functions
 * of the plug-in and the host so that each build is noted as it happens, and later calls compare a
 * part with the newest note under its name. load_record_checks comes first, and forget_builds
 * empties the notes. keep_before is taken before a line is run and handed to check_not_taken after
 * it. Most Lisp checks answer with a string that describes the trouble, or NIL when there is
 * nothing to report.
 */
#include "fuzz/record_checks.h"

#include <regex>

#include "fuzz/session_findings.h"
#include "fuzz/session_lines.h"
#include "host/dialogs/dialog_action.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"

namespace fuzz::session {

using namespace host::dialogs;

namespace {

// A build is noted in two steps: the wrapped sweep stores the length of its :spine, then the
// wrapped kro-attach-cable-data, called without arguments, pushes the part's name, volume, record
// and that length, and clears the length. An attach with no sweep before it is therefore not
// noted. The originals are saved with defvar, which keeps its first value, so evaluating the text
// again does not wrap a wrapper. Each wrapper passes on the original's values, so callers notice
// no change.
constexpr const char* kRecordLisp = R"LISP(
(in-package "LUMO-CABLES")
(defun fuzz-part-name (v)
  (cond ((and (stringp v) (plusp (length v))) v)
        ((and v (not (stringp v)) (ignore-errors (host-inq-obj-pathname v))))
        (t (get-kro-cable-var-part :return-name t))))
(defun fuzz-cable-volume (name)
  (let* ((o (and name (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (c (and o (kro-find-cable-obj o :comp :cable))))
    (if c (or (ignore-errors (host-inq-part-volume c)) 0) :none)))
;; Whether no part but the root is current: the dialog then opens on the
;; part typed.
(defun fuzz-root-current-p () (equal (ignore-errors (host-inq-obj-pathname (host-inq-curr-part))) "/"))
(defun fuzz-same (a b) (equalp a b))

;; The points table's rows as they stand (for a line's before and after).
(defun fuzz-table () (ignore-errors (make-points-list nil)))

;; What the points table's guard would refuse in the table: NIL or why.
(defun fuzz-in-extent (c) (and (realp c) (< (abs c) 1d6)))
(defun fuzz-point-ok (p)
  (cond ((gpnt3d-p p) (and (fuzz-in-extent (gpnt3d-x p)) (fuzz-in-extent (gpnt3d-y p)) (fuzz-in-extent (gpnt3d-z p))))
        ((and (listp p) (= (length p) 3)) (every #'fuzz-in-extent p))))
(defun fuzz-table-problem ()
  (loop for r below (or (ignore-errors (kro-num-table-rows)) 0)
        for row = (ignore-errors (host-read-logical-table-row *kro-points-table* :row r :units :internal))
        do (loop for key in '(:x_coor :y_coor :z_coor)
                 for c = (getf row key)
                 unless (or (null c) (fuzz-in-extent c))
                   do (return-from fuzz-table-problem (format nil "a coordinate ~A at point ~D" c (1+ r))))
           (let ((rad (getf row :rad)))
             (unless (or (null rad) (and (fuzz-in-extent rad) (>= rad 0)))
               (return-from fuzz-table-problem (format nil "a bend radius of ~A at point ~D" rad (1+ r)))))
           (let ((subs (getf row :sub_points)))
             (unless (and (listp subs) (every #'fuzz-point-ok subs))
               (return-from fuzz-table-problem (format nil "sub-points outside the working extent at point ~D"
                                                       (1+ r)))))))

;; What was built: each build's record as it stored it, the solid's volume
;; then, and the length of the path it was swept along (newest first).
(defvar *fuzz-spine* nil)
(defvar *fuzz-built* nil)
(defun fuzz-forget-builds () (setq *fuzz-spine* nil *fuzz-built* nil *fuzz-stamps* nil) t)
(defun fuzz-edges-length (spine)
  (reduce #'+ (mapcar #'elan::prim-edge-length (if (listp spine) spine (list spine)))))
(defun fuzz-note-built ()
  (let* ((part (get-kro-cable-var-part))
         (name (and part (ignore-errors (host-inq-obj-pathname part)))))
    (when name
      (push (list name (fuzz-cable-volume name) (get-kro-cable-attr part :xform t) *fuzz-spine*) *fuzz-built*))
    (setq *fuzz-spine* nil)))
(defvar *fuzz-sweep* (symbol-function 'oli::general_sweep_dia))
(defvar *fuzz-attach* (symbol-function 'kro-attach-cable-data))
(setf (symbol-function 'oli::general_sweep_dia)
      (lambda (&rest args)
        (multiple-value-prog1 (apply *fuzz-sweep* args)
          (setq *fuzz-spine* (ignore-errors (fuzz-edges-length (getf (cdr args) :spine)))))))
(setf (symbol-function 'kro-attach-cable-data)
      (lambda (&rest args)
        (multiple-value-prog1 (apply *fuzz-attach* args)
          (when (and (null args) (realp *fuzz-spine*)) (fuzz-note-built)))))

(defun fuzz-near (a b) (and (realp a) (realp b) (<= (abs (- a b)) (* 1d-9 (max 1 (abs a) (abs b))))))
(defun fuzz-alike (a b)
  (cond ((and (realp a) (realp b)) (fuzz-near a b))
        ((and (gpnt3d-p a) (gpnt3d-p b))
         (and (fuzz-near (gpnt3d-x a) (gpnt3d-x b)) (fuzz-near (gpnt3d-y a) (gpnt3d-y b))
              (fuzz-near (gpnt3d-z a) (gpnt3d-z b))))
        ((and (consp a) (consp b)) (and (fuzz-alike (car a) (car b)) (fuzz-alike (cdr a) (cdr b))))
        (t (equalp a b))))
(defun fuzz-plist-alike (a b)
  (and (listp a) (listp b)
       (loop for (k v) on a by #'cddr always (fuzz-alike v (getf b k)))
       (loop for (k v) on b by #'cddr always (fuzz-alike v (getf a k)))))
;; A row's point, bend radius, sub-points and kind of segment. Without
;; multi-bend the build bends every corner at the cable's bend radius, and a
;; row's own radius is kept for when multi-bend is switched on (typing
;; another bend radius leaves it): only that the row holds one is built. A
;; row stored without a radius takes its cable's.
(defvar *fuzz-multi-bend* t)
(defun fuzz-row-view (row cable-radius)
  (let ((radius (or (nth 4 row) cable-radius)))
    (list (nth 1 row) (nth 2 row) (nth 3 row) (if *fuzz-multi-bend* radius (realp radius))
          (nth 10 row) (nth 11 row))))
(defun fuzz-nominal (len props)
  (let ((kept (get-cable-var :shape-uid)))
    (unwind-protect
         (progn (set-cable-var :shape-uid (getf props :shape-uid))
                (kro-mode-len-to-nom-len len (eq (getf props :length_mode) :physical-length)
                                         (getf props :conn1) (getf props :conn2)))
      (set-cable-var :shape-uid kept))))
(defun fuzz-record-difference (now then spine &aux (*print-pretty* nil))
  (let* ((pn (getf now :prop_list)) (pt (getf then :prop_list))
         (rn (getf now :points)) (rt (getf then :points))
         (*fuzz-multi-bend* (getf pt :multi-bend)))
    (cond ((not (and (listp rn) (= (length rn) (length rt))
                     (every (lambda (a b)
                              (fuzz-alike (fuzz-row-view a (getf pn :bend_rad)) (fuzz-row-view b (getf pt :bend_rad))))
                            rn rt)))
           (format nil "OK stored points that were not built: ~D rows ~S, built ~D rows ~S"
                   (if (listp rn) (length rn) 0)
                   (mapcar (lambda (r) (fuzz-row-view r (getf pn :bend_rad))) (if (listp rn) rn nil))
                   (length rt) (mapcar (lambda (r) (fuzz-row-view r (getf pt :bend_rad))) rt)))
          ((not (and (equal (getf pn :shape-uid) (getf pt :shape-uid))
                     (fuzz-plist-alike (getf pn :current-shape-params) (getf pt :current-shape-params))))
           (format nil "OK stored the size ~S ~S of a cable built at ~S ~S" (getf pn :shape-uid)
                   (getf pn :current-shape-params) (getf pt :shape-uid) (getf pt :current-shape-params)))
          ((not (realp (getf pn :tot_length)))
           (format nil "OK stored the length ~S of a cable built along a path ~,6F long" (getf pn :tot_length) spine))
          ((not (fuzz-near (fuzz-nominal (getf pn :tot_length) pn) spine))
           (format nil "OK stored the length ~,9F of a cable built along a path ~,9F long" (getf pn :tot_length) spine)))))
(defun fuzz-record-vs-built (name)
  (let* ((obj (and (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (built (find name *fuzz-built* :key #'first :test #'equal)))
    (when (and obj built (fuzz-near (second built) (fuzz-cable-volume name)))
      (handler-case (fuzz-record-difference (get-kro-cable-attr obj :xform t) (third built) (fourth built))
        (error () "OK stored a record of the cable that cannot be read back")))))
;; What the record of the part named holds that its solid does not: the
;; solid's volume is the section of the stored size times the stored length,
;; to 1e-4 along lines and arcs (whose swept faces are exact) and along a
;; spline (whose swept faces are approximated, also where the cable turns
;; and twists tightly: the modeler's own check of a sweep).
;; NIL when they agree, and where the solid is not the cable alone
;; (connectors or components united into it, or none) or the stored size is
;; of a shape whose section is not known here.
(defun fuzz-no-connector-p (c) (or (null c) (equal c "") (equal c "0000-0000")))
(defun fuzz-record-vs-solid (name &aux (*print-pretty* nil))
  (let* ((obj (and (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (record (and obj (ignore-errors (get-kro-cable-attr obj :xform nil))))
         (props (and (consp record) (getf record :prop_list)))
         (solid (and (consp props) (ignore-errors (kro-find-cable-obj obj :comp :cable))))
         (volume (and solid (ignore-errors (host-inq-part-volume solid))))
         (area (and (realp volume) (plusp volume) (ignore-errors (cable-section-area (getf props :current-shape-params))))))
    (when (and area (null (getf props :comp-list))
               (fuzz-no-connector-p (getf props :conn1)) (fuzz-no-connector-p (getf props :conn2)))
      (let ((len (ignore-errors (fuzz-nominal (getf props :tot_length) props))))
        (cond ((not (realp len))
               (format nil "its stored length ~S is no length, its solid holds ~,1F mm3" (getf props :tot_length) volume))
              ((> (abs (- volume (* area len))) (* 1d-4 volume))
               (format nil "its stored size ~S ~S and length ~,3F make ~,1F mm3, its solid holds ~,1F mm3"
                       (getf props :shape-uid) (getf props :current-shape-params) len (* area len) volume)))))))
;; Where the stamp of each build names its components, and whether its
;; members stand there: seen as the build writes the stamp, while the path it
;; was built along is at hand (newest first). A member of an assembly stands
;; at its placement's point on the path (its part's origin); a placement that
;; no point of the path takes (skipped by the build) has no member. A build
;; of an assembly whose question was answered no keeps the members of the earlier build
;; whose stamp the record held: its stamp names what that one's named
;; (weighed then, where the session saw it), else it is weighed where its
;; path is that build's.
(defvar *fuzz-stamps* nil)
(defvar *fuzz-stamp-write* (symbol-function 'host-add-item-attribute-values))
(defun fuzz-forget-stamps () (setq *fuzz-stamps* nil) t)
(defun fuzz-origin (item) (host-vec-xform (make-gpnt3d :x 0 :y 0 :z 0) :source-space item :dest-space :global))
(defun fuzz-near-point (a b)
  (and (gpnt3d-p a) (gpnt3d-p b) (< (host-vec-length (host-vec-subtract a b)) 1d-6)))
(defun fuzz-members-vs-stamp (part stamp &aux (*print-pretty* nil))
  (let ((members (ignore-errors (kro-find-cable-addl-comps part)))
        (n 0))
    (dolist (placed (getf stamp :components))
      (incf n)
      (let* ((kind (intern (format nil "COMP~D" n) :keyword))
             (member (find kind members :key (lambda (m) (ignore-errors (kro-inq-comp-type-attr m)))))
             (percent (eq (second placed) :percentage))
             (point (ignore-errors (calc-component-pos (if percent nil (third placed)) (if percent (third placed) nil)
                                                        (second placed) (fourth placed)))))
        (setq members (remove member members))
        (cond ((and member (not (gpnt3d-p point)))
               (return-from fuzz-members-vs-stamp
                 (format nil "~A stands, but the stamp places it nowhere on the path: ~S" kind placed)))
              ((and member (not (fuzz-near-point point (fuzz-origin member))))
               (return-from fuzz-members-vs-stamp
                 (format nil "~A stands at ~S, the stamp places it at ~S: ~S" kind (xyz-of (fuzz-origin member))
                         (xyz-of point) placed))))))
    (when members
      (format nil "~A stands, the stamp lists no such component"
              (ignore-errors (kro-inq-comp-type-attr (first members)))))))
(defun xyz-of (p) (and (gpnt3d-p p) (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
;; The last message shown: what a build answered no said of its components.
(defvar *fuzz-last-message* nil)
(defvar *fuzz-display-message* (symbol-function 'host-display-message))
(setf (symbol-function 'host-display-message)
      (lambda (&rest args) (setq *fuzz-last-message* (first args)) (apply *fuzz-display-message* args)))
;; The entries given to a build answered no that no member stands for, each
;; as "component n (name)": a member stands for the first entry not yet
;; taken whose place on the path is where it stands and which the stamp
;; lists at its number alike.
(defun fuzz-entries-no-member-stands-for (part stamp)
  (let ((members (ignore-errors (kro-find-cable-addl-comps part)))
        (built (getf stamp :components))
        (n 0)
        named)
    (dolist (placed (getf stamp :components-given) (nreverse named))
      (incf n)
      (let* ((percent (eq (second placed) :percentage))
             (point (ignore-errors (calc-component-pos (if percent nil (third placed)) (if percent (third placed) nil)
                                                        (second placed) (fourth placed))))
             (member (and (gpnt3d-p point)
                          (find-if (lambda (m)
                                     (let* ((kind (ignore-errors (symbol-name (kro-inq-comp-type-attr m))))
                                            (k (and kind (> (length kind) 4) (parse-integer kind :start 4 :junk-allowed t)))
                                            (as (and k (plusp k) (nth (1- k) built))))
                                       (and (fuzz-near-point point (fuzz-origin m)) as
                                            (equal (first as) (first placed)) (fuzz-alike (fifth as) (fifth placed)))))
                                   members))))
        (if member
            (setq members (remove member members))
            (push (format nil "component ~D (~A)" n (first placed)) named))))))
(defun fuzz-listed (names)
  (if (cdr names)
      (format nil "~{~A~^, ~} and ~A" (butlast names) (car (last names)))
      (format nil "~{~A~}" names)))
;; What the words of a build answered no say other than the members that
;; stand: NIL where they name as left out exactly the entries no member
;; stands for.
(defun fuzz-left-out-vs-members (part stamp &aux (*print-pretty* nil))
  (let* ((named (fuzz-entries-no-member-stands-for part stamp))
         (said (if named
                   (format nil ": ~A ~A left out" (fuzz-listed named) (if (cdr named) "were" "was"))
                   "without placing its components anew"))
         (words *fuzz-last-message*))
    (unless (and (stringp words) (search said words))
      (format nil "a build answered no said ~S, the members that stand leave out ~S" words named))))
(defun fuzz-note-stamp (part values &aux (*print-pretty* nil))
  (let* ((stamp (getf values :built))
         (name (ignore-errors (host-inq-obj-pathname part)))
         (kept (get-kro-var :comps-taken-back)))
    ;; Every stamp a build writes, also after a no on a path moved since
    ;; the earlier build: each member stands where the stamp's entry of its
    ;; number places it on the path built, and the stamp lists no other.
    (when (and stamp name (get-kro-var-wire-feedback))
      (push (list name (copy-tree stamp)
                  (or (ignore-errors (fuzz-members-vs-stamp part stamp))
                      (and kept (ignore-errors (fuzz-left-out-vs-members part stamp)))))
            *fuzz-stamps*))))
(setf (symbol-function 'host-add-item-attribute-values)
      (lambda (&rest args)
        (when (and (equal (second args) "rigid_cable-data") (consp (third args)) (getf (third args) :built))
          (ignore-errors (fuzz-note-stamp (first args) (third args))))
        (apply *fuzz-stamp-write* args)))
;; What the stamp of the part named names that its members do not show, as
;; its build saw them; NIL where they agree, or where no build of the
;; session wrote the stamp it holds.
(defun fuzz-stamp-vs-members (name)
  (let* ((obj (and (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (stamp (and obj (ignore-errors (getf (get-kro-cable-attr obj :xform nil) :built))))
         (noted (find name *fuzz-stamps* :key #'first :test #'equal)))
    (and stamp noted (equalp stamp (second noted)) (third noted))))
;; The component entries the record of the part named lists that do not
;; place what ENTERED (the cable state's list before a line that built)
;; places, entry by entry; NIL where they place alike.
(defun fuzz-builds () (length *fuzz-built*))
(defun fuzz-placement (e)
  (let ((percent (eq (getf e :dist_type) :percentage)))
    (list (getf e :component) (getf e :dist_type) (if percent (getf e :dist_perc) (getf e :dist_len))
          (getf e :from_end) (or (getf e :rot_angle) 0))))
(defun fuzz-entries-dropped (name entered &aux (*print-pretty* nil))
  (let* ((obj (and (plusp (length name)) (ignore-errors (host-pathname-to-obj name))))
         (props (and obj (ignore-errors (getf (get-kro-cable-attr obj :xform nil) :prop_list))))
         (stored (getf props :comp-list)))
    (ignore-errors
     (unless (and props (= (length stored) (length entered))
                  (every (lambda (a b) (fuzz-alike (fuzz-placement a) (fuzz-placement b))) stored entered))
       (format nil "~D entered ~S, the record lists ~D ~S" (length entered) (mapcar #'fuzz-placement entered)
               (length stored) (mapcar #'fuzz-placement stored))))))
;; The cable named as OK or an ending may change it: its record, and each
;; member of its solid (the part itself for a cable built as one part) by
;; kind, volume and where it stands; NIL where there is no such part.
(defun fuzz-cable-state (name &aux (*print-pretty* nil))
  (let ((o (and (stringp name) (plusp (length name)) (ignore-errors (host-pathname-to-obj name)))))
    (and o (prin1-to-string
            (list (ignore-errors (get-kro-cable-attr o :xform nil))
                  (mapcar (lambda (c) (list (ignore-errors (kro-inq-comp-type-attr c))
                                            (ignore-errors (round (* 1000 (host-inq-part-volume c))))
                                            (ignore-errors (xyz-of (fuzz-origin c)))))
                          (if (host-inq-part-p o) (list o) (host-inq-obj-children o))))))))
;; The parts of the model that carry a cable record.
(defun fuzz-cable-names ()
  (loop for c in (ignore-errors (host-inq-obj-children (host-pathname-to-obj "/")))
        for n = (ignore-errors (host-inq-obj-pathname c))
        when (and (stringp n) (ignore-errors (get-kro-cable-attr c :xform nil))) collect n))
)LISP";

}  // namespace

// The plug-in has to be loaded by now, since the text takes the present definitions of the
// functions it wraps. Builds made earlier leave no note, and the checks that look for one then
// answer NIL instead of reporting a difference.
void load_record_checks() { load_lisp(kRecordLisp); }

// Notes are found by part name alone. Where a name is used again for another cable, an old note
// would be compared with the wrong part, so the notes of builds and stamps and the pending sweep
// length go together. The count of builds_so_far starts again from 0.
void forget_builds() { cables_call("FUZZ-FORGET-BUILDS", {}); }

// Takes down what a refused line must leave as it was: each field of each running dialog, and the
// rows of the points table. It has to run before the line, because check_not_taken reads the
// present values itself and has only this to compare them with.
Kept keep_before() {
  Kept k;
  for (const Action* a : runtime().running()) {
    // The cast below holds only for dialogs, so other running actions are passed over.
    if (!a->is_dialog()) continue;
    const auto* d = static_cast<const DialogAction*>(a);
    // The action's address is kept to recognise the dialog later. The line may end the dialog, so
    // the pointer is not to be followed before running has confirmed it.
    Kept::Fields f{a, {}};
    for (const VarDecl& v : d->decl().vars) f.values.emplace_back(v.name, lisp::Ref(d->get(v.name)));
    k.dialogs.push_back(std::move(f));
  }
  // A table that cannot be read is kept as NIL. If it cannot be read afterwards either, the two
  // compare as equal and nothing is reported.
  k.table = cables_call("FUZZ-TABLE", {});
  return k;
}

namespace {

// The comparison is Lisp's equalp, which takes numbers by value and strings without regard to
// case: 7 and 7.0d0 count as the same, and so do "c-15" and "C-15". Only a change beyond that
// makes the table count as changed.
bool table_unchanged(const Kept& kept) {
  lisp::Ref now = cables_call("FUZZ-TABLE", {});
  return !lisp::is_nil(cables_call("FUZZ-SAME", {kept.table.get(), now.get()}).get());
}

// The value of the field now, in the dialog that had it before the line and
// still runs; false when there is none to compare.
bool field_changed(const Kept& kept, const std::string& var, std::string& was, std::string& is) {
  // The first dialog that still runs and has a field of this name decides; later ones with the
  // same field are not looked at. An equal value returns false at once, and was and is are filled
  // in only when the value differs, so the caller may use them only after true.
  for (const Kept::Fields& f : kept.dialogs) {
    if (!running(f.dialog)) continue;
    for (const auto& [name, before] : f.values) {
      if (name != var) continue;
      const auto* d = static_cast<const DialogAction*>(f.dialog);
      lisp::Ref now(d->get(var));
      if (!lisp::is_nil(cables_call("FUZZ-SAME", {before.get(), now.get()}).get())) return false;
      was = lisp::prin1(before.get());
      is = lisp::prin1(now.get());
      return true;
    }
  }
  return false;
}

std::string trimmed(const std::string& s) {
  // Only blanks and tabs are cut. For "  :rad 5 " b is 2 and e is 7, which gives the 6 characters
  // ":rad 5". A string of nothing but blanks has no first position and gives an empty one.
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

// Holds the plug-in to its own words: where a message says that something was not taken, the field
// it names must have kept its value, and a line that consisted only of the refused thing must have
// left the table alone. first_message is the log's length before the line, so that older messages
// are not weighed against this line's snapshot.
void check_not_taken(const Kept& kept, std::size_t first_message, const std::string& line) {
  // "<what> was not taken", "... was not added", "... was not carried out",
  // "The pick at <what> was not taken", "X of point N must be a number: ... was not taken".
  static const std::regex said("^(The pick at )?(.*?) (was|were) not (taken|added|carried out)");
  static const std::regex cell("^[XYZ] of point [0-9]+ must be a number");
  const auto& log = host::message_log().entries();
  for (std::size_t i = first_message; i < log.size(); ++i) {
    const host::Message& m = log[i];
    // Entries of other kinds are passed over even if their words would fit the pattern.
    if (m.kind != host::MessageKind::error && m.kind != host::MessageKind::warning &&
        m.kind != host::MessageKind::message)
      continue;
    std::smatch match;
    if (!std::regex_search(m.text, match, said)) continue;
    std::string what = match[2].str();
    // For a cell the second group also holds the words "X of point 3 must be a number:", so it can
    // be compared neither with a field's name nor with the typed line. Both uses below treat cells
    // apart.
    bool is_cell = std::regex_search(m.text, cell);
    // A field named with its value: the field keeps the value it had.
    if (!is_cell && what.size() > 1 && what[0] == ':') {
      // The name runs from after the colon to the first blank, or to the end if there is none. In
      // ":bend_rad 5" the blank is at 9, so 8 characters from 1 on give "bend_rad".
      std::string var = what.substr(1, what.find(' ') == std::string::npos ? std::string::npos : what.find(' ') - 1);
      std::string was, is;
      if (field_changed(kept, var, was, is))
        finding("a message says a value was not taken, but " + var + " changed from " + was + " to " + is + ": " +
                m.text);
    }
    // A line that was only what is not taken (a cell edit, which is a click
    // of the person's hand, a point, a pick, an option) leaves the points
    // table as it was.
    std::string typed = trimmed(line);
    // The pattern took the words of a pick apart from its place, so "pick " is put back to match
    // what was typed: "3,4" becomes "pick 3,4".
    std::string quoted = match[1].matched ? "pick " + what : what;
    // A longer line may hold other input that was taken and rightly changed the table, so only a
    // line that is the refused thing as a whole is judged. A message may shorten it: "1,2,3
    // 4,5..." stands for the typed "1,2,3 4,5,6", which begins with the same text once the three
    // dots are cut. A cell edit is known by the line's opening parenthesis.
    bool whole_line = is_cell ? typed.rfind("(", 0) == 0
                              : typed == quoted || (what.size() > 3 && what.compare(what.size() - 3, 3, "...") == 0 &&
                                                    typed.rfind(quoted.substr(0, quoted.size() - 3), 0) == 0);
    if (whole_line && !table_unchanged(kept))
      finding("a message says a value was not taken, but the points table changed: " + m.text);
  }
}

// FUZZ-TABLE-PROBLEM stops at the first row that breaks a limit and names it counting from 1.
// Coordinates must be real and below 1d6 in size, so 1d6 itself is reported, while an empty
// coordinate passes. A bend radius may be empty or 0 but not negative. Sub-points, given as points
// or as lists of three numbers, keep to the same extent.
void check_table(const std::string&) {
  lisp::Ref problem = cables_call("FUZZ-TABLE-PROBLEM", {});
  if (lisp::is_string(problem.get())) finding("the points table holds " + lisp::to_utf8(problem.get()));
}

// Compares the record the part holds now with the one noted at its newest build, and then takes up
// what was noted about its components. The two are independent, so one call can report both.
// record_changed adds words to the first finding and has no influence on the comparison.
void check_record_after_ok(const std::string& cable, bool record_changed) {
  // The part is compared only while its volume still equals the noted one to about 1e-9 of its
  // size; for 1000 that is 1e-6. Otherwise the solid is no longer the one that was built, and NIL
  // comes back. Rows are compared first, then size, then length, and the first difference is the
  // one reported. The stored length is turned into a nominal one before it is held against the
  // swept path, and an error on the way is reported as a record that cannot be read back.
  lisp::Ref difference = cables_call("FUZZ-RECORD-VS-BUILT", {lisp::string(cable)});
  if (lisp::is_string(difference.get()))
    finding(lisp::to_utf8(difference.get()) + " (cable \"" + cable + "\"" +
            (record_changed ? ", after its stored record was changed)" : ")"));
  // Nothing is measured here. Members were held against their places when the build wrote the
  // stamp, because those places can be worked out only while the path is at hand. The verdict
  // noted then counts only if the part still holds that same stamp; after another stamp has
  // replaced it, the answer is NIL.
  lisp::Ref places = cables_call("FUZZ-STAMP-VS-MEMBERS", {lisp::string(cable)});
  if (lisp::is_string(places.get())) {
    const std::string text = lisp::to_utf8(places.get());
    // One noted text stands for either of two troubles, and its opening words tell them apart.
    // They are written in fuzz-left-out-vs-members, so a change to the wording there has to be
    // made here too, or the finding gets the wrong heading.
    const bool words = text.rfind("a build answered no said", 0) == 0;
    finding((words ? "the words of a build answered no are not what stands (cable \""
                   : "OK left a stamp that names components where none stands (cable \"") +
            cable + "\"): " + text);
  }
}

// Counts the noted builds, so a count taken before a line and one taken after it show whether the
// line built a cable. Only builds that swept a path of known length and gave a part with a name
// are in it. Counts from before and after forget_builds cannot be compared, and an answer that is
// no integer counts as 0.
std::size_t builds_so_far() {
  lisp::Ref n = cables_call("FUZZ-BUILDS", {});
  return lisp::is_integer(n.get()) ? static_cast<std::size_t>(lisp::to_integer(n.get())) : 0;
}

// entered is the cable state's component list from before the line that built. Entries are
// compared in order, each cut down to component, kind of distance, the distance that kind uses,
// end and rotation: an entry by percentage with 50 and a leftover length of 120 counts as 50, and
// a missing rotation as 0. A part without a record is reported as listing 0 entries.
void check_entries_kept(const std::string& cable, LAOBJ* entered) {
  lisp::Ref dropped = cables_call("FUZZ-ENTRIES-DROPPED", {lisp::string(cable), entered});
  if (lisp::is_string(dropped.get()))
    finding("a build stored the cable without component entries entered (cable \"" + cable +
            "\"): " + lisp::to_utf8(dropped.get()));
}

// Needs no noted build, as it weighs the record against the solid alone, so it also serves for
// cables the session did not build. The section's area times the nominal length must meet the
// volume to 1e-4 of it: a section of 40 and a length of 1000 make 40000, so a solid of 40003
// passes and one of 40010 is reported. Cables with connectors or components give NIL, because
// their solid holds more than the sweep. when opens the finding's sentence.
void check_record_vs_solid(const std::string& cable, const std::string& when) {
  lisp::Ref difference = cables_call("FUZZ-RECORD-VS-SOLID", {lisp::string(cable)});
  if (lisp::is_string(difference.get()))
    finding(when + " a record that is not its solid's (cable \"" + cable + "\"): " + lisp::to_utf8(difference.get()));
}

// Goes through the direct children of the model's root that carry a cable record; a cable further
// down in an assembly is not visited. Each is checked by itself, so one saved model can give
// several findings.
void check_saved_records() {
  for (LAOBJ* l = cables_call("FUZZ-CABLE-NAMES", {}).get(); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_string(lisp::car(l))) check_record_vs_solid(lisp::to_utf8(lisp::car(l)), "a saved model holds");
}

}  // namespace fuzz::session
