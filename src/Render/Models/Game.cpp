#include "Render/Models/Game.h"

#include "Render/LogLog.h"

#include <algorithm>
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
    std::vector<std::pair<std::string, bool>> visited;
    const SceneRecord* next = Next(scene, runFolder, visited);
    return next ? *next : SceneRecord{};
}

const SceneRecord* Game::Next(const SceneRecord& scene, bool runFolder,
                              std::vector<std::pair<std::string, bool>>& visited)
{
    const bool enter = runFolder && scene.type == "folder";

    // The walk is deterministic: coming back to the same step means the parent chain loops.
    std::pair<std::string, bool> step{scene.uuid.value_or(""), enter};
    if (std::find(visited.begin(), visited.end(), step) != visited.end()) {
        LogLog::Error(fmt::format("NextScene: the scene tree loops at scene {0}", step.first));
        return nullptr;
    }
    visited.push_back(std::move(step));

    // A branch of an "options" or "if" scene that ends, a plain scene as well as a folder,
    // continues after the whole branching scene, not with the next branch.
    if (!enter && IsNotBlank(scene.parent_uuid) && staticData.scenes) {
        auto parent = std::find_if(staticData.scenes->begin(), staticData.scenes->end(),
                                   [&](const SceneRecord& s) { return s.uuid == scene.parent_uuid; });
        if (parent != staticData.scenes->end() && IsBranching(*parent))
            return Next(*parent, true, visited);
    }

    const Structs::Game::Text& wantedParent = enter ? scene.uuid : scene.parent_uuid;
    const int wantedSeq = enter ? 0 : scene.seq + 1;

    if (staticData.scenes) {
        for (const SceneRecord& candidate : *staticData.scenes) {
            if (candidate.seq != wantedSeq || !SameParent(candidate.parent_uuid, wantedParent))
                continue;
            if (!IsNotBlank(candidate.uuid))
                break;
            if (candidate.type == "folder") {
                LogLog::Debug("NextScene Skip Folder");
                return Next(candidate, true, visited);
            }
            return &candidate;
        }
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
    if (!grandparent || !IsNotBlank(grandparent->uuid) || !IsBranching(*grandparent))
        return Next(*folder, false, visited);
    return Next(*grandparent, true, visited);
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
    std::vector<std::string> path;
    return Below(*top.uuid, *scene.uuid, path);
}

bool Game::Below(const std::string& top, const std::string& scene, std::vector<std::string>& path)
{
    const auto key = std::make_pair(top, scene);
    if (auto cached = descendantCache.find(key); cached != descendantCache.end())
        return cached->second;
    if (std::find(path.begin(), path.end(), top) != path.end()) {
        LogLog::Error(fmt::format("CheckSceneInScene: the scene tree loops at scene {0}", top));
        return false;
    }
    path.push_back(top);
    bool below = false;
    const std::vector<std::string> children = Children(top);
    for (const std::string& child : children) {
        if (child == scene || (!Structs::Game::IsBlank(child) && Below(child, scene, path))) {
            below = true;
            break;
        }
    }
    path.pop_back();
    descendantCache[key] = below;
    return below;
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
