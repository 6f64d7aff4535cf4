/*
 * Translates between key names and KeyCode values in both directions through one name table, which
 * is built on first use and shared by the lookups. KeyCodesFromName searches that table by name,
 * while KeyName scans it for a value. Mouse buttons occupy a code range of their own, which
 * MouseButtonKey computes and IsKeyboardKey excludes.
 */
#include "Platform/Input/KeyCode.h"

#include <array>
#include <map>
#include <utility>

namespace Platform::Input {

namespace {

struct NamedKey {
    std::string_view name;
    KeyCode code;
};

// Keys whose names do not follow from their codes; NameTable adds letters, digits, punctuation,
// function keys and mouse buttons by loop.
constexpr std::array kNamedKeys{
    NamedKey{"backspace", KeyCode::Backspace}, NamedKey{"tab", KeyCode::Tab},
    NamedKey{"clear", KeyCode::Clear}, NamedKey{"return", KeyCode::Return},
    NamedKey{"pause", KeyCode::Pause}, NamedKey{"escape", KeyCode::Escape},
    NamedKey{"space", KeyCode::Space}, NamedKey{"delete", KeyCode::Delete},
    NamedKey{"[.]", KeyCode::KeypadPeriod}, NamedKey{"[/]", KeyCode::KeypadDivide},
    NamedKey{"[*]", KeyCode::KeypadMultiply}, NamedKey{"[-]", KeyCode::KeypadMinus},
    NamedKey{"[+]", KeyCode::KeypadPlus}, NamedKey{"[enter]", KeyCode::KeypadEnter},
    NamedKey{"[=]", KeyCode::KeypadEquals}, NamedKey{"up", KeyCode::Up},
    NamedKey{"down", KeyCode::Down}, NamedKey{"right", KeyCode::Right},
    NamedKey{"left", KeyCode::Left}, NamedKey{"insert", KeyCode::Insert},
    NamedKey{"home", KeyCode::Home}, NamedKey{"end", KeyCode::End},
    NamedKey{"page up", KeyCode::PageUp}, NamedKey{"page down", KeyCode::PageDown},
    NamedKey{"numlock", KeyCode::Numlock}, NamedKey{"caps lock", KeyCode::CapsLock},
    NamedKey{"scroll lock", KeyCode::ScrollLock}, NamedKey{"right shift", KeyCode::RightShift},
    NamedKey{"left shift", KeyCode::LeftShift}, NamedKey{"right ctrl", KeyCode::RightControl},
    NamedKey{"left ctrl", KeyCode::LeftControl}, NamedKey{"right alt", KeyCode::RightAlt},
    NamedKey{"left alt", KeyCode::LeftAlt},
};

const std::map<std::string, KeyCode, std::less<>>& NameTable()
{
    // Built once, on the first call, and constant afterwards. The std::less<> comparator lets find
    // take a string_view without building a std::string.
    static const auto table = [] {
        std::map<std::string, KeyCode, std::less<>> t;
        for (const auto& key : kNamedKeys) t.emplace(std::string(key.name), key.code);
        for (char c = 'a'; c <= 'z'; ++c) t.emplace(std::string(1, c), static_cast<KeyCode>(c));
        for (char c = '0'; c <= '9'; ++c) {
            t.emplace(std::string(1, c), static_cast<KeyCode>(c));
            // Keypad digits are offsets from Keypad0: '7' gives 256 + 7 = 263 under the name
            // "[7]".
            t.emplace("[" + std::string(1, c) + "]", static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (c - '0')));
        }
        for (char c : std::string_view("!\"#$&'()*+,-./:;<=>?@[\\]^_`"))
            t.emplace(std::string(1, c), static_cast<KeyCode>(c));
        // F1 is 282, so "f5" becomes 282 + 5 - 1 = 286; this relies on F1 to F15 being
        // consecutive.
        for (int i = 1; i <= 15; ++i)
            t.emplace("f" + std::to_string(i), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i - 1));
        for (int i = 0; i <= 6; ++i) t.emplace("mouse " + std::to_string(i), MouseButtonKey(i));
        return t;
    }();
    return table;
}

}  // namespace

KeyCode MouseButtonKey(int button)
{
    if (button < 0 || button > 6) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

bool IsKeyboardKey(KeyCode code)
{
    const int value = static_cast<int>(code);
    return value < 323 || value >= 330;
}

std::vector<KeyCode> KeyCodesFromName(std::string_view name)
{
    // "enter" is handled before the table because it stands for two keys; having no entry there,
    // it is never returned by KeyName.
    if (name == "enter") return {KeyCode::Return, KeyCode::KeypadEnter};
    const auto& table = NameTable();
    const auto it = table.find(name);
    if (it == table.end()) return {};
    return {it->second};
}

std::string KeyName(KeyCode code)
{
    // The table is ordered by name, so finding a code takes a linear scan.
    for (const auto& [name, value] : NameTable())
        if (value == code) return name;
    return {};
}

}  // namespace Platform::Input
