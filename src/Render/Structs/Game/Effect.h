#pragma once
#include "Render/Structs/Game/Types.h"

namespace Render::Structs::Game {

// Tween targets of an effect; texts, templates allowed; `x` and `y` may end in "%".
struct EffectTweenConfigProps {
    Text x;
    Text y;
    Text scaleX;
    Text scaleY;
    Text zoom;
    Text angle;
    Text alpha;
};

struct EffectTweenConfig {
    Text delay;       // ms
    Text duration;    // ms
    Text repeat;      // integer; negative repeats forever
    Text repeatDelay; // ms
    Text yoyo;        // flag
    EffectTweenConfigProps props;
};

// An effect of an element, of a scene, of a "sceneTransition" job or of an effect pack.
struct Effect {
    Text _cid;
    Text type; // "animate", "pack"; other words are ignored
    Text name;
    Text renderOnTemplatePath;
    Text forString; // key "for": the effect name
    EffectTweenConfig tweenConfig;
    Text intensity;
    Text scale;
    Text flashColor;
    Text dryrun;
    Text fromAlpha;
    Text toAlpha;
    Text action;
    Text key;
    std::optional<JsonMap> paramsObj; // key "params"

    // A copy with its own params (value semantics make every copy deep).
    [[nodiscard]] static Effect DeepClone(const Effect& effect) { return effect; }
};

} // namespace Render::Structs::Game
