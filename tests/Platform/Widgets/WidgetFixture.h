#pragma once
// A headless UI world for widget tests: a 1920 x 1080 screen, one root canvas, scripted input and
// an event system, driven frame by frame on the 1000/60 ms clock.
#include "Platform/Input/Input.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/Graphic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace WidgetTesting {

using namespace Platform::Scene;
using namespace Platform::Widgets;
using Platform::Input::ScriptedInputSource;

inline constexpr double kFrameMs = 1000.0 / 60.0;

// Writes "name:event" lines for the events it is told to handle.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>* log, std::set<PointerEventType> types) : m_log(log), m_types(std::move(types)) {}
    bool HandlesPointerEvent(PointerEventType type) const override { return m_types.contains(type); }
    void OnPointerEvent(PointerEventType type, PointerEventData&) override
    {
        static const char* names[] = {"enter", "exit", "down", "up", "click", "begindrag", "drag", "enddrag", "drop", "scroll"};
        m_log->push_back(GetNode().Name() + ":" + names[static_cast<int>(type)]);
    }

private:
    std::vector<std::string>* m_log;
    std::set<PointerEventType> m_types;
};

inline const std::set<PointerEventType> kAllEvents{
    PointerEventType::Enter,     PointerEventType::Exit, PointerEventType::Down,    PointerEventType::Up,
    PointerEventType::Click,     PointerEventType::BeginDrag, PointerEventType::Drag, PointerEventType::EndDrag,
    PointerEventType::Drop,      PointerEventType::Scroll};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Screen::SetSize(1920, 1080);
        canvasNode = Node::Create("Canvas");
        canvas = &canvasNode->AddComponent<Canvas>();
    }
    void TearDown() override
    {
        for (const NodeHandle& root : Node::Roots()) Node::Destroy(root);
        Node::FlushDestroyed();
    }

    // An image of the given size whose centre is at (x, y) in screen pixels (y up).
    NodeHandle AddImage(Node& parent, std::string name, float x, float y, float w, float h)
    {
        NodeHandle node = parent.CreateChild(std::move(name));
        node->AddComponent<Image>();
        auto& t = node->Transform();
        t.SetAnchors({0, 0}, {0, 0});
        t.SetSizeOffset({w, h});
        t.SetWorldPosition({x, y});
        return node;
    }

    void Frame()
    {
        input.Update(source, ++frame * kFrameMs);
        events.Process(input);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The time of a frame that is `n` frames ahead, for scripting.
    [[nodiscard]] double At(int n) const { return (frame + n) * kFrameMs - 1.0; }

    NodeHandle canvasNode;
    Canvas* canvas = nullptr;
    ScriptedInputSource source;
    Platform::Input::Input input;
    EventSystem events;
    int frame = 0;
    std::vector<std::string> log;
};

}  // namespace WidgetTesting
