#pragma once
#include "Render/Models/AbstractBaseScene.h"

namespace Render::Models {

// The model of a scene of the story; cached and addressed by its uuid.
class Scene : public AbstractBaseScene {
public:
    explicit Scene(const SceneRecord& record) : AbstractBaseScene(record) {}
};

} // namespace Render::Models
