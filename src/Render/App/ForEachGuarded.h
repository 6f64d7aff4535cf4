#pragma once
// Walks a snapshot of a list of the director's (scenes, plugins, audio objects), so that what an
// action adds or removes does not disturb the walk; an action that throws is logged with `what`
// and the walk goes on with the next member.
#include "Render/LogLog.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Render {

template <class Each>
void ForEachGuarded(const std::vector<std::shared_ptr<Each>>& list, const char* what,
                    const std::function<void(Each&)>& action)
{
    for (const std::shared_ptr<Each>& item : std::vector(list)) {
        if (!item)
            continue;
        try {
            action(*item);
        } catch (const std::exception& error) {
            LogLog::Error(std::string(what) + " failed: " + error.what());
        } catch (...) {
            LogLog::Error(std::string(what) + " failed: unknown error");
        }
    }
}

} // namespace Render
