/*
 * Checks how a story is walked over a flat list of scene records linked by parent uuid and ordered
 * by seq, and how the scene and plugin models treat a record. Most tests parse JSON into a Root,
 * build a Game from it, then ask NextScene for the following scene or CheckSceneInScene whether
 * one node lies below another; WalkStory and FormatStory turn the full walk into text. A record
 * without a uuid stands for the end of the story or for a failed lookup. Game keeps its
 * description in the static staticData, so building a second Game replaces what the first one
 * held.
 */
#include "Render/Models/Game.h"
#include "Render/Models/Plugin.h"
#include "Render/Models/Scene.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/Console.h"

#include <fmt/format.h>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace Render::Models;
using namespace Render::Structs;
using Render::Structs::Game::Root;
using SceneRecord = Render::Structs::Game::Scene;
using Platform::ConsoleCapture;
using Platform::LogLevel;

namespace {

// An EXPECT is used because an ASSERT cannot leave a function that returns a value. On bad text
// the failure is recorded and the caller goes on with an empty Root.
Root ReadGame(const std::string& text)
{
    auto root = ReadRoot(text, "test");
    EXPECT_TRUE(root) << text;
    return root.value_or(Root{});
}

SceneRecord WithUuid(const std::string& uuid)
{
    SceneRecord scene;
    scene.uuid = uuid;
    return scene;
}

std::string Uuid(const SceneRecord& scene) { return scene.uuid.value_or("(none)"); }

// Where a click leads from each scene, following the story to its end.
std::vector<std::string> StoryOrder(Render::Models::Game& game)
{
    // The walk begins from a made-up record with no uuid and seq -1, so the first top-level node,
    // at seq 0, counts as the next one.
    std::vector<std::string> order;
    SceneRecord start;
    start.seq = -1;
    // The limit of 100 scenes ends the loop even if NextScene were to circle forever; the
    // comparison of the order then fails, where the test would otherwise hang.
    for (SceneRecord scene = game.NextScene(start, true); scene.uuid && order.size() < 100;
         scene = game.NextScene(scene, true))
        order.push_back(*scene.uuid);
    return order;
}

} // namespace

TEST(GameWalk, FixtureGameInStoryOrderWithFoldersBranchesAndCg)
{
    auto root = ReadRootFile(STORYPLAYER_FIXTURES "/games/branches/game.json");
    ASSERT_TRUE(root);
    Render::Models::Game game(*root);
    // The full text is compared, so numbering, names, CG marks and the meeting point of the
    // branches are checked at once. Both choices lead on to I, and scenes inside a branch get no
    // number of their own.
    EXPECT_EQ(FormatStory(WalkStory(game)), "1. s1 \"Opening\" (default)\n"
                                            "2. x1 \"Chapter 1 a\" (default) [CG F]\n"
                                            "3. x2 \"Chapter 1 b\" (default) [CG F]\n"
                                            "4. O \"Choice\" (options)\n"
                                            "   branch P1 \"Left\" (folder): p1a [CG P1], p1b [CG P1], then I\n"
                                            "   branch P2 \"Right\" (default): P2, then I\n"
                                            "5. I \"Check\" (if)\n"
                                            "   branch i1 (default): i1, then end\n"
                                            "   branch i2 (default): i2, then end\n"
                                            "6. end \"The end\" (default)\n"
                                            "GAME OVER\n");
}

TEST(GameNavigation, NextSceneOverSmallTrees)
{
    struct Case {
        const char* scenes;
        std::vector<std::string> order;
    };
    // In the second tree the walk enters folder F and visits X and Y. After Y nothing is left in
    // F, so it climbs to F at seq 1 and takes the next sibling, B at seq 2. Folders never appear
    // in the order themselves.
    const Case cases[] = {
        {R"([{"uuid": "A", "seq": 0}, {"uuid": "B", "seq": 1}])", {"A", "B"}},
        {R"([{"uuid": "A", "seq": 0}, {"uuid": "F", "type": "folder", "seq": 1}, {"uuid": "X", "seq": 0, "parent_uuid": "F"},
             {"uuid": "Y", "seq": 1, "parent_uuid": "F"}, {"uuid": "B", "seq": 2}])",
         {"A", "X", "Y", "B"}},
        // Folders inside folders, an empty one passed over.
        {R"([{"uuid": "F", "type": "folder", "seq": 0}, {"uuid": "G", "type": "folder", "seq": 0, "parent_uuid": "F"},
             {"uuid": "E", "type": "folder", "seq": 1, "parent_uuid": "F"}, {"uuid": "X", "seq": 0, "parent_uuid": "G"},
             {"uuid": "B", "seq": 1}])",
         {"X", "B"}},
        // Top-level nodes with an empty or blank parent are top level.
        {R"([{"uuid": "A", "seq": 0, "parent_uuid": ""}, {"uuid": "B", "seq": 1, "parent_uuid": " "}, {"uuid": "C", "seq": 2}])",
         {"A", "B", "C"}},
        // A node with a blank uuid ends the story.
        {R"([{"uuid": "A", "seq": 0}, {"uuid": " ", "seq": 1}, {"uuid": "C", "seq": 2}])", {"A"}},
        // A parent that does not exist ends the walk.
        {R"([{"uuid": "A", "seq": 0, "parent_uuid": "gone"}])", {}},
    };
    for (const Case& c : cases) {
        Render::Models::Game game(ReadGame(std::string(R"({"scenes": )") + c.scenes + "}"));
        EXPECT_EQ(StoryOrder(game), c.order) << c.scenes;
    }
}

