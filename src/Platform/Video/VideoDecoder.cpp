#include "Platform/Video/VideoDecoder.h"

// Sections: input (memory and file readers) - opening - packets and decoding - showing a time -
// sound - drawing.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

namespace Platform::Video {

namespace {

constexpr int InputBufferSize = 64 * 1024;
// Frames are placed by index, not by raw time: containers round timestamps (WebM to whole
// milliseconds, so frame 59 of a 30 fps clip is at 1.967 s, after 59 / 30 s). A frame's index is
// its time times the frame rate, rounded; the frame of a time t is floor(t x rate), with this
// allowance for the frame clock's steps, which add up with rounding (2 steps of 1/60 s must show
// frame 1 of a 30 fps clip).
constexpr double IndexTolerance = 1e-6;
// Further than this ahead, and past a key frame, a seek is cheaper than decoding on.
constexpr double ForwardDecodeLimit = 1.0;
// Video packets held back while reading ahead for the sound; past this the sound waits (a clip
// whose sound lies far from its pictures in the file plays with gaps instead of filling memory).
constexpr size_t MaxQueuedPackets = 512;
// The containers played (demuxer names): others, and nested resources such as playlists, are
// refused.
constexpr const char* PlayedContainers[] = {"mov", "mp4", "matroska", "webm", "ogg"};

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietLibraryLog() {
    // The library's own lines would go to standard error from its threads; failures come back as
    // results and are logged once by the player.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// ---- input -------------------------------------------------------------------------------------

// The clip's bytes: an asset's shared bytes or an open file.
struct Input {
    Archive::Bytes bytes;
    std::FILE* file = nullptr;
    int64_t position = 0;
    int64_t size = 0;

    ~Input() {
        if (file)
            std::fclose(file);
    }
};

int ReadInput(void* opaque, uint8_t* buffer, int size) {
    auto& input = *static_cast<Input*>(opaque);
    if (input.file) {
        size_t read = std::fread(buffer, 1, size_t(size), input.file);
        if (read == 0)
            return std::ferror(input.file) ? AVERROR(EIO) : AVERROR_EOF;
        input.position += int64_t(read);
        return int(read);
    }
    int64_t left = input.size - input.position;
    if (left <= 0)
        return AVERROR_EOF;
    auto count = int(std::min<int64_t>(left, size));
    std::memcpy(buffer, input.bytes->data() + input.position, size_t(count));
    input.position += count;
    return count;
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
    auto& input = *static_cast<Input*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return input.size;
    int64_t target = whence == SEEK_SET ? offset
                   : whence == SEEK_CUR ? input.position + offset
                   : whence == SEEK_END ? input.size + offset
                                        : -1;
    if (target < 0 || target > input.size)
        return AVERROR(EINVAL);
    if (input.file && fseeko(input.file, off_t(target), SEEK_SET) != 0)
        return AVERROR(errno);
    input.position = target;
    return target;
}

// A container that names other resources (a playlist, a reference movie) does not get to open
// them: only the clip's own bytes are read.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// "scheme://...": a letter, then letters, digits, "+", "-" or ".", then "://".
bool IsWebAddress(std::string_view text) {
    size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + ptrdiff_t(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

Result<std::unique_ptr<Input>> OpenInput(const ClipSource& source) {
    auto input = std::make_unique<Input>();
    if (source.asset) {
        input->bytes = source.asset->SharedData();
        if (!input->bytes || input->bytes->empty())
            return Failure("the clip holds no data");
        input->size = int64_t(input->bytes->size());
        return input;
    }
    if (IsWebAddress(source.file.string()))
        return Failure("web addresses are not played (only archive clips and files)");
    input->file = std::fopen(source.file.c_str(), "rb");
    if (!input->file)
        return Failure(std::string("the file cannot be opened: ") + std::strerror(errno));
    if (fseeko(input->file, 0, SEEK_END) != 0)
        return Failure("the file cannot be read");
    input->size = int64_t(ftello(input->file));
    std::rewind(input->file);
    if (input->size <= 0)
        return Failure("the file is empty");
    return input;
}

bool IsPlayedContainer(const char* names) {
    std::string list = names ? names : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        std::string name = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const char* played : PlayedContainers)
            if (name == played)
                return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

} // namespace

// ---- state ---------------------------------------------------------------------------------------

struct VideoDecoder::State {
    std::unique_ptr<Input> input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVStream* videoStream = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    SwsContext* scaler = nullptr;
    std::shared_ptr<AudioFeed> feed;
    ClipInfo info;
    double timeBase = 0.0;  // seconds per video timestamp unit
    int64_t startPts = 0;   // video timestamp of clip time 0
    double origin = 0.0;    // seconds of clip time 0 on the container's timeline

    PacketPtr packet{av_packet_alloc()};
    std::deque<PacketPtr> videoPackets; // read while filling the sound, not yet decoded
    bool demuxEnded = false;
    bool videoDraining = false; // the end was sent to the picture decoder
    bool videoEnded = false;    // the picture decoder has given its last frame

    FramePtr current{av_frame_alloc()}; // the frame shown
    FramePtr next{av_frame_alloc()};    // decoded, after the frame shown
    FramePtr audioFrame{av_frame_alloc()};
    bool hasCurrent = false;
    bool hasNext = false;
    double currentTime = 0.0;
    double nextTime = 0.0;
    // Opened and not moved since: the decoder stands at the start, the feed untouched.
    bool pristine = true;
    std::vector<float> resampled;

    // Colour set-up of the scaler: redone when the context or the frame's colour changes.
    SwsContext* scalerConfigured = nullptr;
    int configuredSpace = -1;
    int configuredRange = -1;

    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    Result<void> Open(const ClipSource& source, const DecoderOptions& options);
    Result<void> OpenVideo(int threads);
    void OpenAudio(int rate, int channels);

    bool ReadPacket();
    AVPacket* NextVideoPacket(PacketPtr& holder);
    bool DecodeNext();
    void DecodeAudio(const AVPacket* packet);
    void ResetDecoding();
    [[nodiscard]] double FrameTime(const AVFrame& frame) const;
    [[nodiscard]] int64_t IndexOfFrameAt(double frameTime) const;
    [[nodiscard]] int64_t IndexOfTime(double seconds) const;
    // The timestamp halfway into frame `index`: at or after its rounded timestamp.
    [[nodiscard]] int64_t TimestampOfIndex(int64_t index) const;
    [[nodiscard]] bool KeyFrameBetween(double from, double to) const;

    bool AdvanceTo(double seconds);
    void SeekTo(double seconds);
    void FillAudio(double seconds);
    void Draw(Image::Bitmap& target);
};

// ---- opening -------------------------------------------------------------------------------------

Result<void> VideoDecoder::State::Open(const ClipSource& source, const DecoderOptions& options) {
    auto opened = OpenInput(source);
    if (!opened)
        return Failure(opened.Error());
    input = std::move(*opened);

    auto* buffer = static_cast<unsigned char*>(av_malloc(InputBufferSize));
    io = buffer ? avio_alloc_context(buffer, InputBufferSize, 0, input.get(), &ReadInput, nullptr, &SeekInput) : nullptr;
    if (!io) {
        av_free(buffer);
        return Failure("out of memory");
    }
    format = avformat_alloc_context();
    if (!format)
        return Failure("out of memory");
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = &RefuseNestedOpen;
    // The name only hints the prober; the bytes decide.
    int result = avformat_open_input(&format, source.name.c_str(), nullptr, nullptr);
    if (result < 0)
        return Failure("it is not a video clip (" + ErrorText(result) + ")");
    if (!IsPlayedContainer(format->iformat->name))
        return Failure(std::string("it is not a video container that is played (") + format->iformat->name + ")");
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0)
        return Failure("its streams cannot be read (" + ErrorText(result) + ")");

    if (auto video = OpenVideo(options.threads); !video)
        return video;
    if (options.audioRate > 0)
        OpenAudio(options.audioRate, options.audioChannels);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i] != videoStream && format->streams[i] != audioStream)
            format->streams[i]->discard = AVDISCARD_ALL;
    if (feed)
        feed->Reset(0);

