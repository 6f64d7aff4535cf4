/*
 * Tests how timed or SDL events turn into the state a frame can ask for: went down, held, went up,
 * pointer, wheel and typed text. A source is filled first, then Input::Update takes the events due
 * by the given time and the queries answer for that frame until the next Update. The scripted
 * source runs on a computed clock, so no test waits for real time; the SDL source is fed hand-made
 * events instead.
 */
#include "Platform/Input/Input.h"
#include "Platform/Input/SdlInputSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Platform::Input;

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;

// Runs frames of the headless clock and records what one key reads as in each.
struct Frames {
    ScriptedInputSource source;
    Input input;
    int frame = 0;
    // The counter is raised before the multiplication, so the first call is frame 1 and takes
    // events up to about 16.7 ms.
    void Next() { input.Update(source, ++frame * kFrameMs); }
};
}  // namespace

TEST(Input, DownHeldUpPerFrameWithTheScriptedSource)
{
    Frames f;
    // Z goes down in frame 2 and up in frame 5; a tap of space falls inside frame 3.
    f.source.KeyPress(1.5 * kFrameMs, KeyCode::Z, 3 * kFrameMs);
    // The last argument is how long the key stays down, not when it is released: Z is released at
    // 1.5 + 3 = 4.5 frames, which is inside frame 5, and space at 2.2 + 0.1 = 2.3 frames, inside
    // frame 3.
    f.source.KeyPress(2.2 * kFrameMs, KeyCode::Space, 0.1 * kFrameMs);

    struct Expect { bool down, held, up; };
    // Row i describes frame i + 1. The frame of the press counts as held, the frame of the release
    // does not.
    const Expect z[] = {{false, false, false}, {true, true, false}, {false, true, false},
                        {false, true, false},  {false, false, true}, {false, false, false}};
    for (int i = 0; i < 6; ++i) {
        f.Next();
        EXPECT_EQ(f.input.WentDown(KeyCode::Z), z[i].down) << "frame " << f.frame;
        EXPECT_EQ(f.input.IsHeld(KeyCode::Z), z[i].held) << "frame " << f.frame;
        EXPECT_EQ(f.input.WentUp(KeyCode::Z), z[i].up) << "frame " << f.frame;
        EXPECT_EQ(f.input.AnyWentDown(), f.frame == 2 || f.frame == 3) << "frame " << f.frame;
        if (f.frame == 3) {
            // Down and up within one frame: both seen, never held.
            EXPECT_TRUE(f.input.WentDown("space"));
            EXPECT_TRUE(f.input.WentUp("space"));
            EXPECT_FALSE(f.input.IsHeld("space"));
        }
    }
    EXPECT_TRUE(f.source.Finished());
}

TEST(Input, KeyNamesAreLowerCaseAndUnknownNamesAnswerFalse)
{
    Frames f;
    f.source.KeyDown(0, KeyCode::LeftControl).KeyDown(0, KeyCode::KeypadEnter).KeyDown(0, KeyCode::Digit7);
    f.source.ButtonDown(0, {10, 20}, 0);
    f.Next();
    EXPECT_TRUE(f.input.IsHeld("left ctrl"));
    EXPECT_TRUE(f.input.IsHeld("[enter]"));
    EXPECT_TRUE(f.input.IsHeld("enter"));  // Return or the keypad's Enter
    EXPECT_FALSE(f.input.IsHeld("return"));
    EXPECT_TRUE(f.input.WentDown("7"));
    EXPECT_TRUE(f.input.IsHeld("mouse 0"));
    EXPECT_TRUE(f.input.ButtonWentDown(0));
    // Names match exactly, case included: "z" is a key but "Z" is not. An unknown name answers
    // false rather than failing.
    for (const char* unknown : {"Left Ctrl", "ctrl", "", "leftcontrol", "mouse 9", "Z"})
        EXPECT_FALSE(f.input.IsHeld(unknown) || f.input.WentDown(unknown)) << unknown;
    EXPECT_FALSE(IsKeyboardKey(KeyCode::Mouse0));
    EXPECT_TRUE(IsKeyboardKey(KeyCode::LeftAlt));
    EXPECT_EQ(KeyName(KeyCode::PageUp), "page up");
}

TEST(Input, PointerWheelAndTextAreFrameValues)
{
    Frames f;
    // Everything at 0, 1 and 2 ms falls into the first frame, so the wheel steps add up to 1 + 2 =
    // 3 and the texts join in order. The second text is one character of two UTF-8 bytes.
    // WheelAxis is a tenth of the delta.
    f.source.MoveTo(0, {100, 100}).Wheel(0, 1).Wheel(1, 2).Text(1, "h").Text(2, "\xC3\xA9");
    // 1.5 frames is 25 ms, so this move belongs to the second frame and its delta is measured from
    // {100, 100}.
    f.source.MoveTo(1.5 * kFrameMs, {130, 90});
    f.Next();
    EXPECT_EQ(f.input.WheelDelta(), 3.0f);
    EXPECT_FLOAT_EQ(f.input.WheelAxis(), 0.3f);
    EXPECT_EQ(f.input.TypedText(), "h\xC3\xA9");
    f.Next();
    EXPECT_EQ(f.input.WheelDelta(), 0.0f);
    EXPECT_EQ(f.input.TypedText(), "");
    EXPECT_EQ(f.input.PointerPosition(), (Platform::Scene::Vec2{130, 90}));
    EXPECT_EQ(f.input.PointerDelta(), (Platform::Scene::Vec2{30, -10}));
}

TEST(Input, SdlEventsBecomeInputWithYFlipped)
{
    SdlInputSource source([](int x, int y) { return Platform::Scene::Vec2{float(x), float(1080 - y)}; });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LCTRL;
    EXPECT_TRUE(source.Feed(key));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while Input knows it as button 1, so the source has to
    // translate the number and not just subtract one.
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 5;
    button.button.y = 80;
    EXPECT_TRUE(source.Feed(button));
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // Feed answers whether it used the event; a window event is left for others to handle.
    EXPECT_FALSE(source.Feed(other));

    Input input;
    input.Update(source, 0);
    EXPECT_TRUE(input.WentDown(KeyCode::LeftControl));
    EXPECT_TRUE(input.ButtonWentDown(1));
    // The converter given to the source turns window y 80 into 1080 - 80 = 1000. A button event
    // alone is enough to place the pointer.
    EXPECT_EQ(input.PointerPosition(), (Platform::Scene::Vec2{5, 1000}));
    EXPECT_EQ(SdlInputSource::FromSdlKey(SDLK_a), KeyCode::A);
    EXPECT_EQ(SdlInputSource::FromSdlKey(SDLK_F13), KeyCode::F13);
}
