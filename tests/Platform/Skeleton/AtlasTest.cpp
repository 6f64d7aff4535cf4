/*
 * Feeds atlas text to Atlas::Parse and checks the pages, regions and errors that come back, then
 * checks the corners and texture coordinates a RegionAttachment derives from a region. Parsing the
 * fixture goes through HeroAtlas, which hands back null after recording a failure, so tests stop
 * there before dereferencing. Other tests write small atlases inline, where line numbers and edge
 * positions can be counted by hand. Pixel positions run down from the page's top, while trim
 * offsets and attachment corners run up.
 */
#include "SkeletonFixture.h"

#include "Platform/Core/Console.h"
#include "Platform/Skeleton/SkeletonData.h"

using namespace SkeletonTesting;

namespace {

// Sizes are those of the upright picture, even for a turned region. u, v, u2 and v2 are the
// covered area's edges divided by the 64-pixel page: arm starts at x 16 and covers 16 x 8, so u2 =
// 32 / 64 and v2 = 8 / 64.
struct RegionCase {
    const char* name;
    int x, y, width, height, originalWidth, originalHeight, offsetX, offsetY;
    bool rotate;
    float u, v, u2, v2;
};

// Both text layouts describe the same page.
const RegionCase kRegions[] = {
    {"body", 0, 0, 16, 16, 16, 16, 0, 0, false, 0.0f, 0.0f, 0.25f, 0.25f},
    // Upright 8 x 16, stored turned: it covers 16 x 8 page pixels.
    {"arm", 16, 0, 8, 16, 8, 16, 0, 0, true, 0.25f, 0.0f, 0.5f, 0.125f},
    // Trimmed: 8 x 10 kept of 16 x 16, 4 pixels from the left and 2 from the bottom.
    {"head", 32, 0, 8, 10, 16, 16, 4, 2, false, 0.5f, 0.0f, 0.625f, 10.0f / 64.0f},
    {"cape", 0, 16, 16, 24, 16, 24, 0, 0, false, 0.0f, 0.25f, 0.25f, 40.0f / 64.0f},
};

// The parameter is the fixture's file name, so one set of expectations holds for each layout.
class AtlasLayoutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AtlasLayoutTest, ReadsPagesAndRegions)
{
    const auto atlas = HeroAtlas(GetParam());
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->Pages().size(), 1u);
    const AtlasPage& page = atlas->Pages()[0];
    EXPECT_EQ(page.name, "hero.png");
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 64);
    EXPECT_EQ(page.minFilter, "Linear");
    ASSERT_NE(page.texture, nullptr);
    // One more than kRegions lists: the count also catches a region that was dropped or invented
    // without appearing in the table.
    EXPECT_EQ(atlas->Regions().size(), 5u);
    for (const RegionCase& expected : kRegions) {
        SCOPED_TRACE(expected.name);
        const AtlasRegion* region = atlas->FindRegion(expected.name);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->x, expected.x);
        EXPECT_EQ(region->y, expected.y);
        EXPECT_EQ(region->width, expected.width);
        EXPECT_EQ(region->height, expected.height);
        EXPECT_EQ(region->originalWidth, expected.originalWidth);
        EXPECT_EQ(region->originalHeight, expected.originalHeight);
        EXPECT_EQ(region->offsetX, expected.offsetX);
        EXPECT_EQ(region->offsetY, expected.offsetY);
        EXPECT_EQ(region->rotate, expected.rotate);
        EXPECT_FLOAT_EQ(region->u, expected.u);
        EXPECT_FLOAT_EQ(region->v, expected.v);
        EXPECT_FLOAT_EQ(region->u2, expected.u2);
        EXPECT_FLOAT_EQ(region->v2, expected.v2);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, AtlasLayoutTest, ::testing::Values("hero.atlas.txt", "hero-bounds.atlas.txt"));

TEST(AtlasTest, RegionOutsideItsPageIsLeftOutWithAnErrorLine)
{
    Platform::ConsoleCapture console;
    // On the 32 x 32 page, "outside" ends at x 20 + 16 = 36 and is refused, while "turned" ends at
    // (30, 28) and stays. The texture is keyed "page" although the text says page.png, so the
    // lookup has to work without the extension.
    const auto atlas = Atlas::Parse("page.png\nsize: 32,32\ninside\n  xy: 0, 0\n  size: 32, 32\n"
                                    "outside\n  xy: 20, 0\n  size: 16, 8\n"
                                    // Turned, 8 x 30 upright covers 30 x 8: fits; 8 x 40 would not.
                                    "turned\n  rotate: true\n  xy: 0, 20\n  size: 8, 30\n"
                                    "tooTall\n  rotate: true\n  xy: 0, 0\n  size: 8, 40\n",
                                    {{"page", Platform::Image::MakeBitmap(32, 32)}}, "small.atlas");
    // A region that does not fit costs only itself; the parse still succeeds.
    ASSERT_TRUE(atlas.Ok()) << atlas.Error();
    EXPECT_NE((*atlas)->FindRegion("inside"), nullptr);
    EXPECT_NE((*atlas)->FindRegion("turned"), nullptr);
    EXPECT_EQ((*atlas)->FindRegion("outside"), nullptr);
    EXPECT_EQ((*atlas)->FindRegion("tooTall"), nullptr);
    // Lines count from 1, and the one reported holds the region's name, not its xy or size.
    EXPECT_TRUE(console.Contains("small.atlas line 6: region 'outside'"));
    EXPECT_EQ(console.Count("does not lie inside its page"), 2u);
}

