#pragma once
// The shared machinery of ListPool and QueuePool: the idle items, the lock, the refill, the
// refused recycles and the hooks.
//
// A derived pool supplies the item factory CreateItem() and may override the hooks OnCreate,
// OnGet and OnRecycle, which run inside the pool's lock. The lock is re-entrant, so a hook may call
// the pool. A pool asked to start with some items makes them on its first use, not in its
// constructor, because a constructor cannot reach the derived pool's factory and hooks yet.
#include "Render/GenericUtils/Pools/IPool.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace Render::GenericUtils::Pools {

template <class T, class Container, bool FirstInFirstOut>
class PoolBase : public IPool<T> {
public:
    // Items made when the pool is empty and an item is asked for.
    static constexpr size_t RefillCount = 8;

    T Create() override { return CreateItem(); }

    // Makes `amount` items, each stored and then announced with OnCreate.
    void Create(size_t amount)
    {
        std::lock_guard guard(m_lock);
        FillPending();
        Fill(amount);
    }

    T Get() override
    {
        std::lock_guard guard(m_lock);
        FillPending();
        if (m_items.empty())
            Fill(RefillCount);
        T item = std::move(FirstInFirstOut ? m_items.front() : m_items.back());
        if constexpr (FirstInFirstOut)
            m_items.pop_front();
        else
            m_items.pop_back();
        OnGet(item);
        return item;
    }

    // Refuses (with an error line) an item that is already idle here, and a null item.
    void Recycle(T item) override
    {
        std::lock_guard guard(m_lock);
        FillPending();
        if constexpr (requires { item == nullptr; }) {
            if (item == nullptr) {
                Platform::Console::Error("Null item in pool.");
                return;
            }
        }
        if (std::find(m_items.begin(), m_items.end(), item) != m_items.end()) {
            Platform::Console::Error("Duplicate item in pool.");
            return;
        }
        m_items.push_back(std::move(item));
        OnRecycle(m_items.back());
    }

    size_t UsableCount() override
    {
        std::lock_guard guard(m_lock);
        FillPending();
        return m_items.size();
    }

    std::any CreateObject() override { return std::any(Create()); }
    std::any GetObject() override { return std::any(Get()); }
    void RecycleObject(const std::any& item) override
    {
        if (item.type() == typeid(T))
            Recycle(std::any_cast<const T&>(item));
    }

protected:
    PoolBase() = default;
    explicit PoolBase(size_t amount)
        : m_pendingFill(amount)
    {
    }

    // The item factory: one new item.
    virtual T CreateItem() = 0;
    virtual void OnCreate(T& item) { (void)item; }
    virtual void OnGet(T& item) { (void)item; }
    virtual void OnRecycle(T& item) { (void)item; }

    // The idle items, oldest first; only under Lock().
    Container& Items() { return m_items; }
    std::recursive_mutex& Lock() { return m_lock; }

private:
    std::recursive_mutex m_lock;
    Container m_items;
    size_t m_pendingFill = 0;

    void Fill(size_t amount)
    {
        for (size_t i = 0; i < amount; ++i) {
            m_items.push_back(CreateItem());
            OnCreate(m_items.back());
        }
    }
    void FillPending()
    {
        size_t amount = std::exchange(m_pendingFill, 0);
        Fill(amount);
    }
};

} // namespace Render::GenericUtils::Pools
