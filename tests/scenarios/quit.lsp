; (quit) ends the modeler at once with status 0: nothing after it runs.
(+ 1 2)
(quit)
(+ 3 4)
rigid_cable
