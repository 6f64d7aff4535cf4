// libFuzzer target over the game description: the input is a game.json text. It is read into the
// description's records and, when it reads, the story is walked in order (every scene, every branch,
// the CG entries each scene unlocks) and written out as the story listing. A description that does
// not read is the expected outcome of bad input; a crash, a sanitizer report or a hang is a fault.
#include "FuzzCommon.h"

#include "Render/Models/Game.h"
#include "Render/Structs/RecordJson.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto root = Render::Structs::ReadRoot(Fuzz::Text(data, size), "fuzz");
    if (!root)
        return 0;
    Render::Models::Game game(std::move(*root));
    auto steps = Render::Models::WalkStory(game, 200);
    (void)Render::Models::FormatStory(steps);
    game.Destroy();
    return 0;
}
