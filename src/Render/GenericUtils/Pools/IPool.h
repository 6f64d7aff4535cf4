#pragma once
// Object pools keep made items for reuse. IPool<> is the untyped face that factories and managers
// hold (items as std::any); IPool<T> the typed one.
#include <any>
#include <cstddef>

namespace Render::GenericUtils::Pools {

template <class T = void>
class IPool;

template <>
class IPool<void> {
public:
    virtual ~IPool() = default;
    [[nodiscard]] virtual size_t UsableCount() = 0;
    // One new item from the item factory, not added to the pool.
    [[nodiscard]] virtual std::any CreateObject() = 0;
    [[nodiscard]] virtual std::any GetObject() = 0;
    // Hands the item to the typed Recycle when it holds the pool's item type; ignores it otherwise.
    virtual void RecycleObject(const std::any& item) = 0;
};

template <class T>
class IPool : public IPool<void> {
public:
    [[nodiscard]] virtual T Create() = 0;
    [[nodiscard]] virtual T Get() = 0;
    virtual void Recycle(T item) = 0;
};

} // namespace Render::GenericUtils::Pools
