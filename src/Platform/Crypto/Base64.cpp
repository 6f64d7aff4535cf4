/*
 * Converts bytes to Base64 text and back, using a small bit buffer in each direction. Encoding
 * takes three bytes at a time and cuts them into four 6-bit indexes. Decoding collects 6 bits per
 * letter and emits a byte whenever 8 are there, then checks the padding and the total length at
 * the end.
 */
#include "Platform/Crypto/Base64.h"

#include <fmt/format.h>

namespace Platform::Crypto {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Plain comparisons do not depend on the locale and accept negative `char` values too.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int LetterValue(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 letters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Missing bytes count as zero bits. The single byte 0x4D gives 0x4D0000, whose first two
        // indexes are 19 and 16, so the text is "TQ==".
        const uint32_t chunk = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        text += Alphabet[chunk >> 18 & 63];
        text += Alphabet[chunk >> 12 & 63];
        text += left > 1 ? Alphabet[chunk >> 6 & 63] : '=';
        text += left > 2 ? Alphabet[chunk & 63] : '=';
    }
    return text;
}

std::string EncodeBase64(std::string_view bytes) {
    // Viewed as unsigned bytes, so values from 0x80 up are not sign-extended when widened.
    return EncodeBase64(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t buffer = 0;
    int bits = 0;
    size_t letters = 0;
    size_t padding = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (IsBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = LetterValue(c);
        if (value < 0)
            return Failure(fmt::format("not Base64: byte {:#04x} at offset {}", uint8_t(c), at));
        if (padding > 0)
            return Failure(fmt::format("not Base64: a letter after the \"=\" padding at offset {}", at));
        ++letters;
        buffer = buffer << 6 | uint32_t(value);
        bits += 6;
        // "TQ" leaves 12 bits holding 1232: the byte is 1232 >> 4 = 77 (0x4D), and the 4 bits left
        // over never become a byte.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    if (padding > 2)
        return Failure(fmt::format("not Base64: {} \"=\" of padding, at most 2 are allowed", padding));
    // Together with the limit of two "=", this also rejects a last group of one letter, which has
    // too few bits for a byte.
    if ((letters + padding) % 4 != 0)
        return Failure(fmt::format("not Base64: {} letters, not a multiple of 4", letters + padding));
    return bytes;
}

} // namespace Platform::Crypto
