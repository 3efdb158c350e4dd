// Lisp helpers of the tests that change a stored cable record by hand, as
// stored data of another release or a damaged file would hold it: read in
// the cable package, each on the record of the part named NAME. A test
// loads them ahead of its own helpers (which may redefine them).
#pragma once

#include <string>
#include <vector>

namespace test {

inline constexpr const char* kStoredRecordHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun stored-data (name) (get-kro-cable-attr (host-pathname-to-obj name) :xform nil))
(defun stored-prop (name key) (getf (getf (stored-data name) :prop_list) key))
(defun store-record (name record)
  (host-add-item-attribute-values name "rigid_cable-data" record :attachment :contents))
(defun set-prop (name key value)
  (let ((pl (copy-list (getf (stored-data name) :prop_list))))
    (setf (getf pl key) value)
    (store-record name (list :prop_list pl))))
(defun drop-prop (name key)
  (let ((pl (copy-list (getf (stored-data name) :prop_list)))) (remf pl key) (store-record name (list :prop_list pl))))
(defun change-rows (name fn)
  (store-record name (list :points (funcall fn (mapcar #'copy-list (getf (stored-data name) :points))))))
(defun set-cell (name row column value)
  (change-rows name (lambda (rows) (setf (nth column (nth row rows)) value) rows)))
(defun drop-row (name row) (change-rows name (lambda (rows) (remove (nth row rows) rows :count 1))))
;; The record without the stamp of its build, as an earlier release stored it.
(defun unstamp (name)
  (let ((d (copy-list (stored-data name))))
    (remf d :built)
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents :values d)))
;; The record of an early release: no shape, a size (a diameter or a size
;; text) in :cable_dia, and no stamp of its build, which no early release wrote.
(defun legacy (name dia)
  (let ((pl (copy-list (getf (stored-data name) :prop_list))))
    (remf pl :shape-uid) (remf pl :current-shape-params)
    (setf (getf pl :lumocablerev) "1.0" (getf pl :cable_dia) dia)
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                                :values (list :prop_list pl :points (getf (stored-data name) :points)))))
;; The record's rows' radii, the part's volume, the stored size's diameter.
(defun row-radii (name) (mapcar (lambda (r) (nth 4 r)) (getf (stored-data name) :points)))
(defun volume (name) (host-inq-part-volume (host-pathname-to-obj name)))
(defun size-of (name) (getf (stored-prop name :current-shape-params) :diameter))
;; A member of a cable by kind; the members of an assembly cable by kind,
;; each its volume and where its origin and axes lie (a cable built as a
;; part is its own member).
(defun member-of (name type) (kro-find-cable-obj (host-pathname-to-obj name) :comp type))
(defun held (c)
  (list (/ (round (* 1000 (host-inq-part-volume c))) 1000.0)
        (mapcar (lambda (p) (xyz (host-vec-xform p :source-space c :dest-space :global)))
                (list (pt 0 0 0) (pt 1 0 0) (pt 0 1 0)))))
(defun members (name)
  (let ((cable (host-pathname-to-obj name)))
    (if (host-inq-part-p cable)
        (list (cons :part (held cable)))
        (sort (mapcar (lambda (c) (cons (kro-inq-comp-type-attr c) (held c))) (host-inq-obj-children cable))
              #'string< :key (lambda (m) (symbol-name (car m)))))))
;; The length of an L of two legs of length leg bent at radius 30, and
;; whether the part's volume is a round section of diameter d swept along it.
(defun l-length (leg) (+ (* 2 (- leg 30)) (* 15 pi)))
(defun round-volume-p (name d leg)
  (< (abs (- (host-inq-part-volume (host-pathname-to-obj name)) (* pi (/ (* d d) 4) (l-length leg)))) 1d-3))
)LISP";

// Two shapes registered without bend radii, as a plain customization does:
// a round one and a flat one.
inline constexpr const char* kShapesWithoutBendRadii = R"LISP(
(kro-register-cable "Plain" :function 'draw-round-cable :columns '(:diameter :min_str_dist)
  :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm) :contents '((6 30) (8 40)))
(kro-register-cable "Strip" :function 'draw-flat-cable :allow-spline nil :columns '(:width :height :min_str_dist)
  :displaycolumns '(:width :height) :types '(:length :length :length) :units '(:mm :mm :mm)
  :contents '((10 2 15) (30 3 25)))
)LISP";

// Taking another cable part (or the same one again) while the dialog holds a
// cable not built names that cable as it drops it, before the part taken
// says a word of its opening: that message, taken out of shown, so that
// shown holds the opening's own messages ("" where the taking said none).
inline std::string taking_said(std::vector<std::string>& shown) {
  for (auto it = shown.begin(); it != shown.end(); ++it)
    if (it->rfind("Another cable part was taken, and ", 0) == 0 ||
        it->rfind("The cable part was taken again, and ", 0) == 0) {
      std::string said = std::move(*it);
      shown.erase(it);
      return said;
    }
  return {};
}

// What taking another cable part says of a new cable typed with its points
// and not built.
inline std::string new_cable_dropped(const std::string& name, int points) {
  return "Another cable part was taken, and the cable " + name + " was not built: its " + std::to_string(points) +
         " points were not kept";
}

// A form with NAME standing for the cable's name (quoted in the form).
inline std::string with_name(std::string form, const std::string& name) {
  const std::string quoted = "\"" + name + "\"";
  for (std::size_t at = form.find("NAME"); at != std::string::npos; at = form.find("NAME", at + quoted.size()))
    form.replace(at, 4, quoted);
  return form;
}

}  // namespace test
