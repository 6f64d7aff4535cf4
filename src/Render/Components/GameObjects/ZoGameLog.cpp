/*
 * Shows stored rows as stacked title and content texts in a masked box that scrolls by wheel or
 * drag. Render makes the node once, but on each full pass it reads the rows through GetGameLog,
 * destroys the old texts and stacks new ones by their measured heights. Both ways of scrolling end
 * in OnScrollY, which moves all texts by the same amount and takes its bounds from the first and
 * last entry of _elements, so that list must stay in screen order. The handlers reach the object
 * through m_self, whose target the destructor sets to null, so a late event does nothing.
 */
#include "Render/Components/GameObjects/ZoGameLog.h"

#include "Render/App/App.h"
#include "Render/Components/EventHandlers/DragDropHandler.h"
#include "Render/Components/EventHandlers/MouseHandler.h"
#include "Render/Database/JsonValue.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"
#include "Render/View/LoadingView/LoadingCycle.h"

#include "Numora/Invariant.h"

#include "Platform/Input/Input.h"
#include "Platform/Widgets/Canvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace Render::Components::GameObjects {

namespace {

using EventHandlers::AdapterRef;
using EventHandlers::DragDropHandler;
using EventHandlers::MouseHandler;
using Platform::Scene::Node;
using Json = ZoGameLog::Json;

// A row that is no object or has no id counts as 0, so in ascending order it comes before the rows
// with positive ids.
int RowId(const Json& row)
{
    if (!row.is_object())
        return 0;
    const auto found = row.find("id");
    return found == row.end() ? 0 : Database::IdOf(*found);
}

void SortById(std::vector<Json>& rows, bool ascending)
{
    // The sort must be stable: GetGameLog settles the order of equal ids by reversing the rows
    // beforehand.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Json& a, const Json& b) {
        return ascending ? RowId(a) < RowId(b) : RowId(b) < RowId(a);
    });
}

// A row's title or content as stored; a missing or null one is the empty text, with an error line.
std::string RowText(const Json& row, const char* field, const std::string& where)
{
    const auto found = row.is_object() ? row.find(field) : row.end();
    if (!row.is_object() || found == row.end() || found->is_null()) {
        LogLog::Error(
            fmt::format("{}: the backlog row {} has no \"{}\"; it shows an empty text", where, RowId(row), field));
        return {};
    }
    return found->is_string() ? found->get<std::string>() : Models::TypeString::WrittenText(*found);
}

// A setting of the record through the template language; a template that fails is logged and reads
// as the empty text.
std::string Templated(const Structs::Game::Text& text, const Structs::Game::JsonMap* propsT, const std::string& where)
{
    try {
        return Models::TypeString::Stringlize(text, propsT);
    } catch (const std::exception& error) {
        LogLog::Error(fmt::format("{}: the setting \"{}\" cannot be read: {}", where, text.value_or(""), error.what()));
        return {};
    }
}

// An app size of 0 counts as not set and falls back to 1920 by 1080, so the box can still be
// centred.
float DesignWidth() { return App::config.width == 0 ? 1920.0f : static_cast<float>(App::config.width); }
float DesignHeight() { return App::config.height == 0 ? 1080.0f : static_cast<float>(App::config.height); }

} // namespace

ZoGameLog::ZoGameLog(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "gameLog";
    Init();
}

ZoGameLog::~ZoGameLog() { *m_self = nullptr; }

// Picks the rows first and orders them afterwards. With ids 1 to 5, a count of 3, order "desc" and
// resultOrder "asc", it picks 5, 4, 3 and returns 3, 4, 5. An order other than "asc" counts as
// descending, while an unknown resultOrder leaves the rows as picked.
std::vector<ZoGameLog::Json> ZoGameLog::GetGameLog(int first, const std::string& order, const std::string& resultOrder)
{
    std::vector<Json> rows;
    if (Database::DataAccessObject* backlog = Models::Db::GetDao("sys", "game_log"))
        for (const Json& row : backlog->Get())
            rows.push_back(row);
    const bool ascending = order == "asc";
    // Equal ids come in reverse table order when the largest are taken.
    if (!ascending)
        std::reverse(rows.begin(), rows.end());
    SortById(rows, ascending);
    // A count of 0 or less gives no rows. The minimum matters because resize would otherwise pad a
    // short table with null rows.
    rows.resize(first > 0 ? std::min(rows.size(), static_cast<size_t>(first)) : 0);
    if (resultOrder == "asc" || resultOrder == "desc")
        SortById(rows, resultOrder == "asc");
    return rows;
}

