#pragma once
#include "Render/Structs/Game/Types.h"

namespace Render::Structs::Game {

// The store entry of the game (key `store` of `Root`).
struct Store {
    int id = 0;
    Text uuid;
    Text game_pack_type;
};

} // namespace Render::Structs::Game
