// Video decoding through the player against the libraries alone: a 10 s clip of 1920 x 1080 at
// 30 fps (H.264, made by the ffmpeg tool when the benchmark starts) played to its end by
// FfmpegVideoPlayer on the headless clock into a 1920 x 1080 texture, against libavcodec decoding
// and libswscale converting the same clip into the same RGBA frames with the same thread count.
// Prints the ratio for each thread count (target: at most 1.1).
#include "Platform/Core/Engine.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Video/FfmpegVideoPlayer.h"

#include "BenchRatio.h"
#include "BenchFiles.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
// Equals the 10 s at 30 fps that main asks ffmpeg for (d=10, r=30). Both benchmarks reject a run
// with any other number of frames, so a change to the clip's length or rate has to be made here
// too.
constexpr int FrameCount = 300;

// Set by main before any benchmark runs; both benchmarks open it afresh in every iteration.
std::filesystem::path g_clip;

// Engine, player and texture are built inside the timed loop, so the cost of opening the clip
// counts here just as it does in LibrariesAlone.
void ThroughThePlayer(benchmark::State& state) {
    const auto threads = int(state.range(0));
    for (auto _ : state) {
        Platform::Engine engine;
        Platform::Video::FfmpegVideoPlayer player(engine, nullptr, {threads});
        auto texture = Platform::Image::MakeBitmap(Width, Height);
        player.SetTargetTexture(texture);
        player.SetClipFile(g_clip);
        player.Play();
        // Checked before the run because a player that never started would meet the stop condition
        // below at once and look like one that had finished.
        if (!player.IsPlaying()) {
            state.SkipWithError("the player did not start");
            return;
        }
        engine.RunUntil([&] { return !player.IsPlaying(); }, 2 * FrameCount + 10);
        // Every frame of the clip was drawn once (the version starts at 1).
        if (texture->Version() != FrameCount + 1) {
            state.SkipWithError(("frames drawn: " + std::to_string(texture->Version() - 1)).c_str());
            return;
        }
        benchmark::DoNotOptimize(texture->Pixels().data());
    }
}

// The same work with the libraries alone: demux, decode, convert each frame to RGBA.
void LibrariesAlone(benchmark::State& state) {
    const auto threads = int(state.range(0));
    // Allocated once and overwritten by every frame: 1920 * 1080 * 4 = 8,294,400 bytes.
    std::vector<uint8_t> rgba(size_t(Width) * Height * 4);
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, g_clip.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the clip cannot be opened");
            return;
        }
        int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVStream* stream = format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, stream->codecpar);
        // The thread settings must be in place before avcodec_open2, which sets up the decoder's
        // threads.
        context->thread_count = threads;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        int frames = 0;
        // Takes every frame the decoder has ready, and stops when it wants more input or has been
        // drained. One packet may yield no frame or several, so this runs after each send.
        auto convert = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                SwsContext* before = scaler;
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), Width,
                                              Height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                // sws_getCachedContext returns the same context while size and format stay the
                // same, so the colour setup is done for the first frame and again only when a new
                // context replaces the old.
                if (scaler != before) {
                    int *inverse, *table, sourceRange, destinationRange, brightness, contrast, saturation;
                    sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &destinationRange, &brightness,
                                             &contrast, &saturation);
                    // Replaces only the source matrix (BT.709) and the output range (1, full); the
                    // other values go back as they were read.
                    sws_setColorspaceDetails(scaler, sws_getCoefficients(AVCOL_SPC_BT709), sourceRange, table, 1,
                                             brightness, contrast, saturation);
                }
                // RGBA is packed in a single plane, so only the first pointer and stride are used;
                // a row is 1920 * 4 = 7680 bytes.
                uint8_t* destination[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int stride[4] = {Width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, destination, stride);
                ++frames;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                avcodec_send_packet(context, packet);
                convert();
            }
            av_packet_unref(packet);
        }
        // A null packet starts draining. Frames still held back for reordering or by frame threads
        // come out only now; without this the count would fall short of 300.
        avcodec_send_packet(context, nullptr);
        convert();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
        // Checked after everything is freed, so this early return leaves nothing behind.
        if (frames != FrameCount) {
            state.SkipWithError(("frames decoded: " + std::to_string(frames)).c_str());
            return;
        }
        benchmark::DoNotOptimize(rgba.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    g_clip = Bench::TemporaryPath("video", ".mp4");
    std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=10 "
                          "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 '" +
                          g_clip.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the ffmpeg tool could not make the clip (is it installed?)\n");
        return 1;
    }
    const std::vector<int64_t> threadCounts = {1, 4};
    for (int64_t threads : threadCounts) {
        // Real time is measured because decoding threads do work that the main thread's CPU time
        // would miss. The argument arrives as state.range(0) and gives the name its "/1" or "/4",
        // which the ratios below look up.
        benchmark::RegisterBenchmark("ThroughThePlayer", ThroughThePlayer)
            ->Arg(threads)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark("LibrariesAlone", LibrariesAlone)
            ->Arg(threads)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->UseRealTime();
    }
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    for (int64_t threads : threadCounts) {
        std::string label = "video frames through the player vs the libraries alone, " + std::to_string(threads) +
                            " decoding thread" + (threads == 1 ? "" : "s");
        reporter.PrintRatio(label.c_str(), "ThroughThePlayer/" + std::to_string(threads),
                            "LibrariesAlone/" + std::to_string(threads), 1.1);
    }
    std::filesystem::remove(g_clip);
}
