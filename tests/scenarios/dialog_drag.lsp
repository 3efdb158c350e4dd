; modeler: --module-path {test-modules}
; A dialog's drag moves the copilot a person sees, from positions typed in
; the user's units: its quickview hook follows as it would a person's drag.
(host-set-user-units :length :inch)
(defun p (x y z) (frame2:make-gpnt3d :x x :y y :z z))
(defun follow (action qv extra) (declare (ignore extra)) (let ((v (getf (host-inq-quickview qv :vector-transform) :translation))) (format t "~&quickview ~S translation ~,3F,~,3F,~,3F mm~%" action (gpnt3d-x v) (gpnt3d-y v) (gpnt3d-z v))))
(defvar *ps* (host-create-polestar :origin (p 0 0 0) :components (host-classic-polestar-components nil (p 0 0 0))))
; The x axis is clicked: moves count along it only.
(modeler:click-polestar 0)
(defvar *qv* (nx::quickview-create :qv_lisp 'follow))
tst_picks
:drag 0,0,0 1,0,0 3,1,0 :conn "J1"
(modeler:viewport :copilot)
; A drag that a new command ends lets go of the copilot too.
:drag 0,0,0 2,0,0
tst_values
(modeler:viewport :copilot)
cancel
