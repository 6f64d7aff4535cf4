#pragma once
#include "Render/GenericUtils/Pools/PoolBase.h"

#include <deque>

namespace Render::GenericUtils::Pools {

// Hands out the item that has been idle longest (first in, first out).
template <class T>
class QueuePool : public PoolBase<T, std::deque<T>, true> {
public:
    QueuePool() = default;
    // Starts with `amount` items, made on the pool's first use.
    explicit QueuePool(size_t amount)
        : PoolBase<T, std::deque<T>, true>(amount)
    {
    }
};

} // namespace Render::GenericUtils::Pools
