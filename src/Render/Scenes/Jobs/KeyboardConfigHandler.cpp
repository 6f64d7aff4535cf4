/*
 * Checks one binding's keys against the current input object and calls the trigger when the
 * pattern named by the config's type is met. ProcessKeyboardConfig lower-cases the keys and hands
 * them to one handler. The combination flag and the sequence index live on between calls, so each
 * binding needs its own handler object, run once a frame.
 */
#include "Render/Scenes/Jobs/KeyboardConfigHandler.h"

#include "Platform/Input/Input.h"

#include <algorithm>
#include <cctype>

namespace Render::Scenes::Jobs {

namespace {

// Without an input object no key counts as held, so a combination that was pressed is then taken
// as released.
bool Held(const Platform::Input::Input* input, const std::string& name) { return input && input->IsHeld(name); }

bool WentDown(const Platform::Input::Input* input, const std::string& name) { return input && input->WentDown(name); }

} // namespace

const std::vector<std::string>& KeyboardConfigHandler::LoweredKeys(const std::vector<std::string>& keys)
{
    // A binding passes its own record's keys every frame: the same list is recognised by its place
    // first, and compared only when it is another one.
    const bool sameList = &keys == m_sourceAddress && keys.size() == m_loweredKeys.size();
    // The address is only compared, never read through, so the list may be gone by the next call.
    m_sourceAddress = &keys;
    if (!sameList && (keys != m_sourceKeys || keys.size() != m_loweredKeys.size())) {
        m_sourceKeys = keys;
        m_loweredKeys = keys;
        for (std::string& key : m_loweredKeys)
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return m_loweredKeys;
}

void KeyboardConfigHandler::ProcessKeyboardConfig(const Structs::Game::KeyboardConfig& config, bool isKeyUp,
                                                  const Trigger& trigger, const PressingChanged& pressingChanged)
{
    if (!Structs::Game::IsNotBlank(config.type))
        return;
    // Static, so a config without keys passes the same address every frame and LoweredKeys
    // recognises it.
    static const std::vector<std::string> none;
    const std::vector<std::string>& keys = LoweredKeys(config.keys ? *config.keys : none);
    const std::string& type = *config.type;
    if (type == "all")
        HandleAllKeys(keys, isKeyUp, trigger, pressingChanged);
    else if (type == "any")
        HandleAnyKey(keys, trigger);
    else if (type == "partial")
        HandlePartialKeys();
    else if (type == "sequential")
        HandleSequentialKeys(keys, trigger);
}

void KeyboardConfigHandler::HandleAllKeys(const std::vector<std::string>& keys, bool isKeyUp, const Trigger& trigger,
                                          const PressingChanged& pressingChanged)
{
    const Platform::Input::Input* input = Platform::Input::Input::Current();
    // An empty list starts as not held; otherwise a combination without keys would fire at once.
    bool allHeld = !keys.empty();
    bool noneHeld = true;
    for (const std::string& key : keys) {
        const bool held = Held(input, key);
        allHeld = allHeld && held;
        noneHeld = noneHeld && !held;
    }
    // The flag flips only at the two extremes. With "ctrl" and "s": both down sets it; letting go
    // of "s" and pressing it again changes nothing, as "ctrl" is still held; both up clears it.
    if (allHeld && !_allKeysPressed) {
        _allKeysPressed = true;
        // A release binding leaves before the report below, so pressingChanged(true) comes with
        // the next call, if a key is still held then.
        if (isKeyUp)
            return;
        if (trigger)
            trigger();
    } else if (noneHeld && _allKeysPressed) {
        _allKeysPressed = false;
        if (isKeyUp && trigger)
            trigger();
    }
    // Compared with the last reported state, so a held combination is reported once and not every
    // frame.
    if (_allKeysPressed != _allKeysPressedLastFrame) {
        if (pressingChanged)
            pressingChanged(_allKeysPressed);
        _allKeysPressedLastFrame = _allKeysPressed;
    }
}

void KeyboardConfigHandler::HandleAnyKey(const std::vector<std::string>& keys, const Trigger& trigger)
{
    const Platform::Input::Input* input = Platform::Input::Input::Current();
    for (const std::string& key : keys)
        if (WentDown(input, key)) {
            if (trigger)
                trigger();
            // Two keys going down in the same frame fire the trigger once.
            return;
        }
}

void KeyboardConfigHandler::HandleSequentialKeys(const std::vector<std::string>& keys, const Trigger& trigger)
{
    const Platform::Input::Input* input = Platform::Input::Input::Current();
    const int count = static_cast<int>(keys.size());
    // One step at most per call. With "a", "b": "a" moves the index to 1, "x" leaves it there, "b"
    // moves it to 2, which fires and starts again at 0.
    if (_sequentialKeyIndex < count && WentDown(input, keys[static_cast<size_t>(_sequentialKeyIndex)]))
        ++_sequentialKeyIndex;
    if (count > 0 && _sequentialKeyIndex >= count) {
        _sequentialKeyIndex = 0;
        if (trigger)
            trigger();
    }
}

} // namespace Render::Scenes::Jobs