    if (!AdvanceTo(0.0))
        return Failure("no picture of it can be decoded");
    return {};
}

Result<void> VideoDecoder::State::OpenVideo(int threads) {
    for (unsigned i = 0; i < format->nb_streams && !videoStream; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoStream = stream;
    }
    if (!videoStream)
        return Failure("it has no video stream");
    const AVCodec* codec = avcodec_find_decoder(videoStream->codecpar->codec_id);
    if (!codec)
        return Failure(std::string("its pictures are in a format that is not decoded (") +
                       avcodec_get_name(videoStream->codecpar->codec_id) + ")");
    video = avcodec_alloc_context3(codec);
    if (!video || avcodec_parameters_to_context(video, videoStream->codecpar) < 0)
        return Failure("its picture decoder cannot be set up");
    video->thread_count = std::max(threads, 0);
    video->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    video->pkt_timebase = videoStream->time_base;
    if (int result = avcodec_open2(video, codec, nullptr); result < 0)
        return Failure(std::string("its pictures cannot be decoded (") + codec->name + ": " + ErrorText(result) + ")");

    AVRational rate = av_guess_frame_rate(format, videoStream, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return Failure("its frame rate is unknown");
    timeBase = av_q2d(videoStream->time_base);
    startPts = videoStream->start_time != AV_NOPTS_VALUE ? videoStream->start_time : 0;
    origin = double(startPts) * timeBase;

    info.frameRate = av_q2d(rate);
    info.width = videoStream->codecpar->width;
    info.height = videoStream->codecpar->height;
    if (videoStream->codecpar->sample_aspect_ratio.num > 0 && videoStream->codecpar->sample_aspect_ratio.den > 0)
        info.width = int(std::lround(info.width * av_q2d(videoStream->codecpar->sample_aspect_ratio)));
    if (videoStream->nb_frames > 0) {
        info.frameCount = videoStream->nb_frames;
    } else {
        double seconds = videoStream->duration != AV_NOPTS_VALUE ? double(videoStream->duration) * timeBase
                       : format->duration != AV_NOPTS_VALUE     ? double(format->duration) / AV_TIME_BASE
                                                                : 0.0;
        info.frameCount = std::max<int64_t>(std::llround(seconds * info.frameRate), 1);
    }
    return {};
}

void VideoDecoder::State::OpenAudio(int rate, int mixerChannels) {
    int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream->index, nullptr, 0);
    if (index < 0)
        return; // a clip without sound plays silently
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return;
    context->pkt_timebase = stream->time_base;
    AVChannelLayout output{};
    bool ready = avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
                 avcodec_open2(context, codec, nullptr) >= 0;
    if (ready) {
        if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            int channels = context->ch_layout.nb_channels;
            av_channel_layout_uninit(&context->ch_layout);
            av_channel_layout_default(&context->ch_layout, std::max(channels, 1));
        }
        const int channels = std::clamp(context->ch_layout.nb_channels, 1, std::max(mixerChannels, 1));
        av_channel_layout_default(&output, channels);
        ready = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, rate, &context->ch_layout,
                                    context->sample_fmt, context->sample_rate, 0, nullptr) >= 0 &&
                swr_init(resampler) >= 0;
        if (ready)
            feed = std::make_shared<AudioFeed>(rate, channels);
    }
    av_channel_layout_uninit(&output);
    if (!ready) {
        // Sound that cannot be decoded: the pictures still play, silently.
        swr_free(&resampler);
        avcodec_free_context(&context);
        return;
    }
    audio = context;
    audioStream = stream;
    info.hasAudio = true;
}