void ZoGameLog::MakeNode()
{
    _container = Node::Create(GetFormattedId());
    Node& node = *_container.Get();
    _group = &node.AddComponent<Platform::Widgets::CanvasGroup>();
    Platform::Widgets::Image& background = node.AddComponent<Platform::Widgets::Image>();
    background.SetColor(BackgroundColor);
    _uImg_bg = &background;
    // Cuts off the texts that reach beyond the box, as a long backlog would otherwise be drawn
    // over its surroundings.
    Platform::Widgets::Mask& mask = node.AddComponent<Platform::Widgets::Mask>();
    mask.SetEnabled(true);
    _mask = &mask;
    if (auto* old = node.GetComponent<MouseHandler>())
        node.RemoveComponent(*old);
    MouseHandler& wheel = node.AddComponent<MouseHandler>();
    wheel.OnMouseWheel.Add([self = m_self](float delta) {
        if (ZoGameLog* backlog = *self)
            backlog->OnMouseWheel(delta);
    });
}

std::shared_ptr<ZoText> ZoGameLog::AddZoText()
{
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    if (!scene)
        return nullptr;
    auto text = std::make_shared<ZoText>(*scene, Element{});
    if (Node* node = text->GetGameObject().Get())
        if (Node* own = _container.Get())
            node->SetParent(own, Platform::Scene::KeepWorld::No);
    // Render asks for the title before the content of each row, so the list runs from the top text
    // to the bottom one.
    _elements.push_back(text);
    text->parentId = GetId();
    return text;
}

void ZoGameLog::DestroyTexts()
{
    // The member is emptied before the first text is destroyed, so nothing that runs meanwhile
    // finds an ended text in it.
    const std::vector<std::shared_ptr<ZoText>> texts = std::exchange(_elements, {});
    for (const std::shared_ptr<ZoText>& text : texts)
        text->Destroy();
}

void ZoGameLog::Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations)
{
    if (IsDestroyed())
        return; // an ended element makes no node again
    if (!_container.Get())
        MakeNode();
    // Static, so that the reference bound below stays valid when neither the caller nor a scene
    // supplies props.
    static const PropsT none;
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    const PropsT& props = propsT ? propsT : (scene ? scene->GetPropsT() : none);
    const Structs::Game::JsonMap* translated = props ? &*props : nullptr;
    const std::string where = GetFormattedId();

    const int first = Utils::Number::FromString(Templated(_config.gameLogFirst, translated, where));
    const std::string order = Templated(_config.gameLogOrder, translated, where);
    const std::string resultOrder = Templated(_config.gameLogResultOrder, translated, where);
    const std::vector<Json> rows = GetGameLog(first, order, resultOrder);

    const float width = elementConfig.width;
    const float height = elementConfig.height;
    const std::string widthText = Numora::Invariant::ToString(width);
    // Set before the texts are made: each patch copies these styles, and the stacking needs the
    // height a text has at this width.
    _config.titleStyle->width = widthText;
    _config.contentStyle->width = widthText;
    // The texts' design positions put their top left corners at the box's left edge, stacked down
    // from its top edge.
    const float left = DesignWidth() / 2 - width / 2;
    // On a canvas of 1920 by 1080, a box of 800 by 600 gives left 960 - 400 = 560 and top 540 -
    // 300 = 240.
    const float top = DesignHeight() / 2 - height / 2;

    DestroyTexts();
    float stacked = 0;
    for (const Json& row : rows) {
        const std::shared_ptr<ZoText> title = AddZoText();
        const std::shared_ptr<ZoText> content = AddZoText();
        if (!title || !content)
            break;
        // Sums the heights within one row, each read after its text has rendered. A title 30 high
        // and a content 90 high put the content at 30 below the row's start and the next row at
        // 120 + marginBottom.
        float lineHeights = 0;
        for (const auto& [text, field, style] : {std::tuple{title, "title", &_config.titleStyle.get()},
                                                 std::tuple{content, "content", &_config.contentStyle.get()}}) {
            Element patch;
            patch.text = RowText(row, field, where);
            patch.style = *style;
            patch.x = Numora::Invariant::ToString(left);
            patch.y = Numora::Invariant::ToString(stacked + lineHeights + top);
            // Has to precede the render, so that a stored text is shown as written and not
            // evaluated as a template.
            text->SetTextEvaluation(ZoText::TextEvaluation::AsWritten);
            text->PatchConfig(patch);
            text->Render(props, forTranslate, stopAllAnimations);
            lineHeights += text->GetTextConfig().height;
        }
        stacked += lineHeights + marginBottom;
    }

    // Ascending rows end with the highest id, so the view starts at the bottom; other orders start
    // at the top. The node needs no size yet, because OnScrollY takes the box height from
    // elementConfig.
    if (resultOrder == "asc")
        ScrollToBottom();

    Node* node = _container.Get();
    if (!node)
        return;
    if (Platform::Widgets::CanvasGroup* group = _group.Get()) {
        group->SetBlocksRaycasts(hasClickEvent);
        group->SetAlpha(elementConfig.alpha);
    }
    SetAngle(elementConfig.angle);
    node->Transform().SetPivot(GetPivotFromAnchorConfig());
    node->Transform().SetSize({width, height});
    node->Transform().SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
    node->SetActive(elementConfig.visible);
    InputEventsEnable();
    PostRender();
}

