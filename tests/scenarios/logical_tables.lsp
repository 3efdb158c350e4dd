; A size catalog written in inches, as a customization file registers it, then
; read, edited and matched as the cable plug-in does with internal units.
(oli:host-set-user-units :length :inch :angle :deg)
(oli:host-create-logical-table "Round" :columns '(:cable_dia :min_str_dist :note) :keycolumns '(:cable_dia) :types '(:length :length nil) :units '(nil nil nil) :contents '((0.25 1 "quarter") (0.5 2 "half")))
(oli:host-read-logical-table-row "Round" :row 0 :units :internal)
(oli:host-read-logical-table-row "Round" :row 0 :units :external)
(oli:host-read-logical-table-cell "Round" :plist '(:cable_dia 12.7d0) :column :note :units :internal)
(oli:host-insert-logical-table-row "Round" :contents '(0.5 3 "half, longer") :plist '(:cable_dia 0.5) :overwriteifexists t :units :external)
(oli:host-insert-logical-table-row "Round" :contents '(3 100 "three mm") :position :above-specific :row 0 :units '(:mm :mm nil))
(oli:host-remove-logical-table-row "Round" :row 1)
(loop for r below (oli:host-get-logical-table-number-of-rows "Round") collect (oli:host-read-logical-table-row "Round" :row r :units :external))
(oli:host-num-to-string (oli:host-read-logical-table-cell "Round" :row 0 :column :cable_dia :units :external) 4)
