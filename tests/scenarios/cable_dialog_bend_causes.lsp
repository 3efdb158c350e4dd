; A bend the kernel refuses is told by the cause its fillet found, in the
; preview and at the build: here no circular bend of radius 400 touches both
; the spline merged from the points and the last straight, though both are
; far longer than the bend needs and every point lies in one plane. The
; largest radius that builds is named, and builds the cable. (While the
; points are typed, the corner at 350,-40,0 has a leg of 14 mm, shorter than
; the 26.851 its bend needs: that is said as such.)
(progn (load "examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
rigid_cable
"/c1"
:check_rules :off
0,0,0
100,0,0
200,0,0
250,50,0
300,0,0
350,-40,0
360,-30,0
400,0,0
500,0,0
:call_merge_points :start_row 2 :end_row 8 :accept
:bend_rad 400
(defparameter *before* (host-model-digest))
:build_cbl
(equal *before* (host-model-digest))
:bend_rad 301.1359040385
:build_cbl
(plusp (host-inq-part-volume (host-pathname-to-obj "/c1")))
