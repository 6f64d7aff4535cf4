#pragma once
// MP3 decoding over libmpg123: 32-bit float interleaved output at the stream's own rate and
// channel count; sample-accurate seeks. A decoder is not thread-safe: its owner serialises calls
// (the streamed clip of DecodeAudio.h holds it under a lock).
#include "Platform/Core/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace Platform::Audio {

class Mp3Decoder {
public:
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Fails when the file cannot be opened or holds no MP3 stream.
    [[nodiscard]] static Result<std::unique_ptr<Mp3Decoder>> OpenFile(const std::filesystem::path& path);
    [[nodiscard]] static Result<std::unique_ptr<Mp3Decoder>> OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes);

    [[nodiscard]] int Channels() const { return m_channels; }
    [[nodiscard]] int Rate() const { return m_rate; }
    // Decoded length in sample frames (the whole stream is scanned once when opened).
    [[nodiscard]] int64_t LengthFrames() const { return m_lengthFrames; }

    // Decodes up to `count` floats into `out`; returns how many were written (0 at the end or on a
    // decoding error, whose text is then in LastError()).
    size_t Read(float* out, size_t count);
    // Next Read starts at sample frame `frame` (clamped to the stream). False on failure.
    bool Seek(int64_t frame);
    [[nodiscard]] const std::string& LastError() const { return m_lastError; }

private:
    Mp3Decoder() = default;
    [[nodiscard]] Status Start();

    mpg123_handle_struct* m_handle = nullptr;
    // Memory source, when opened from bytes.
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    int64_t m_offset = 0;
    int m_channels = 0;
    int m_rate = 0;
    int64_t m_lengthFrames = 0;
    std::string m_lastError;

    friend struct Mp3MemoryReader;
};

} // namespace Platform::Audio
