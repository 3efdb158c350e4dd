;;; A site's cable catalogs. Copy this file as "customize.lsp" into the cable
;;; module's folder of a customization level (for example
;;; $MODELER_SITE_DIR/lumo_cables/customize.lsp); the module loads it when it
;;; is activated, after its factory customization.
;;;
;;; It registers two cable shapes, each with its sizes and bend radii, and for
;;; the round cable a connector and a component catalog over the sample part
;;; files in the module's folder "parts/". Lengths are millimetres.
(in-package "LUMO-CABLES")

;;; Shape functions draw the cable's section on the current workplane, centred
;;; on the origin, from the chosen size row (a property list of column and
;;; value, millimetres). They answer :ok, or :error and a message key.

(defun draw-round-cable (params)
  (let ((d (getf params :diameter)))
    (cond ((not (and (realp d) (plusp d))) (values :error :value-outside-range))
          (t (host-2d-circle '(0 0) (/ d 2))
             (values :ok)))))

;; A flat cable: straight sides with half-round ends; a section as high as it
;; is wide is a circle.
(defun draw-flat-cable (params)
  (let ((w (getf params :width))
        (h (getf params :height)))
    (if (not (and (realp w) (realp h) (plusp w) (plusp h) (>= w h)))
        (values :error :value-outside-range)
        (let ((r (/ h 2))
              (a (/ (- w h) 2)))
          (if (zerop a)
              (host-2d-circle '(0 0) r)
              (progn
                (host-2d-line (list (- a) r) (list a r))
                (host-2d-arc (list a 0) r (- (/ pi 2)) (/ pi 2))
                (host-2d-line (list a (- r)) (list (- a) (- r)))
                (host-2d-arc (list (- a) 0) r (/ pi 2) (* 3 (/ pi 2)))))
          (values :ok)))))

;;; Shapes and their sizes. The key columns (:displaycolumns) make up the size
;;; a user picks or types; they come first, in the same order.

(kro-register-cable "Round"
                    :display-name "Round cable"
                    :function 'draw-round-cable
                    :bitmap "rigid_cable.bmp"
                    :materials '(("PVC" :def-color #x303030) ("Silicone" :def-color #xC04020))
                    :columns '(:diameter :min_str_dist)
                    :columnnames '("Diameter" "Min. straight")
                    :displaycolumns '(:diameter)
                    :types '(:length :length)
                    :units '(:mm :mm)
                    :contents '((4 20) (6 30) (8 40)))

(kro-register-cable "Flat"
                    :display-name "Flat cable"
                    :function 'draw-flat-cable
                    :allow-spline nil          ; straight segments and bends only
                    :columns '(:width :height :min_str_dist)
                    :columnnames '("Width" "Height" "Min. straight")
                    :displaycolumns '(:width :height)
                    :types '(:length :length :length)
                    :units '(:mm :mm :mm)
                    :contents '((10 2 15) (20 2 20) (30 3 25)))

;;; Bend radii: the first key column is :bend_rad; the filter offers only the
;;; radii of the chosen size (column :diameter of this table equal to the
;;; size's :diameter).

(kro-register-bends "Round"
                    :columns '(:bend_rad :diameter)
                    :columnnames '("Bend radius" "Diameter")
                    :displaycolumns '(:bend_rad :diameter)
                    :applycolumns '(:bend_rad)
                    :types '(:length :length)
                    :units '(:mm :mm)
                    :contents '((20 4) (30 4) (30 6) (45 6) (40 8) (60 8))
                    :filter '((:equal :diameter :diameter)))

(kro-register-bends "Flat"
                    :columns '(:bend_rad :height)
                    :columnnames '("Bend radius" "Height")
                    :displaycolumns '(:bend_rad :height)
                    :applycolumns '(:bend_rad)
                    :types '(:length :length)
                    :units '(:mm :mm)
                    :contents '((10 2) (20 2) (15 3))
                    :filter '((:equal :height :height)))

;;; Connectors of the round cable. A verified catalog has these nine columns
;;; (and optionally :cable_offset and :conn_axis); each part number names a
;;; part file "<part number>.pkg" or ".pkgc" in the folder :dir of the module.

(kro-register-connectors "Round"
                         :dir "parts"
                         :title "Round cable connectors"
                         :columns '(:con_num :part_num :part_desc :cable_dia :pref
                                    :strip_len :tip_dist :min_str :ref_plane_offset)
                         :columnnames '("No." "Part #" "Description" "Cable dia." "Pref."
                                        "Strip length" "Tip dist." "Min. straight" "Ref. plane")
                         :displaycolumns '(:part_num :part_desc :cable_dia :pref)
                         :applycolumns '(:part_num)
                         :types '(:number :string :string :length :string
                                  :length :length :length :length)
                         :units '(nil nil nil :mm nil :mm :mm :mm :mm)
                         :contents '((1 "plug" "Plug, straight" 6 "A" 8 3 12 5))
                         :filter '((:equal :cable_dia :diameter)))

;;; Components that can sit along the round cable.

(kro-register-components "Round"
                         :dir "parts"
                         :title "Round cable components"
                         :columns '(:part_num :part_desc :min_str :allow_on_bend)
                         :columnnames '("Part #" "Description" "Min. straight" "On bends")
                         :displaycolumns '(:part_num :part_desc)
                         :applycolumns '(:part_num)
                         :types '(:string :string :length nil)
                         :units '(nil nil :mm nil)
                         :contents '(("clip" "Cable clip" 10 nil)))

;;; A new cable starts as a round cable of 6 mm.
(kro-set-default-shape "Round" 1)
