# The demo game played through examples/demo/walk.txt, headless or (WINDOW set) in a window: status 0;
# the scenes shown in the order of the walk (the branch taken, the menu shown again by the load, the
# ending); the music started through its audio elements, the theme again after the load; slot 1 saved
# at the menu; and the walk's pictures within a tolerance of their references in REFERENCES/headless
# or REFERENCES/window (a window samples textures and places half-pixel outlines otherwise). The
# tolerance is tight: the lines and labels of a scene cover well under a percent of the screen.
# A window run without a display is skipped (see CMakeLists.txt). Leaks of the display's driver
# libraries are theirs, not the player's: window runs do not check for leaks.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(mode --headless)
set(references "${REFERENCES}/headless")
set(display "")
if(WINDOW)
  set(mode "")
  set(references "${REFERENCES}/window")
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  # The window opens at the design size when the screen holds it, else smaller: a display of its
  # own at the design size keeps the pictures comparable whatever screen the tests run on.
  find_program(xvfb_run xvfb-run)
  if(xvfb_run)
    set(display "${xvfb_run}" -a -s "-screen 0 1920x1080x24")
  endif()
endif()
execute_process(
  COMMAND ${display} "${PLAYER}" ${mode} --debug --input "${SCRIPT}" --data "${WORK}/data" "${GAME}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status ERROR_VARIABLE log)
file(WRITE "${WORK}/log.txt" "${log}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "storyplayer ended with ${status}:\n${log}")
endif()

string(REGEX MATCHALL "scene [a-z0-9]+ shown" shown "${log}")
string(REPLACE "scene " "" shown "${shown}")
string(REPLACE " shown" "" shown "${shown}")
set(expected intro forest choice brave1 check bright menu menu ending)
if(NOT shown STREQUAL expected)
  message(FATAL_ERROR "scenes shown: ${shown}\nexpected:     ${expected}\n${log}")
endif()

# The theme starts with the first scene and again after the load (which stops every sound and
# starts the saved ones) before the menu is shown anew; the ending's own music comes last.
string(REGEX MATCHALL "scene menu shown|music theme plays audio/theme.ogg|music closing plays audio/ending.ogg"
       plays "${log}")
set(menus 0)
set(afterLoad OFF)
foreach(event IN LISTS plays)
  if(event STREQUAL "scene menu shown")
    math(EXPR menus "${menus} + 1")
  elseif(event MATCHES "^music theme" AND menus EQUAL 1)
    set(afterLoad ON)
  endif()
endforeach()
list(GET plays 0 first)
list(GET plays -1 final)
if(NOT first MATCHES "^music theme" OR NOT afterLoad OR NOT final MATCHES "^music closing")
  message(FATAL_ERROR "the music did not play through its audio elements as the walk goes: ${plays}\n${log}")
endif()
foreach(line "Exit" "Quit, is not platform")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line \"${line}\" in the log:\n${log}")
  endif()
endforeach()

# Slot 1 holds the menu, where it was saved.
file(READ "${WORK}/data/storyplayer-demo-sys" sys)
string(FIND "${sys}" "{" body)  # after the byte-order mark
string(SUBSTRING "${sys}" ${body} -1 sys)
string(JSON rows LENGTH "${sys}" save)
set(slot "")
if(rows GREATER 0)
  math(EXPR end "${rows} - 1")
  foreach(index RANGE ${end})
    string(JSON key GET "${sys}" save ${index} key)
    if(key STREQUAL "1")
      string(JSON slot GET "${sys}" save ${index} currentSceneUuid)
    endif()
  endforeach()
endif()
if(NOT slot STREQUAL "menu")
  message(FATAL_ERROR "slot 1 holds \"${slot}\", expected the menu")
endif()

execute_process(
  COMMAND "${COMPARE}" --at-most 0.0002 "${references}" "${WORK}" demo-choice.png demo-menu.png demo-loaded.png demo-ending.png
  RESULT_VARIABLE compared OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "${report}")
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "the walk's pictures in ${WORK} do not match ${references}:\n${report}")
endif()
