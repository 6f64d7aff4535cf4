#pragma once
// AND, OR, NOT, IF, TRUE and FALSE. AND, OR and IF evaluate only the arguments they need.
namespace Numora {

class Numora;

class Logical {
public:
    static void Register(Numora& engine);
};

} // namespace Numora
