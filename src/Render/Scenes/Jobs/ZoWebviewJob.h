#pragma once
// The "webview" kind: opens the record's link (translated by its `t`) in the system browser, with
// "utm_source" and "utm_medium" naming this player placed after the link's own query entries.
//
// Only absolute http and https links are opened; another scheme is an error line and nothing is
// opened. The "#fragment" is set aside and put back after the new query; blanks and other bytes a
// link may not hold are escaped (UTF-8).
#include "Render/Scenes/Jobs/ZoJob.h"

#include <optional>
#include <string>
#include <vector>

namespace Render::Scenes::Jobs {

class ZoWebviewJob final : public ZoJob {
public:
    // One part of a query: a name and a value, or (no name) a part without "=" kept as written.
    struct QueryEntry {
        std::optional<std::string> name;
        std::string value;
        friend bool operator==(const QueryEntry&, const QueryEntry&) = default;
    };

    void Execute(ZoScene& scene) override;

    // The parts of a query (a leading "?" skipped), names and values unescaped; repeated names
    // stay separate entries, empty parts are dropped.
    [[nodiscard]] static std::vector<QueryEntry> ParseQueryString(const std::string& query);
    // The link with the two utm entries; nothing when it is not an absolute http or https link.
    [[nodiscard]] static std::optional<std::string> BuildLink(const std::string& link, const std::string& utmSource,
                                                              const std::string& utmMedium);
};

} // namespace Render::Scenes::Jobs