// ---- packets and decoding -------------------------------------------------------------------------

bool VideoDecoder::State::ReadPacket() {
    if (demuxEnded)
        return false;
    if (av_read_frame(format, packet.get()) < 0) {
        demuxEnded = true;
        return false;
    }
    if (packet->stream_index == videoStream->index) {
        PacketPtr held(av_packet_alloc());
        if (held) {
            av_packet_move_ref(held.get(), packet.get());
            videoPackets.push_back(std::move(held));
        }
    } else if (audioStream && packet->stream_index == audioStream->index) {
        DecodeAudio(packet.get());
    }
    av_packet_unref(packet.get());
    return true;
}

// The next packet of the pictures (held by `holder`), or null at the end of the clip.
AVPacket* VideoDecoder::State::NextVideoPacket(PacketPtr& holder) {
    while (videoPackets.empty())
        if (!ReadPacket())
            return nullptr;
    holder = std::move(videoPackets.front());
    videoPackets.pop_front();
    return holder.get();
}

// Decodes the frame after the ones held into `next`. False at the end of the clip.
bool VideoDecoder::State::DecodeNext() {
    // Damaged data can make the decoder refuse packets and give no frame; a long run of that ends
    // the pictures instead of spinning.
    constexpr int MaxFruitlessRounds = 100000;
    for (int round = 0; !videoEnded && round < MaxFruitlessRounds; ++round) {
        int result = avcodec_receive_frame(video, next.get());
        if (result == 0) {
            nextTime = FrameTime(*next);
            hasNext = true;
            return true;
        }
        if (result == AVERROR_EOF || videoDraining) {
            // A draining decoder that still wants data has nothing more either.
            videoEnded = true;
            break;
        }
        // It wants more, or refused damaged data: feed it.
        PacketPtr holder;
        AVPacket* packetOut = NextVideoPacket(holder);
        if (!packetOut) {
            videoDraining = true;
            avcodec_send_packet(video, nullptr);
            continue;
        }
        if (avcodec_send_packet(video, packetOut) == AVERROR(EAGAIN))
            videoPackets.push_front(std::move(holder)); // frames are waiting first: keep the packet
        // Other refusals (damaged data) skip the packet; the next one may decode.
    }
    videoEnded = true;
    return false;
}

