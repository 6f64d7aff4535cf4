#pragma once
// One event of an input adapter: listeners run in the order they were added, over a snapshot (a
// listener may add or remove listeners, or destroy the element). A listener added under a key
// replaces the one added earlier under the same key, in its place, so a binding made again is not
// stacked. A listener that throws is logged and the others still run.
#include "Platform/Core/Guard.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Render::Components::EventHandlers {

template <typename... Args>
class AdapterEvent {
public:
    using Function = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    // Adds a listener; an empty function is ignored (returns 0).
    ListenerId Add(Function function) { return Add(std::string(), std::move(function)); }
    // Adds under a key; an empty key adds a new entry. A present entry of the key is replaced.
    ListenerId Add(const std::string& key, Function function)
    {
        if (!function)
            return 0;
        const ListenerId id = ++m_lastId;
        if (!key.empty())
            for (Entry& entry : m_entries)
                if (entry.key == key) {
                    entry = {id, key, std::move(function)};
                    return id;
                }
        m_entries.push_back({id, key, std::move(function)});
        return id;
    }
    bool Remove(ListenerId id)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->id == id) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    // Every listener is replaced by the one shared listener that does nothing.
    void ClearToNothing()
    {
        m_entries.clear();
        m_entries.push_back({++m_lastId, std::string(), Nothing()});
    }
    [[nodiscard]] std::size_t Count() const { return m_entries.size(); }
    [[nodiscard]] bool Empty() const { return m_entries.empty(); }

    // Raised only when there is a listener.
    void Invoke(Args... args) const
    {
        if (m_entries.empty())
            return;
        const std::vector<Entry> snapshot = m_entries;
        for (const Entry& entry : snapshot)
            Platform::Guarded("An element input listener", [&] { entry.function(args...); });
    }

private:
    struct Entry {
        ListenerId id = 0;
        std::string key;
        Function function;
    };
    static const Function& Nothing()
    {
        static const Function nothing = [](Args...) {};
        return nothing;
    }
    std::vector<Entry> m_entries;
    ListenerId m_lastId = 0;
};

} // namespace Render::Components::EventHandlers
