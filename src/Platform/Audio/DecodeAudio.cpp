#include "Platform/Audio/DecodeAudio.h"

#include "Platform/Audio/Mp3Decoder.h"

#include <SDL.h>
#include <stb_vorbis.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Platform::Audio {

AudioContainer DetectContainer(std::span<const uint8_t> bytes) {
    auto starts = [&](const char* tag, size_t at = 0) {
        size_t length = std::strlen(tag);
        return bytes.size() >= at + length && std::memcmp(bytes.data() + at, tag, length) == 0;
    };
    if (starts("RIFF") && starts("WAVE", 8))
        return AudioContainer::Wav;
    if (starts("OggS"))
        return AudioContainer::Ogg;
    if (starts("ID3"))
        return AudioContainer::Mp3;
    // MPEG audio frame header: 11 sync bits, a valid version, layer III..I, a bit-rate index that is
    // not "bad" and a valid sample-rate index.
    if (bytes.size() >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) {
        int version = (bytes[1] >> 3) & 3;
        int layer = (bytes[1] >> 1) & 3;
        int bitrate = bytes[2] >> 4;
        int rate = (bytes[2] >> 2) & 3;
        if (version != 1 && layer != 0 && bitrate != 15 && rate != 3)
            return AudioContainer::Mp3;
    }
    return AudioContainer::None;
}

ClipResult DecodeWav(std::string name, std::span<const uint8_t> bytes) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!stream)
        return {nullptr, SDL_GetError()};
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length))
        return {nullptr, std::string("WAV decoding failed: ") + SDL_GetError()};

    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, int(spec.freq), AUDIO_F32SYS, spec.channels,
                          int(spec.freq)) < 0) {
        SDL_FreeWAV(buffer);
        return {nullptr, std::string("WAV conversion failed: ") + SDL_GetError()};
    }
    std::vector<uint8_t> work(size_t(length) * size_t(std::max(convert.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    convert.buf = work.data();
    convert.len = int(length);
    if (convert.needed && SDL_ConvertAudio(&convert) < 0)
        return {nullptr, std::string("WAV conversion failed: ") + SDL_GetError()};
    size_t converted = convert.needed ? size_t(convert.len_cvt) : size_t(length);
    std::vector<float> samples(converted / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return {AudioClip::FromSamples(std::move(name), std::move(samples), spec.channels, spec.freq), {}};
}

ClipResult DecodeOgg(std::string name, std::span<const uint8_t> bytes) {
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr);
    if (!vorbis)
        return {nullptr, "OGG decoding failed: error " + std::to_string(error)};
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    int channels = std::max(info.channels, 1);
    std::vector<float> samples;
    // The length is read from the last page, which a damaged file can make anything; room is
    // reserved for no more than the data could plausibly decode to.
    size_t expected = std::min<size_t>(stb_vorbis_stream_length_in_samples(vorbis), bytes.size() * 64);
    samples.reserve(expected * size_t(channels));
    std::vector<float> block(4096 * size_t(channels));
    for (;;) {
        int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, block.data(), int(block.size()));
        if (frames <= 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + ptrdiff_t(frames) * channels);
    }
    stb_vorbis_close(vorbis);
    if (samples.empty())
        return {nullptr, "OGG decoding failed: no samples"};
    return {AudioClip::FromSamples(std::move(name), std::move(samples), channels, int(info.sample_rate)), {}};
}

namespace {

ClipResult StreamFromDecoder(std::string name, std::unique_ptr<Mp3Decoder> decoder) {
    struct Shared {
        std::mutex lock;
        std::unique_ptr<Mp3Decoder> decoder;
    };
    auto shared = std::make_shared<Shared>();
    int channels = decoder->Channels();
    int rate = decoder->Rate();
    int64_t length = decoder->LengthFrames();
    shared->decoder = std::move(decoder);
    auto read = [shared](float* samples, size_t count) {
        std::lock_guard guard(shared->lock);
        size_t written = shared->decoder->Read(samples, count);
        std::fill(samples + written, samples + count, 0.0f);
    };
    auto setPosition = [shared](int64_t frame) {
        std::lock_guard guard(shared->lock);
        shared->decoder->Seek(frame);
    };
    return {AudioClip::Streamed(std::move(name), length, channels, rate, std::move(read), std::move(setPosition)), {}};
}

} // namespace

ClipResult StreamMp3File(const std::filesystem::path& path) {
    auto decoder = Mp3Decoder::OpenFile(path);
    if (!decoder)
        return {nullptr, decoder.Error()};
    return StreamFromDecoder(path.string(), std::move(decoder).Value());
}

ClipResult StreamMp3Bytes(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    auto decoder = Mp3Decoder::OpenBytes(std::move(bytes));
    if (!decoder)
        return {nullptr, decoder.Error()};
    return StreamFromDecoder(std::move(name), std::move(decoder).Value());
}

ClipResult DecodeAudio(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (!bytes)
        return {nullptr, "no data"};
    switch (DetectContainer(*bytes)) {
    case AudioContainer::Mp3:
        return StreamMp3Bytes(std::move(name), std::move(bytes));
    case AudioContainer::Wav:
        return DecodeWav(std::move(name), *bytes);
    case AudioContainer::Ogg:
        return DecodeOgg(std::move(name), *bytes);
    case AudioContainer::None:
        break;
    }
    return {nullptr, "not an MP3, WAV or OGG file"};
}

std::shared_ptr<AudioClip> ClipFromPcm16(std::string name, std::span<const uint8_t> bytes, int channels,
                                         int frequency) {
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        auto value = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
        samples[i] = float(value) / 32767.0f;
    }
    return AudioClip::FromSamples(std::move(name), std::move(samples), channels, frequency);
}

} // namespace Platform::Audio