double VideoDecoder::State::FrameTime(const AVFrame& frame) const {
    int64_t timestamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (timestamp == AV_NOPTS_VALUE)
        return hasCurrent ? currentTime + 1.0 / info.frameRate : 0.0;
    return double(timestamp - startPts) * timeBase;
}

int64_t VideoDecoder::State::IndexOfFrameAt(double frameTime) const { return std::llround(frameTime * info.frameRate); }

int64_t VideoDecoder::State::IndexOfTime(double seconds) const {
    return int64_t(std::floor(seconds * info.frameRate + IndexTolerance));
}

int64_t VideoDecoder::State::TimestampOfIndex(int64_t index) const {
    return startPts + int64_t(std::floor((double(index) + 0.5) / info.frameRate / timeBase));
}

bool VideoDecoder::State::KeyFrameBetween(double from, double to) const {
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(videoStream, TimestampOfIndex(IndexOfTime(to)), AVSEEK_FLAG_BACKWARD);
    return entry && entry->timestamp > TimestampOfIndex(IndexOfFrameAt(from));
}

void VideoDecoder::State::ResetDecoding() {
    avcodec_flush_buffers(video);
    videoPackets.clear();
    demuxEnded = false;
    videoDraining = false;
    videoEnded = false;
    hasCurrent = false;
    hasNext = false;
    if (audio) {
        avcodec_flush_buffers(audio);
        swr_close(resampler);
        swr_init(resampler);
    }
}

// ---- showing a time --------------------------------------------------------------------------------

