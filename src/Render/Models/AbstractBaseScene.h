#pragma once
// The run-time model of one scene or plugin: its own copy of the record, the default click job, the
// values a plugin was opened with, and the delegates through which a running scene reports to the
// director.
#include "Render/Structs/App/DispatchArgs.h"
#include "Render/Structs/Game/Scene.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Render::Models {

class AbstractBaseScene {
public:
    using SceneRecord = Structs::Game::Scene;
    using JobRecord = Structs::Game::Job;
    template <class T> using List = Structs::Game::List<T>;

    // The nine job lists of the life cycle, in order ("created_bind" is not one of them).
    static const std::vector<std::string> lifecycle;

    explicit AbstractBaseScene(const SceneRecord& record);
    virtual ~AbstractBaseScene() = default;

    // Gives a "default" scene without a default click job one in `mounted`.
    void Init();

    // The record's own fields (not copies).
    [[nodiscard]] const Structs::Game::Text& Id() const { return data.id; }
    [[nodiscard]] virtual const Structs::Game::Text& Uuid() const { return data.uuid; }
    [[nodiscard]] const Structs::Game::Text& Name() const { return data.name; }
    [[nodiscard]] const Structs::Game::Text& Type() const { return data.type; }
    [[nodiscard]] List<Structs::Game::Element>& Elements() { return data.elements; }
    [[nodiscard]] List<Structs::Game::Effect>& Effects() { return data.effects; }
    [[nodiscard]] Structs::Game::Map<Structs::Game::Prop>& Props() { return data.props; }
    [[nodiscard]] List<JobRecord>& Watch() { return data.watch; }
    [[nodiscard]] List<JobRecord>& BeforeCreate() { return data.before_create; }
    [[nodiscard]] List<JobRecord>& Created() { return data.created; }
    [[nodiscard]] List<JobRecord>& CreatedBind() { return data.created_bind; }
    [[nodiscard]] List<JobRecord>& BeforeMount() { return data.before_mount; }
    [[nodiscard]] List<JobRecord>& Mounted() { return data.mounted; }
    [[nodiscard]] List<JobRecord>& BeforeUpdate() { return data.before_update; }
    [[nodiscard]] List<JobRecord>& Updated() { return data.updated; }
    [[nodiscard]] List<JobRecord>& BeforeDestroy() { return data.before_destroy; }
    [[nodiscard]] List<JobRecord>& Destroyed() { return data.destroyed; }
    // The list of a life-cycle name ("created_bind" included); none for another name.
    [[nodiscard]] List<JobRecord>* LifecycleList(std::string_view name);

    // The model's own copy of the record.
    SceneRecord data;

    // Upward delegates, set by the director; one that is not set is not raised.
    // The parameters may be null ("no parameters"), which differs from an empty map.
    std::function<void(const std::string& pluginId, const JobRecord& job,
                       const std::optional<Structs::Game::JsonMap>& parameters)>
        RunPluginJob;
    std::function<void(const Structs::App::DispatchArgs& args)> Next;
    std::function<void(const std::string& cgKey)> CgPlayback;
    std::function<void(int resolutionType, int width, int height)> Screen;
    std::function<void(const std::string& action, const std::string& code)> Language;
    std::function<void()> Exit;
    std::function<void()> Error;

    // The values a plugin was opened with (null when it was opened without any), and the job that
    // opened it (its `t` translates the plugin's props); set by the director.
    std::optional<Structs::Game::JsonMap> Parameters;
    JobRecord Job;
};

} // namespace Render::Models
