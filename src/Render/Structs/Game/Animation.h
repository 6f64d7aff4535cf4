#pragma once
#include "Render/Structs/Game/Types.h"

namespace Render::Structs::Game {

struct AnimationSize {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct AnimationMeta {
    Text app;
    AnimationSize size;
    Text image;
    Text format;
    Text version;
};

struct AnimationFrame {
    AnimationSize frame;
    bool rotated = false;
    bool trimmed = false;
    AnimationSize sourceSize;
    AnimationSize spriteSourceSize;
};

// Frame sheet of a sprite-sheet animation (`Element::config`, `AppMaterialUploadMeta::config`).
struct Animation {
    AnimationMeta meta;
    Map<AnimationFrame> frames; // by frame name
};

} // namespace Render::Structs::Game