void ZoGameLog::ScrollToBottom()
{
    if (_elements.empty())
        return;
    // Positions and sizes are up to date as soon as they are set: the layout needs no rebuild.
    const Node* last = _elements.back()->GetGameObject().Get();
    if (!last)
        return;
    const float y = last->Transform().AnchoredPosition().y;
    const float h = last->Transform().Size().y;
    // With y at -500 and h at 100 the scroll is 600 - BottomOffset. Where the texts end high
    // enough the result would be negative, and the maximum turns it into 0.
    OnScrollY(std::max(0.0f, -((y - h) + BottomOffset)));
}

void ZoGameLog::OnScrollY(float deltaY)
{
    // Set before the bounds are checked, so a refused scroll sets it too, and so does the
    // ScrollToBottom of a render.
    App::preventQuickPlay = true;
    View::LoadingView::LoadingCycle::Singleton()->Display(false);
    if (_elements.empty())
        return;
    const Node* first = _elements.front()->GetGameObject().Get();
    const Node* last = _elements.back()->GetGameObject().Get();
    if (!first || !last)
        return;
    const float half = elementConfig.height / 2;
    const float a = first->Transform().AnchoredPosition().y;
    const float b = last->Transform().AnchoredPosition().y;
    const float c = last->Transform().Size().y;
    // A step that would pass a bound is refused whole, not shortened. With a height of 600 half is
    // 300: a first text at 300 refuses -10, and a last text at 250 that is 80 high refuses +40,
    // since 250 + 80 + 40 is 370.
    if (a + deltaY < half || b + c + deltaY > half)
        return;
    for (const std::shared_ptr<ZoText>& text : _elements)
        if (Node* node = text->GetGameObject().Get()) {
            Platform::Scene::Vec2 position = node->Transform().AnchoredPosition();
            position.y += deltaY;
            node->Transform().SetAnchoredPosition(position);
        }
}

void ZoGameLog::OnMouseWheel(float delta)
{
    OnScrollY(delta / Platform::Input::Input::WheelAxisPerNotch * WheelNotchPixels);
}

float ZoGameLog::DesignPixelsPerScreenPixel() const
{
    // The nearest enabled canvas above the node decides. At a scale factor of 2, a drag of 10
    // screen pixels moves the texts by 5 design pixels; without a canvas or a positive factor the
    // drag counts one to one.
    for (const Node* node = _container.Get(); node; node = node->Parent())
        if (const auto* canvas = node->GetComponent<Platform::Widgets::Canvas>(); canvas && canvas->Enabled()) {
            const float scale = canvas->ScaleFactor();
            return scale > 0 ? 1 / scale : 1;
        }
    return 1;
}

void ZoGameLog::OnBindingDefaultEventHandler(IInputAdapter*, IInputAdapter* dragDrop)
{
    try {
        const auto* ref = dynamic_cast<const AdapterRef<DragDropHandler>*>(dragDrop);
        // A missing adapter is thrown to the catch below, so it is logged and costs only the
        // dragging; the wheel handler is set up separately in MakeNode.
        DragDropHandler* adapter = ref ? ref->Get() : nullptr;
        if (!adapter)
            throw std::runtime_error("the node has no drag adapter");
        DefaultOnDrag = [self = m_self](const Platform::Scene::PointerEventData& data) {
            if (ZoGameLog* backlog = *self)
                backlog->OnScrollY(data.delta.y * backlog->DesignPixelsPerScreenPixel());
        };
        adapter->OnDragHandler.Add(DefaultOnDrag);
    } catch (const std::exception& error) {
        LogLog::Error(fmt::format("{}: the backlog cannot be dragged: {}", GetFormattedId(), error.what()));
    }
}

void ZoGameLog::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // The texts go before their parent node, so each one is ended through its own Destroy.
    DestroyTexts();
    if (Node* node = _container.Get())
        node->Destroy();
}

} // namespace Render::Components::GameObjects
