#pragma once
#include <string_view>

namespace Render::Utils {

struct Is {
    // useTryCatch false: the text, trimmed of blanks, has a length that is a multiple of 4 and
    // matches "^[a-zA-Z0-9\+/]*={0,3}$" (the empty text passes). useTryCatch true: the text
    // decodes as Base64 (blanks inside ignored, at most two "=" of padding at the end).
    [[nodiscard]] static bool IsBase64String(std::string_view text, bool useTryCatch);
};

} // namespace Render::Utils
