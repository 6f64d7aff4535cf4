# Included into the project by scripts/fuzz (CMAKE_PROJECT_INCLUDE): once the layers are defined,
# adds one libFuzzer program per fuzz/*_fuzz.cpp. The whole build then runs with the fuzzer's
# coverage and the address and undefined-behaviour sanitizers (flags set by scripts/fuzz).
function(storyplayer_fuzz_targets)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(source ${fuzz_sources})
    get_filename_component(fuzz_name "${source}" NAME_WE)
    add_executable(${fuzz_name} "${source}")
    target_link_libraries(${fuzz_name} PRIVATE Render Numora -fsanitize=fuzzer)
    target_include_directories(${fuzz_name} PRIVATE "${CMAKE_SOURCE_DIR}/fuzz")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL storyplayer_fuzz_targets)
