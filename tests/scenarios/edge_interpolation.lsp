; The tools plug-in's edge interpolation points and system ids, as a person
; asks for them from the modeler. Points are shown rounded to 0.001 mm.
(progn (defun p (x y z) (make-gpnt3d :x x :y y :z z))
       (defun xyz (pt) (mapcar (lambda (v) (/ (round (* v 1000)) 1000.0)) (list (gpnt3d-x pt) (gpnt3d-y pt) (gpnt3d-z pt))))
       (defun show (data) (list (getf data :type) (mapcar #'xyz (getf data :points))))
       :helpers)
; A part "/w" holding an interpolated spline, a line (0,0,0)-(100,0,0) and a
; quarter arc, then turned a quarter about z and moved to (10,20,30).
(create_part :name "w")
(progn (defvar *w* (host-pathname-to-obj "/w"))
       (elan::add_body_to_part (sel_item-item *w*)
         (k2::make-body-from-cvs
           (list (geo::bspline-cv-by-interpolation :order 4 :pos (list (p 150 50 0) (p 180 80 10) (p 210 40 20) (p 240 70 0) (p 270 50 5))))))
       (elan-ui::3dcv-update-part (sel_item-item *w*)
         (list (k2::edge-from-cv3-and-param (geo::straight :pos (p 0 0 0) :dir (p 1 0 0)) 0 100)
               (k2::edge-from-cv3-and-param (geo::circle :center (p 100 50 0) :axis (p 0 0 1) :radius 50 :start-axis (p 0 -1 0)) 0 (/ pi 2))))
       (host-inq-obj-pathname (position_pa *w* :match_three_pts (p 0 0 0) (p 10 20 30) (p 1 0 0) (p 10 21 30) (p 0 1 0) (p 9 20 30))))
(defvar *edges* (get_selection :select :selected_part *w* :edge_3d :all_3d))
; The line: two points; in the part's own system, then in the model's.
(show (mirt-tools:inq-edge-interpolation-points (second *edges*)))
(show (mirt-tools:inq-edge-interpolation-points (second *edges*) :dest-space :global))
; The quarter arc: start, middle and end.
(show (mirt-tools:inq-edge-interpolation-points (third *edges*)))
(show (mirt-tools:inq-edge-interpolation-points (third *edges*) :dest-space :global))
; The spline within 0.1 mm: a spline through these points stays within 0.1 mm
; of the edge; within 0.001 mm it takes more points.
(show (mirt-tools:inq-edge-interpolation-points (first *edges*) :accuracy 0.1))
(length (getf (mirt-tools:inq-edge-interpolation-points (first *edges*) :accuracy 0.001) :points))
(show (mirt-tools:inq-edge-interpolation-points (first *edges*) :accuracy 0.1 :dest-space :global))
; A whole circle starting at a quarter turn, and a closed spline: the first
; point is the last.
(progn (create_part :name "rings")
       (elan-ui::3dcv-update-part (sel_item-item (host-pathname-to-obj "/rings"))
         (list (k2::edge-from-cv3-and-param (geo::circle :center (p 0 0 0) :axis (p 0 0 1) :radius 10 :start-axis (p 1 0 0)) (/ pi 2) (* 5/2 pi))))
       (show (mirt-tools:inq-edge-interpolation-points (first (get_selection :select :selected_part "/rings" :edge_3d :all_3d)))))
(progn (create_part :name "loop")
       (elan::add_body_to_part (sel_item-item (host-pathname-to-obj "/loop"))
         (k2::make-body-from-cvs (list (geo::bspline-cv-by-interpolation :order 4 :closed t :pos (list (p 0 0 0) (p 40 10 0) (p 50 50 5) (p 10 40 0))))))
       (show (mirt-tools:inq-edge-interpolation-points (first (get_selection :select :selected_part "/loop" :edge_3d :all_3d)) :accuracy 0.5)))
; A 2D arc on a workplane at z = 5, picked where it lies: its points in the
; workplane's own system (z = 0) and in the model's.
(progn (create_workplane :new :name "wp" :pt_dir :origin (p 0 0 5) :normal (p 0 0 1))
       (host-2d-arc (make-gpnt2d :x 0 :y 0) 20 0 (/ pi 2))
       (defvar *arc2d* (get_selection :focus_type :edge_2d :single_selection :select (p 0 20 5)))
       (sel_item-type *arc2d*))
(show (mirt-tools:inq-edge-interpolation-points *arc2d*))
(show (mirt-tools:inq-edge-interpolation-points *arc2d* :dest-space :global))
; System ids: the instance's changes, the contents' stays.
(defvar *ids* (list (host-inq-obj-sysid *w*) (host-inq-obj-contents-sysid *w*)))
(mirt-tools:set-obj-sysid *w* :attachment :instance :sysid "W-0001")
(list (host-inq-obj-sysid *w*) (equal (host-inq-obj-contents-sysid *w*) (second *ids*)))
; Without an attachment nothing is set.
(mirt-tools:set-obj-sysid *w* :sysid "W-0002")
(host-inq-obj-sysid *w*)
