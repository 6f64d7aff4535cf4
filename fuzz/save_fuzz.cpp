// libFuzzer target over the save file: the input is the whole "-sys" file as the player finds it in
// its data folder (byte-order mark, JSON of tables and rows). It is read through the store, and the
// save slots, the global save and the CG table are looked up and loaded back into the game
// database, as the start-up and the load menu do. A file that does not read is set aside by design;
// a crash, a sanitizer report or a hang is a fault.
#include "FuzzCommon.h"

#include "Render/Database/LocalDb.h"
#include "Render/Models/Db.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/OneShotTimer.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using Render::Database::LocalDb;
using Render::Models::Db;

namespace {

std::filesystem::path g_folder;
Render::Models::Db::Schema g_schema;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::SilenceConsole();
    g_folder = std::filesystem::temp_directory_path() / ("storyplayer-save-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_folder);
    static Platform::ManualTimerSource timers;
    Db::SetTimerSource(timers);
    Db::SetMainThreadInvoker([](std::function<void()>) {});
    auto root = Render::Structs::ReadRoot(R"({"db": {
        "base": {"items": {"properties": {"gold": {"type": "integer"}, "name": {"type": "string"}}},
                 "default": [{"id": 1, "gold": 10, "name": "Alice"}]},
        "achievements": {"keepAlive": true, "items": {"properties": {"done": {"type": "integer"}}},
                         "default": [{"id": 1, "done": 0}]}}})",
                                          "fuzz");
    g_schema = *root->db;
    std::atexit([] { std::filesystem::remove_all(g_folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LocalDb::Reset();
    LocalDb::SetPersistentDataPath(g_folder);
    LocalDb::Init("fuzz");
    std::filesystem::remove_all(g_folder);
    std::filesystem::create_directories(g_folder);
    std::ofstream(LocalDb::Singleton().FilePath("sys"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Db::Reset();
    Db::Install(g_schema, true);
    for (const char* key : {"1", "2", "global", "auto"}) {
        if (auto save = Db::GetSaveByKey(key))
            (void)save->dump();
        (void)Db::Load(key);
    }
    (void)Db::Get("gold");
    (void)Db::GetCGByUUID("cg-1");
    return 0;
}
