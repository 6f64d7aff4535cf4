/*
 * Fills buffers from OpenSSL's generator and passes its failures on as errors. `RandomHex` builds
 * on `RandomBytes`, which builds on `FillRandom`, so the error handling sits in one place.
 */
#include "Platform/Crypto/Random.h"

#include "Platform/Crypto/Digest.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace Platform::Crypto {

Status FillRandom(std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        // `RAND_bytes` takes its length as an `int`, so longer spans are filled in several calls.
        const size_t chunk = std::min<size_t>(bytes.size(), INT_MAX);
        if (RAND_bytes(bytes.data(), int(chunk)) != 1) {
            char text[256] = "no detail";
            // With no error queued the code is 0 and the text stays "no detail".
            if (unsigned long code = ERR_get_error())
                ERR_error_string_n(code, text, sizeof text);
            // Empties the rest of the queue, so a later OpenSSL error report does not pick up
            // these entries.
            ERR_clear_error();
            return Failure(std::string("the random source failed: ") + text);
        }
        bytes = bytes.subspan(chunk);
    }
    return {};
}

Result<std::vector<uint8_t>> RandomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    if (Status filled = FillRandom(bytes); !filled)
        return Failure(filled.Error());
    return bytes;
}

Result<std::string> RandomHex(size_t count) {
    Result<std::vector<uint8_t>> bytes = RandomBytes(count);
    if (!bytes)
        return Failure(bytes.Error());
    return ToHex(*bytes);
}

} // namespace Platform::Crypto
