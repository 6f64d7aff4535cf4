#pragma once
// Where the runtime reaches the template language and the branch conditions of the game-data layer.
//
// FIXME: these forward to the template evaluator and the condition evaluator once they are linked
// in (the template layer installs its functions here). Until then a text is used as written, a
// "scene" condition list takes its `else.to`, and a condition job its `else.jobs`.
#include "Render/Structs/Game/Element.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Render::Scenes::Helpers {

struct TemplateBridge {
    using JsonMap = Structs::Game::JsonMap;
    using Job = Structs::Game::Job;
    using StringlizeFunction = std::function<std::string(const std::string& text, const JsonMap* props, bool translate)>;
    using SceneIfFunction = std::function<std::optional<std::string>(const std::vector<Job>& records, const JsonMap* props)>;
    using IfJobsFunction = std::function<std::vector<Job>(const Job& record, const JsonMap* props)>;

    static inline StringlizeFunction stringlize;
    static inline SceneIfFunction runSceneIfJobs;
    static inline IfJobsFunction runIfJobs;

    [[nodiscard]] static std::string Stringlize(const std::string& text, const JsonMap* props, bool translate = false)
    {
        return stringlize ? stringlize(text, props, translate) : text;
    }
    // The target of the first branch that holds, else the `else.to`; none when neither.
    [[nodiscard]] static std::optional<std::string> RunSceneIfJobs(const std::vector<Job>& records, const JsonMap* props)
    {
        if (runSceneIfJobs)
            return runSceneIfJobs(records, props);
        if (!records.empty() && Structs::Game::IsNotBlank(records.front().elseObj.to))
            return records.front().elseObj.to;
        return std::nullopt;
    }
    // The jobs of the branch that holds, else the `else.jobs`.
    [[nodiscard]] static std::vector<Job> RunIfJobs(const Job& record, const JsonMap* props)
    {
        if (runIfJobs)
            return runIfJobs(record, props);
        return record.elseObj.jobs.value_or(std::vector<Job> {});
    }
};

} // namespace Render::Scenes::Helpers