// Decodes on until the frame of `seconds` is shown; true when another frame is shown. With no
// frame shown yet, the first one decoded is shown whatever its time.
bool VideoDecoder::State::AdvanceTo(double seconds) {
    bool changed = false;
    for (;;) {
        if (!hasNext && !DecodeNext())
            break;
        if (hasCurrent && IndexOfFrameAt(nextTime) > IndexOfTime(seconds))
            break;
        std::swap(current, next);
        currentTime = nextTime;
        hasCurrent = true;
        hasNext = false;
        changed = true;
    }
    return changed;
}

// Seeks to the key frame before `seconds` and decodes forward to it. A seek that lands after the
// time (a container with a sparse index) or on no data is tried again from further back, then from
// the start.
void VideoDecoder::State::SeekTo(double seconds) {
    const int64_t targetIndex = IndexOfTime(seconds);
    const int64_t target = TimestampOfIndex(targetIndex);
    int64_t seekTimestamp = target;
    const auto second = int64_t(std::ceil(1.0 / timeBase));
    for (int attempt = 0;; ++attempt) {
        bool fromStart = seekTimestamp <= startPts || attempt >= 4;
        if (fromStart)
            seekTimestamp = startPts;
        if (av_seek_frame(format, videoStream->index, seekTimestamp, AVSEEK_FLAG_BACKWARD) < 0 && fromStart)
            (void)av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
        ResetDecoding();
        if (feed)
            feed->Reset(std::llround(seconds * feed->Rate()));
        // No frame at all (the index points past the data of a cut clip) counts as landing late.
        if (fromStart || (DecodeNext() && IndexOfFrameAt(nextTime) <= targetIndex))
            break;
        seekTimestamp -= second << attempt;
    }
    AdvanceTo(seconds);
}

ShowResult VideoDecoder::Show(double seconds, Jump jump) {
    State& state = *m_state;
    const bool wasPristine = std::exchange(state.pristine, false);
    bool forward = state.hasCurrent && state.IndexOfTime(seconds) >= state.IndexOfFrameAt(state.currentTime) &&
                   (seconds - state.currentTime <= ForwardDecodeLimit ||
                    !state.KeyFrameBetween(state.currentTime, seconds));
    // The sound must start at the new time: an explicit jump re-reads from the key frame, unless
    // nothing has moved since opening and the time is the start.
    if (jump == Jump::Seek && state.feed && !(wasPristine && state.IndexOfTime(seconds) == 0))
        forward = false;
    if (forward)
        return {state.AdvanceTo(seconds), false};
    state.SeekTo(seconds);
    return {true, state.feed != nullptr};
}

int64_t VideoDecoder::ShownFrame() const {
    const State& state = *m_state;
    if (!state.hasCurrent)
        return 0;
    return std::clamp<int64_t>(state.IndexOfFrameAt(state.currentTime), 0, state.info.frameCount - 1);
}

// ---- sound -----------------------------------------------------------------------------------------

void VideoDecoder::State::DecodeAudio(const AVPacket* audioPacket) {
    if (avcodec_send_packet(audio, audioPacket) < 0)
        return; // damaged sound is skipped
    const int channels = feed->Channels();
    while (avcodec_receive_frame(audio, audioFrame.get()) == 0) {
        int64_t timestamp = audioFrame->best_effort_timestamp;
        int64_t stamp = timestamp == AV_NOPTS_VALUE
                      ? feed->EndFrame()
                      : std::llround((double(timestamp) * av_q2d(audioStream->time_base) - origin) * feed->Rate());
        int capacity = swr_get_out_samples(resampler, audioFrame->nb_samples);
        if (capacity > 0) {
            resampled.resize(size_t(capacity) * size_t(channels));
            auto* out = reinterpret_cast<uint8_t*>(resampled.data());
            int produced = swr_convert(resampler, &out, capacity, const_cast<const uint8_t**>(audioFrame->extended_data),
                                       audioFrame->nb_samples);
            if (produced > 0)
                feed->Push(stamp, resampled.data(), size_t(produced));
        }
        av_frame_unref(audioFrame.get());
    }
}

