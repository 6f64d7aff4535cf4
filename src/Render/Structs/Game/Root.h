#pragma once
// The whole game description "game.json". Reading and writing: Render/Structs/RecordJson.h.
#include "Render/Structs/Game/App.h"
#include "Render/Structs/Game/Build.h"
#include "Render/Structs/Game/DbSchema.h"
#include "Render/Structs/Game/Material.h"
#include "Render/Structs/Game/Scene.h"
#include "Render/Structs/Game/Store.h"

namespace Render::Structs::Game {

struct Root {
    App app;
    List<Scene> scenes;   // every scene and folder, flat; the tree comes from parent_uuid and seq
    List<Scene> cg;       // CG gallery entries in gallery order
    List<Component> components;
    Map<DbSchema> db;     // tables of the game database by name
    List<Scene> plugins;  // overlay scenes, found by id
    List<AppMaterial> appMaterials;
    Store store;
    Build build;
    Text dataVersion;
};

} // namespace Render::Structs::Game
