/*
 * Turns an effect name into a new effect object by putting the name in lower case and scanning a
 * fixed table that pairs each class name with a function constructing that class.
 */
#include "Render/Components/Effects/EffectFactory.h"

#include "Render/Components/Effects/TweenEffects.h"
#include "Render/Components/Effects/TypeWriters.h"
#include "Render/Structs/Game/Types.h"

#include <array>
#include <utility>

namespace Render::Components::Effects {

namespace {

// Each instantiation has the same signature, so one table can hold makers for different classes.
template <class T>
std::shared_ptr<IEffect> Make()
{
    return std::make_shared<T>();
}

using Maker = std::shared_ptr<IEffect> (*)();

// Class names in lower case.
constexpr std::array<std::pair<std::string_view, Maker>, 9> Classes {{
    {"fadein", &Make<FadeIn>},
    {"fadeout", &Make<FadeOut>},
    {"move", &Make<Move>},
    {"rotate", &Make<Rotate>},
    {"scale", &Make<Scale>},
    {"shake", &Make<Shake>},
    {"typewriter1", &Make<TypeWriter1>},
    {"typewriter", &Make<TypeWriter>},
    {"typewriter2", &Make<TypeWriter2>},
}};

} // namespace

std::shared_ptr<IEffect> EffectFactory::Get(std::string_view effectName)
{
    // The comparison is exact, so a table key containing a capital letter could never match.
    const std::string name = Structs::Game::ToLowerAscii(effectName);
    for (const auto& [className, make] : Classes)
        if (className == name)
            return make();
    return nullptr;
}

} // namespace Render::Components::Effects
