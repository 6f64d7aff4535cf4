#pragma once
// Standard Base64 (letters A-Z a-z 0-9 + /, "=" padding).
#include "Platform/Core/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Crypto {

// Padded to a multiple of four letters.
[[nodiscard]] std::string EncodeBase64(std::span<const uint8_t> bytes);
[[nodiscard]] std::string EncodeBase64(std::string_view bytes);

// Blanks anywhere are skipped; what is left must be a multiple of four letters, of which at most
// the last two are "=" (the empty text decodes to no bytes). Anything else is an error that says
// what was found where.
[[nodiscard]] Result<std::vector<uint8_t>> DecodeBase64(std::string_view text);

} // namespace Platform::Crypto
