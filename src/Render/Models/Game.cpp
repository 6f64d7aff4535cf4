#include "Render/Models/Game.h"

#include "Render/LogLog.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <fmt/format.h>

namespace Render::Models {

using Structs::Game::IsNotBlank;
using SceneRecord = Game::SceneRecord;

namespace {

bool IsBranching(const SceneRecord& scene) { return scene.type == "options" || scene.type == "if"; }

bool SameParent(const Structs::Game::Text& parent, const Structs::Game::Text& wanted)
{
    // Missing, empty and blank parents all mark a top-level node.
    if (!IsNotBlank(wanted))
        return !IsNotBlank(parent);
    return parent == wanted;
}

} // namespace

Game::Game(Root description) { staticData = std::move(description); }

const SceneRecord* Game::FindScene(std::string_view uuid) const
{
    if (staticData.scenes) {
        for (const SceneRecord& scene : *staticData.scenes) {
            if (scene.uuid && *scene.uuid == uuid)
                return &scene;
        }
    }
    LogLog::Debug(fmt::format("FindSceneByUuid not found {0}", uuid));
    return nullptr;
}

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
    std::set<std::pair<std::string, bool>> visited;
    const SceneRecord* scene = &start;
    bool runFolder = runFolderAtStart;
    while (true) {
        const bool enter = runFolder && scene->type == "folder";
        if (!visited.emplace(scene->uuid.value_or(""), enter).second) {
            LogLog::Error(fmt::format("NextScene: the scene tree loops at scene {0}", scene->uuid.value_or("")));
            return nullptr;
        }

        // A branch of an "options" or "if" scene that ends, a plain scene as well as a folder,
        // continues after the whole branching scene, not with the next branch.
        if (!enter && IsNotBlank(scene->parent_uuid) && staticData.scenes) {
            auto parent = std::find_if(staticData.scenes->begin(), staticData.scenes->end(),
                                       [&](const SceneRecord& s) { return s.uuid == scene->parent_uuid; });
            if (parent != staticData.scenes->end() && IsBranching(*parent)) {
                scene = &*parent;
                runFolder = true;
                continue;
            }
        }

        const Structs::Game::Text wantedParent = enter ? scene->uuid : scene->parent_uuid;
        const int wantedSeq = enter ? 0 : scene->seq + 1;

        const SceneRecord* found = nullptr;
        if (staticData.scenes) {
            for (const SceneRecord& candidate : *staticData.scenes) {
                if (candidate.seq != wantedSeq || !SameParent(candidate.parent_uuid, wantedParent))
                    continue;
                if (IsNotBlank(candidate.uuid))
                    found = &candidate;
                break;
            }
        }
        if (found) {
            if (found->type != "folder")
                return found;
            LogLog::Debug("NextScene Skip Folder");
            scene = found;
            runFolder = true;
            continue;
        }

        if (!IsNotBlank(wantedParent)) {
            LogLog::Debug("NextScene Not Found!");
            return nullptr;
        }
        LogLog::Debug("not found next scene and not root yet, continue to find parent scene");
        const SceneRecord* folder = FindScene(*wantedParent);
        if (!folder || !IsNotBlank(folder->uuid)) {
            LogLog::Debug("parent scene not found");
            return nullptr;
        }
        const SceneRecord* grandparent = FindScene(folder->parent_uuid.value_or(""));
        if (!grandparent || !IsNotBlank(grandparent->uuid) || !IsBranching(*grandparent)) {
            scene = folder;
            runFolder = false;
        } else {
            scene = grandparent;
            runFolder = true;
        }
    }
}

