#pragma once
// The current language and the description's global translation table.
#include "Render/Structs/Game/I18nConfig.h"

#include <string>
#include <string_view>
#include <vector>

namespace Render::Models {

class I18n {
public:
    using Entries = Structs::Game::List<Structs::Game::I18nConfig>;

    // The global table (`app.meta.t`); none until set.
    static inline Entries config;
    // The current language code; "" at start.
    static inline std::string locale;

    static std::string SetLocale(std::string code);
    static Entries SetConfig(Entries table);

    // The translation of `key` for the current locale: the global table first, then the caller's
    // local list; an empty translation counts as none. `defaultValue` when the locale or the key is
    // blank, when the caller gives no local list, or when neither holds a translation. Languages
    // and keys are compared exactly.
    [[nodiscard]] static std::string Trans(std::string_view key, const Entries& local, std::string_view defaultValue);
};

} // namespace Render::Models
