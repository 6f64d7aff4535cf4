/*
 * Brings language codes into the form that ParseLocale matches, and fills the numbered
 * placeholders of texts.
 */
#include "Render/View/Popup/LangConfig.h"

#include "Render/Structs/Game/Types.h"

#include <algorithm>
#include <vector>

namespace Render::View::Popup {

std::string NormalizeLang(std::optional<std::string_view> language)
{
    std::string lang(language.value_or("default"));
    std::replace(lang.begin(), lang.end(), '-', '_');
    return Structs::Game::ToLowerAscii(lang);
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    const std::vector<std::string_view> values(arguments);
    std::string out;
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '{') {
            const size_t close = format.find('}', i + 1);
            // At most three digits count as a placeholder, which keeps the conversion below far
            // from overflowing.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                const std::string_view digits = format.substr(i + 1, close - i - 1);
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    const size_t index = std::stoul(std::string(digits));
                    if (index < values.size()) {
                        out += values[index];
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Whatever is no valid placeholder is copied one character at a time: with two arguments
        // "{7}" stays, and "{{0}" gives "{" and then the first argument. Inserted arguments are
        // not scanned again.
        out += format[i++];
    }
    return out;
}

} // namespace Render::View::Popup