TEST(GameNavigation, TheEndOfABranchContinuesAfterTheBranchingScene)
{
    Render::Models::Game game(ReadGame(R"({"scenes": [
        {"uuid": "O", "type": "options", "seq": 0},
        {"uuid": "P1", "type": "folder", "seq": 0, "parent_uuid": "O"},
        {"uuid": "a", "seq": 0, "parent_uuid": "P1"},
        {"uuid": "P2", "type": "default", "seq": 1, "parent_uuid": "O"},
        {"uuid": "P3", "type": "default", "seq": 2, "parent_uuid": "O"},
        {"uuid": "after", "seq": 1}]})"));
    // Scene a is the last in P1, and P1 hangs under the options scene O. Climbing must not take P2
    // as the next sibling, since that is the other choice; it goes on past O to the scene after
    // it.
    EXPECT_EQ(Uuid(game.NextScene(game.FindSceneByUuid("a"), true)), "after");
    EXPECT_EQ(Uuid(game.NextScene(game.FindSceneByUuid("P2"), true)), "after");
    EXPECT_EQ(Uuid(game.NextScene(game.FindSceneByUuid("P1"), true)), "a");
    // The branches of an options scene are not entered by a plain step, unlike the children of a
    // folder: from O the walk goes directly to "after".
    EXPECT_EQ(Uuid(game.NextScene(game.FindSceneByUuid("O"), true)), "after");
}

TEST(GameNavigation, LoopsInTheTreeEndTheWalkWithAnErrorLine)
{
    ConsoleCapture capture;
    // A and B are each other's parent and F is its own, so neither climbing nor descending would
    // come to an end without a check for nodes already visited.
    Render::Models::Game game(ReadGame(R"({"scenes": [
        {"uuid": "A", "seq": 0, "parent_uuid": "B"},
        {"uuid": "B", "seq": 0, "parent_uuid": "A"},
        {"uuid": "F", "type": "folder", "seq": 0, "parent_uuid": "F"}]})"));
    EXPECT_FALSE(game.NextScene(game.FindSceneByUuid("A"), false).uuid.has_value());
    EXPECT_FALSE(game.NextScene(game.FindSceneByUuid("F"), true).uuid.has_value());
    EXPECT_FALSE(game.CheckSceneInScene(WithUuid("A"), WithUuid("nowhere")));
    // B is a direct child of A, so the answer is found although both are part of the ring.
    EXPECT_TRUE(game.CheckSceneInScene(WithUuid("A"), WithUuid("B")));
    size_t errors = 0;
    for (const auto& line : capture.Lines())
        errors += line.level == LogLevel::Error;
    // The count is exact: four calls give three error lines, so a walk that logged the loop on
    // each turn would fail here.
    EXPECT_EQ(errors, 3u);
    EXPECT_TRUE(capture.Contains("loops at scene"));
}

