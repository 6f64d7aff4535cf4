#pragma once
// What every overlay widget does with the player's language: the language code made a locale, the
// per-locale text tables and their lookup, and the "{0}" placeholders of their texts.
#include "Render/GenericUtils/FastEnum/FastEnum.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Render::View::Popup {

// "default" for none; every "-" made "_"; lower case ("zh-TW" -> "zh_tw").
[[nodiscard]] std::string NormalizeLang(std::optional<std::string_view> language);

// A normalised language as a locale: its name exactly or in lower case; Default for anything else.
template <class E>
[[nodiscard]] E ParseLocale(std::string_view lang)
{
    using GenericUtils::FastEnum::EParseCase;
    E locale{};
    if (!GenericUtils::FastEnum::FastEnum<E>::TryParse(lang, locale, EParseCase::Matched | EParseCase::Lower))
        return E::Default;
    return locale;
}

template <class E>
using LangTable = std::map<E, std::map<std::string, std::string, std::less<>>>;

// The locale's text when its table holds the key, else the Default table's, else the key itself (a
// locale without a table counts as an empty one).
template <class E>
[[nodiscard]] std::string LookUp(const LangTable<E>& tables, E locale, std::string_view key)
{
    for (E table : {locale, E::Default}) {
        auto texts = tables.find(table);
        if (texts == tables.end())
            continue;
        if (auto text = texts->second.find(key); text != texts->second.end())
            return text->second;
    }
    return std::string(key);
}

// Every "{n}" replaced by the n-th argument (counting from 0); other text is kept as it is.
[[nodiscard]] std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments);

} // namespace Render::View::Popup
