#pragma once
// The hand-written skeleton of tests/fixtures/skeleton: a hip with an arm (and a hand that follows
// only its translation) and a head, five slots, four skins, and the animations walk (1 s), jump
// (0.5 s) and blink (0.25 s), on a 64 x 64 atlas page.
#include "Platform/Image/ImageCodec.h"
#include "Platform/Skeleton/Atlas.h"
#include "Platform/Skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SkeletonTesting {

using namespace Platform::Skeleton;

inline std::string FixtureText(const std::string& name)
{
    std::ifstream file(std::string(STORYPLAYER_FIXTURES) + "/skeleton/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline Platform::Image::ConstBitmapPtr HeroPage()
{
    const std::string bytes = FixtureText("hero.png");
    return Platform::Image::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).ValueOr(nullptr);
}

inline std::shared_ptr<const Atlas> HeroAtlas(const std::string& file = "hero.atlas.txt")
{
    auto atlas = Atlas::Parse(FixtureText(file), {{"hero.png", HeroPage()}}, file);
    EXPECT_TRUE(atlas.Ok()) << atlas.Error();
    return atlas.Ok() ? *atlas : nullptr;
}

inline SkeletonDataPtr HeroData()
{
    auto data = ReadSkeletonJson(FixtureText("hero.json"), HeroAtlas(), PlayerScale, "hero.json");
    EXPECT_TRUE(data.Ok()) << data.Error();
    return data.Ok() ? *data : nullptr;
}

}  // namespace SkeletonTesting
