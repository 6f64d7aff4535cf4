# Settings of the build for the account and store service, compiled into one generated source of
# the Render library. Empty unless given, e.g. -DSTORYPLAYER_ACCOUNT_MIRROR_URLS="https://a/graphql;https://b/graphql".
set(STORYPLAYER_ACCOUNT_DEFAULT_URL "" CACHE STRING "Default endpoint of the account and store service")
set(STORYPLAYER_ACCOUNT_MIRROR_URLS "" CACHE STRING "Mirror endpoints of the account and store service (a list)")
set(STORYPLAYER_ACCOUNT_CLIENT_KIND "" CACHE STRING "Client kind a sign-up sends to the account service")
set(STORYPLAYER_ACCOUNT_MIRROR_LITERALS "")
foreach(url IN LISTS STORYPLAYER_ACCOUNT_MIRROR_URLS)
  string(APPEND STORYPLAYER_ACCOUNT_MIRROR_LITERALS "R\"setting(${url})setting\", ")
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/cmake/AccountSettings.cpp.in"
               "${CMAKE_BINARY_DIR}/generated/AccountSettings.cpp" @ONLY)
target_sources(Render PRIVATE "${CMAKE_BINARY_DIR}/generated/AccountSettings.cpp")
