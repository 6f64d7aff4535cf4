# Refuses operating-system and backend headers in the layers above Platform.
#   cmake -DROOT=<folder holding src/> [-DSTAMP=<file touched on success>] -P CheckLayerIncludes.cmake
# Every folder of ROOT/src except Platform is checked, headers and sources, for both include forms.
# Platform alone talks to the operating system and to SDL, FFmpeg, curl, OpenSSL, FreeType,
# HarfBuzz, zip, MP3, picture and regular-expression libraries; the layers above call its interfaces.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayerIncludes: ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Header names (as written between <> or "") that only Platform may include.
set(refused
  # POSIX and Linux
  "^(unistd|fcntl|pthread|dirent|dlfcn|poll|netdb|termios|spawn|semaphore|syslog|pwd|grp|glob|fnmatch|libgen|strings|sched|aio|mqueue|utime|wordexp|ifaddrs)\\.h$"
  "^(sys|netinet|arpa|net|linux|asm|bits)/"
  # SDL
  "^SDL2?/" "^SDL[_A-Za-z0-9]*\\.h$"
  # FFmpeg
  "^lib(avformat|avcodec|avutil|avfilter|avdevice|swscale|swresample|postproc)/"
  # network and crypto
  "^curl/" "^openssl/"
  # text, archives and media
  "^ft2build\\.h$" "^freetype2?/" "^harfbuzz/" "^hb(-[a-z0-9-]+)?\\.h$"
  "^zip(conf)?\\.h$" "^zlib\\.h$" "^mpg123\\.h$" "^stb/" "^stb_[a-z_]+\\.h$" "^pcre2\\.h$")

# Files that may include a refused header anyway (none: keep it that way).
set(allowed "")

file(GLOB layers LIST_DIRECTORIES true RELATIVE "${ROOT}/src" "${ROOT}/src/*")
list(REMOVE_ITEM layers Platform)
set(faults "")
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${ROOT}/src/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}"
       "${ROOT}/src/${layer}/*.h" "${ROOT}/src/${layer}/*.hpp" "${ROOT}/src/${layer}/*.cpp"
       "${ROOT}/src/${layer}/*.inl")
  list(SORT files)
  foreach(file IN LISTS files)
    if(file IN_LIST allowed)
      continue()
    endif()
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)([>\"])")
        continue()
      endif()
      set(written "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      set(header "${CMAKE_MATCH_2}")
      foreach(pattern IN LISTS refused)
        if(header MATCHES "${pattern}")
          string(APPEND faults "\n  ${file}: ${written}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Only Platform may include operating-system and backend headers; call a Platform "
                      "interface instead (or add one):${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
