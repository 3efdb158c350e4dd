/*
 * Makes up the opening lines of a test session in which the cable dialog meets a stored cable
 * whose record was altered behind its back. stored_record_start draws a cable to build, the part
 * to spoil, one or more changes and a way to open the dialog, and returns them as text in the
 * order they must be typed. The changes are calls of the Lisp helpers held in kRecordLisp, so
 * load_stored_records has to run before such a line is evaluated. The choices all come from the
 * Typist passed in, and the values for single keys of the cable state come from record_keys().
 */
#include "fuzz/stored_records.h"

#include "fuzz/session_findings.h"

namespace fuzz::session {

namespace {

// Value texts shared by keys of one kind.
// A keyword with a hyphen among them: a message that quoted it would show it
// as the keyword argument it looks like.
const std::vector<std::string> kNotANumber = {"\"abc\"", "\"thirty\"", ":x", "'(1 2)", "#\\a", "\"\"", ":no-number"};
// Numbers, so a check of the type alone lets them through; what they try is sign, zero and
// magnitude. 1d300 is a Lisp double whose square overflows, and the square of 1d-300 underflows to
// zero.
const std::vector<std::string> kNumberRange = {"-1", "0", "1d300", "1d-300", "-2000000", "2000000", "-0.5"};
// The #\a here is a Lisp character, which is not a string of length one, so a reader that tests
// for a string must turn it down as well.
const std::vector<std::string> kNotAText = {"5", ":x", "'(1 2)", "1d300", "#\\a", ":no-text"};
// nil is left out because it is a proper, empty list; CURRENT-SHAPE-PARAMS has it among its values
// of the right kind instead.
const std::vector<std::string> kNotAList = {"5", "\"abc\"", ":x", "1d300", "#\\a", ":no-list"};
// Lisp takes whatever is not nil as true, so a plain test reads each of these as a set flag; only
// a check for t or nil itself tells them apart.
const std::vector<std::string> kNotAFlag = {"5", "\"yes\"", "'(1)"};

}  // namespace

// The table is built on the first call by copying the lists above, so that call must not come from
// another file's static initializer, which may run before they are filled. Each entry needs at
// least one text in both lists, since value_of may draw from either. The texts are Lisp source,
// not values: a string carries its own quotes and a list its quote mark. The standard Lisp reader
// upcases symbols, so :BEND_RAD made from a key here and :bend_rad in the helpers are one keyword.
const std::vector<RecordKey>& record_keys() {
  static const std::vector<RecordKey> keys = {
      {"SHAPE-UID", {"5", ":round", "'(\"Round\")", "1d300"}, {"\"NoSuchShape\"", "\"\"", "\"Flat\"", "\"Round\""}},
      {"CURRENT-SHAPE-PARAMS",
       kNotAList,
       {"'(:min_str_dist 30)", "'(:diameter \"6\" :min_str_dist 30)", "'(:width 10 :height 2 :min_str_dist 15)",
        "'(:width 2 :height 3 :min_str_dist 15)", "'(:diameter -1 :min_str_dist 30)",
        "'(:diameter 1d300 :min_str_dist 30)", "'(:diameter 1d-300 :min_str_dist 30)",
        "'(:diameter 0 :min_str_dist 30)", "'(:diameter 6 :min_str_dist -1)", "'(:diameter 2000000 :min_str_dist 30)",
        "'(1 2 3)", "'(:diameter)", "nil",
        // A size the catalog holds and the modeler draws, but not the solid's.
        "'(:diameter 8 :min_str_dist 40)"}},
      {"CABLE_DIA", kNotAText, {"\"\"", "\"1e300\"", "\"-1\"", "\"2 3 20\"", "\"abc\"", "\"0\""}},
      {"BEND_RAD", kNotANumber, kNumberRange},
      {"COMP-LIST",
       {"'(1 2 3)", "5", "\"abc\"", "'((1 2))"},
       {"'((:component \"nosuch\" :rot_angle 0 :color 255 :dist_len 5 :dist_perc nil :dist_type :length :from_end "
        ":start))",
        "'((:component \"clip\" :rot_angle 0 :color 255 :dist_len -1 :dist_perc nil :dist_type :length :from_end "
        ":start))",
        "'((:component \"clip\" :rot_angle 0 :color 255 :dist_len 1d300 :dist_perc nil :dist_type :length :from_end "
        ":start))",
        "'((:component \"clip\" :rot_angle \"x\" :color 255 :dist_len nil :dist_perc 200 :dist_type :percent "
        ":from_end :end))",
        "'((:component \"clip\" :rot_angle 0 :color 255 :dist_len 5 :dist_perc nil :dist_type :nonsense :from_end "
        ":start))"}},
      {"CREATOR", kNotAText, {"\"\"", "(make-string 300 :initial-element #\\x)"}},
      {"CREATE_DATE", kNotAText, {"\"\"", "\"yesterday\""}},
      {"PART_REV", kNotAText, {"\"\"", "\"-1\""}},
      {"CONN1", kNotAText, {"\"nosuch\"", "\"\"", "\"plug\""}},
      {"CONN2", kNotAText, {"\"nosuch\"", "\"\"", "\"plug\""}},
      {"CABLE_MATERIAL", kNotAText, {"\"Unobtainium\"", "\"\""}},
      {"CABLE_COL", {"\"red\"", ":x", "'(1 2)", ":light-grey"}, {"-1", "1d300", "16777216", "0"}},
      {"CONN1_COL", {"\"red\"", ":x", "'(1 2)"}, {"-1", "1d300", "16777216"}},
      {"CONN2_COL", {"\"red\"", ":x", "'(1 2)"}, {"-1", "1d300", "16777216"}},
      {"CONN1_ROT", kNotANumber, kNumberRange},
      {"CONN2_ROT", kNotANumber, kNumberRange},
      {"SHAPE_ROT", kNotANumber, kNumberRange},
      {"NEED_BUILD", kNotAFlag, {"nil", "t"}},
      {"MULTI-BEND", kNotAFlag, {"t"}},
      {"LUMOCABLEREV", {"5", ":x", "1d300"}, {"\"abc\"", "\"99\"", "\"1\"", "\"\""}},
      {"BUILD_METHOD", {"5", "\"part\""}, {":nonsense", ":half-part", ":assy", ":part"}},
      {"LENGTH_MODE", {"5", "\"x\""}, {":nonsense", ":nominal-length", ":physical-length"}},
      {"TOT_LENGTH", kNotANumber, kNumberRange},
  };
  return keys;
}

namespace {

// Reading and writing a part's record as the tester changes it; a row is
// padded to its twelve values before one is changed.
constexpr const char* kRecordLisp = R"LISP(
(in-package "LUMO-CABLES")
(defun fuzz-record-of (name)
  (let ((o (host-pathname-to-obj name))) (values o (get-kro-cable-attr o :xform nil))))
(defun fuzz-store-record (o record)
  (host-attach-item-attribute o "rigid_cable-data" :attachment :contents :values record) :changed)
;; A change of one key keeps the rest of the record as it is, the stamp of
;; its build among it: the record is the current release's, changed after
;; its build.
(defun fuzz-with (record key value)
  (let ((r (copy-list record))) (setf (getf r key) value) r))
(defun fuzz-change-props (name fn)
  (multiple-value-bind (o record) (fuzz-record-of name)
    (let ((props (copy-list (getf record :prop_list))))
      (fuzz-store-record o (fuzz-with record :prop_list (funcall fn props))))))
(defun fuzz-set-key (name key value)
  (fuzz-change-props name (lambda (props) (setf (getf props key) value) props)))
(defun fuzz-drop-key (name key) (fuzz-change-props name (lambda (props) (remf props key) props)))
(defun fuzz-change-rows (name fn)
  (multiple-value-bind (o record) (fuzz-record-of name)
    (fuzz-store-record o (fuzz-with record :points (funcall fn (mapcar #'copy-list (getf record :points)))))))
(defun fuzz-set-points (name value) (fuzz-change-rows name (lambda (rows) (declare (ignore rows)) value)))
(defun fuzz-set-cell (name row column value)
  (fuzz-change-rows name (lambda (rows)
                           (let ((r (nth row rows)))
                             (when r
                               (setf r (append r (make-list (max 0 (- 12 (length r))))))
                               (setf (nth column r) value)
                               (setf (nth row rows) r)))
                           rows)))
(defun fuzz-cut-row (name row keep)
  (fuzz-change-rows name (lambda (rows) (when (nth row rows) (setf (nth row rows) (subseq (nth row rows) 0 (min keep (length (nth row rows)))))) rows)))
(defun fuzz-drop-row (name row) (fuzz-change-rows name (lambda (rows) (remove (nth row rows) rows :count 1))))
(defun fuzz-double-row (name row)
  (fuzz-change-rows name (lambda (rows) (if (nth row rows) (append (subseq rows 0 (1+ row)) (nthcdr row rows)) rows))))
(defun fuzz-set-record (name record) (fuzz-store-record (host-pathname-to-obj name) record))
;; An empty part carrying a record: another cable's, or the one given.
(defun fuzz-empty-part (name record &optional from)
  (create_part :owner "/" :name (string-left-trim "/" name))
  (fuzz-store-record (host-pathname-to-obj name) (if from (nth-value 1 (fuzz-record-of from)) record)))
;; A key's value written as no proper list: dotted, or a cycle.
(defun fuzz-dot-key (name key)
  (fuzz-change-props name (lambda (props)
                            (let ((v (copy-list (getf props key))))
                              (setf (getf props key) (if (consp v) (progn (setf (cdr (last v)) 5) v) (cons v 5))))
                            props)))
(defun fuzz-cycle-key (name key)
  (fuzz-change-props name (lambda (props)
                            (let ((v (copy-list (getf props key))))
                              (when (consp v) (setf (cdr (last v)) v) (setf (getf props key) v)))
                            props)))
;; One key of the first component entry, set or removed.
(defun fuzz-change-entry (name fn)
  (fuzz-change-props name (lambda (props)
                            (let ((l (copy-tree (getf props :comp-list))))
                              (when (consp l) (setf (car l) (funcall fn (car l))) (setf (getf props :comp-list) l)))
                            props)))
(defun fuzz-set-entry (name key value) (fuzz-change-entry name (lambda (e) (setf (getf e key) value) e)))
(defun fuzz-drop-entry (name key) (fuzz-change-entry name (lambda (e) (remf e key) e)))
;; A row the path cannot draw: an arc whose middle point lies on its chord,
;; a spline whose interpolation points repeat one.
(defun fuzz-undrawable-row (name row spline)
  (fuzz-change-rows name (lambda (rows)
                           (let ((a (nth (1- row) rows)) (b (copy-list (nth row rows))))
                             (when (and a b (>= (length b) 12) (every #'realp (subseq a 1 4))
                                        (every #'realp (subseq b 1 4)))
                               (let ((end (fuzz-pt (nth 1 b) (nth 2 b) (nth 3 b)))
                                     (mid (fuzz-pt (/ (+ (nth 1 a) (nth 1 b)) 2) (/ (+ (nth 2 a) (nth 2 b)) 2)
                                                   (/ (+ (nth 3 a) (nth 3 b)) 2))))
                                 (setf (nth 10 b) (if spline (list mid mid end) (list mid end))
                                       (nth 11 b) (if spline :spline-arc :circular-arc)
                                       (nth row rows) b))))
                           rows)))
;; The record rewritten in an early release's form (a diameter, no shape),
;; with the stamp of its build kept or not.
(defun fuzz-legacy (name dia keep-stamp)
  (multiple-value-bind (o record) (fuzz-record-of name)
    (let ((props (copy-list (getf record :prop_list))))
      (remf props :shape-uid) (remf props :current-shape-params)
      (setf (getf props :cable_dia) dia (getf props :lumocablerev) "1.0")
      (fuzz-store-record o (append (list :prop_list props :points (getf record :points))
                                   (when keep-stamp (list :built (getf record :built))))))))
(defun fuzz-pt (x y z) (make-gpnt3d :x x :y y :z z))
;; Whether the part named carries a cable's record, whatever it holds.
(defun fuzz-cable-record-p (name)
  (let ((o (host-pathname-to-obj name))) (and o (get-kro-cable-attr o :xform nil) t)))
)LISP";

// Wraps the text without escaping anything, which holds for the part names used here, /d and /e; a
// name with a quote or a backslash in it would break the Lisp form it is put into.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The cable the session changes, built by typed lines.
std::vector<std::string> built_cable(Typist& t) {
  // Every variant names its part /d, because stored_record_start changes and opens the cable under
  // that name. Each also passes through 100,0,0, the point that opened() picks.
  switch (t.pick(6)) {
    case 0:
      return {"rigid_cable \"/d\" 0,0,0 200,0,0 200,200,0 complete"};
    case 1:
      return {"rigid_cable \"/d\" 0,0,0 200,0,0 200,200,0 :build_method :assy complete"};
    case 2:
      return {"rigid_cable \"/d\"", "(modeler:pick \"KRO-SHAPE-RA\" \"Flat cable\")", ":cable_dia_vals \"10 2\"",
              "0,0,0 200,0,0 200,200,0", "complete"};
    case 3:
      // Puts a component in the record, which the helpers that change a component entry need: with
      // an empty component list they leave the list alone.
      return {"rigid_cable \"/d\" 0,0,0 200,0,0 200,150,0",
              ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50",
              ":accept", "complete"};
    case 4:
      return {"rigid_cable \"/d\" 0,0,0 100,0,0 :cable_points :spline-mode 150,50,0 200,0,0 complete"};
    default:
      // The one path that leaves the plane z = 0: its middle leg climbs from 100,0,0 to
      // 100,100,100.
      return {"rigid_cable \"/d\" 0,0,0 100,0,0 100,100,100 200,100,100 complete"};
  }
}

// Chooses the list first and the text second, so a short list is not crowded out by a long one.
// For MULTI-BEND the lone t gets half of the draws and the three wrong kinds share the other half.
std::string value_of(Typist& t, const std::vector<std::string>& wrong, const std::vector<std::string>& range) {
  return t.chance(50) ? t.one(wrong) : t.one(range);
}

// One change of the record of the part named.
std::string change(Typist& t, const std::string& part) {
  const std::string name = quoted(part);
  // One roll is split by rising limits, so each band is the difference of two: 55 for a key, then
  // 7, 5, 3, 15, 10 and the last 5 for the whole record. Moving one limit changes the share of the
  // band after it too.
  std::size_t roll = t.pick(100);
  if (roll < 55) {  // one key of the cable state
    const RecordKey& k = t.one(record_keys());
    const std::string key = std::string(":") + k.key;
    // A fifth of the 55 drop the key, 11 in 100 of all changes, which tries a record without the
    // key rather than one holding nil under it.
    if (t.chance(20)) return "(kro::fuzz-drop-key " + name + " " + key + ")";
    // The value goes in as source and is evaluated when the line runs, giving for example
    // (kro::fuzz-set-key "/d" :BEND_RAD -1).
    return "(kro::fuzz-set-key " + name + " " + key + " " + value_of(t, k.wrong_kind, k.out_of_range) + ")";
  }
  if (roll < 62) {  // a value in a shape no reader takes, or one key of a component entry
    switch (t.pick(4)) {
      case 0:
        // A list gets 5 as its last cdr, so (:diameter 6) becomes (:diameter 6 . 5), and a reader
        // that expects nil at the end meets a number.
        return "(kro::fuzz-dot-key " + name + " " +
               t.one<std::string>({":current-shape-params", ":comp-list", ":creator", ":bend_rad"}) + ")";
      case 1:
        // The last cdr is set to the list's own first cons, so a walk that waits for the end never
        // finishes. An empty list has no cons to close and stays empty.
        return "(kro::fuzz-cycle-key " + name + " " + t.one<std::string>({":current-shape-params", ":comp-list"}) + ")";
      case 2:
        return "(kro::fuzz-drop-entry " + name + " " +
               t.one<std::string>(
                   {":component", ":dist_len", ":dist_perc", ":dist_type", ":from_end", ":color", ":rot_angle"}) +
               ")";
      default:
        // Each text fills two arguments of the helper, the entry's key and its value. A dist_len
        // of 900 is a sound number but lies beyond the clip cable's path, whose legs are 200 and
        // 150 long.
        return "(kro::fuzz-set-entry " + name + " " +
               t.one<std::string>({":component \"nope\"", ":component 42", ":dist_len \"x\"", ":dist_len -5",
                                   ":dist_len 1d300", ":dist_len 900", ":dist_perc \"x\"", ":dist_perc 110",
                                   ":dist_type :bogus", ":dist_type :percentage", ":from_end :middle", ":color \"red\"",
                                   ":color 255", ":rot_angle \"x\"", ":rot_angle 1.5"}) +
               ")";
    }
  }
  // Rows count from 0, and the helper works out a middle point from the row before, so the row is
  // 1 or 2 and never 0. Between 0,0,0 and 200,0,0 the middle is 100,0,0, on the chord, and no
  // circle passes through three points of one line. Rows with fewer than twelve values or a
  // coordinate that is not a real number are left as they are.
  if (roll < 67)  // a row the path cannot draw
    return "(kro::fuzz-undrawable-row " + name + " " + std::to_string(1 + t.pick(2)) + " " +
           (t.chance(50) ? "t" : "nil") + ")";
  // The diameter is given both as a number and as text. The helper builds a new record from the
  // cable state and the rows, so any other key is lost, and the build's stamp stays only where the
  // last argument is t.
  if (roll < 70)  // an early release's form, with the stamp of its build or without
    return "(kro::fuzz-legacy " + name + " " + t.one<std::string>({"6.5", "6", "\"6\"", "8"}) + " " +
           (t.chance(50) ? "t" : "nil") + ")";
  if (roll < 85) {  // one value of a stored row
    // A row from 0 to 2. The helpers that set a cell, cut a row or double one first check that the
    // row exists, so a shorter path passes through unchanged.
    std::string row = std::to_string(t.pick(3));
    switch (t.pick(8)) {
      case 0:
      case 1:
        // Columns 1 to 3 are the row's x, y and z. Two case labels share this branch, which gives
        // coordinates twice the weight of the other row changes.
        return "(kro::fuzz-set-cell " + name + " " + row + " " + std::to_string(1 + t.pick(3)) + " " +
               t.one<std::string>({"\"x\"", "1d300", "2000000", "-2000000", "1d-300", "nil", "-1"}) + ")";
      case 2:
        // Column 4 is the row's bend radius.
        return "(kro::fuzz-set-cell " + name + " " + row + " 4 " +
               t.one<std::string>({"-1", "1d300", "\"abc\"", "0", "1d-300", "2000000", "nil"}) + ")";
      case 3:
        // Column 11 is the kind of segment. It changes alone, so even a known kind such as
        // :spline-arc may then stand beside sub-points that do not fit it.
        return "(kro::fuzz-set-cell " + name + " " + row + " 11 " +
               t.one<std::string>({":elliptic-arc", ":arc", ":spline-arc", "5", ":nonsense", "nil", ":line"}) + ")";
      case 4:
        // Column 10 holds the sub-points, here changed without the kind in column 11. Two of the
        // texts differ only in an x of 0 or 1d-6: both points exactly on the line x = 0, or one of
        // them a millionth off it.
        return "(kro::fuzz-set-cell " + name + " " + row + " 10 " +
               t.one<std::string>({"5", "'((1 2))", "(list (kro::fuzz-pt 0 100 0) (kro::fuzz-pt 0 10 0))",
                                   "(list (kro::fuzz-pt 1d-6 100 0) (kro::fuzz-pt 0 10 0))",
                                   "(list (kro::fuzz-pt 2000000 0 0))", "(list (kro::fuzz-pt 150 50 0))"}) +
               ")";
      case 5:
        // The number is how many leading values stay: 11 loses just the kind of segment, 9 the
        // sub-points too, 3 ends the row before its z, and 0 leaves an empty row.
        return "(kro::fuzz-cut-row " + name + " " + row + " " + t.one<std::string>({"9", "3", "0", "11"}) + ")";
      case 6:
        return "(kro::fuzz-drop-row " + name + " " + row + ")";
      default:
        // The row is repeated right after itself, so rows A B C with row 1 become A B B C, and two
        // neighbouring points fall on the same place.
        return "(kro::fuzz-double-row " + name + " " + row + ")";
    }
  }
  // Replaces all the rows at once. The one well-formed text is a single row of twelve values, a
  // path with a start and nowhere to go.
  if (roll < 95)
    return "(kro::fuzz-set-points " + name + " " +
           t.one<std::string>({"7", "\"abc\"", ":x", "nil", "'((0 0 0 0 6 nil 0 0 0 nil nil :line))", "'(1 2 3)"}) +
           ")";
  // Replaces the whole record, where the other helpers carry over at least the rows or the cable
  // state; the stamp of the build goes with it.
  return "(kro::fuzz-set-record " + name + " " +
         t.one<std::string>({"5", "'(:prop_list 5 :points nil)", "'(:prop_list nil :points 7)", "'(:points nil)",
                             "'(:prop_list (:shape-uid \"Round\"))", "nil", "\"abc\""}) +
         ")";
}

// The dialog opened on the part: from its part field (after a new cable's
// name and points were typed), at the start, as the current part, or from
// the structure browser's entry.
std::vector<std::string> opened(Typist& t, const std::string& part) {
  const std::string name = quoted(part);
  switch (t.pick(5)) {
    case 0:
      return {"rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0 :cable_part " + name};
    case 1:
      return {"rigid_cable", name};
    case 2:
      // The point lies on the first leg of every cable built_cable makes. stored_record_start
      // looks for this exact text to replace it for a part without geometry, so the two must be
      // changed together.
      return {"rigid_cable", "pick 100,0,0"};
    case 3:
      // The progn makes the line's value :ok, whatever current_part returns.
      return {"(progn (current_part " + name + ") :ok)", "rigid_cable"};
    default:
      return {"(modeler:choose-popup-entry \"parcel-gbrowser\" " + name + " \"Modify Cable\")"};
  }
}

}  // namespace

// Only defines functions, so the order of the definitions does not matter: fuzz-pt comes near the
// end, yet helpers above it call it, because Lisp looks the name up when the call is made.
void load_stored_records() { load_lisp(kRecordLisp); }

// Runs nothing itself: it returns the steps as text, and each one relies on those before it. The
// cable must exist before its record can be changed or copied, and the changes must be stored
// before the dialog opens and reads them.
std::vector<std::string> stored_record_start(Typist& t) {
  std::vector<std::string> lines = built_cable(t);
  std::string part = "/d";
  // In 60 of 100 such cases /e gets a copy of the record of /d, and the nil argument is then
  // ignored. From here on the changes go to /e alone, and /d keeps its record.
  if (t.chance(25)) {  // an empty part with a record: the built cable's, or one made up
    part = "/e";
    lines.push_back(t.chance(60)
                        ? "(kro::fuzz-empty-part \"/e\" nil \"/d\")"
                        : "(kro::fuzz-empty-part \"/e\" " +
                              t.one<std::string>({"'(:prop_list 5 :points nil)", "'(:prop_list nil :points 7)",
                                                  "'(:prop_list (:current-shape-params \"abc\") :points nil)", "5"}) +
                              ")");
  }
  // The count is drawn once, before the loop: one change in 70 of 100 sessions, and one to three
  // in the rest. Each change works on the record the one before it left.
  for (std::size_t i = 0, n = 1 + t.pick(t.chance(30) ? 3 : 1); i < n; ++i) lines.push_back(change(t, part));
  if (t.chance(25)) lines.push_back(Typist::other_unit());  // the stored cable opened in the other unit
  std::vector<std::string> open = opened(t, part);
  // An empty part has nothing to hit at 100,0,0, and the pick would find /d instead, whose record
  // was not changed, so the name is typed in its place.
  if (part == "/e" && open.size() == 2 && open[1] == "pick 100,0,0") open[1] = quoted(part);
  // The opening goes last, so the session carries on with the dialog already on the changed part.
  lines.insert(lines.end(), open.begin(), open.end());
  return lines;
}

}  // namespace fuzz::session
