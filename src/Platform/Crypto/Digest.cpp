#include "Platform/Crypto/Digest.h"

#include "Platform/Core/Console.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace Platform::Crypto {

namespace {

// The default provider's digests fail only when the library cannot allocate or is broken; no
// caller could go on with a wrong digest (a cache name, a file's version), so that ends the run.
template <size_t Size>
std::array<uint8_t, Size> Digest(const EVP_MD* type, const void* data, size_t size, const char* name) {
    std::array<uint8_t, Size> digest{};
    unsigned int length = 0;
    if (!type || EVP_Digest(data, size, digest.data(), &length, type, nullptr) != 1 || length != Size) {
        Console::Error(std::string("The ") + name + " digest is not available from the crypto library");
        std::abort();
    }
    return digest;
}

} // namespace

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
    return Digest<32>(EVP_sha256(), bytes.data(), bytes.size(), "SHA-256");
}

Sha256Digest Sha256(std::string_view text) { return Digest<32>(EVP_sha256(), text.data(), text.size(), "SHA-256"); }

Md5Digest Md5(std::span<const uint8_t> bytes) { return Digest<16>(EVP_md5(), bytes.data(), bytes.size(), "MD5"); }

Md5Digest Md5(std::string_view text) { return Digest<16>(EVP_md5(), text.data(), text.size(), "MD5"); }

std::string ToHex(std::span<const uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0xf];
    }
    return hex;
}

} // namespace Platform::Crypto
