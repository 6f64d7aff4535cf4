#include "Platform/Text/GlyphAtlas.h"

#include <gtest/gtest.h>

namespace Platform::Text {
namespace {

TEST(GlyphAtlasTest, PacksImagesWithoutOverlapAndStartsANewPageWhenFull)
{
    GlyphAtlas atlas(16);  // 6 x 6 images with their padding: two a row, two rows a page
    std::vector<GlyphAtlas::Slot> slots;
    for (std::uint8_t i = 0; i < 5; ++i) {
        const std::vector<std::uint8_t> coverage(36, static_cast<std::uint8_t>(100 + i));
        auto slot = atlas.Add(6, 6, coverage, 6);
        ASSERT_TRUE(slot.has_value()) << "image " << int(i);
        slots.push_back(*slot);
    }
    EXPECT_EQ(atlas.PageCount(), 2u);
    EXPECT_EQ(slots[3].page, slots[0].page);
    EXPECT_NE(slots[4].page, slots[0].page);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& uv = slots[i].uv;
        const int x = static_cast<int>(uv.u0 * 16);
        const int y = static_cast<int>(uv.v0 * 16);
        EXPECT_EQ(static_cast<int>(uv.u1 * 16) - x, 6);
        // Every pixel of the image keeps its own coverage: no later image wrote over it.
        for (int dy = 0; dy < 6; ++dy) {
            for (int dx = 0; dx < 6; ++dx) {
                EXPECT_EQ(slots[i].page->At(x + dx, y + dy), (Image::Pixel{255, 255, 255, static_cast<std::uint8_t>(100 + i)}))
                    << "image " << i << " at " << dx << ", " << dy;
            }
        }
    }
    EXPECT_FALSE(atlas.Add(15, 2, std::vector<std::uint8_t>(30, 1), 15).has_value());  // wider than a page
    EXPECT_FALSE(atlas.Add(0, 0, {}, 0).has_value());
}

}  // namespace
}  // namespace Platform::Text
