# The session tester's checks of what a line leaves behind: each finds the
# fault planted in its session (a writer that passes by the dialog's own
# steps), and none finds anything in sessions that do things right.
# FUZZ_SESSION_STRICT: no finding counts as known and open here.
set(ENV{FUZZ_SESSION_STRICT} 1)
unset(ENV{FUZZ_SURVEY})
set(cases
    "good.txt|"
    "planted_size.txt|OK stored the size \"Round\" \\(:DIAMETER 8 :MIN_STR_DIST 40\\) of a cable built at \"Round\" \\(:DIAMETER 6"
    "planted_length.txt|OK stored the length 400.0+ of a cable built along a path 387.12"
    "planted_points.txt|OK stored points that were not built"
    "planted_field.txt|a message says a value was not taken, but bend_rad changed from 30 to 45"
    "planted_cell.txt|a message says a value was not taken, but the points table changed"
    "planted_table.txt|the points table holds a bend radius of 1.e300 at point 2"
    "planted_reopen.txt|a cable opened right after its OK shows a message: "
    "planted_ok_again.txt|OK with no change right after the cable was opened says: .*Modified"
    # The round trip is checked across a switch of the unit.
    "planted_ok_again_inch.txt|OK with no change right after the cable was opened says: .*Modified"
    "planted_ok_solid.txt|OK stored a record that is not its solid's \\(cable \"/d\"\\): its stored size \"Round\" \\(:DIAMETER 8"
    "planted_saved.txt|a saved model holds a record that is not its solid's \\(cable \"/d\"\\): .*length 300"
    # A build that places a clip elsewhere than its record and stamp say.
    "planted_stamp_places.txt|OK left a stamp that names components where none stands \\(cable \"/d\"\\): COMP1 stands at \\(70"
    # A clip's stored place damaged, the build's question answered no: the
    # stamp names where the clip of the earlier build stands.
    "good_declined_components.txt|"
    # Components declined after the path moved under a clip, and after
    # entries deleted and added: only members on the cable stand, the stamp
    # lists them and the words name the entries no member stands for.
    "good_moved_path_declined.txt|"
    # Words of a no that name an entry a member stands for.
    "planted_left_out_words.txt|the words of a build answered no are not what stands \\(cable \"/d\"\\): .*leave out \\(\"component 2 \\(clip\\)\"\\)"
    # A build that stores the cable without a component entry entered.
    "planted_dropped_entries.txt|a build stored the cable without component entries entered \\(cable \"/d\"\\): 1 entered"
    # Components declined at the build's question, at OK and at Build, of a
    # part and of an assembly: the record keeps them, and OK builds them.
    "good_declined_at_build.txt|"
    # A straight cable of a shape without bend radii, entered without a radius.
    "good_no_bend_radii.txt|"
    # Cables built in one unit, opened and ended in the other, at every site.
    "good_inch.txt|"
    # An option typed while the copilot is dragged ends the drag where it was
    # dragged; the option's refused value that follows changed nothing.
    "good_drag_ended_by_option.txt|"
    # At the site without bend radii a row's own radius, typed in its cell,
    # is no cable radius: OK stores the cable as it was built.
    "good_row_radius_without_bend_radii.txt|"
    # A host's refusal shown as it is, not in the cable's words.
    "planted_host_text.txt|a message is a host refusal, not in the cable's words: Error: The normal is a null vector"
    # Points at one place, inserted or edited so: the preview skips their
    # segment in silence.
    "good_coincident_points.txt|"
    # Cables opened due for a build (entries declined, a stored radius
    # changed, one OK refuses), ended at once by a command or by OK: no
    # change not kept is claimed, and OK says "Modified" only for a change.
    "good_endings.txt|"
    # The ways on that refusals name, each typed in a copy of the session
    # (in every session whose file is named for ways): every step is taken
    # and changes only what it names (the rules switch, then the bend
    # radius; a value at its prompt; a sub-dialog ended, then point input),
    # and a segment made a line as its way names changes no other row; a
    # switch kept at its prompt beside a path the preview refuses.
    "good_ways_on.txt|"
    # A switch at its prompt whose handler fails: the way it was named is refused.
    "planted_way_switch_refused.txt|a way on is refused: .* names :off; :off is answered: .*planted"
    # The rules switch typed as a refusal names it also sets the bend radius.
    "planted_way_changes_more.txt|a way on changes what it does not name: .* :check_rules :off changed BEND_RAD 30 became 45"
    # A point inserted as a segment's way names also makes another row a spline.
    "planted_way_changes_another_row.txt|a way on changes what it does not name: .* the way changed point 2 ")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 1)
    list(GET parts 1 expected)
  endif()
  unset(ENV{FUZZ_SESSION_WAYS})
  if(file MATCHES "_way")
    set(ENV{FUZZ_SESSION_WAYS} 1)
  endif()
  execute_process(COMMAND ${DRIVER} session replay ${SESSIONS}/${file} WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${file}: a finding in a good session (${status}):\n${err}")
    endif()
  elseif(status EQUAL 0 OR NOT err MATCHES "${expected}")
    message(FATAL_ERROR "${file}: the planted fault is not found (${status}), expected ${expected}:\n${err}")
  endif()
endforeach()
