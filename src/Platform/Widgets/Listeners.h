#pragma once
// An event's listeners: called in the order they were added, over a snapshot (a listener may add
// or remove listeners, or destroy the widget). A listener that throws is logged and the others
// still run.
#include "Platform/Core/Guard.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Widgets {

using ListenerId = std::uint64_t;

template <typename... Args>
class Listeners {
public:
    using Function = std::function<void(Args...)>;

    ListenerId Add(Function function)
    {
        const ListenerId id = ++m_lastId;
        m_entries.push_back({id, std::move(function)});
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
    void Clear() { m_entries.clear(); }
    [[nodiscard]] std::size_t Count() const { return m_entries.size(); }
    [[nodiscard]] bool Empty() const { return m_entries.empty(); }

    void Invoke(Args... args) const
    {
        const auto snapshot = m_entries;
        for (const auto& entry : snapshot) {
            if (!entry.function) continue;
            Guarded("A widget listener", [&] { entry.function(args...); });
        }
    }

private:
    struct Entry {
        ListenerId id;
        Function function;
    };
    std::vector<Entry> m_entries;
    ListenerId m_lastId = 0;
};

}  // namespace Platform::Widgets
