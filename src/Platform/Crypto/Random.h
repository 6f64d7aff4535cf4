#pragma once
// Random bytes from the system's cryptographic generator (OpenSSL's, seeded by the kernel). A
// failure of the generator is an error, never a weaker fallback: callers that need unguessable or
// unique values must not go on with predictable ones.
#include "Platform/Core/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::Crypto {

// Fills `bytes` completely, or fails and leaves their content unspecified.
[[nodiscard]] Status FillRandom(std::span<uint8_t> bytes);
[[nodiscard]] Result<std::vector<uint8_t>> RandomBytes(size_t count);
// `count` random bytes as 2 * count lower-case hex digits.
[[nodiscard]] Result<std::string> RandomHex(size_t count);

} // namespace Platform::Crypto
