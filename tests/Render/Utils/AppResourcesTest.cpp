/*
 * Loads sprites by name through AppResources, first from the player's own pictures and then from a
 * folder the test fills with one good and one broken file. The folder setting is reached through
 * static calls and so is shared by all tests in the process, which is why the fixture resets it
 * after each test.
 */
#include "Render/Utils/AppResources.h"

#include "Platform/Image/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Render::Utils {
namespace {

class AppResourcesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The setting is cleared before the files go, so AppResources is not left pointing at a
        // deleted folder. remove_all accepts a path that does not exist, as in the test that
        // creates no folder.
        AppResources::SetFolder({});
        std::filesystem::remove_all(folder);
    }
    // The process id keeps test runs that share a temporary directory apart.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("storyplayer-resources-" + std::to_string(::getpid()));
};

TEST_F(AppResourcesTest, ThePlayersOwnPicturesAreFoundByName)
{
    for (const char* name : {"Render/PopupLoadingPanel/image_loading_background_1920x1080_default",
                             "Render/PopupLoadingPanel/image_loading_background_1920x1080_velkan",
                             "Render/LoadingCycle/ring", "Render/LoadingCycle/fast_forward"}) {
        const auto sprite = AppResources::LoadSprite(name);
        ASSERT_TRUE(sprite) << sprite.Error();
        EXPECT_EQ((*sprite)->name, name);
        EXPECT_GT((*sprite)->texture->Width(), 0) << name;
    }
}

TEST_F(AppResourcesTest, AMissingOrBrokenPictureIsAnErrorThatNamesIt)
{
    std::filesystem::create_directories(folder / "ui");
    auto bitmap = Platform::Image::Bitmap(2, 2);
    bitmap.Fill({255, 0, 0, 255});
    const auto png = Platform::Image::EncodePng(bitmap);
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // LoadSprite reads them.
    std::ofstream(folder / "ui/red.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    std::ofstream(folder / "ui/broken.png") << "not a picture";
    AppResources::SetFolder(folder);

    const auto red = AppResources::LoadSprite("ui/red");
    ASSERT_TRUE(red) << red.Error();
    EXPECT_EQ((*red)->texture->At(1, 1), (Platform::Image::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(AppResources::LoadSprite("ui/red").Value(), *red); // decoded once

    const auto broken = AppResources::LoadSprite("ui/broken");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.Error().find("broken.png"), std::string::npos) << broken.Error();
    const auto missing = AppResources::LoadSprite("ui/none");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("ui/none"), std::string::npos) << missing.Error();
}

} // namespace
} // namespace Render::Utils
