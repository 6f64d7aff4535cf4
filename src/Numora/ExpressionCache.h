#pragma once
// Parsed formulas by text, kept only as long as someone else holds their tree (weak references).
// Dead entries are pruned at most once per 100 misses, and only while more than 100 are held.
#include "Numora/Expression.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Numora {

class Numora;

class ExpressionCache {
public:
    explicit ExpressionCache(Numora& engine) : _ce(engine) {}
    // The live tree of the text, or a fresh parse that is remembered.
    [[nodiscard]] std::shared_ptr<Expression> GetOrParse(std::string_view text);
    [[nodiscard]] size_t Size() const { return _dct.size(); }

private:
    std::unordered_map<std::string, std::weak_ptr<Expression>> _dct;
    Numora& _ce;
    int _hitCount = 0;
};

} // namespace Numora
