// gamewalk: loads a game description and prints its scenes in story order: every scene the player
// shows one after another, where each branch of an "options" or "if" scene leads, and the CG
// entry each scene unlocks. Warnings about the description go to standard error.
#include "Render/Models/Game.h"
#include "Render/Structs/RecordJson.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gamewalk path/to/game.json\n");
        return 2;
    }
    auto root = Render::Structs::ReadRootFile(argv[1]);
    if (!root)
        return 1;
    Render::Models::Game game(std::move(*root));
    const std::string story = Render::Models::FormatStory(Render::Models::WalkStory(game));
    std::fwrite(story.data(), 1, story.size(), stdout);
    game.Destroy();
    return 0;
}
