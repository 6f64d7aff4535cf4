#pragma once
// The keyboard trigger of one binding, run every frame from the scene's keyboard callbacks: "all"
// (a combination, once per press: on the frame the last key goes down, or for release bindings on
// the frame the last held key goes up), "any" (any of the keys going down) and "sequential" (the
// keys going down in order; other keys in between do not reset it). "partial" and every other type
// never fire. Key names are the input system's lower-case names; a name it does not know is never
// held nor pressed.
#include "Render/Structs/Game/Element.h"

#include <functional>
#include <string>
#include <vector>

namespace Render::Scenes::Jobs {

class KeyboardConfigHandler {
public:
    using Trigger = std::function<void()>;
    using PressingChanged = std::function<void(bool)>;

    void ProcessKeyboardConfig(const Structs::Game::KeyboardConfig& config, bool isKeyUp, const Trigger& trigger,
                               const PressingChanged& pressingChanged);
    void HandleAllKeys(const std::vector<std::string>& keys, bool isKeyUp, const Trigger& trigger,
                       const PressingChanged& pressingChanged);
    void HandleAnyKey(const std::vector<std::string>& keys, const Trigger& trigger);
    void HandleSequentialKeys(const std::vector<std::string>& keys, const Trigger& trigger);
    void HandlePartialKeys() {}
    // Codes below 323 or from 330 on (323 to 329 are the mouse buttons).
    [[nodiscard]] static bool IsKeyboardKey(int keyCode) { return keyCode < 323 || keyCode >= 330; }

private:
    // The config's keys lower-cased (kept while the config's keys stay the same).
    const std::vector<std::string>& LoweredKeys(const std::vector<std::string>& keys);

    bool _allKeysPressed = false;
    bool _allKeysPressedLastFrame = false;
    int _sequentialKeyIndex = 0;
    const std::vector<std::string>* m_sourceAddress = nullptr;
    std::vector<std::string> m_sourceKeys;
    std::vector<std::string> m_loweredKeys;
};

} // namespace Render::Scenes::Jobs
