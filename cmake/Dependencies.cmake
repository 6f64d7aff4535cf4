# Every library the project links, found once. Debian package names are in scripts/packages.txt.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

set(STB_INCLUDE_DIR /usr/include/stb)

# What each layer links. A layer's own libraries are private to it; only what its public headers
# include is passed on (Platform's headers show nlohmann::json, nothing else). Tests and benchmarks
# that call a library themselves link it below.
set(STORYPLAYER_PLATFORM_PUBLIC_LIBS nlohmann_json::nlohmann_json)
set(STORYPLAYER_PLATFORM_PRIVATE_LIBS
  fmt::fmt Threads::Threads
  ICU::uc ICU::i18n ICU::data Freetype::Freetype PkgConfig::HARFBUZZ
  PkgConfig::PCRE2 PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::LIBZIP PkgConfig::MPG123
  PkgConfig::FFMPEG PkgConfig::STB ZLIB::ZLIB CURL::libcurl OpenSSL::SSL OpenSSL::Crypto)
set(STORYPLAYER_NUMORA_PRIVATE_LIBS ICU::uc ICU::i18n ICU::data)
set(STORYPLAYER_RENDER_PRIVATE_LIBS fmt::fmt)

# Decoders of the picture codec and the audio decoding, used only inside Platform: linked privately
# once the Platform target exists.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
cmake_language(DEFER CALL target_link_libraries Platform PRIVATE PkgConfig::VORBISFILE PkgConfig::LIBPNG JPEG::JPEG)

# Test-only: the fake HTTP servers of the network tests.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(storyplayer_httplib INTERFACE)
target_compile_definitions(storyplayer_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
target_link_libraries(storyplayer_httplib INTERFACE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# What each layer's test program uses directly (fake HTTP servers and their test certificates, SDL events
# and windows, zip files).
set(STORYPLAYER_TEST_LIBS_Platform storyplayer_httplib PkgConfig::SDL2 PkgConfig::LIBZIP Threads::Threads)
set(STORYPLAYER_TEST_LIBS_Render storyplayer_httplib fmt::fmt Threads::Threads)
# Bench-only: the reference implementations the benchmarks measure against (the formula
# benchmark's reference parser, raw zip, stb and HarfBuzz calls).
find_library(MUPARSER_LIBRARY muparser)
set(STORYPLAYER_BENCH_LIBS ${MUPARSER_LIBRARY} fmt::fmt PkgConfig::LIBZIP PkgConfig::STB PkgConfig::HARFBUZZ
  Threads::Threads)
