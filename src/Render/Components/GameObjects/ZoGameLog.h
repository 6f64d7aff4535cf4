#pragma once
// The backlog element (record type "gameLog"): the story lines that scenes wrote into the
// "game_log" table of "sys", chosen and ordered by the record's settings and laid out as a title
// text followed by a content text per row, in a box that clips them. The mouse wheel (wherever the
// pointer is) and dragging on the box scroll the rows; a positive movement moves them up.
//
// Rows hold texts that their scene evaluated when it wrote them, so they are shown as stored: they
// do not go through the template language a second time. The row texts are text elements owned by
// the backlog, made again at every render and destroyed with it; they are not in any collection.
//
// Units: positions are design pixels relative to the box's centre, y upwards. A wheel notch scrolls
// `WheelNotchPixels`; a drag scrolls by the pointer's movement turned from screen pixels into design
// pixels by the canvas scale. Main thread only.
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Components/GameObjects/ZoText.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Mask.h"

#include <memory>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {

class ZoGameLog : public ZoGameObject {
public:
    using Json = Structs::Game::Json;

    // The colour of the box: black at opacity 1/255, invisible but hit by the pointer.
    static constexpr Platform::Color BackgroundColor{0, 0, 0, 1.0f / 255.0f};
    // Scrolling to the newest row brings the bottom of the last text this far below the box's centre.
    static constexpr float BottomOffset = 350;
    // Design pixels per wheel notch, as the scrolling texts move.
    static constexpr float WheelNotchPixels = 100;

    ZoGameLog(Scenes::ZoScene& scene, const Element& record);
    ~ZoGameLog() override;

    // The rows of the backlog table: sorted by their integer "id" (a missing id or one that is not
    // an integer counts as 0), ascending for `order` "asc" and otherwise descending (equal ids then
    // in reverse table order); the first `first` of them (none when `first` <= 0); then ascending
    // for `resultOrder` "asc", descending for "desc", else as taken.
    [[nodiscard]] static std::vector<Json> GetGameLog(int first, const std::string& order,
                                                      const std::string& resultOrder);

    // A new row text under the backlog's node (keeping its local placement), appended to the texts.
    std::shared_ptr<ZoText> AddZoText();
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void OnDestroyed() override;
    // Adds the drag scrolling to the drag adapter; an adapter that is not one is logged.
    void OnBindingDefaultEventHandler(IInputAdapter* pointer, IInputAdapter* dragDrop) override;

    // Scrolls so that the bottom of the last text sits `BottomOffset` below the centre; nothing
    // without texts.
    void ScrollToBottom();
    // Moves every text up by `deltaY` design pixels, unless that would bring the first text's top
    // below the box's top edge or the last text's top plus its height above it (then nothing
    // moves). Every attempt, also a refused one, blocks the quick autoplay until the next press and
    // hides the long-press ring.
    void OnScrollY(float deltaY);
    // One frame's wheel axis value.
    void OnMouseWheel(float delta);

    // The row texts: title, content, title, content, ...
    [[nodiscard]] const std::vector<std::shared_ptr<ZoText>>& Texts() const { return _elements; }

private:
    void MakeNode();
    // Destroys the row texts of the previous render.
    void DestroyTexts();
    // The design-pixel size of one screen pixel's movement.
    [[nodiscard]] float DesignPixelsPerScreenPixel() const;

    Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> _group;
    Platform::Scene::ComponentRef<Platform::Widgets::Image> _uImg_bg;
    Platform::Scene::ComponentRef<Platform::Widgets::Mask> _mask;
    std::vector<std::shared_ptr<ZoText>> _elements;
    float marginBottom = 50;
    // Read by the wheel and drag listeners, which the node may keep after the element is gone.
    std::shared_ptr<ZoGameLog*> m_self = std::make_shared<ZoGameLog*>(this);
};

} // namespace Render::Components::GameObjects
