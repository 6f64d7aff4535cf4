#pragma once
// Settings of the build for the account and store service (CMake cache variables
// STORYPLAYER_ACCOUNT_DEFAULT_URL, STORYPLAYER_ACCOUNT_MIRROR_URLS, STORYPLAYER_ACCOUNT_CLIENT_KIND),
// compiled into a generated source; all empty unless the build sets them.
#include <string>
#include <vector>

namespace Render::Apis::Settings {

// The service's default endpoint (an https address ending in "/graphql").
[[nodiscard]] std::string DefaultGraphqlUrl();
// The mirror endpoints, in the order given (blank entries left out).
[[nodiscard]] std::vector<std::string> MirrorGraphqlUrls();
// The client-kind text a sign-up sends as its register type.
[[nodiscard]] std::string ClientKind();

} // namespace Render::Apis::Settings