// Runs `work` on a thread with a small stack (256 KB), so that a walk whose stack grows with the
// depth of the tree fails here instead of only on much deeper games.
template <class Work> void OnSmallStack(Work work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the work travels through the void pointer.
    auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    // The thread uses the local `work` by address, so it must end before this function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(GameNavigation, DeeplyNestedFoldersAreWalkedAlongTheirPathOnASmallStack)
{
    // 40,000 folders, each inside the one before, the first scene at the bottom; the top folder is a
    // CG entry. Each step goes one level, so the walk is as long as the path, not its square.
    constexpr int depth = 40000;
    Root root;
    root.scenes.emplace();
    // 40,000 folders plus the leaf and the scene after them make 40,002 records.
    root.scenes->reserve(depth + 2);
    for (int level = 0; level < depth; ++level) {
        SceneRecord folder = WithUuid(fmt::format("f{0}", level));
        folder.type = "folder";
        // Level 0 keeps no parent and is the top of the chain; f1 hangs under f0, f2 under f1, and
        // so on.
        if (level > 0)
            folder.parent_uuid = fmt::format("f{0}", level - 1);
        root.scenes->push_back(std::move(folder));
    }
    SceneRecord leaf = WithUuid("leaf");
    leaf.parent_uuid = fmt::format("f{0}", depth - 1);
    // Copied and not moved, because the leaf is needed again below for the question whether it
    // lies under f0.
    root.scenes->push_back(leaf);
    SceneRecord after = WithUuid("after");
    after.seq = 1;
    root.scenes->push_back(after);
    root.cg = std::vector {WithUuid("f0")};
    Render::Models::Game game(std::move(root));

    std::vector<std::string> order;
    bool below = false;
    std::string walk;
    // With 256 KB for 40,000 levels there are only about 6 bytes of stack per level, so one call
    // frame per folder would overflow. Results are collected here and compared after the join, on
    // the test's own thread.
    OnSmallStack([&] {
        order = StoryOrder(game);
        below = game.CheckSceneInScene(WithUuid("f0"), leaf);
        walk = FormatStory(WalkStory(game));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"leaf", "after"}));
    EXPECT_TRUE(below);
    // The CG entry names only the top folder, yet the leaf 40,000 levels below is marked with it;
    // "after" lies outside and carries no mark.
    EXPECT_EQ(walk, "1. leaf [CG f0]\n2. after\nGAME OVER\n");
}

TEST(GameNavigation, CheckSceneInScene)
{
    Render::Models::Game game(ReadGame(R"({"scenes": [
        {"uuid": "a", "seq": 0}, {"uuid": "bc", "seq": 0, "parent_uuid": "a"},
        {"uuid": "deep", "seq": 0, "parent_uuid": "bc"},
        {"uuid": "ab", "seq": 1}, {"uuid": "c", "seq": 2},
        {"uuid": "orphan", "seq": 0, "parent_uuid": ""}]})"));
    struct Case {
        const char* top;
        const char* scene;
        bool below;
    };
    // The pairs a, bc and ab, c both join to "abc", so a cache keyed by the joined text would
    // return the first answer, true, for the second question. A node is not below itself, and a
    // blank top contains nothing, not even a scene whose parent is blank.
    const Case cases[] = {
        {"a", "bc", true},   {"ab", "c", false}, // same concatenated text, different pair
        {"a", "deep", true}, {"bc", "a", false}, {"a", "a", false},
        {"", "orphan", false}, {" ", "orphan", false}, {"a", "", false},
    };
    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from the cache
        for (const Case& c : cases)
            EXPECT_EQ(game.CheckSceneInScene(WithUuid(c.top), WithUuid(c.scene)), c.below) << c.top << " " << c.scene;
    }
}

TEST(GameNavigation, ARingInTheTreeGivesEachQuestionOneAnswerWhateverTheOrder)
{
    // A holds B and S, and B holds A: a walk from B meets A on its way and is cut there.
    const char* ring = R"({"scenes": [{"uuid": "A", "seq": 0, "parent_uuid": "B"}, {"uuid": "B", "seq": 0, "parent_uuid": "A"},
                                        {"uuid": "S", "seq": 1, "parent_uuid": "A"}]})";
    std::vector<std::pair<std::string, std::string>> questions;
    for (const char* top : {"A", "B", "S"})
        for (const char* scene : {"A", "B", "S"})
            questions.emplace_back(top, scene);
    // The reference answers come from a new Game for each of the nine questions, so no earlier
    // walk can have left anything in its cache.
    std::map<std::pair<std::string, std::string>, bool> alone;
    for (const auto& [top, scene] : questions) {
        Render::Models::Game game(ReadGame(ring));
        alone[{top, scene}] = game.CheckSceneInScene(WithUuid(top), WithUuid(scene));
    }
    // The doubled parentheses keep the comma inside the braces from being read as a separator of
    // macro arguments.
    EXPECT_TRUE((alone[{"B", "S"}]));
    EXPECT_TRUE((alone[{"A", "S"}]));
    EXPECT_FALSE((alone[{"S", "A"}]));
    for (bool reversed : {false, true}) {
        // Here one Game answers all nine questions, first forwards and then backwards. A walk cut
        // short at the ring must not leave a half-finished "not below" in the cache: after a
        // question about B, S must still be found under A.
        Render::Models::Game game(ReadGame(ring));
        std::vector order = questions;
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (const auto& [top, scene] : order)
            EXPECT_EQ(game.CheckSceneInScene(WithUuid(top), WithUuid(scene)), (alone[{top, scene}]))
                << top << " " << scene << (reversed ? " (asked in reverse order)" : "");
    }
}

