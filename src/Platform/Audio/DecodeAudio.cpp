/*
 * Turns encoded bytes into clips. DecodeAudio picks a decoder by the leading bytes. WAV and OGG
 * data are decoded whole into interleaved floats and end in AudioClip::FromSamples, as raw PCM
 * does; MP3 data stays encoded behind a decoder that two callbacks share, and is decoded as the
 * clip is read. The WAV and OGG paths hand C libraries pointers to local data, so that data has to
 * outlive the library's use of it.
 */
#include "Platform/Audio/DecodeAudio.h"

#include "Platform/Audio/Mp3Decoder.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Platform::Audio {

AudioContainer DetectContainer(std::span<const uint8_t> bytes) {
    // The size is tested before the compare, so data shorter than the tag simply does not match.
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
        // The excluded values are the reserved or bad ones. FF FB 90 gives version 3, layer 1, bit
        // rate 9 and rate 0, and passes; a second byte of F1 gives layer 0 and is refused, which
        // keeps AAC streams with a similar sync out.
        if (version != 1 && layer != 0 && bitrate != 15 && rate != 3)
            return AudioContainer::Mp3;
    }
    return AudioContainer::None;
}

namespace {

// SDL allocates the length a WAV chunk's header claims before it reads the chunk: a copy of the
// file with every length cut to the bytes that follow it, so a file cut short still plays what it
// holds and a header cannot ask for more memory than the file has.
std::vector<uint8_t> WithBoundedChunks(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    size_t at = 12; // after "RIFF", its size and "WAVE"
    // Each step needs a full 8-byte chunk header, four bytes of name and four of length. Data too
    // short for one is returned unchanged.
    while (at + 8 <= copy.size()) {
        uint8_t* field = copy.data() + at + 4;
        uint32_t length = uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 | uint32_t(field[3]) << 24;
        // In a 100-byte file with a chunk header at 36, the room is 100 - 44 = 56 bytes, and a
        // larger claimed length is rewritten to 56, low byte first. That chunk then reaches the
        // end of the file, so the walk stops there.
        size_t room = copy.size() - (at + 8);
        if (length > room) {
            for (int i = 0; i < 4; ++i)
                field[i] = uint8_t(room >> (8 * i));
            break;
        }
        // Chunks are padded to an even size and the length leaves the padding out: a length of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size_t(length) + (length & 1);
    }
    return copy;
}

} // namespace

Result<std::shared_ptr<AudioClip>> DecodeWav(std::string name, std::span<const uint8_t> bytes) {
    // SDL takes the size of a memory stream as an int.
    if (bytes.size() > size_t(INT32_MAX))
        return Failure("WAV decoding failed: the file is larger than 2 GiB");
    // The stream below reads from this copy without owning it, so it must stay alive until the
    // load is done.
    const std::vector<uint8_t> bounded = WithBoundedChunks(bytes);
    SDL_RWops* stream = SDL_RWFromConstMem(bounded.data(), int(bounded.size()));
    if (!stream)
        return Failure(SDL_GetError());
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the stream, also when loading fails, so no path here closes it.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length))
        return Failure(std::string("WAV decoding failed: ") + SDL_GetError());

    SDL_AudioCVT convert;
    // Rate and channel count are the same on both sides, so just the sample format changes.
    if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, int(spec.freq), AUDIO_F32SYS, spec.channels,
                          int(spec.freq)) < 0) {
        SDL_FreeWAV(buffer);
        return Failure(std::string("WAV conversion failed: ") + SDL_GetError());
    }
    // SDL converts in place, so the buffer must have room for the largest intermediate size, which
    // is len_mult times the input.
    std::vector<uint8_t> work(size_t(length) * size_t(std::max(convert.len_mult, 1)));
    if (length > 0) // a file without samples gives no buffer at all
        std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    convert.buf = work.data();
    convert.len = int(length);
    if (convert.needed && SDL_ConvertAudio(&convert) < 0)
        return Failure(std::string("WAV conversion failed: ") + SDL_GetError());
    // 1000 bytes of 16-bit samples become 2000 bytes of floats, so len_cvt is 2000 and 500 samples
    // are copied. Data that is float already keeps its length.
    size_t converted = convert.needed ? size_t(convert.len_cvt) : size_t(length);
    std::vector<float> samples(converted / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return AudioClip::FromSamples(std::move(name), std::move(samples), spec.channels, spec.freq);
}

namespace {

// libvorbisfile reads through these from the bytes in memory.
struct OggSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Follows fread: whole items are copied and their number is returned. With 10 bytes left, a
// request for 5 items of 4 bytes gives 2 items and moves on by 8; 0 tells the library that the
// data has ended. The subtraction relies on `at` not passing the size, which OggSeek keeps true as
// well.
size_t OggRead(void* out, size_t size, size_t count, void* data) {
    auto* source = static_cast<OggSource*>(data);
    if (size == 0)
        return 0;
    size_t items = std::min(count, (source->bytes.size() - source->at) / size);
    std::memcpy(out, source->bytes.data() + source->at, items * size);
    source->at += items * size;
    return items;
}

int OggSeek(void* data, ogg_int64_t offset, int whence) {
    auto* source = static_cast<OggSource*>(data);
    ogg_int64_t base = whence == SEEK_CUR ? ogg_int64_t(source->at) : whence == SEEK_END ? ogg_int64_t(source->bytes.size()) : 0;
    // The offset is compared with the limits before it is added, so a huge offset cannot overflow
    // the sum. At byte 40 of 100, a relative seek may go from -40 to 60; the end itself is a valid
    // position. A refused seek leaves the position as it was.
    if (offset < -base || offset > ogg_int64_t(source->bytes.size()) - base)
        return -1;
    source->at = size_t(base + offset);
    return 0;
}

long OggTell(void* data) { return long(static_cast<OggSource*>(data)->at); }

std::string OggErrorText(long code) {
    switch (code) {
    case OV_EREAD: return "the data cannot be read";
    case OV_ENOTVORBIS: return "no Vorbis stream";
    case OV_EVERSION: return "unknown Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EFAULT: return "damaged stream";
    case OV_EBADLINK: return "damaged stream link";
    default: return "error " + std::to_string(code);
    }
}

} // namespace

