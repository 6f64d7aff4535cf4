/*
 * Shares one parsed tree among callers that ask for the same text while any of them still holds
 * it.
 */
#include "Numora/ExpressionCache.h"

#include "Numora/Numora.h"

namespace Numora {

std::shared_ptr<Expression> ExpressionCache::GetOrParse(std::string_view text)
{
    std::string key(text);
    if (auto found = _dct.find(key); found != _dct.end())
        if (std::shared_ptr<Expression> tree = found->second.lock())
            return tree;
    // The counter moves only on misses with over 100 entries, and the old count is tested, so the
    // 102nd such miss sweeps.
    if (_dct.size() > 100 && _hitCount++ > 100) {
        bool removed = true;
        while (removed) {
            removed = false;
            for (auto entry = _dct.begin(); entry != _dct.end();) {
                if (entry->second.expired()) {
                    entry = _dct.erase(entry);
                    removed = true;
                } else {
                    ++entry;
                }
            }
        }
        _hitCount = 0;
    }
    std::shared_ptr<Expression> tree = _ce.Parse(text);
    _dct[std::move(key)] = tree;
    return tree;
}

} // namespace Numora