const std::vector<std::string>& Game::Children(const std::string& uuid)
{
    auto found = sceneFolderDict.find(uuid);
    if (found != sceneFolderDict.end())
        return found->second;
    std::vector<const SceneRecord*> children;
    if (staticData.scenes) {
        for (const SceneRecord& scene : *staticData.scenes) {
            if (scene.parent_uuid == uuid)
                children.push_back(&scene);
        }
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const SceneRecord* a, const SceneRecord* b) { return a->seq < b->seq; });
    std::vector<std::string> uuids;
    uuids.reserve(children.size());
    for (const SceneRecord* child : children)
        uuids.push_back(child->uuid.value_or(""));
    return sceneFolderDict.emplace(uuid, std::move(uuids)).first->second;
}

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
    struct Frame {
        std::string uuid;
        const std::vector<std::string>* children;
        size_t next = 0;
        size_t loopDepth = NoLoop; // the highest depth on the path that this subtree reached again
    };
    std::vector<Frame> path;
    std::unordered_map<std::string, size_t> onPath; // uuid -> depth
    path.push_back({top, &Children(top)});
    onPath.emplace(top, 0);
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.children->size()) {
            const size_t depth = path.size() - 1;
            const size_t loopDepth = frame.loopDepth;
            if (loopDepth == NoLoop || loopDepth >= depth)
                descendantCache[{frame.uuid, scene}] = false;
            onPath.erase(frame.uuid);
            path.pop_back();
            if (!path.empty() && loopDepth < depth)
                path.back().loopDepth = std::min(path.back().loopDepth, loopDepth);
            continue;
        }
        const std::string& child = (*frame.children)[frame.next++];
        bool below = child == scene;
        if (!below && !Structs::Game::IsBlank(child)) {
            if (auto cached = descendantCache.find({child, scene}); cached != descendantCache.end()) {
                below = cached->second;
            } else if (auto open = onPath.find(child); open != onPath.end()) {
                LogLog::Error(fmt::format("CheckSceneInScene: the scene tree loops at scene {0}", child));
                frame.loopDepth = std::min(frame.loopDepth, open->second);
            } else {
                const std::vector<std::string>* children = &Children(child);
                onPath.emplace(child, path.size());
                path.push_back({child, children});
                continue;
            }
        }
        if (below) {
            for (const Frame& walked : path)
                descendantCache[{walked.uuid, scene}] = true;
            return true;
        }
    }
    return false;
}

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

void Game::Destroy()
{
    sceneFolderDict.clear();
    descendantCache.clear();
    staticData = Root{};
}

// ---- story walk ----------------------------------------------------------------------------------

namespace {

StoryStep Step(Game& game, const SceneRecord& scene)
{
    StoryStep step;
    step.scene = scene;
    if (Game::staticData.cg) {
        for (const SceneRecord& cg : *Game::staticData.cg) {
            if (game.CheckSceneInScene(cg, scene))
                step.cgUnlocked.push_back(cg.uuid.value_or(""));
        }
    }
    return step;
}

} // namespace

std::vector<StoryStep> WalkStory(Game& game, size_t limit)
{
    std::vector<StoryStep> steps;
    SceneRecord start;
    start.seq = -1;
    SceneRecord current = game.NextScene(start, true);
    while (IsNotBlank(current.uuid) && steps.size() < limit) {
        StoryStep step = Step(game, current);
        if (IsBranching(current) && Game::staticData.scenes) {
            std::vector<const SceneRecord*> branches;
            for (const SceneRecord& scene : *Game::staticData.scenes) {
                if (scene.parent_uuid == current.uuid && IsNotBlank(scene.uuid))
                    branches.push_back(&scene);
            }
            std::stable_sort(branches.begin(), branches.end(),
                             [](const SceneRecord* a, const SceneRecord* b) { return a->seq < b->seq; });
            for (const SceneRecord* branch : branches) {
                StoryStep::Branch walked;
                walked.branch = *branch;
                SceneRecord inside = branch->type == "folder" ? game.NextScene(*branch, true) : *branch;
                while (IsNotBlank(inside.uuid) && walked.scenes.size() < limit &&
                       (inside.uuid == branch->uuid || game.CheckSceneInScene(*branch, inside))) {
                    walked.scenes.push_back(Step(game, inside));
                    inside = game.NextScene(inside, true);
                }
                walked.continuesAt = std::move(inside);
                step.branches.push_back(std::move(walked));
            }
        }
        current = game.NextScene(current, true);
        steps.push_back(std::move(step));
    }
    return steps;
}

namespace {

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
