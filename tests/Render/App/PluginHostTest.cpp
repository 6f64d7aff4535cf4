// Plugins opened, updated, stacked and closed by id, as scenes, Escape and the director ask.
#include "Render/App/DirectorHarness.h"

#include <gtest/gtest.h>

#include <climits>

namespace StoryTesting {
namespace {

using Json = Render::Models::Json;
using Render::Structs::Game::JsonMap;

TEST_F(DirectorTest, PluginsOpenStackUpdateAndCloseOnce)
{
    StartPlugins();
    Frames(2);
    RaisePlugin("menu", "open");
    RaisePlugin("options", "open");
    Frames(3);
    ASSERT_EQ(OpenPlugins(), (std::vector<std::string>{"menu", "options"}));
    EXPECT_EQ(app->plugins[0]->Canvas()->SortingOrder(), 11);
    EXPECT_EQ(app->plugins[1]->Canvas()->SortingOrder(), 12) << "each plugin above the highest open one";
    EXPECT_EQ(Count("menu:mounted"), 1u);
    EXPECT_EQ(Count("options:mounted"), 1u);
    // The options plugin takes the scene's menu element under its own canvas once it is mounted.
    const auto menuButton = app->sceneCanvas->Elements.GetElement("scene_el_menu");
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->GetGameObject()->Parent(), app->plugins[1]->Canvas()->Sub().Get());

    // Opening an open plugin with parameters updates its parameters and props, without parameters
    // it changes nothing; parameters given at the first open are kept apart from "none".
    EXPECT_FALSE(app->plugins[0]->Model().Parameters.has_value());
    RaisePlugin("menu", "open", JsonMap{{"title", "Paused"}});
    RaisePlugin("menu", "open", JsonMap{{"page", 3}});
    RaisePlugin("menu", "open");
    ASSERT_EQ(OpenPlugins().size(), 2u);
    const JsonMap& props = *app->plugins[0]->GetProps();
    EXPECT_EQ(props.at("title"), Json("Paused"));
    EXPECT_EQ(props.at("page"), Json(3));
    EXPECT_EQ(app->plugins[0]->Model().Parameters->size(), 2u);

    // Escape pressed twice quickly: the second close finds the plugin still closing and is ignored.
    RaisePlugin("menu", "close");
    RaisePlugin("menu", "close");
    Frames(2);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"menu", "options"})) << "open until its close has ended";
    Frames(10);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"options"}));
    EXPECT_EQ(Count("menu:leave.begin"), 1u);
    EXPECT_EQ(Count("menu:destroyed"), 1u);

    // Reopened, the cached model gets the new (null) parameters.
    RaisePlugin("menu", "open");
    Frames(2);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"options", "menu"}));
    EXPECT_FALSE(app->plugins[1]->Model().Parameters.has_value());
    EXPECT_EQ(app->_pluginModels.size(), 2u);
}

TEST_F(DirectorTest, RequestsThatNameNothingDoNothing)
{
    StartPlugins();
    Frames(2);
    RaisePlugin("nowhere", "open");
    RaisePlugin("menu", "toggle");
    RaisePlugin("menu", "");
    RaisePlugin("menu", "close");
    RaisePlugin("", "open");
    Frames(3);
    EXPECT_TRUE(app->plugins.empty());
    EXPECT_TRUE(app->_pluginModels.empty());
}

TEST_F(DirectorTest, SortOrdersStayInTheCanvasRange)
{
    struct Case {
        const char* what;
        int first, second;
        int firstOrder, secondOrder;
    };
    const Case cases[] = {
        {"sort orders add to the base", 0, 5, 11, 17},
        {"an order from 30001 on counts as the base", 30490, 0, 30501, 11},
        {"the sum neither overflows nor leaves the canvas range", INT_MAX, INT_MAX, 32767, 32767},
        {"below the range", INT_MIN, 0, -32767, 11},
    };
    StartPlugins();
    Frames(2);
    for (const Case& each : cases) {
        RaisePlugin("menu", "open", std::nullopt, each.first);
        RaisePlugin("options", "open", std::nullopt, each.second);
        ASSERT_EQ(OpenPlugins().size(), 2u) << each.what;
        EXPECT_EQ(app->plugins[0]->Canvas()->SortingOrder(), each.firstOrder) << each.what;
        EXPECT_EQ(app->plugins[1]->Canvas()->SortingOrder(), each.secondOrder) << each.what;
        // At equal orders the later plugin draws on top: its canvas comes later among the scenes'.
        EXPECT_GT(app->plugins[1]->GetRootGameObject()->SiblingIndex(),
                  app->plugins[0]->GetRootGameObject()->SiblingIndex())
            << each.what;
        app->StopAll("plugin");
        Frames(15);
    }
}

TEST_F(DirectorTest, EscapeTogglesTheMenu)
{
    StartPlugins();
    Frames(2);
    app->OnKeypressEscape();
    Frames(2);
    EXPECT_EQ(OpenPlugins(), (std::vector<std::string>{"menu"}));
    app->OnKeypressEscape();
    Frames(12);
    EXPECT_TRUE(app->plugins.empty());
    EXPECT_EQ(Count("menu:destroyed"), 1u);
}

TEST_F(DirectorTest, ComponentsAreFoundByIdAndCached)
{
    StartPlugins();
    EXPECT_EQ(App::GetComponent("card").name, "Card") << "the first of that id";
    EXPECT_EQ(App::_cacheComp.size(), 1u);
    EXPECT_FALSE(App::GetComponent("none").name.has_value());
    EXPECT_EQ(App::_cacheComp.size(), 1u) << "an empty definition is not kept";
}

} // namespace
} // namespace StoryTesting