Result<std::shared_ptr<AudioClip>> DecodeOgg(std::string name, std::span<const uint8_t> bytes) {
    OggSource source{bytes};
    OggVorbis_File file;
    // On failure the decoder frees what it allocated itself.
    if (int code = ov_open_callbacks(&source, &file, nullptr, 0, {OggRead, OggSeek, nullptr, OggTell}); code < 0)
        return Failure("OGG decoding failed: " + OggErrorText(code));
    const vorbis_info* info = ov_info(&file, -1);
    // The first link sets the clip's layout. Both values are copied out because `info` belongs to
    // `file`, which is cleared before the clip is made.
    const int channels = std::max(info->channels, 1);
    const long rate = info->rate;
    // The samples grow with what really decodes: the length the stream claims is not trusted.
    std::vector<float> samples;
    long failure = 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        long frames = ov_read_float(&file, &pcm, 4096, &link);
        if (frames == OV_HOLE)
            continue; // a gap in the data: decoding goes on after it
        if (frames < 0) {
            failure = frames;
            break;
        }
        if (frames == 0)
            break;
        // A chained stream may change its channel count: channels it lacks repeat its last one.
        const int linkChannels = std::max(ov_info(&file, link)->channels, 1);
        for (long frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                samples.push_back(pcm[std::min(channel, linkChannels - 1)][frame]);
    }
    // Reached on a normal end and on damaged data alike, so the decoder's memory is freed before
    // either return.
    ov_clear(&file);
    // What decoded before damaged data is kept, as a player of the file would play it.
    if (samples.empty())
        return Failure("OGG decoding failed: " + (failure != 0 ? OggErrorText(failure) : std::string("no samples")));
    return AudioClip::FromSamples(std::move(name), std::move(samples), channels, int(rate));
}

namespace {

Result<std::shared_ptr<AudioClip>> StreamFromDecoder(std::string name, std::unique_ptr<Mp3Decoder> decoder) {
    // std::function needs a callable that can be copied, which a lambda owning the unique_ptr is
    // not. Both callbacks hold this struct instead, and the decoder lives until the last copy of
    // them is gone.
    struct Shared {
        std::mutex lock;
        std::unique_ptr<Mp3Decoder> decoder;
    };
    auto shared = std::make_shared<Shared>();
    // The format is read before the decoder moves into the shared struct, as the pointer is null
    // afterwards.
    int channels = decoder->Channels();
    int rate = decoder->Rate();
    int64_t length = decoder->LengthFrames();
    shared->decoder = std::move(decoder);
    auto read = [shared](float* samples, size_t count) {
        std::lock_guard guard(shared->lock);
        // The decoder may return fewer floats than asked, for instance at the end. The rest is
        // filled with silence, as the clip's read callback has to do.
        size_t written = shared->decoder->Read(samples, count);
        std::fill(samples + written, samples + count, 0.0f);
    };
    auto setPosition = [shared](int64_t frame) {
        std::lock_guard guard(shared->lock);
        shared->decoder->Seek(frame);
    };
    return AudioClip::Streamed(std::move(name), length, channels, rate, std::move(read), std::move(setPosition));
}

} // namespace

Result<std::shared_ptr<AudioClip>> StreamMp3File(const std::filesystem::path& path) {
    auto decoder = Mp3Decoder::OpenFile(path);
    if (!decoder)
        return Failure(decoder.Error());
    return StreamFromDecoder(path.string(), std::move(decoder).Value());
}

Result<std::shared_ptr<AudioClip>> StreamMp3Bytes(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    auto decoder = Mp3Decoder::OpenBytes(std::move(bytes));
    if (!decoder)
        return Failure(decoder.Error());
    return StreamFromDecoder(std::move(name), std::move(decoder).Value());
}

Result<std::shared_ptr<AudioClip>> DecodeAudio(std::string name, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (!bytes)
        return Failure("no data");
    switch (DetectContainer(*bytes)) {
    case AudioContainer::Mp3:
        // MP3 hands on shared ownership of the bytes, because decoding goes on after this call.
        // The other two decoders are done with the bytes when they return.
        return StreamMp3Bytes(std::move(name), std::move(bytes));
    case AudioContainer::Wav:
        return DecodeWav(std::move(name), *bytes);
    case AudioContainer::Ogg:
        return DecodeOgg(std::move(name), *bytes);
    case AudioContainer::None:
        break;
    }
    return Failure("not an MP3, WAV or OGG file");
}

std::shared_ptr<AudioClip> ClipFromPcm16(std::string name, std::span<const uint8_t> bytes, int channels,
                                         int frequency) {
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The low byte comes first: FF 7F is 32767 and gives 1.0, while 00 80 is -32768 and gives
        // a little less than -1. The mixer clamps its final sum, so that small excess does not
        // reach the output.
        auto value = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
        samples[i] = float(value) / 32767.0f;
    }
    return AudioClip::FromSamples(std::move(name), std::move(samples), channels, frequency);
}

} // namespace Platform::Audio
