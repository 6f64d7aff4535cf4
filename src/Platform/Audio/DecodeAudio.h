#pragma once
// Audio decoding into clips: WAV (through SDL: PCM, float and ADPCM), OGG Vorbis (libvorbisfile) and
// MP3 (libmpg123, streamed), plus the container test that chooses among them. Every function
// returns a clip or an error text; none of them logs, so the caller words its own error line.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform::Audio {

enum class AudioContainer { None, Mp3, Wav, Ogg };

// By the leading bytes: an ID3v2 tag or an MPEG audio frame sync -> Mp3, "RIFF....WAVE" -> Wav,
// "OggS" -> Ogg, anything else -> None.
[[nodiscard]] AudioContainer DetectContainer(std::span<const uint8_t> bytes);

[[nodiscard]] Result<std::shared_ptr<AudioClip>> DecodeWav(std::string name, std::span<const uint8_t> bytes);
[[nodiscard]] Result<std::shared_ptr<AudioClip>> DecodeOgg(std::string name, std::span<const uint8_t> bytes);

// Streamed MP3 clips: the read and set-position callbacks run on the audio thread and share the
// decoder under a lock; a set-position goes to the asked frame (0 restarts).
[[nodiscard]] Result<std::shared_ptr<AudioClip>> StreamMp3File(const std::filesystem::path& path);
[[nodiscard]] Result<std::shared_ptr<AudioClip>> StreamMp3Bytes(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes);

// Chooses by DetectContainer; bytes with no recognised container are an error (never noise).
[[nodiscard]] Result<std::shared_ptr<AudioClip>> DecodeAudio(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes);

// Raw 16-bit little-endian signed PCM: bytes / 2 / channels frames (a trailing partial sample or
// frame is ignored), each sample divided by 32767.
[[nodiscard]] std::shared_ptr<AudioClip> ClipFromPcm16(std::string name, std::span<const uint8_t> bytes,
                                                       int channels, int frequency);

} // namespace Platform::Audio
