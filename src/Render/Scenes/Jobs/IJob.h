#pragma once
#include "Render/Structs/Game/Element.h"

#include "Platform/Core/Task.h"

#include <memory>

namespace Render::Scenes {
class ZoScene;
}

namespace Render::Scenes::Jobs {

// A runnable job made from a job record.
class IJob {
public:
    virtual ~IJob() = default;
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void SetConfig(const Structs::Game::Job& job) = 0;
    // The job's work, at once.
    virtual void Execute(ZoScene& scene) = 0;
    // Runs the job now or later; finishes when the caller may go on.
    virtual Platform::Task<void> ExecuteAsync(std::shared_ptr<ZoScene> scene) = 0;
};

} // namespace Render::Scenes::Jobs
