# storyplayer over the fixture game with an input script, headless or (WINDOW set) in a window:
# status 0, the script's screenshot and the last frame written, the save file in the data folder.
# A window run without a display is skipped (see CMakeLists.txt). Leaks of the display's driver libraries
# are theirs, not the player's: window runs do not check for leaks.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(mode --headless)
if(WINDOW)
  set(mode "")
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(
  COMMAND "${PLAYER}" ${mode} --input "${SCRIPT}" --screenshot "${WORK}/last.png" --data "${WORK}/data" "${GAME}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "storyplayer ended with ${status}:\n${log}")
endif()
foreach(picture "${WORK}/last.png" "${WORK}/shell-walk-mid.png")
  if(NOT EXISTS "${picture}")
    message(FATAL_ERROR "no screenshot ${picture}:\n${log}")
  endif()
  file(READ "${picture}" signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${picture} is no PNG file")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/data/shell-fixture-sys")
  message(FATAL_ERROR "the quit wrote no save file:\n${log}")
endif()
foreach(line "App started" "LoadLocalAssetBundle(main) done")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line \"${line}\" in the log:\n${log}")
  endif()
endforeach()
