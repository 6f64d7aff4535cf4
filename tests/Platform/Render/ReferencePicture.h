#pragma once
// The reference-picture check of the picture tests: a drawn picture against a PNG file committed
// under tests/fixtures, within the tolerance of PictureCompare.h. With STORYPLAYER_WRITE_REFERENCE
// set in the environment the drawn picture is written to the file instead and the test is skipped,
// so that a changed reference is looked at before it is committed.
#include "PictureCompare.h"

#include "Platform/Core/Result.h"
#include "Platform/Image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Platform::Render::Testing {

// The picture in the PNG file at `path`.
[[nodiscard]] inline Result<Image::BitmapPtr> ReadReferencePicture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Failure(path + " cannot be read (STORYPLAYER_WRITE_REFERENCE=1 writes it)");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = Image::Decode(bytes);
    if (!decoded)
        return Failure(path + ": " + decoded.Error());
    return decoded;
}

// Expects `difference` to be within the tolerance; `what` names the picture in the failure messages.
inline void ExpectWithinTolerance(const Difference& difference, const std::string& what)
{
    EXPECT_TRUE(difference.problem.empty()) << what << ": " << difference.problem;
    EXPECT_LE(difference.differingFraction, kMaxDifferingFraction)
        << what << ": " << difference.differingFraction * 100 << "% of the pixels differ by more than "
        << kChannelTolerance << " (worst channel difference " << difference.worstChannel << ")";
}

// Expects `picture` to match the reference at `path`, or writes it there when asked to (see above).
inline void ExpectMatchesReference(const Image::Bitmap& picture, const std::string& path, const std::string& what,
                                   Alpha alpha = Alpha::Ignored)
{
    if (std::getenv("STORYPLAYER_WRITE_REFERENCE")) {
        const auto encoded = Image::EncodePng(picture);
        ASSERT_TRUE(encoded) << what << ": " << encoded.Error();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));
        GTEST_SKIP() << "wrote " << path;
    }
    const auto reference = ReadReferencePicture(path);
    ASSERT_TRUE(reference) << what << ": " << reference.Error();
    ExpectWithinTolerance(Compare(picture, **reference, alpha), what);
}

}  // namespace Platform::Render::Testing
