// storyplayer_compare_pictures [--at-most FRACTION] REFERENCE_FOLDER PICTURE_FOLDER NAME...: compares
// each picture NAME of a run with the reference of that name, and prints how far each is off. A pixel
// differs as in the reference-picture tests; a picture matches when at most FRACTION of its pixels
// differ (by default the reference-picture tests' share, which is too loose for a scene whose texts
// cover less than a percent of the screen). A picture smaller than its reference (a window on a smaller screen)
// is compared with the reference scaled to its size. With STORYPLAYER_WRITE_REFERENCE set, a
// picture of the reference's size replaces the reference instead.
//
// Exit status: 0 when every picture matches, 1 when one differs or cannot be read, 2 for a usage error.
#include "Platform/Render/PictureCompare.h"

#include "Platform/Image/ImageCodec.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Platform::Render::Testing;

Platform::Image::BitmapPtr Load(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    return Platform::Image::Decode(bytes).ValueOr(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    double atMost = kMaxDifferingFraction;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--at-most") {
        char* end = nullptr;
        atMost = std::strtod(argv[2], &end);
        if (*end != '\0' || !(atMost >= 0 && atMost <= 1)) {
            std::fprintf(stderr, "storyplayer_compare_pictures: --at-most needs a fraction from 0 to 1\n");
            return 2;
        }
        first = 3;
    }
    if (argc - first < 3) {
        std::fprintf(stderr,
                     "usage: storyplayer_compare_pictures [--at-most FRACTION] REFERENCE_FOLDER PICTURE_FOLDER NAME...\n");
        return 2;
    }
    const fs::path references = argv[first];
    const fs::path pictures = argv[first + 1];
    const bool update = std::getenv("STORYPLAYER_WRITE_REFERENCE") != nullptr;
    bool allMatch = true;
    for (int i = first + 2; i < argc; ++i) {
        const std::string name = argv[i];
        const Platform::Image::BitmapPtr picture = Load(pictures / name);
        if (!picture) {
            std::printf("%s: the picture cannot be read\n", (pictures / name).c_str());
            allMatch = false;
            continue;
        }
        Platform::Image::BitmapPtr reference = Load(references / name);
        if (update && (!reference || (reference->Width() == picture->Width() && reference->Height() == picture->Height()))) {
            std::error_code error;
            fs::create_directories(references, error);
            fs::copy_file(pictures / name, references / name, fs::copy_options::overwrite_existing, error);
            std::printf("%s: reference %s\n", name.c_str(), error ? error.message().c_str() : "written");
            allMatch = allMatch && !error;
            continue;
        }
        if (!reference) {
            std::printf("%s: no reference picture (STORYPLAYER_WRITE_REFERENCE=1 writes it)\n",
                        (references / name).c_str());
            allMatch = false;
            continue;
        }
        if (picture->Width() < reference->Width() && picture->Height() < reference->Height())
            reference = Platform::Image::ScaleBilinear(*reference, picture->Width(), picture->Height());
        const Difference difference = Compare(*picture, *reference);
        if (!difference.problem.empty()) {
            std::printf("%s: %s\n", name.c_str(), difference.problem.c_str());
            allMatch = false;
            continue;
        }
        const bool matches = difference.differingFraction <= atMost;
        std::printf("%s: %.3f%% of the pixels differ by more than %d (worst channel difference %d)%s\n", name.c_str(),
                    difference.differingFraction * 100, kChannelTolerance, difference.worstChannel,
                    matches ? "" : ": DIFFERS from the reference");
        allMatch = allMatch && matches;
    }
    return allMatch ? 0 : 1;
}
