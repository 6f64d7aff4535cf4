#pragma once
// Engine scenes: named builders of root nodes. Loading a scene destroys every root node that is not
// persistent and runs the scene's builder; it is a plain registry, not a file format.
#include <functional>
#include <string>
#include <string_view>

namespace Platform::Scene {

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registers (or replaces) the builder of a scene.
    static void Register(std::string name, Builder builder);
    [[nodiscard]] static bool IsRegistered(std::string_view name);
    // Loads a registered scene; an unknown name is an error line and changes nothing (false).
    static bool Load(std::string_view name);
    // The last scene loaded; empty before the first load.
    [[nodiscard]] static const std::string& ActiveSceneName();
    // Forgets every registered builder (tests).
    static void Clear();
};

}  // namespace Platform::Scene
