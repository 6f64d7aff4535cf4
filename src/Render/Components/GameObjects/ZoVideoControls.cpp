// The video element's overlays: the player controls of mode "video" (built once, laid out on every
// render, refreshed every frame) and the subtitles of a clip whose material has cues.
//
// Sections: layout table; controls set-up; visibility and layout; progress and time; subtitles.
#include "Render/Components/EventHandlers/PointerHandler.h"
#include "Render/Components/GameObjects/ZoVideo.h"
#include "Render/LogLog.h"
#include "Render/Models/I18n.h"
#include "Render/Request.h"
#include "Render/Utils/AppResources.h"
#include "Render/Utils/Font.h"
#include "Render/Utils/Position.h"

#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/PreferredSizeFitter.h"
#include "Platform/Widgets/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Render::Components::GameObjects {

namespace {

using Platform::Scene::Node;
using Platform::Scene::Vec2;

// The controls are laid out in these design units and only their root node is scaled, so an
// element of 960 x 540 shows every control at half size with the table untouched.
constexpr float DesignWidth = 1920;
constexpr float DesignHeight = 1080;
constexpr const char* ControlsFont = "NotoSans-Medium";
constexpr Platform::Color PressedTint{1, 1, 1, 0.3019608f};
constexpr Platform::Color SubtitleBoxColor{0.17254902f, 0.17254902f, 0.17254902f, 0.8f};

// ---- layout table ----

const std::vector<std::pair<std::string, ZoVideo::ControlsUIElement>>& LayoutTable()
{
    // Each name must equal the node name given in _VideoControlsSetup, because SetVideoControls
    // finds nodes by it and skips a row without a match. The play and pause buttons can share one
    // place since SetUIVisibility shows at most one of them.
    static const std::vector<std::pair<std::string, ZoVideo::ControlsUIElement>> table = {
        {"progressBarBackground", {0, 1080, 1920, 8, 0, 0x333333, "", ""}},
        {"progressBar", {0, 1080, 1920, 8, 0, 0x2386F8, "", ""}},
        {"timeText", {960, 1060, 240, 40, 24, 0, "#cccccc", ""}},
        {"playBtn", {960, 540, 240, 240, 0, 0, "", ""}},
        {"pauseBtn", {960, 540, 240, 240, 0, 0, "", ""}},
        {"rewindBtn", {540, 540, 135, 135, 0, 0, "", ""}},
        {"skipBtn", {1380, 540, 135, 135, 0, 0, "", ""}},
    };
    return table;
}

// The bar and its background grow from their left ends along the bottom edge of the frame.
bool GrowsFromLeft(const std::string& name) { return name == "progressBarBackground" || name == "progressBar"; }

// A language code as the subtitles compare it: lower case, "_" for "-".
std::string LowerLocale(std::string word)
{
    // Cue languages and the current locale both pass through here, so "zh-TW" in a material and
    // "zh_tw" in the settings meet as the same key.
    std::replace(word.begin(), word.end(), '-', '_');
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

// The per-frame updates touch a transform only when its value changes, so that a paused video
// draws no new frames.
void KeepSize(Node& node, Vec2 size)
{
    if (!(node.Transform().Size() == size))
        node.Transform().SetSize(size);
}
void KeepAnchoredPosition(Node& node, Vec2 position)
{
    if (!(node.Transform().AnchoredPosition() == position))
        node.Transform().SetAnchoredPosition(position);
}

// Null when the node is gone or carries no text; the callers take that as nothing to update.
Platform::Widgets::Text* TextOf(const Platform::Scene::NodeHandle& handle)
{
    Node* node = handle.Get();
    return node ? node->GetComponent<Platform::Widgets::Text>() : nullptr;
}

} // namespace

Platform::Color ZoVideo::ColorFromInt(int rgb)
{
    // One byte per channel, red highest: 0x2386F8 gives 35, 134 and 248, that is about 0.137,
    // 0.525 and 0.973. Bits above the lowest 24 are dropped and the result is opaque.
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// ---- controls set-up ----

void ZoVideo::_VideoControlsSetup()
{
    Node* container = _container.Get();
    if (!container) {
        LogLog::Error("Video container is not initialized.");
        return;
    }
    _controlsUIElementsConfig = LayoutTable();
    videoControlsUI = container->CreateChild("ControlsUI");
    Node& root = *videoControlsUI.Get();
    // The root has no extent of its own: the children carry their sizes, and SetVideoControls
    // gives the root nothing but a scale.
    root.Transform().SetSize({0, 0});
    root.MoveToLast();

    progressBarBackground = CreateUIElement("progressBarBackground", ColorFromInt(0x333333))->Handle();
    progressBar = CreateUIElement("progressBar", ColorFromInt(0x2386F8))->Handle();
    timeText = CreateTextElement("timeText", "00:00:00 / 00:00:00", 24, Platform::Color::White())->Handle();
    // The click actions capture the element itself, which relies on the element's nodes being
    // released together with it.
    playButton = CreateButton("playBtn", "Render/video/影片播放_播放", [this] { PlayVideo(); })->Handle();
    playButton.Get()->SetActive(false);
    pauseButton = CreateButton("pauseBtn", "Render/video/影片播放_暫停", [this] { PauseVideo(); })->Handle();
    rewindButton = CreateButton("rewindBtn", "Render/video/影片播放_倒退", [this] { RewindVideo(); })->Handle();
    skipButton = CreateButton("skipBtn", "Render/video/影片播放_快進", [this] { SkipVideo(); })->Handle();

    // The map has to be filled before SetVideoControls runs below, since that finds the controls
    // through it; with an empty map nothing would be placed or sized.
    for (const Platform::Scene::NodeHandle& handle :
         {progressBarBackground, progressBar, timeText, playButton, pauseButton, rewindButton, skipButton})
        _controlsUIElements[handle.Get()->Name()] = handle;
    SetUIVisibility(false);
    SetVideoControls();
}

Platform::Scene::Node* ZoVideo::CreateUIElement(const std::string& name, Platform::Color color)
{
    // The controls' root must already exist: this and the two makers below use it without a test.
    Node& node = *videoControlsUI.Get()->CreateChild(name).Get();
    // With the pivot at the left end, a new width extends the bar to the right; a centred pivot
    // would make the progress grow both ways from the middle.
    if (GrowsFromLeft(name))
        node.Transform().SetPivot({0, 0.5f});
    node.AddComponent<Platform::Widgets::Image>().SetColor(color);
    return &node;
}

Platform::Scene::Node* ZoVideo::CreateTextElement(const std::string& name, const std::string& text, int fontSize,
                                                  Platform::Color color)
{
    Node& node = *videoControlsUI.Get()->CreateChild(name).Get();
    auto& label = node.AddComponent<Platform::Widgets::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    // A missing font costs only the typeface: the error is logged and the label keeps the font it
    // was created with.
    if (Request::LoadFont(ControlsFont))
        label.SetFont(ControlsFont);
    else
        LogLog::Error("Failed to load NotoSans-Medium font.");
    label.SetAlignment(Platform::Text::TextAnchor::MiddleCenter);
    // The label takes no pointer hits, so a tap on the time text goes to whatever lies beneath it.
    label.SetRaycastTarget(false);
    return &node;
}

Platform::Scene::Node* ZoVideo::CreateButton(const std::string& name, const std::string& resource, Action onClick)
{
    Node& node = *videoControlsUI.Get()->CreateChild(name).Get();
    auto& image = node.AddComponent<Platform::Widgets::Image>();
    // Without its picture the button is still built and still reacts to clicks, so the later steps
    // can count on the node.
    if (auto sprite = Utils::AppResources::LoadSprite(resource))
        image.SetSprite(*sprite);
    else
        LogLog::Error("Failed to create texture from base64 string");
    auto& button = node.AddComponent<Platform::Widgets::Button>();
    button.SetTargetGraphic(&image);
    button.OnClick().Add(std::move(onClick));
    _VideoControlsBindDefaultPointerHandler(node);
    return &node;
}

void ZoVideo::_VideoControlsBindDefaultPointerHandler(Platform::Scene::Node& node)
{
    // An existing handler is reused, so a node does not end up with two components answering the
    // same press.
    auto* handler = node.GetComponent<EventHandlers::PointerHandler>();
    if (!handler)
        handler = &node.AddComponent<EventHandlers::PointerHandler>();
    // The listeners keep a handle, not the reference: a pointer event that comes after the node
    // was destroyed then finds null and does nothing.
    const Platform::Scene::NodeHandle target = node.Handle();
    // Builds one listener per colour. Both captures are copies because the listeners outlive this
    // call.
    const auto tint = [target](Platform::Color color) {
        return [target, color](const Platform::Scene::PointerEventData&) {
            if (Node* pressed = target.Get())
                if (auto* image = pressed->GetComponent<Platform::Widgets::Image>())
                    image->SetColor(color);
        };
    };
    // Pressing drops the image to about 30 percent opacity; releasing sets plain white, which
    // leaves the sprite's own colours unchanged.
    handler->OnPointerDownHandler.Add(tint(PressedTint));
    handler->OnPointerUpHandler.Add(tint(Platform::Color::White()));
}

// ---- visibility and layout ----

Platform::Scene::Node* ZoVideo::Control(const std::string& name) const
{
    const auto found = _controlsUIElements.find(name);
    return found == _controlsUIElements.end() ? nullptr : found->second.Get();
}

bool ZoVideo::ControlsShown() const
{
    // The bar's background stands for the whole set because SetUIVisibility gives it the requested
    // state as is, while the play and pause buttons also depend on isVideoPaused.
    const Node* background = progressBarBackground.Get();
    return background && background->IsActive();
}

void ZoVideo::SetUIVisibility(bool visible)
{
    if (Mode() != "video" || !videoControlsUI.Get())
        return;
    const auto show = [](const Platform::Scene::NodeHandle& handle, bool shown) {
        if (Node* node = handle.Get())
            node->SetActive(shown);
    };
    show(progressBar, visible);
    show(progressBarBackground, visible);
    show(timeText, visible);
    // Which of the two buttons appears is decided at the moment of the call, so a change of
    // isVideoPaused must be followed by another call before the buttons swap.
    show(playButton, visible && isVideoPaused);
    show(pauseButton, visible && !isVideoPaused);
    show(rewindButton, visible);
    show(skipButton, visible);
}

void ZoVideo::SetVideoControls()
{
    Node* root = videoControlsUI.Get();
    Node* container = _container.Get();
    if (!root || !container)
        return;
    for (const auto& [name, config] : _controlsUIElementsConfig) {
        Node* node = Control(name);
        if (!node)
            continue;
        // This also puts the progress bar back to its full 1920; it stays so until
        // UpdateProgressBarAndTimeText gets past its checks and sets the played width again.
        node->Transform().SetSize({config.width, config.height});
        const Utils::CanvasPoint position = Utils::Position::WebConvertToCanvas(config.left, config.top, 960, 540);
        node->Transform().SetAnchoredPosition({position.x, position.y});
    }
    // The axes scale separately, so the controls cover the element at any aspect ratio: 960 x 1080
    // gives 0.5 and 1, and the round buttons become narrow. The subtitles use the single factor of
    // CalculateScale instead.
    const Vec2 size = container->Transform().Size();
    root->Transform().SetLocalScale({size.x / DesignWidth, size.y / DesignHeight});
}

// ---- progress and time ----

void ZoVideo::UpdateProgressBarAndTimeText()
{
    try {
        Node* bar = progressBar.Get();
        Node* background = progressBarBackground.Get();
        Platform::Widgets::Text* label = TextOf(timeText);
        if (!video || !video->HasClip() || !bar || !background || !label)
            return;
        // When the player stands still without being marked as paused, the last bar and text are
        // kept. In the paused state the refresh goes on, so a jump to another time shows at once.
        if (!video->IsPlaying() && !isVideoPaused)
            return;
        const double length = video->Length();
        const double time = video->Time();
        const float fullWidth = background->Transform().Size().x;
        // The width is in design pixels, since the root applies the scale: 30 s of a 120 s clip
        // gives a quarter of 1920, 480. A length of zero yields an empty bar instead of a division
        // by zero.
        const float width = length > 0 ? static_cast<float>(time / length) * fullWidth : 0.0f;
        KeepSize(*bar, {width, bar->Transform().Size().y});
        label->SetText(FormatTime(time) + " / " + FormatTime(length));
    } catch (const std::exception& error) {
        LogLog::Error(std::string("Error updating video progress bar and time text: ") + error.what());
    }
}

// ---- subtitles ----

std::optional<double> ZoVideo::TimeStringToSeconds(std::string_view text)
{
    // hh:mm:ss,fff
    if (text.size() != 12 || text[2] != ':' || text[5] != ':' || text[8] != ',')
        return std::nullopt;
    // The length test above keeps every index used here in range. Digits alone count, so a sign or
    // a space inside a field rejects the whole text.
    const auto number = [&](size_t at, size_t count) -> std::optional<int> {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto hours = number(0, 2), minutes = number(3, 2), seconds = number(6, 2), millis = number(9, 3);
    if (!hours || !minutes || !seconds || !millis)
        return std::nullopt;
    // "01:02:03,450" becomes 3600 + 120 + 3 + 0.45 = 3723.45. Fields above 59 are simply added up.
    return *hours * 3600.0 + *minutes * 60.0 + *seconds + *millis / 1000.0;
}

std::vector<ZoVideo::SubtitleCue>
ZoVideo::ParseSubtitles(const std::vector<Structs::Game::AppMaterialUploadMetaSubtitleList>& list,
                        const std::string& url)
{
    std::vector<SubtitleCue> cues;
    for (size_t index = 0; index < list.size(); ++index) {
        const Structs::Game::AppMaterialUploadMetaSubtitleList& source = list[index];
        // A missing time turns into empty text, which fails the form test, so such a cue is
        // skipped like a malformed one.
        const std::string start = source.start.value_or("");
        const std::string end = source.end.value_or("");
        const std::optional<double> from = TimeStringToSeconds(start);
        const std::optional<double> to = TimeStringToSeconds(end);
        if (!from || !to) {
            // The message quotes the start time if that is unreadable, even when the end is too,
            // and the end time otherwise.
            LogLog::Error(fmt::format("Subtitle cue {} of \"{}\": the time \"{}\" is not of the form hh:mm:ss,fff; "
                                      "the cue is skipped",
                                      index, url, from ? end : start));
            continue;
        }
        SubtitleCue cue{*from, *to, source.content.value_or(std::vector<std::string>{}), {}};
        // A named empty list lets both branches of the conditional be existing objects, so the
        // loop walks the record's entries by reference without copying them.
        static const std::vector<Structs::Game::AppMaterialUploadMetaSubtitleListT> none;
        for (const Structs::Game::AppMaterialUploadMetaSubtitleListT& entry : source.t ? *source.t : none) {
            const std::string key = entry.key.value_or("");
            if (!key.starts_with("content."))
                continue;
            // Eight is the length of "content."; the rest is a zero-based line number, so
            // "content.1" translates the second line.
            const std::optional<int> line = ZoElementConfig::ParseWhole(std::string_view(key).substr(8));
            // UpdateSubtitle writes to the line of a stored index without testing it, so an index
            // outside the cue must not get past this point.
            if (!line || *line < 0 || static_cast<size_t>(*line) >= cue.lines.size()) {
                LogLog::Error(fmt::format("Subtitle cue {} of \"{}\": the translation key \"{}\" names no line of "
                                          "the cue; it is ignored",
                                          index, url, key));
                continue;
            }
            // A later entry for the same language and line replaces the earlier one, and an entry
            // without a value blanks the line.
            cue.translations[LowerLocale(entry.lang.value_or(""))][static_cast<size_t>(*line)] =
                entry.value.value_or("");
        }
        cues.push_back(std::move(cue));
    }
    return cues;
}

void ZoVideo::MakeSubtitleNodes()
{
    Node* container = _container.Get();
    if (!container)
        return;
    subtitleBgGameObject = container->CreateChild("BackgroundSubtitle");
    Node& box = *subtitleBgGameObject.Get();
    // Anchors and pivot at the bottom centre make the box's y position the distance of its lower
    // edge above the element's lower edge, and let it grow evenly to both sides.
    box.Transform().SetAnchors({0.5f, 0}, {0.5f, 0});
    box.Transform().SetPivot({0.5f, 0});
    auto& background = box.AddComponent<Platform::Widgets::Image>();
    background.SetColor(SubtitleBoxColor);
    background.SetRaycastTarget(false);

    subtitleTxtGameObject = box.CreateChild("TextSubtitle");
    Node& line = *subtitleTxtGameObject.Get();
    line.Transform().SetSize({elementConfig.width, 0});
    line.Transform().SetAnchoredPosition({0, 0});
    auto& text = line.AddComponent<Platform::Widgets::Text>();
    text.SetColor(Platform::Color::White());
    text.SetAlignment(Platform::Text::TextAnchor::MiddleCenter);
    // Without wrapping, lines break only at the line feeds UpdateSubtitle puts in, and the
    // preferred width is that of the longest line.
    text.SetWrap(Platform::Text::Wrap::Off);
    text.SetRaycastTarget(false);
    // The fitter sizes the node to its text; AdjustSubtitleTxtAndBg reads that size to make the
    // box.
    auto& fitter = line.AddComponent<Platform::Widgets::PreferredSizeFitter>();
    fitter.SetHorizontalFit(Platform::Widgets::FitMode::PreferredSize);
    fitter.SetVerticalFit(Platform::Widgets::FitMode::PreferredSize);
    // The video's own picture and the controls stay above the box.
    if (Node* controls = videoControlsUI.Get())
        controls->MoveToLast();
}

void ZoVideo::UpdateSubtitle()
{
    Platform::Widgets::Text* text = TextOf(subtitleTxtGameObject);
    if (!subtitleBgGameObject.Get() || !text)
        return;
    const double time = video ? video->Time() : 0.0;
    const std::string locale = LowerLocale(Models::I18n::locale);
    std::string shown;
    for (const SubtitleCue& cue : subtitleList) {
        // Both ends are inclusive and cues may overlap: at exactly 2 s, cues of 1 to 2 s and 2 to
        // 3 s are both shown, one below the other in list order.
        if (time < cue.start || time > cue.end)
            continue;
        // Translations go into a copy, so the stored lines remain for other locales. A line
        // without a translation keeps its original wording.
        std::vector<std::string> lines = cue.lines;
        if (const auto found = cue.translations.find(locale); found != cue.translations.end())
            for (const auto& [index, replacement] : found->second)
                lines[index] = replacement;
        for (const std::string& each : lines) {
            // The break depends on text already gathered, so empty lines at the start vanish while
            // later ones keep their row.
            if (!shown.empty())
                shown += '\n';
            shown += each;
        }
    }
    // Text and font are set before the adjustment because the box is measured from them.
    text->SetText(shown);
    text->SetFont(Utils::Font::GetFontFamily(locale));
    AdjustSubtitleTxtAndBg();
}

float ZoVideo::CalculateScale() const
{
    // Without a node the size from the record stands in.
    const Node* node = _container.Get();
    const Vec2 size = node ? node->Transform().Size() : Vec2{elementConfig.width, elementConfig.height};
    // The smaller ratio keeps the text in proportion and within the element: 960 x 1080 gives 0.5,
    // hence a font size of 20.
    return std::min(size.x / DesignWidth, size.y / DesignHeight);
}

void ZoVideo::AdjustSubtitleTxtAndBg()
{
    Node* box = subtitleBgGameObject.Get();
    Node* line = subtitleTxtGameObject.Get();
    Platform::Widgets::Text* text = TextOf(subtitleTxtGameObject);
    if (!box || !line || !text)
        return;
    const float scale = CalculateScale();
    // Halves go to the even neighbour (12.5 -> 12, 17.5 -> 18).
    text->SetFontSize(static_cast<int>(std::nearbyint(scale * static_cast<float>(baseSubtitleFontSize))));
    // The fitter has to run now; otherwise the size read next could still belong to the previous
    // text or font size.
    Platform::Widgets::RebuildLayoutNow(*line);
    const Vec2 textSize = line->Transform().Size();
    // The spacing is added once per dimension, not per side: at scale 0.5, a text of 400 x 24 gets
    // a box of 408 x 32.
    const float spacing = scale * static_cast<float>(baseSubtitleTxtAndBgSpacing);
    KeepSize(*box, {textSize.x + spacing, textSize.y + spacing});
    KeepAnchoredPosition(*box, {0, scale * static_cast<float>(baseSubtitleBottomSpacing)});
    // An empty text still leaves a box as large as the spacing, so it is hidden through its alpha
    // while the node stays active.
    if (auto* background = box->GetComponent<Platform::Widgets::Image>())
        background->SetColor(background->GetColor().WithAlpha(text->GetText().empty() ? 0.0f : 1.0f));
}

} // namespace Render::Components::GameObjects
