#pragma once
// The loaded game description and the navigation of its scene tree.
#include "Render/Structs/Game/Root.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Render::Models {

class Game {
public:
    using Root = Structs::Game::Root;
    using SceneRecord = Structs::Game::Scene;

    // The description, shared by every part of the player; set by the constructor, emptied by
    // `Destroy`. Only its plugin list changes while a story runs (`AddPlugin`).
    static inline Root staticData;

    explicit Game(Root description);

    // A copy of the description.
    [[nodiscard]] Root GetData() const { return staticData; }

    // The first scene whose uuid equals the text exactly; none: an all-empty record.
    [[nodiscard]] SceneRecord FindSceneByUuid(std::string_view uuid) const;
    // The next scene in story order after `scene`; an all-empty record (blank uuid) ends the story.
    // A folder is entered when `runFolder` is set. The first scene of a story is the next scene of
    // an all-empty record whose `seq` is -1.
    [[nodiscard]] SceneRecord NextScene(const SceneRecord& scene, bool runFolder);
    // Whether `scene` lies anywhere below `top` in the scene tree. Blank uuids answer false.
    [[nodiscard]] bool CheckSceneInScene(const SceneRecord& top, const SceneRecord& scene);
    // The first plugin whose `id` (not uuid) equals the text exactly; none: an all-empty record.
    [[nodiscard]] SceneRecord FindPluginByUuid(std::string_view id) const;
    // The records whose parent is exactly that uuid, by `seq` (equal `seq` in list order).
    [[nodiscard]] std::vector<const SceneRecord*> ChildRecords(std::string_view uuid) const;
    // Replaces the plugin of that id in place, or appends the record; returns the record.
    SceneRecord AddPlugin(std::string_view id, const SceneRecord& record);
    // Empties the caches and the description.
    void Destroy();

private:
    // Where the records of the description lie, by uuid and by (parent, seq), built once per
    // description, so that every step of a walk looks a record up instead of scanning them all.
    struct SceneIndex {
        struct PlaceKey {
            bool topLevel = false; // a missing, empty or blank parent
            std::string parent;    // the parent otherwise
            int seq = 0;
            friend bool operator==(const PlaceKey&, const PlaceKey&) = default;
        };
        struct PlaceHash {
            size_t operator()(const PlaceKey& key) const;
        };
        const SceneRecord* data = nullptr; // the scene list indexed, to see that it is still the one
        size_t size = 0;
        std::unordered_map<std::string, size_t> byUuid;          // the first record of each uuid
        std::unordered_map<PlaceKey, size_t, PlaceHash> byPlace; // the first record at each place
        std::unordered_map<std::string, std::vector<size_t>> byParent; // records by exact parent text
    };
    // The index of the current description (made again when the description was replaced).
    const SceneIndex& Index() const;
    [[nodiscard]] const SceneRecord* FindScene(std::string_view uuid) const;
    // The first record with that uuid, without a debug line when there is none.
    [[nodiscard]] const SceneRecord* SceneWithUuid(std::string_view uuid) const;
    [[nodiscard]] const SceneRecord* Next(const SceneRecord& start, bool runFolderAtStart);
    [[nodiscard]] const std::vector<std::string>& Children(const std::string& uuid);
    [[nodiscard]] bool Below(const std::string& top, const std::string& scene);

    // For a node's uuid, the uuids of its children in `seq` order; filled on first use per node.
    std::unordered_map<std::string, std::vector<std::string>> sceneFolderDict;
    // Answers of `CheckSceneInScene` by (top, scene).
    struct PairHash {
        size_t operator()(const std::pair<std::string, std::string>& key) const;
    };
    std::unordered_map<std::pair<std::string, std::string>, bool, PairHash> descendantCache;
    mutable SceneIndex m_index;
};

// How a game is walked in story order: every scene the player shows one after another from the
// first scene, each branching scene with where each of its branches leads, and the CG entry each
// scene unlocks. For authors (tools/gamewalk) and tests.
struct StoryStep {
    Structs::Game::Scene scene;
    // The CG entry the director unlocks when it plays the scene: the first, in gallery order,
    // whose tree holds it (none or one uuid).
    std::vector<std::string> cgUnlocked;
    struct Branch {
        Structs::Game::Scene branch;
        std::vector<StoryStep> scenes; // shown inside the branch, in order (their own branches unwalked)
        Structs::Game::Scene continuesAt;          // the scene after the branch; empty: the end
    };
    std::vector<Branch> branches; // for "options" and "if" scenes
};

// Walks at most `limit` scenes (and as many inside each branch), so a looping story ends.
[[nodiscard]] std::vector<StoryStep> WalkStory(Game& game, size_t limit = 10000);
// One line per scene ("3. uuid \"name\" (type)"), branches indented below their scene.
[[nodiscard]] std::string FormatStory(const std::vector<StoryStep>& steps);

} // namespace Render::Models
