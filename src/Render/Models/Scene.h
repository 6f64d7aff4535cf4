#pragma once
#include "Render/Models/AbstractBaseScene.h"

namespace Render::Models {

// The model of a scene of the story; cached and addressed by its uuid.
class Scene : public AbstractBaseScene {
public:
    explicit Scene(const SceneRecord& record) : AbstractBaseScene(record) {}

    // ---- conditions and branch choice (SceneConditions.cpp); no state ----
    using JsonMap = Structs::Game::JsonMap;
    // One condition: the operands are templates evaluated with the parameters (may be null).
    [[nodiscard]] static bool ConditionObjParse(const Structs::Game::JsonValue& a, const Structs::Game::JsonValue& b,
                                                const Structs::Game::Text& op, const JsonMap* parameters);
    // The `to` of the first branch that holds, of the first job that has an `ifs` list (an empty
    // one too), else that job's `else.to`; nothing without such a job.
    [[nodiscard]] static Structs::Game::Text RunSceneIfJobs(const std::vector<JobRecord>& jobs, const JsonMap* parameters);
    [[nodiscard]] static Structs::Game::Text RunSceneIfJobs(const List<JobRecord>& jobs, const JsonMap* parameters);
    // The `jobs` of the first branch that holds, of the first job with a non-empty `ifs` list, else
    // that job's `else.jobs`; nothing without such a job.
    [[nodiscard]] static List<JobRecord> RunIfJobs(const std::vector<JobRecord>& jobs, const JsonMap* parameters);
    [[nodiscard]] static List<JobRecord> RunIfJobs(const List<JobRecord>& jobs, const JsonMap* parameters);
};

} // namespace Render::Models
