/*
 * Filters the archive list into copies, so changing the result leaves `list` untouched.
 */
#include "Render/Structs/Game/Build.h"

namespace Render::Structs::Game {

std::vector<Build::BuildAbListObj> Build::BuildAb::GetFilteredList() const
{
    std::vector<BuildAbListObj> result;
    if (!list)
        return result;
    for (const BuildAbListObj& entry : *list) {
        // An entry without a key passes, since an unset text differs from "main".
        if (entry.key != "main")
            result.push_back(entry);
    }
    return result;
}

} // namespace Render::Structs::Game
