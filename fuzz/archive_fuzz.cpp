// libFuzzer target over asset archives as a download hands them over. An input that starts with
// "PK" is the archive's bytes; any other input is one media entry (its first byte chooses the
// extension, the rest is the entry's data) packed into a sound archive first, so the decoders are
// reached without the fuzzer having to mend zip checksums. Every entry is loaded as the type its
// extension asks for, so each decoder the loader reaches runs on it: pictures (PNG, JPEG), audio
// (MP3 streamed and read, WAV, OGG), text, skeleton files and video bytes. Errors are the expected
// outcome; a crash, a sanitizer report, a hang or unbounded memory is a fault.
#include "FuzzCommon.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Archive/ArchivePacker.h"
#include "Platform/Image/ImageCodec.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace Platform::Archive;

namespace {

std::filesystem::path g_packed;

// The archive of one entry holding `data`, named by the extension `selector` picks.
std::vector<uint8_t> PackOne(uint8_t selector, std::vector<uint8_t> data)
{
    static const char* const extensions[] = {"png", "jpg", "ogg", "wav", "mp3", "json"};
    const std::string name = std::string(ResourceRoot) + "/a." + extensions[selector % std::size(extensions)];
    if (!PackEntries({{name, std::move(data)}}, g_packed))
        return {};
    std::ifstream in(g_packed, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::SilenceConsole();
    // Small enough that a picture at the budget decodes quickly, large enough for real ones.
    Platform::Image::SetPixelBudget(2048 * 2048);
    g_packed = std::filesystem::temp_directory_path() / ("storyplayer-archive-fuzz-" + std::to_string(::getpid()) + ".ab");
    std::atexit([] { std::filesystem::remove(g_packed); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (size < 2 || data[0] != 'P' || data[1] != 'K')
        bytes = PackOne(data[0], std::vector<uint8_t>(data + 1, data + size));
    auto opened = Archive::OpenBytes(std::move(bytes), "fuzz");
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
