# The exit status of the bad inputs: 2 for usage errors and bad script lines, 1 when the start-up
# ends early; each with its message.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/broken")
file(WRITE "${WORK}/broken/android.ab" "not a zip")
file(WRITE "${WORK}/bad.txt" "# fine\n100 click 1 2\n200 jump\n")
set(cases
  "2|usage: storyplayer|--headless"
  "2|unknown option --bogus|--bogus,${GAME}"
  "2|only one GAME_FOLDER|${GAME},${GAME}"
  "2|--frames needs|--frames,x,${GAME}"
  "2|line 3: unknown event \"jump\"|--headless,--input,${WORK}/bad.txt,${GAME}"
  "1|does not exist|--headless,${WORK}/missing"
  "1|Failed to load AssetBundle|--headless,--frames,40,${WORK}/empty"
  "1|Failed to load AssetBundle|--headless,--frames,40,${WORK}/broken"
  "0|App started|--headless,--frames,40,${GAME}")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 expected)
  list(GET parts 1 text)
  list(SUBLIST parts 2 -1 arguments)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND "${PLAYER}" --data "${WORK}/data" ${arguments}
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected)
    message(FATAL_ERROR "${arguments}: status ${status}, expected ${expected}:\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${arguments}: no \"${text}\" in:\n${out}${err}")
  endif()
endforeach()
# Nothing was written beside the data folder.
file(GLOB strays "${WORK}/*-sys" "${WORK}/empty/*" "${WORK}/broken/*-sys")
if(strays)
  message(FATAL_ERROR "files outside the data folder: ${strays}")
endif()
