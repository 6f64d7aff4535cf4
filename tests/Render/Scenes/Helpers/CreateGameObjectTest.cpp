// The element factory: which records make an object, groups made with their children, and the
// record the object receives.
#include "Render/Scenes/LabelElement.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

class CreateGameObjectTest : public LabelStoryTest {
protected:
    void SetUp() override
    {
        LabelStoryTest::SetUp();
        // The three kinds get a plain Label as their object, because the test looks at which
        // records make one and at the record it receives, not at how a video or a group behaves.
        for (const char* kind : {"video", "component", "group"})
            Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
                kind, [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                    return std::make_shared<Label>(scene, record);
                });
    }
    void TearDown() override
    {
        for (const char* kind : {"component", "group"})
            Render::Scenes::Helpers::ZoSceneHelper::UnregisterKind(kind);
        LabelStoryTest::TearDown();
    }
};

TEST_F(CreateGameObjectTest, RecordsMakeObjectsOnlyWhenTheirKindAndSettingsAllowIt)
{
    Start(R"({"app": {"uuid": "factory", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0,
      "props": {"half": {"default": "50%"}},
      "elements": [
        {"_cid": "v0", "type": "video", "url": " "}, {"_cid": "v1", "type": "video", "url": "clip.mp4"},
        {"_cid": "c0", "type": "component", "from": ""}, {"_cid": "c1", "type": "component", "from": "comp"},
        {"_cid": "t0", "type": "Label"}, {"_cid": "off", "type": "label", "isActive": "False"},
        {"_cid": "l", "type": "label", "style": {"left": "$${half}", "top": "25%", "opacity": "0.5"}},
        {"_cid": "g", "type": "group", "style": {"left": "100", "top": "50"}},
        {"_cid": "a", "type": "label", "groupId": "g", "style": {"left": "100", "top": "50", "width": "200", "height": "100"}},
        {"_cid": "b", "type": "label", "groupId": "g", "style": {"left": "250", "top": "80", "width": "100", "height": "100"}}]}]})");
    const auto& elements = app->currentZoScene->Elements;
    std::vector<std::string> made;
    for (const auto& element : elements.Snapshot())
        made.push_back(element->GetId());
    // Four ungrouped records make nothing: v0 has a blank url, c0 an empty "from", t0 spells its
    // kind with a capital letter, and "off" is disabled by the text "False".
    EXPECT_EQ(made, (std::vector<std::string>{"v1", "c1", "l", "g"})) << "grouped records are made by their group";

    const auto& label = elements.GetElement("l")->RawConfig();
    EXPECT_EQ(label.x, "50%") << "templated, but no \"%\" before templating, so no share of the canvas";
    // A percentage written directly in the style is a share of the canvas: 25% of the height of
    // 1080 is 270.
    EXPECT_EQ(label.y, "270");
    EXPECT_EQ(label.style.alpha, "0.5");

    const auto& group = elements.GetElement("g")->RawConfig();
    // The children span 100 to 300 by 50 to 150 and 250 to 350 by 80 to 180, together 100 to 350
    // by 50 to 180, which is 250 x 130. The group is then placed by its centre: 100 + 250 / 2 =
    // 225 and 50 + 130 / 2 = 115.
    EXPECT_EQ(group.style.width, "250");
    EXPECT_EQ(group.style.height, "130");
    EXPECT_EQ(group.x, "225");
    EXPECT_EQ(group.y, "115");
    ASSERT_TRUE(group.component->elements);
    EXPECT_EQ(group.component->elements->size(), 2u);
}

} // namespace
} // namespace StoryTesting