TEST(GameNavigation, FindAndAddPlugins)
{
    Render::Models::Game game(ReadGame(R"({"plugins": [{"id": "menu", "uuid": "u1", "name": "old"}],
                                            "scenes": [{"uuid": "s", "id": "sid"}, {"uuid": "s", "id": "second"}]})"));
    // Plugins are looked up by their id despite the name of the method: "menu" finds the entry and
    // its uuid "u1" does not. Scenes go by uuid, with case counting, and of two equal uuids the
    // first wins.
    EXPECT_EQ(game.FindPluginByUuid("menu").name, "old");
    EXPECT_FALSE(game.FindPluginByUuid("u1").id.has_value());
    EXPECT_EQ(game.FindSceneByUuid("s").id, "sid");
    EXPECT_FALSE(game.FindSceneByUuid("S").uuid.has_value());

    SceneRecord replacement;
    replacement.id = "menu";
    replacement.name = "new";
    SceneRecord advertisement;
    advertisement.id = "advertisement";
    // An id that exists is replaced in its place and a new one goes to the end, so two calls on a
    // list of one leave two entries.
    game.AddPlugin("menu", replacement);
    game.AddPlugin("advertisement", advertisement);
    ASSERT_EQ(Render::Models::Game::staticData.plugins->size(), 2u);
    EXPECT_EQ(game.FindPluginByUuid("menu").name, "new");
    EXPECT_EQ(Render::Models::Game::staticData.plugins->at(1).id, "advertisement");

    Render::Models::Game empty(Root{});
    empty.AddPlugin("advertisement", advertisement);
    // The description had no plugin list at all, so AddPlugin creates it. The size of 1 also shows
    // that the two plugins of the earlier Game are gone from the static data.
    EXPECT_EQ(Render::Models::Game::staticData.plugins->size(), 1u);
    empty.Destroy();
    EXPECT_FALSE(Render::Models::Game::staticData.plugins.has_value());
}

TEST(SceneModel, DefaultClickJob)
{
    struct Case {
        const char* record;
        size_t mountedJobs; // after the model is made
    };
    // A "default" scene gets a click job added to its mounted list unless it already has a job for
    // "default". Jobs in created and watch prevent it, created_bind does not, and neither does a
    // job whose type is empty: that one stays and the added job makes two. The scene type is
    // compared with case, so "Default" gets nothing.
    const Case cases[] = {
        {R"({"type": "default"})", 1},
        {R"({"type": "default", "created": [{"type": "scene", "for": "default"}]})", 0},
        {R"({"type": "default", "created_bind": [{"type": "scene", "for": "default"}]})", 1},
        {R"({"type": "default", "mounted": [{"type": "", "for": "default"}]})", 2},
        {R"({"type": "default", "watch": [{"for": "default"}]})", 0}, // a missing type reads "bind"
        {R"({"type": "folder"})", 0},
        {R"({"type": "Default"})", 0},
    };
    for (const Case& c : cases) {
        const SceneRecord record = ReadRecord<SceneRecord>(c.record).value();
        Render::Models::Scene model(record);
        EXPECT_EQ(model.Mounted() ? model.Mounted()->size() : 0u, c.mountedJobs) << c.record;
        // Only lists that hold nothing but the added job are inspected, so the record with its own
        // mounted list is left out.
        if (c.mountedJobs > 0 && record.type == "default" && !record.mounted) {
            const auto& job = model.Mounted()->back();
            EXPECT_EQ(job.type, "scene");
            EXPECT_EQ(job.forString, "default");
            EXPECT_EQ(job.eventName, "click");
            EXPECT_FALSE(job.to.has_value());
        }
    }

    const SceneRecord record = ReadRecord<SceneRecord>(R"({"id": "menu", "uuid": "u", "type": "default"})").value();
    Render::Models::Plugin plugin(record);
    Render::Models::Scene scene(record);
    // For the same record a plugin goes by its id and a scene by its uuid, in line with how Game
    // looks them up.
    EXPECT_EQ(plugin.Uuid(), "menu");
    EXPECT_EQ(scene.Uuid(), "u");
    EXPECT_FALSE(record.mounted.has_value()); // the description's record is left as it was
}

TEST(DispatchRecords, ResetKeepsOnlyTheSize)
{
    // The flags, texts and sounds all start with something other than their empty state, so a
    // field that Reset forgot would show up below.
    Render::Structs::App::DispatchPayload payload(1920, 1080, "to", "exit", true, true, true, true,
                                                  {Render::Structs::Game::Element{}});
    payload.Reset();
    EXPECT_EQ(payload.width, 1920);
    EXPECT_EQ(payload.height, 1080);
    EXPECT_TRUE(payload.to.empty());
    EXPECT_TRUE(payload.exitTransitionSceneUuid.empty());
    EXPECT_TRUE(payload.sounds.empty());
    EXPECT_FALSE(payload.force || payload.isLoadByRecord || payload.skipDbJob || payload.stopAllPlugin);
}
