/*
 * Checks how StoreRender::FromJson turns a parsed JSON value into two maps, sign and
 * advertisement, keyed by platform word. The first test reads a well-formed answer, the second a
 * table of damaged ones. Both open a ConsoleCapture before the read, so the logged lines can be
 * judged beside the resulting maps. A damaged answer still has to yield a record, only with fewer
 * entries in it.
 */
#include "Render/Structs/Classify/StoreRender.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

using Render::Structs::Classify::StoreRender;
using Json = nlohmann::ordered_json;

TEST(StoreRender, ReadsSignAndAdvertisementEntriesByPlatformWord)
{
    Json answer = Json::parse(R"({
        "sign": {"android": {"platform": "android", "supportLanguages": ["en", "zh-TW"]},
                 "steam": {"platform": "steam"}},
        "advertisement": {"android": {"platform": "android", "supportLanguages": ["ja"],
                                      "scene": {"id": "advertisement", "uuid": "ad-1", "layout": "main"}}},
        "extra": 1
    })");
    Platform::ConsoleCapture capture;
    StoreRender config = StoreRender::FromJson(answer);
    // The unknown "extra" key and the steam entry without supportLanguages are both accepted
    // silently, so neither may log a line.
    EXPECT_TRUE(capture.Lines().empty());
    ASSERT_EQ(config.sign.size(), 2u);
    EXPECT_EQ(config.sign["android"].platform, "android");
    EXPECT_EQ(config.sign["android"].supportLanguages, (std::vector<std::string>{"en", "zh-TW"}));
    EXPECT_TRUE(config.sign["steam"].supportLanguages.empty());
    ASSERT_EQ(config.advertisement.size(), 1u);
    const auto& ad = config.advertisement["android"];
    EXPECT_EQ(ad.supportLanguages, (std::vector<std::string>{"ja"}));
    EXPECT_EQ(ad.scene.id.value_or(""), "advertisement");
    EXPECT_EQ(ad.scene.layout.value_or(""), "main");
}

TEST(StoreRender, WhatDoesNotReadIsLeftOutWithAWarning)
{
    struct Case {
        const char* answer;
        size_t sign;
        size_t advertisement;
        const char* warning; // empty: none
    };
    // An entry that is not an object is dropped, but a bad field inside one costs only that field:
    // with supportLanguages "en" the ios sign still counts. An advertisement also needs a scene
    // object: a text or a missing scene drops the entry, while {} keeps it.
    const Case cases[] = {
        {"null", 0, 0, ""},
        {"{}", 0, 0, ""},
        {"true", 0, 0, "is not an object"},
        {R"(["sign"])", 0, 0, "is not an object"},
        {R"({"sign": [1], "advertisement": "x"})", 0, 0, "sign is not an object"},
        {R"({"sign": {"android": 3, "ios": {"platform": "ios"}}})", 1, 0, "sign.android is not an object"},
        {R"({"sign": {"ios": {"platform": 5, "supportLanguages": "en"}}})", 1, 0, "supportLanguages is not a list"},
        {R"({"sign": {"ios": {"supportLanguages": ["en", 2]}}})", 1, 0, "an item that is not a text"},
        {R"({"advertisement": {"android": {"platform": "android", "scene": "ad"}, "ios": {"scene": {}}}})", 0, 1,
         "advertisement.android.scene is not a scene record"},
        {R"({"advertisement": {"android": {"platform": "android"}}})", 0, 0, "scene is not a scene record"},
        {R"({"advertisement": {"android": {"scene": {"elements": 4, "uuid": "ad"}}}})", 0, 1, "elements"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer);
        // A new capture for each row keeps one row's warnings from satisfying the next.
        Platform::ConsoleCapture capture;
        StoreRender config = StoreRender::FromJson(Json::parse(test.answer));
        EXPECT_EQ(config.sign.size(), test.sign);
        EXPECT_EQ(config.advertisement.size(), test.advertisement);
        // The text is only a fragment of the expected line, while an empty one demands that
        // nothing was logged.
        if (*test.warning)
            EXPECT_TRUE(capture.Contains(test.warning));
        else
            EXPECT_TRUE(capture.Lines().empty());
    }
}
