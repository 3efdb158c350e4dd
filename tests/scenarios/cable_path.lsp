; A cable path as a person lays it out: the sample customization loaded, a
; new cable started, an L-shaped path of three points entered row by row, the
; preview switched on with its lengths and the design rules, a point entered
; on top of another, and the points cleared again.
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
; A new cable: the sample's default shape, a round cable of 6 mm, whose first
; bend radius is 30 mm; no connectors, the electrical length, no length yet.
(init-cable-vars)
(mapcar #'get-cable-var '(:shape-uid :cable_dia :bend_rad :conn1 :conn2 :length_mode :tot_length))
; The L: 200 mm along x, then 150 mm along y. Each row answers its index.
(kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0)
(kro-insert-points-table-row :position :bottom :x 200 :y 150 :z 0)
; Points 1, last and the one before the last.
(list (kro-num-table-rows) (get-cable-point 1) (get-cable-point :last) (get-cable-point -1))
; The preview on: a wire part whose corner is rounded by the bend radius; the
; path runs straight, bend, straight.
(kro-update-cable-feedback)
(host-inq-obj-pathname (get-kro-var-wire-feedback))
; The profile preview followed the points: the 6 mm section of the round
; cable on a workplane of its own at the first point, looking along the path.
(list (host-inq-obj-pathname (kro-profile)) (host-inq-profile-contains-p (kro-profile) 2.9 0) (host-inq-profile-contains-p (kro-profile) 3.1 0))
(mapcar #'inq-feedback-attr (get-cable-path))
; Per row: straight length, bend length, bend angle. Each straight loses the
; bend radius at the corner, 200 - 30 and 150 - 30; the bend is a quarter
; circle of radius 30, 15 pi long. The cable: 170 + 15 pi + 120.
(loop for r below (kro-num-table-rows) collect (mapcar (lambda (c) (kro-read-from-ltab r c)) '(:str_seg :bnd_seg :bnd_ang)))
(get-cable-var :tot_length)
; The design rules: with 30 mm bends both straights are longer than the
; 30 mm this size needs between bends, and nothing is shown. With 130 mm
; bends the second straight would be 150 - 130 = 20 mm.
(list (kro-check-for-violation nil) (kro-check-for-violation nil :bend-rad 130))
(kro-display-violated-design-rules)
; A fourth point on top of the second one is a duplicate.
(list (kro-check-for-violation (make-gpnt3d :x 200 :y 0 :z 0)))
; Clearing the points takes the path preview away with them; the profile
; goes as the dialog's Clear takes it.
(clear-cable-points)
(kro-delete-preview-shape)
(list (kro-num-table-rows) (get-kro-var-wire-feedback) (host-inq-obj-children (host-pathname-to-obj "/")))
