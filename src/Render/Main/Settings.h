#pragma once
// Settings of the build for the start-up shell (CMake cache variables STORYPLAYER_VERSION,
// STORYPLAYER_UPDATED_AT, STORYPLAYER_BUILD_TIME, STORYPLAYER_PLATFORM, STORYPLAYER_PLATFORM_ENV,
// STORYPLAYER_PLATFORM_GAME_ID, STORYPLAYER_HUB_MODE, STORYPLAYER_ASSET_BUNDLE_URL,
// STORYPLAYER_CDN_BASE_URL; see cmake/ShellSettings.cmake), compiled into a generated source.
#include <string>

namespace Render::MainSettings {

[[nodiscard]] std::string Version();
[[nodiscard]] std::string UpdatedAt();
[[nodiscard]] std::string BuildTime();
[[nodiscard]] std::string Platform();
[[nodiscard]] std::string PlatformEnv();
[[nodiscard]] std::string PlatformGameId();
[[nodiscard]] bool IsRuntimeTilmoPlatform();
[[nodiscard]] std::string AssetBundleUrl();
[[nodiscard]] std::string CdnBaseUrl();
// The director's environment word: "dev" in a development build, empty in a release one.
[[nodiscard]] std::string Env();

} // namespace Render::MainSettings
