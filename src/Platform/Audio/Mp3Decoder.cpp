/*
 * Decodes MP3 data from a file or a shared byte buffer into interleaved floats through libmpg123.
 * Both ways of opening follow one path: initialise the library once, make a handle that accepts
 * only float output, attach the source, then let Start check the format, measure the stream and
 * rewind. Reads and seeks then move the one position kept in the handle, so each result depends on
 * the calls before it. For a byte buffer, the library pulls its input through callbacks that
 * receive the decoder itself.
 */
#include "Platform/Audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Platform::Audio {

// Both callbacks keep m_offset within 0..size: Read adds no more than what is left and Seek
// refuses targets outside, so the unsigned subtraction in Read cannot wrap.
struct Mp3MemoryReader {
    static ssize_t Read(void* handle, void* buffer, size_t size) {
        auto* decoder = static_cast<Mp3Decoder*>(handle);
        const auto& bytes = *decoder->m_bytes;
        size_t available = bytes.size() - size_t(decoder->m_offset);
        size_t count = std::min(size, available);
        std::memcpy(buffer, bytes.data() + decoder->m_offset, count);
        decoder->m_offset += int64_t(count);
        // A count of 0 tells the library that the input has ended.
        return ssize_t(count);
    }
    static off_t Seek(void* handle, off_t offset, int whence) {
        auto* decoder = static_cast<Mp3Decoder*>(handle);
        int64_t size = int64_t(decoder->m_bytes->size());
        // Whence values other than SEEK_SET and SEEK_CUR count from the end: with 1000 bytes,
        // offset -128 gives 872.
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? decoder->m_offset : size;
        int64_t target = base + int64_t(offset);
        // A target equal to the size is valid and makes the next Read return 0. A refused seek
        // leaves the offset as it was.
        if (target < 0 || target > size)
            return -1;
        decoder->m_offset = target;
        return off_t(target);
    }
};

namespace {

void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// Float output at whatever rate and channel count the stream has; set before a stream is opened.
bool AskForFloat(mpg123_handle* handle) {
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted formats first, so that only the float ones added below remain and the
    // library cannot pick an integer encoding.
    if (mpg123_format_none(handle) != MPG123_OK)
        return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;
    return true;
}

std::string HandleError(mpg123_handle* handle, int code) {
    return handle ? mpg123_strerror(handle) : mpg123_plain_strerror(code);
}

// A new handle asking for float output, stored in `handle` as soon as it exists (so its owner
// deletes it whatever follows). Fails with the library's message.
Status NewFloatHandle(mpg123_handle*& handle) {
    int code = 0;
    handle = mpg123_new(nullptr, &code);
    if (!handle)
        return Failure(HandleError(nullptr, code));
    if (!AskForFloat(handle))
        return Failure(HandleError(handle, 0));
    return {};
}

} // namespace

Mp3Decoder::~Mp3Decoder() {
    // The handle is null when its creation failed. This body runs before m_bytes is released, so
    // the buffer outlives the handle that reads from it.
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

Status Mp3Decoder::Start() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Finding the format makes the library read up to the first frame, so the source must already
    // be open here.
    if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK)
        return Failure(HandleError(m_handle, 0));
    if (rate <= 0 || channels <= 0 || encoding != MPG123_ENC_FLOAT_32)
        return Failure("no MP3 stream found");
    m_rate = int(rate);
    m_channels = channels;
    // The scan walks the whole stream, so the length asked for next is exact rather than an
    // estimate.
    if (mpg123_scan(m_handle) != MPG123_OK)
        return Failure(HandleError(m_handle, 0));
    off_t length = mpg123_length(m_handle);
    // An unknown length (a negative result) is kept as 0, and Seek then clamps every target to
    // frame 0.
    m_lengthFrames = length > 0 ? int64_t(length) : 0;
    if (mpg123_seek(m_handle, 0, SEEK_SET) < 0)
        return Failure(HandleError(m_handle, 0));
    return {};
}

Result<std::unique_ptr<Mp3Decoder>> Mp3Decoder::OpenFile(const std::filesystem::path& path) {
    InitialiseLibrary();
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder());
    if (auto handle = NewFloatHandle(decoder->m_handle); !handle)
        return Failure(handle.Error());
    if (mpg123_open(decoder->m_handle, path.c_str()) != MPG123_OK)
        return Failure(HandleError(decoder->m_handle, 0) + ": " + path.string());
    if (auto started = decoder->Start(); !started)
        return Failure(started.Error());
    return decoder;
}

Result<std::unique_ptr<Mp3Decoder>> Mp3Decoder::OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    InitialiseLibrary();
    if (!bytes)
        return Failure("no data");
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder());
    // The bytes must be in place before the handle is opened, because the callbacks dereference
    // m_bytes.
    decoder->m_bytes = std::move(bytes);
    if (auto handle = NewFloatHandle(decoder->m_handle); !handle)
        return Failure(handle.Error());
    // The callbacks must be set before the open that uses them. The raw decoder pointer stays
    // valid when the unique_ptr is moved out, since the object itself does not move.
    if (mpg123_replace_reader_handle(decoder->m_handle, &Mp3MemoryReader::Read, &Mp3MemoryReader::Seek, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(decoder->m_handle, decoder.get()) != MPG123_OK)
        return Failure(HandleError(decoder->m_handle, 0));
    if (auto started = decoder->Start(); !started)
        return Failure(started.Error());
    return decoder;
}

size_t Mp3Decoder::Read(float* out, size_t count) {
    size_t written = 0;
    while (written < count) {
        size_t done = 0;
        // The library counts in bytes: with 4096 floats wanted and 1024 written, this asks for
        // 12288 bytes.
        int code = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(out + written),
                               (count - written) * sizeof(float), &done);
        // Counted before the code is examined, since a call that reports the end or an error may
        // still have delivered samples.
        written += done / sizeof(float);
        if (code == MPG123_DONE)
            break;
        if (code == MPG123_NEW_FORMAT)
            continue; // the format was fixed when opened; the stream only announces it
        if (code != MPG123_OK) {
            m_lastError = mpg123_strerror(m_handle);
            break;
        }
        // Success without any output would otherwise repeat this loop forever.
        if (done == 0)
            break;
    }
    return written;
}

bool Mp3Decoder::Seek(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, m_lengthFrames);
    if (mpg123_seek(m_handle, off_t(frame), SEEK_SET) < 0) {
        m_lastError = mpg123_strerror(m_handle);
        return false;
    }
    return true;
}

} // namespace Platform::Audio
