#pragma once
#include "Render/Structs/App/DispatchPayload.h"

namespace Render::Structs::App {

// The director's scene-change actions; the director names it as its nested `DispatchAction`.
enum class DispatchAction { Init = 0, Next = 1, ExitCgPlayback = 2 };

// The scene-change message of the director.
struct DispatchArgs {
    DispatchAction action = DispatchAction::Init;
    DispatchPayload payload;

    DispatchArgs() = default;
    explicit DispatchArgs(DispatchAction action) : action(action) {}
    DispatchArgs(DispatchAction action, const DispatchPayload& payload) : action(action), payload(payload) {}
};

} // namespace Render::Structs::App