void VideoDecoder::State::FillAudio(double seconds) {
    if (!audio)
        return;
    const int64_t target = std::llround(seconds * feed->Rate());
    while (feed->EndFrame() < target && videoPackets.size() < MaxQueuedPackets && ReadPacket()) {
    }
}

void VideoDecoder::FillAudio(double seconds) {
    m_state->pristine = false;
    m_state->FillAudio(seconds);
}

// ---- drawing ---------------------------------------------------------------------------------------

void VideoDecoder::State::Draw(Image::Bitmap& target) {
    if (!hasCurrent || target.Empty() || current->width <= 0 || current->height <= 0)
        return;
    const int targetWidth = target.Width();
    const int targetHeight = target.Height();
    // The picture's shape on screen (its pixels may not be square), fitted into the target.
    const double shown = double(info.width) / double(info.height);
    int width = targetWidth;
    int height = int(std::lround(targetWidth / shown));
    if (height > targetHeight) {
        height = targetHeight;
        width = int(std::lround(targetHeight * shown));
    }
    width = std::clamp(width, 1, targetWidth);
    height = std::clamp(height, 1, targetHeight);
    const int left = (targetWidth - width) / 2;
    const int top = (targetHeight - height) / 2;

    scaler = sws_getCachedContext(scaler, current->width, current->height, AVPixelFormat(current->format), width,
                                  height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return;
    int space = current->colorspace;
    int range = current->color_range;
    if (scaler != scalerConfigured || space != configuredSpace || range != configuredRange) {
        // Unspecified colour: high-definition pictures are BT.709, smaller ones BT.601.
        int coefficients = space != AVCOL_SPC_UNSPECIFIED ? space
                         : current->height >= 720         ? AVCOL_SPC_BT709
                                                          : AVCOL_SPC_SMPTE170M;
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0;
        int destinationRange = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        if (sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &destinationRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            const int* wanted = sws_getCoefficients(coefficients);
            sws_setColorspaceDetails(scaler, wanted, range == AVCOL_RANGE_JPEG ? 1 : sourceRange, table, 1, brightness,
                                     contrast, saturation);
        }
        scalerConfigured = scaler;
        configuredSpace = space;
        configuredRange = range;
    }

    std::span<uint8_t> pixels = target.MutablePixels();
    const auto stride = size_t(targetWidth) * 4;
    uint8_t* destination[4] = {pixels.data() + size_t(top) * stride + size_t(left) * 4, nullptr, nullptr, nullptr};
    int destinationStride[4] = {int(stride), 0, 0, 0};
    sws_scale(scaler, current->data, current->linesize, 0, current->height, destination, destinationStride);

    // Black bars where the picture does not reach.
    auto fillBlack = [&](int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row) {
            uint8_t* line = pixels.data() + size_t(row) * stride + size_t(x) * 4;
            for (int column = 0; column < w; ++column, line += 4) {
                line[0] = line[1] = line[2] = 0;
                line[3] = 255;
            }
        }
    };
    fillBlack(0, 0, targetWidth, top);
    fillBlack(0, top + height, targetWidth, targetHeight - top - height);
    fillBlack(0, top, left, height);
    fillBlack(left + width, top, targetWidth - left - width, height);
}

void VideoDecoder::Draw(Image::Bitmap& target) { m_state->Draw(target); }

// ---- the decoder -------------------------------------------------------------------------------------

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

VideoDecoder::~VideoDecoder() = default;

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(const ClipSource& source, DecoderOptions options) {
    QuietLibraryLog();
    auto state = std::make_unique<State>();
    if (!state->packet || !state->current || !state->next || !state->audioFrame)
        return Failure("out of memory");
    if (auto opened = state->Open(source, options); !opened)
        return Failure(opened.Error());
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

const ClipInfo& VideoDecoder::Info() const { return m_state->info; }

const std::shared_ptr<AudioFeed>& VideoDecoder::Feed() const { return m_state->feed; }

} // namespace Platform::Video
