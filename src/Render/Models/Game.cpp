/*
 * Works out the order in which the scenes of a tree play and whether one scene lies below another.
 * Index turns the flat scene list into lookups by uuid, by place (parent and seq) and by parent.
 * Next walks the tree with them, while Below searches the child lists and remembers its answers.
 * WalkStory combines both into steps with their branches and unlocked CG entries, and FormatStory
 * prints these. The index follows a change of the list's address or length; the child lists and
 * remembered answers stay until Destroy clears them.
 */
#include "Render/Models/Game.h"

#include "Render/LogLog.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <fmt/format.h>

namespace Render::Models {

using Structs::Game::IsNotBlank;
using SceneRecord = Game::SceneRecord;

namespace {

// The children of such a scene are alternatives, so the walk never runs from one into the next. A
// scene without a type is not branching.
bool IsBranching(const SceneRecord& scene) { return scene.type == "options" || scene.type == "if"; }

// The shifted seed makes the order count: swapping the two values normally gives another hash.
size_t CombineHash(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

} // namespace

// staticData is shared by all instances, so constructing a Game replaces the description for each
// of them.
Game::Game(Root description) { staticData = std::move(description); }

size_t Game::SceneIndex::PlaceHash::operator()(const PlaceKey& key) const
{
    const size_t hash = CombineHash(std::hash<std::string> {}(key.parent), std::hash<int> {}(key.seq));
    return key.topLevel ? ~hash : hash;
}

size_t Game::PairHash::operator()(const std::pair<std::string, std::string>& key) const
{
    return CombineHash(std::hash<std::string> {}(key.first), std::hash<std::string> {}(key.second));
}

// Builds the lookups on first use and again when the list has another address or length. A uuid,
// parent_uuid or seq edited inside the same list goes unnoticed. Positions are stored, not
// pointers.
const Game::SceneIndex& Game::Index() const
{
    const std::vector<SceneRecord>* scenes = staticData.scenes ? &*staticData.scenes : nullptr;
    const SceneRecord* data = scenes && !scenes->empty() ? scenes->data() : nullptr;
    const size_t size = scenes ? scenes->size() : 0;
    if (m_index.data == data && m_index.size == size)
        return m_index;
    m_index = SceneIndex {};
    m_index.data = data;
    m_index.size = size;
    for (size_t at = 0; at < size; ++at) {
        const SceneRecord& scene = (*scenes)[at];
        if (scene.uuid)
            m_index.byUuid.emplace(*scene.uuid, at); // the first record of a uuid stays
        // A parent_uuid that is absent and one that is blank both mean top level, and share the
        // empty parent text in the key.
        const bool topLevel = !IsNotBlank(scene.parent_uuid);
        // emplace keeps the first record of a place: of two scenes with the same parent and seq,
        // Next can find only the earlier one, while byParent below lists both.
        m_index.byPlace.emplace(SceneIndex::PlaceKey {topLevel, topLevel ? std::string() : *scene.parent_uuid, scene.seq}, at);
        // Keyed by the text as written, so scenes without a parent_uuid are in no list, not even
        // the one for an empty uuid.
        if (scene.parent_uuid)
            m_index.byParent[*scene.parent_uuid].push_back(at);
    }
    return m_index;
}

// The pointer leads into staticData.scenes and holds only as long as that list is not changed.
const SceneRecord* Game::SceneWithUuid(std::string_view uuid) const
{
    const SceneIndex& index = Index();
    const auto found = index.byUuid.find(std::string(uuid));
    return found == index.byUuid.end() ? nullptr : &(*staticData.scenes)[found->second];
}

// The same lookup with a log entry for a miss. Next uses the quiet form where a miss is no news.
const SceneRecord* Game::FindScene(std::string_view uuid) const
{
    if (const SceneRecord* scene = SceneWithUuid(uuid))
        return scene;
    LogLog::Debug(fmt::format("FindSceneByUuid not found {0}", uuid));
    return nullptr;
}

std::vector<const SceneRecord*> Game::ChildRecords(std::string_view uuid) const
{
    std::vector<const SceneRecord*> children;
    const SceneIndex& index = Index();
    if (const auto found = index.byParent.find(std::string(uuid)); found != index.byParent.end()) {
        children.reserve(found->second.size());
        for (const size_t at : found->second)
            children.push_back(&(*staticData.scenes)[at]);
    }
    // Stable, so children with equal seq keep the order of the scene list.
    std::stable_sort(children.begin(), children.end(),
                     [](const SceneRecord* a, const SceneRecord* b) { return a->seq < b->seq; });
    return children;
}

// A miss gives an empty record, so callers test its uuid. NextScene reports the end of the story
// in the same way.
SceneRecord Game::FindSceneByUuid(std::string_view uuid) const
{
    const SceneRecord* scene = FindScene(uuid);
    return scene ? *scene : SceneRecord{};
}

SceneRecord Game::NextScene(const SceneRecord& scene, bool runFolder)
{
    const SceneRecord* next = Next(scene, runFolder);
    return next ? *next : SceneRecord{};
}

// Each step of the walk either answers or moves on to another node, so it runs as a loop: a tree
// nested thousands of folders deep needs no deeper stack than a flat one.
const SceneRecord* Game::Next(const SceneRecord& start, bool runFolderAtStart)
{
    // The walk is deterministic: coming back to the same step means the parent chain loops.
    std::unordered_set<std::string> visited; // uuid, then "+" when entered
    const SceneRecord* scene = &start;
    // Matters for the start only: false steps past a start folder instead of into it. Folders met
    // later are entered regardless.
    bool runFolder = runFolderAtStart;
    // Example: folder A at top-level seq 0 holds a0 and a1. From a1 the place (A, 2) is empty, so
    // the walk climbs to A and, not entering it, looks for top-level seq 1. Were A a branch of an
    // options scene O, it would climb to O and look for the place after O.
    while (true) {
        const bool enter = runFolder && scene->type == "folder";
        // The suffix lets a folder be passed twice in one walk, once on entering and once on
        // leaving; only the same kind of step a second time is a loop.
        if (!visited.insert(scene->uuid.value_or("") + (enter ? "+" : "-")).second) {
            LogLog::Error(fmt::format("NextScene: the scene tree loops at scene {0}", scene->uuid.value_or("")));
            return nullptr;
        }

        // A branch of an "options" or "if" scene that ends, a plain scene as well as a folder,
        // continues after the whole branching scene, not with the next branch.
        if (!enter && IsNotBlank(scene->parent_uuid)) {
            const SceneRecord* parent = SceneWithUuid(*scene->parent_uuid);
            if (parent && IsBranching(*parent)) {
                scene = parent;
                runFolder = true;
                continue;
            }
        }

        const Structs::Game::Text wantedParent = enter ? scene->uuid : scene->parent_uuid;
        // Siblings must be numbered from 0 without gaps: with 0, 1 and 3 the search for 2 fails
        // and the walk leaves the folder after 1.
        const int wantedSeq = enter ? 0 : scene->seq + 1;

        // The first record at the wanted place; one without a uuid there ends the search.
        const SceneRecord* found = nullptr;
        const SceneIndex& index = Index();
        const bool topLevel = !IsNotBlank(wantedParent);
        const auto place =
            index.byPlace.find(SceneIndex::PlaceKey {topLevel, topLevel ? std::string() : *wantedParent, wantedSeq});
        if (place != index.byPlace.end() && IsNotBlank((*staticData.scenes)[place->second].uuid))
            found = &(*staticData.scenes)[place->second];
        if (found) {
            if (found->type != "folder")
                return found;
            LogLog::Debug("NextScene Skip Folder");
            scene = found;
            runFolder = true;
            continue;
        }

        // Nothing follows at top level and there is no parent to climb to: the story ends here.
        if (!IsNotBlank(wantedParent)) {
            LogLog::Debug("NextScene Not Found!");
            return nullptr;
        }
        LogLog::Debug("not found next scene and not root yet, continue to find parent scene");
        // When a folder was being entered, this is that same folder: one with no child at seq 0 is
        // left again and the walk goes on behind it.
        const SceneRecord* folder = FindScene(*wantedParent);
        if (!folder || !IsNotBlank(folder->uuid)) {
            LogLog::Debug("parent scene not found");
            return nullptr;
        }
        const SceneRecord* grandparent = FindScene(folder->parent_uuid.value_or(""));
        if (!grandparent || !IsNotBlank(grandparent->uuid) || !IsBranching(*grandparent)) {
            scene = folder;
            // With true the walk would enter the folder again at its first child instead of going
            // on behind it.
            runFolder = false;
        } else {
            scene = grandparent;
            runFolder = true;
        }
    }
}

// Caches the child uuids in seq order, an empty list for a scene without children too. Below holds
// pointers to these lists, so entries must not be erased while it runs.
const std::vector<std::string>& Game::Children(const std::string& uuid)
{
    auto found = sceneFolderDict.find(uuid);
    if (found != sceneFolderDict.end())
        return found->second;
    const std::vector<const SceneRecord*> children = ChildRecords(uuid);
    std::vector<std::string> uuids;
    uuids.reserve(children.size());
    for (const SceneRecord* child : children)
        uuids.push_back(child->uuid.value_or(""));
    return sceneFolderDict.emplace(uuid, std::move(uuids)).first->second;
}

// A scene does not count as below itself, unless a loop leads back to it. A blank uuid on either
// side gives false.
bool Game::CheckSceneInScene(const SceneRecord& top, const SceneRecord& scene)
{
    if (!IsNotBlank(top.uuid) || !IsNotBlank(scene.uuid))
        return false;
    return Below(*top.uuid, *scene.uuid);
}

// A depth-first walk below `top` with its own stack, so a deep tree cannot exhaust the thread's.
// Every node whose subtree is walked gets its answer cached, as the recursive form would, except a
// false one that a loop cut short: a walk that met a node above it on its path has not seen all
// that lies below it, and asked first it would have gone on through that node. Each node notes the
// highest path depth its subtree met; a false answer is kept only when that is not above the node.
bool Game::Below(const std::string& top, const std::string& scene)
{
    if (auto cached = descendantCache.find({top, scene}); cached != descendantCache.end())
        return cached->second;
    constexpr size_t NoLoop = static_cast<size_t>(-1);
    // The uuids point into `top` and the children cache, whose lists never move.
    struct Frame {
        const std::string* uuid;
        const std::vector<std::string>* children;
        size_t next = 0;
        size_t loopDepth = NoLoop; // the highest depth on the path that this subtree reached again
    };
    std::vector<Frame> path;
    std::unordered_map<std::string_view, size_t> onPath; // uuid -> depth
    path.push_back({&top, &Children(top)});
    onPath.emplace(top, 0);
    while (!path.empty()) {
        // This reference dies with the next push_back or pop_back on path, which is why the loop
        // starts over after either.
        Frame& frame = path.back();
        if (frame.next == frame.children->size()) {
            const size_t depth = path.size() - 1;
            // Copied out because the parent frame needs it after pop_back has destroyed this one.
            const size_t loopDepth = frame.loopDepth;
            // Example: the path is top (0), a (1), b (2), and b has a as a child. b met depth 1,
            // above its own 2, so its false is not kept and the 1 passes to a. For a, 1 is not
            // above its own depth: its false is kept and nothing passes on to top.
            if (loopDepth == NoLoop || loopDepth >= depth)
                descendantCache[{*frame.uuid, scene}] = false;
            onPath.erase(*frame.uuid);
            path.pop_back();
            if (!path.empty() && loopDepth < depth)
                path.back().loopDepth = std::min(path.back().loopDepth, loopDepth);
            continue;
        }
        const std::string& child = (*frame.children)[frame.next++];
        bool below = child == scene;
        if (!below && !Structs::Game::IsBlank(child)) {
            // An answer in the cache covers the whole subtree, so even a false one saves walking
            // it again.
            if (auto cached = descendantCache.find({child, scene}); cached != descendantCache.end()) {
                below = cached->second;
            } else if (auto open = onPath.find(child); open != onPath.end()) {
                LogLog::Error(fmt::format("CheckSceneInScene: the scene tree loops at scene {0}", child));
                frame.loopDepth = std::min(frame.loopDepth, open->second);
            } else {
                const std::vector<std::string>* children = &Children(child);
                onPath.emplace(child, path.size());
                path.push_back({&child, children});
                continue;
            }
        }
        if (below) {
            // Each node on the path is an ancestor of the child just matched, so true holds for
            // them all, loops or not.
            for (const Frame& walked : path)
                descendantCache[{*walked.uuid, scene}] = true;
            return true;
        }
    }
    return false;
}

// Compares the record's id field, not its uuid.
SceneRecord Game::FindPluginByUuid(std::string_view id) const
{
    if (staticData.plugins) {
        for (const SceneRecord& plugin : *staticData.plugins) {
            if (plugin.id && *plugin.id == id)
                return plugin;
        }
    }
    LogLog::Debug(fmt::format("FindPluginByUuid not found {0}", id));
    return SceneRecord{};
}

// Replaces the first plugin with this id or appends the record. The id is used for the search only
// and is not written into the record, so record.id must hold the same text for later lookups to
// find it.
SceneRecord Game::AddPlugin(std::string_view id, const SceneRecord& record)
{
    if (!staticData.plugins) {
        staticData.plugins.emplace();
    }
    auto& plugins = *staticData.plugins;
    auto found = std::find_if(plugins.begin(), plugins.end(), [&](const SceneRecord& p) { return p.id && *p.id == id; });
    if (found != plugins.end())
        *found = record;
    else
        plugins.push_back(record);
    return record;
}

// The index must go as well: a new list could land at the same address with the same length, and
// Index would take it for the old one.
void Game::Destroy()
{
    sceneFolderDict.clear();
    descendantCache.clear();
    m_index = SceneIndex {};
    staticData = Root{};
}

// ---- story walk ----------------------------------------------------------------------------------

namespace {

// Fills the scene and at most one CG entry; the branches are left to WalkStory.
StoryStep Step(Game& game, const SceneRecord& scene)
{
    StoryStep step;
    step.scene = scene;
    if (Game::staticData.cg) {
        // The director unlocks the first entry, in gallery order, whose tree holds the scene.
        for (const SceneRecord& cg : *Game::staticData.cg) {
            if (game.CheckSceneInScene(cg, scene)) {
                step.cgUnlocked.push_back(cg.uuid.value_or(""));
                break;
            }
        }
    }
    return step;
}

} // namespace

// The limit applies to the main steps and, separately, to the scenes of each branch.
std::vector<StoryStep> WalkStory(Game& game, size_t limit)
{
    std::vector<StoryStep> steps;
    SceneRecord start;
    // With no parent and seq -1, the first place Next looks for is top-level seq 0.
    start.seq = -1;
    SceneRecord current = game.NextScene(start, true);
    while (IsNotBlank(current.uuid) && steps.size() < limit) {
        StoryStep step = Step(game, current);
        if (IsBranching(current)) {
            for (const SceneRecord* branch : game.ChildRecords(current.uuid.value_or(""))) {
                if (!IsNotBlank(branch->uuid))
                    continue;
                StoryStep::Branch walked;
                walked.branch = *branch;
                // A folder branch starts at its first playable scene, a plain branch is itself the
                // only one. An empty folder gives a scene outside the branch, so the loop below
                // adds nothing.
                SceneRecord inside = branch->type == "folder" ? game.NextScene(*branch, true) : *branch;
                while (IsNotBlank(inside.uuid) && walked.scenes.size() < limit &&
                       (inside.uuid == branch->uuid || game.CheckSceneInScene(*branch, inside))) {
                    // A branching scene nested in here is listed without its own branches, and the
                    // walk goes on behind it.
                    walked.scenes.push_back(Step(game, inside));
                    inside = game.NextScene(inside, true);
                }
                // The first scene outside the branch, or an empty record at the end of the story.
                // When the limit stopped the loop, it can still be a scene inside the branch.
                walked.continuesAt = std::move(inside);
                step.branches.push_back(std::move(walked));
            }
        }
        // A branching scene is no folder, so this goes on behind it and its branches appear only
        // under its step.
        current = game.NextScene(current, true);
        steps.push_back(std::move(step));
    }
    return steps;
}

namespace {

// A scene s1 with name Intro and type talk gives: s1 "Intro" (talk). Absent parts are left out.
std::string Describe(const SceneRecord& scene)
{
    std::string text = scene.uuid.value_or("");
    if (scene.name)
        text += fmt::format(" \"{0}\"", *scene.name);
    if (scene.type)
        text += fmt::format(" ({0})", *scene.type);
    return text;
}

std::string CgMarks(const StoryStep& step)
{
    std::string text;
    for (const std::string& cg : step.cgUnlocked)
        text += fmt::format(" [CG {0}]", cg);
    return text;
}

} // namespace

// A branch b1 with scenes x0 and x1 that goes on at s4 prints as: branch b1: x0, x1, then s4. The
// closing GAME OVER line is added even when there are no steps or the limit cut the walk short.
std::string FormatStory(const std::vector<StoryStep>& steps)
{
    std::string text;
    size_t number = 0;
    for (const StoryStep& step : steps) {
        text += fmt::format("{0}. {1}{2}\n", ++number, Describe(step.scene), CgMarks(step));
        for (const StoryStep::Branch& branch : step.branches) {
            text += fmt::format("   branch {0}:", Describe(branch.branch));
            for (const StoryStep& inside : branch.scenes)
                text += fmt::format(" {0}{1},", inside.scene.uuid.value_or(""), CgMarks(inside));
            text += IsNotBlank(branch.continuesAt.uuid) ? fmt::format(" then {0}\n", *branch.continuesAt.uuid)
                                                        : std::string(" then the end\n");
        }
    }
    text += "GAME OVER\n";
    return text;
}

} // namespace Render::Models
