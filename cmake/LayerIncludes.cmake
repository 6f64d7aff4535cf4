# Runs cmake/CheckLayerIncludes.cmake whenever a source of a layer above Platform changes, before
# those layers compile; a refused include fails the build. CTest runs it too, and checks on a small
# fixture that it refuses what it should.
file(GLOB_RECURSE storyplayer_checked_files CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/src/*.h" "${CMAKE_SOURCE_DIR}/src/*.hpp" "${CMAKE_SOURCE_DIR}/src/*.cpp"
     "${CMAKE_SOURCE_DIR}/src/*.inl")
list(FILTER storyplayer_checked_files EXCLUDE REGEX "/src/Platform/")
set(storyplayer_layer_stamp "${CMAKE_BINARY_DIR}/layer-includes.stamp")
add_custom_command(
  OUTPUT "${storyplayer_layer_stamp}"
  COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_SOURCE_DIR}" "-DSTAMP=${storyplayer_layer_stamp}"
          -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
  DEPENDS ${storyplayer_checked_files} "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake"
  COMMENT "Checking that only Platform includes operating-system and backend headers"
  VERBATIM)
add_custom_target(LayerIncludes DEPENDS "${storyplayer_layer_stamp}")
foreach(layer Numora Render ZARN)
  if(TARGET ${layer})
    add_dependencies(${layer} LayerIncludes)
  endif()
endforeach()

if(STORYPLAYER_TESTS)
  enable_testing()
  add_test(NAME LayerIncludes
           COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_SOURCE_DIR}" -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake")
  # The fixture's Render/Refused.cpp holds one refused include of each kind, in this order; its
  # Render/Kept.h and Platform/Backend.cpp hold includes that pass.
  add_test(NAME LayerIncludesRefusesBackendHeaders
           COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_SOURCE_DIR}/tests/fixtures/layers"
                   -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake")
  set(expected "src/Numora/Refused.h: <pthread.h>")
  foreach(header "<unistd.h>" "\"openssl/evp.h\"" "<SDL2/SDL.h>" "<SDL.h>" "<curl/curl.h>" "<libavcodec/avcodec.h>"
                 "<sys/stat.h>" "<zip.h>" "<hb.h>" "<ft2build.h>")
    string(APPEND expected "[^|]*src/Render/Refused.cpp: ${header}")
  endforeach()
  string(REPLACE "." "\\." expected "${expected}")
  set_tests_properties(LayerIncludesRefusesBackendHeaders PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}"
    FAIL_REGULAR_EXPRESSION "Kept|Backend")
endif()
