; Modeling commands inside the action-call wrapper: a failure is shown once,
; the rest of the body is skipped, the wrapper answers NIL and the script goes on.
(frame2:with-action-call () (error "No part named ~S" "/cable") (frame2-ui:display "never shown"))
(frame2:with-action-call (:silent t) (error "Nothing selected"))
(oli::host-inq-error-obj :message)
(frame2:with-action-call (:message "During unite of connector/component to cable,the following error occurred: ~A") (error "Resolution out of range"))
(let ((frame2::*action-call-allowed* nil)) (frame2:with-action-call () (frame2-ui:display "refused")))
(frame2:with-action-call () (frame2:with-action-call () (error "inner")) (setq frame2:glar :outer-result))
; A question with nothing typed for it is declined.
(oli::host-display-warning "The component COMP3 does not lie on the cable, it will be skipped")
