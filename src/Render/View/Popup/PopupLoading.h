#pragma once
// The busy indicator: three squares that light up and bounce sideways one after the other, the last
// first, once every `repeatTime` seconds while it is shown.
//
// The indicator is the component on the node "Popup/PopupLoading" (PopupRoot.h); the builder sets
// the three squares. Each step of the repetition hides the indicator for 0.1 s, then, still shown,
// makes it visible and starts the squares' tweens. Showing it again restarts the repetition; there
// is only ever one. Needs a running engine (its timers, clock and tweens).
#include "Platform/Core/Task.h"
#include "Platform/Core/Timers.h"
#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Graphic.h"

#include <cstdint>
#include <vector>

namespace Render::View::Popup {

class PopupLoading : public Platform::Scene::Component {
public:
    template <class T>
    using Ref = Platform::Scene::ComponentRef<T>;

    // The indicator of the loaded scenes (found on an active node and wired on the first call), or
    // null; looked for again once the one found was destroyed.
    [[nodiscard]] static PopupLoading* Singleton();

    Ref<Platform::Widgets::RawImage> Square1;
    Ref<Platform::Widgets::RawImage> Square2;
    Ref<Platform::Widgets::RawImage> Square3;
    std::vector<Ref<Platform::Widgets::RawImage>> squares;
    float repeatTime = 1.0f;   // seconds between steps
    float bounceTime = 0.1f;   // seconds of a bounce there and back
    float bounceWidth = 50.0f; // world units
    bool _display = false;

    // Shown: a step now and one every `repeatTime` seconds (a running repetition starts again).
    // Hidden: the node is deactivated and the repetition stops.
    void Display(bool show);

private:
    void SetUp();
    void StopRepetition();
    // Runs a step and arms the timer of the next one.
    void RunStep();
    void Animate();
    static Platform::Task<void> Step(Ref<PopupLoading> self, std::uint64_t repetition);

    Platform::Timers::Handle m_next;
    // Grows with every show and hide; a step of an older repetition does nothing.
    std::uint64_t m_repetition = 0;

    static inline Ref<PopupLoading> _singleton;
};

} // namespace Render::View::Popup
