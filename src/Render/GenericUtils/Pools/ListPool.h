#pragma once
#include "Render/GenericUtils/Pools/PoolBase.h"

#include <deque>

namespace Render::GenericUtils::Pools {

// Hands out the most recently recycled item first (last in, first out).
template <class T>
class ListPool : public PoolBase<T, std::deque<T>, false> {
public:
    ListPool() = default;
    // Starts with `amount` items, made on the pool's first use.
    explicit ListPool(size_t amount)
        : PoolBase<T, std::deque<T>, false>(amount)
    {
    }
};

} // namespace Render::GenericUtils::Pools
