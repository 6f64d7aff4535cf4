/*
 * Ties two per-frame callbacks to the lifetime of one object.
 */
#include "Platform/Widgets/UiFrame.h"

#include "Platform/Input/Input.h"
#include "Platform/Widgets/EventSystem.h"

namespace Platform::Widgets {

UiFrame::UiFrame(Engine& engine, Platform::Input::Input& input, Platform::Input::IInputSource& source,
                 EventSystem& events)
    : m_engine(engine),
      m_inputHook(engine.AddHook(FrameStep::Input,
                                 [&engine, &input, &source] { input.Update(source, engine.GetClock().NowMs()); })),
      m_dispatchHook(engine.AddHook(FrameStep::PointerDispatch, [&input, &events] { events.Process(input); }))
{
}

// The hook lambdas hold references to the input, its source and the event system, so both must
// leave the engine before any of those is destroyed.
UiFrame::~UiFrame()
{
    m_engine.RemoveHook(m_inputHook);
    m_engine.RemoveHook(m_dispatchHook);
}

}  // namespace Platform::Widgets