TEST(AtlasTest, RegionsBelongToThePageAboveThem)
{
    const auto first = Platform::Image::MakeBitmap(16, 16), second = Platform::Image::MakeBitmap(32, 8);
    // The textures come in the opposite order to the pages and under a folder, so only matching by
    // file name pairs them correctly. The blank line ends the first page.
    const auto atlas = Atlas::Parse("\none.png\nsize: 16,16\na\n  xy: 0, 0\n  size: 8, 8\n"
                                    "\ntwo.png\nsize: 32,8\nb\n  xy: 16, 0\n  size: 16, 8\n",
                                    {{"img/two.png", second}, {"img/one.png", first}});
    ASSERT_TRUE(atlas.Ok()) << atlas.Error();
    ASSERT_EQ((*atlas)->Pages().size(), 2u);
    EXPECT_EQ((*atlas)->Pages()[1].texture, second);
    const AtlasRegion* b = (*atlas)->FindRegion("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->page, 1);
    // Divided by its own 32 x 8 page: 16 / 32 and 8 / 8. The first page's 16 x 16 would give 1 and
    // 0.5 instead.
    EXPECT_FLOAT_EQ(b->u, 0.5f);
    EXPECT_FLOAT_EQ(b->v2, 1.0f);
}

TEST(AtlasTest, BadTextFailsWithWhatWasRead)
{
    const auto page = Platform::Image::MakeBitmap(8, 8);
    // error is a fragment of the expected message, so the wording around it may change freely.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no atlas page"},
        {"page.png\nsize: 8,eight\n", "line 2: 'size' expects whole numbers, read '8,eight'"},
        {"page.png\nr\n  xy: 1\n", "line 3: 'xy' needs 2 numbers"},
        {"other.png\nsize: 8,8\n", "no texture for atlas page 'other.png'"},
    };
    for (const Case& c : cases) {
        const auto atlas = Atlas::Parse(c.text, {{"page.png", page}}, "bad.atlas");
        ASSERT_FALSE(atlas.Ok()) << c.text;
        EXPECT_NE(atlas.Error().find(c.error), std::string::npos) << atlas.Error();
    }
}

// Values are x, y pairs, so the index in a failure message names a corner: 5 is the y of the third
// one, top-right.
void ExpectFloats(const std::array<float, 8>& actual, const std::array<float, 8>& expected, const char* what)
{
    for (std::size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " " << i;
}

// A region attachment's corners (bone space, units) and texture coordinates: bottom-left,
// top-left, top-right, bottom-right of the stored picture.
TEST(AtlasTest, AttachmentCornersFollowRotationAndTrim)
{
    const auto atlas = HeroAtlas();
    ASSERT_NE(atlas, nullptr);

    RegionAttachment head;
    // Set before Place, which scales the region by attachment size over original size: 32 / 16 =
    // 2. The left edge is then -16 + 4 * 2 = -8 and the bottom -16 + 2 * 2 = -12.
    head.width = 32, head.height = 32;  // twice the 16 x 16 original
    head.Place(*atlas->FindRegion("head"));
    // The kept 8 x 10 starts 4 px from the left and 2 from the bottom: doubled, -8..8 by -12..8.
    ExpectFloats(head.offsets, {-8, -12, -8, 8, 8, 8, 8, -12}, "headCorners");
    ExpectFloats(head.uvs, {0.5f, 10.0f / 64, 0.5f, 0.0f, 0.625f, 0.0f, 0.625f, 10.0f / 64}, "headUvs");

    RegionAttachment arm;
    arm.width = 8, arm.height = 16;
    arm.Place(*atlas->FindRegion("arm"));
    // Being stored turned changes only the texture coordinates; the corners stay those of an
    // upright 8 x 16 picture centred on the origin.
    ExpectFloats(arm.offsets, {-4, -8, -4, 8, 4, 8, 4, -8}, "armCorners");
    // Stored a quarter turn counter-clockwise: the picture's top-left is the area's bottom-left.
    ExpectFloats(arm.uvs, {0.5f, 0.125f, 0.25f, 0.125f, 0.25f, 0.0f, 0.5f, 0.0f}, "armUvs");
}

}  // namespace
