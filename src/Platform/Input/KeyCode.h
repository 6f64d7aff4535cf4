#pragma once
// Key codes and key names.
//
// Codes: printable keys use their lower-case ASCII code ('a' is 97, '1' is 49, space 32); the other
// keys follow below; 323 to 329 are the mouse buttons 0 to 6, so a code below 323 or from 330 on is
// a keyboard key.
//
// Names are lower case: letters and digits as themselves ("a", "7"), punctuation as its character
// ("-", "[", ...), "space", "return", "enter" (Return or the keypad's Enter), "escape",
// "backspace", "tab", "delete", "insert", "home", "end", "page up", "page down", "up", "down",
// "left", "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
// "caps lock", "numlock", "scroll lock", "pause", "clear", "f1" to "f15", keypad keys "[0]" to
// "[9]", "[.]", "[/]", "[*]", "[-]", "[+]", "[=]", "[enter]", and "mouse 0" to "mouse 6".
// A name outside this list is unknown: queries with it answer false.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Input {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Digit0 = 48,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A = 97,
    B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256,
    Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    KeypadEquals = 272,
    Up = 273,
    Down = 274,
    Right = 275,
    Left = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    Numlock = 300,
    CapsLock = 301,
    ScrollLock = 302,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,
    Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
};

// The mouse button's key code (0 to 6); None outside that range.
[[nodiscard]] KeyCode MouseButtonKey(int button);
[[nodiscard]] bool IsKeyboardKey(KeyCode code);

// The codes a name stands for (most names one, "enter" two); empty when the name is unknown.
// Names are matched as given (callers lower-case them).
[[nodiscard]] std::vector<KeyCode> KeyCodesFromName(std::string_view name);
// The canonical name of a code; empty for a code without one.
[[nodiscard]] std::string KeyName(KeyCode code);

}  // namespace Platform::Input
