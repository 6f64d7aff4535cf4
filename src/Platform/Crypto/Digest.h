#pragma once
// Message digests over OpenSSL: SHA-256 and MD5 (MD5 only where a stored layout or a peer asks
// for it; it proves nothing about who made the data).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Platform::Crypto {

using Sha256Digest = std::array<uint8_t, 32>;
using Md5Digest = std::array<uint8_t, 16>;

[[nodiscard]] Sha256Digest Sha256(std::span<const uint8_t> bytes);
[[nodiscard]] Sha256Digest Sha256(std::string_view text);
[[nodiscard]] Md5Digest Md5(std::span<const uint8_t> bytes);
[[nodiscard]] Md5Digest Md5(std::string_view text);

// Two lower-case hex digits per byte.
[[nodiscard]] std::string ToHex(std::span<const uint8_t> bytes);

} // namespace Platform::Crypto
