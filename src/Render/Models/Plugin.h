#pragma once
#include "Render/Models/AbstractBaseScene.h"

namespace Render::Models {

// The model of a plugin (an overlay scene); cached and addressed by its id.
class Plugin : public AbstractBaseScene {
public:
    explicit Plugin(const SceneRecord& record) : AbstractBaseScene(record) {}

    [[nodiscard]] const Structs::Game::Text& Uuid() const override { return data.id; }
};

} // namespace Render::Models
