// libFuzzer target over asset archives as a download hands them over: the input is the archive's
// bytes. Every entry is loaded as the type its extension asks for, so each decoder the loader
// reaches runs on it: pictures (PNG, JPEG), audio (MP3 streamed and read, WAV, OGG), text, skeleton
// files and video bytes. Errors are the expected outcome; a crash, a sanitizer report, a hang or
// unbounded memory is a fault.
#include "FuzzCommon.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Image/ImageCodec.h"

#include <array>
#include <vector>

using namespace Platform::Archive;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::SilenceConsole();
    // Small enough that a picture at the budget decodes quickly, large enough for real ones.
    Platform::Image::SetPixelBudget(2048 * 2048);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto opened = Archive::OpenBytes(std::vector<uint8_t>(data, data + size), "fuzz");
    if (!opened)
        return 0;
    Archive& archive = **opened;
    for (const std::string& name : archive.EntryNames()) {
        (void)archive.ReadEntry(name);
        const std::string extension = ExtensionOf(name);
        for (AssetType type : {AssetType::Text, AssetType::Skeleton, AssetType::Picture, AssetType::AudioClip,
                               AssetType::VideoClip}) {
            if (!Accepts(type, extension))
                continue;
            auto asset = archive.Load(name, type);
            if (!asset)
                continue;
            if (type == AssetType::Picture) {
                (void)static_cast<PictureAsset&>(*asset).Decoded();
            } else if (type == AssetType::AudioClip) {
                const auto& clip = static_cast<AudioClipAsset&>(*asset).Clip();
                std::array<float, 4096> samples;
                clip->SetPosition(0);
                clip->Read(samples.data(), samples.size() - samples.size() % size_t(clip->Channels()));
                clip->SetPosition(clip->LengthFrames() / 2);
                clip->Read(samples.data(), samples.size() - samples.size() % size_t(clip->Channels()));
            }
        }
    }
    archive.Unload(UnloadObjects::Yes);
    return 0;
}
