// Scene effects (fades of the scene, a flash, zooms and shakes of its content), the element effect
// runners of a scene, and the screenshots of its layer for save slots.
//
// Sections: scene effects - element effects - screenshots.
#include "Render/Components/Animation.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Components/ZoElementConfig.h"
#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Models/Game.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Color.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Engine.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Storage/AtomicFile.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/NodeTweens.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Render::Scenes {

namespace {

using Structs::Game::Effect;

// Milliseconds of a tween setting as seconds: a plain decimal, 0 when absent or no number.
float Seconds(const Structs::Game::Text& milliseconds)
{
    if (!milliseconds)
        return 0;
    // "250" gives 0.25 seconds.
    return Components::ZoElementConfig::ParseDecimal(*milliseconds).value_or(0.0f) / 1000.0f;
}

// Channels of 0 to 255 become 0 to 1. The alpha of the given colour is ignored: a flash starts
// opaque.
Platform::Color FlashColour(const std::string& text)
{
    const Structs::ColorRgba rgba = Utils::Color::ToRGBAObj(Utils::Color::ToHex(text));
    return {static_cast<float>(rgba.r) / 255.0f, static_cast<float>(rgba.g) / 255.0f,
            static_cast<float>(rgba.b) / 255.0f, 1.0f};
}

// The last screenshot taken, by file path: what a save shows even when its file could not be
// written.
struct Capture {
    std::filesystem::path path;
    Platform::Image::BitmapPtr picture;
};

// There is one capture for the whole process, replaced by each new screenshot, so an older picture
// has to come from its file.
Capture& LastCapture()
{
    static Capture capture;
    return capture;
}

} // namespace

// ---- scene effects ----------------------------------------------------------------------------

Platform::Task<void> ZoScene::RunEffects(std::vector<Effect> effects)
{
    // Keeps the scene alive while the coroutine waits, since the loop below reads its members
    // after each delay.
    std::shared_ptr<ZoScene> self = shared_from_this();
    std::vector<std::shared_ptr<Platform::Tween>> started;
    size_t animate = 0;
    // Counts effects that gave no tween, so that the wait below can still finish. With three
    // animate effects, one of an unknown name, this is 1 and the wait ends once the two tweens are
    // inactive.
    size_t doneAtOnce = 0;
    Platform::Engine* engine = Platform::Engine::Current();
    Platform::Scene::Node* root = rootGameObject.Get();
    Platform::Scene::Node* content = subGameObject.Get();
    for (const Effect& effect : effects) {
        if (effect.type != "animate")
            continue;
        ++animate;
        // Settings may refer to scene props, so they are resolved before delay, duration and name
        // are read from the result.
        const Effect resolved = Components::Animation::FormattedTweenConfig(effect, nullptr, props ? &*props : nullptr);
        const float delay = Seconds(resolved.tweenConfig.delay);
        const float duration = Seconds(resolved.tweenConfig.duration);
        const std::string name = resolved.forString.value_or("");
        std::shared_ptr<Platform::Tween> tween;
        // Without an engine, either node, or a live scene no tween is made, and the effect counts
        // as done at once instead of holding up the caller.
        if (engine && root && content && !isDestroyed) {
            Platform::TweenManager& tweens = engine->GetTweens();
            auto* group = root->GetComponent<Platform::Widgets::CanvasGroup>();
            if (name == "fadeIn" && group) {
                // Visible as it is during the delay; from transparent once it starts.
                Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> ref(group);
                // The start value is a fixed 0 rather than the group's current alpha. The setter
                // looks the group up through the reference on each call, because the component may
                // be gone before the tween ends.
                tween = tweens.Alpha([] { return 0.0f; },
                                     [ref](const float& alpha) {
                                         if (Platform::Widgets::CanvasGroup* each = ref.Get())
                                             each->SetAlpha(alpha);
                                     },
                                     1.0f, duration);
                tween->SetTarget(Platform::Widgets::TweenTargetOf(*group));
            } else if (name == "fadeOut" && group) {
                tween = Platform::Widgets::FadeGroup(tweens, *group, 0.0f, duration);
            } else if (name == "flash") {
                Platform::Scene::NodeHandle light = Platform::Scene::Node::Create("Light");
                // The light stays inactive and without a parent until its tween starts, so nothing
                // covers the scene during the delay.
                light->SetActive(false);
                light->Transform().SetSize({static_cast<float>(config.width), static_cast<float>(config.height)});
                auto& image = light->AddComponent<Platform::Widgets::Image>();
                image.SetColor(FlashColour(resolved.flashColor.value_or("")));
                // The light covers the scene's configured size, so it must not take pointer hits
                // from what lies beneath.
                image.SetRaycastTarget(false);
                // Kept so that StopSceneEffects can destroy the light.
                _lightNodes.push_back(light);
                Platform::Color clear = image.GetColor();
                clear.a = 0;
                // Only the alpha changes: the flash begins at full colour and fades to the same
                // colour, fully transparent.
                tween = Platform::Widgets::TweenColour(tweens, image, clear, duration);
                // The callbacks capture handles, not raw pointers, because after a delay the light
                // or the root may no longer exist.
                const Platform::Scene::NodeHandle sceneRoot = rootGameObject;
                tween->OnStart([light, sceneRoot] {
                    if (Platform::Scene::Node* node = light.Get()) {
                        if (Platform::Scene::Node* parent = sceneRoot.Get())
                            node->SetParent(parent, Platform::Scene::KeepWorld::No);
                        node->SetActive(true);
                    }
                });
                // Registered for both completion and kill, so the light goes away whichever way
                // the tween ends.
                const auto destroy = [light] {
                    if (Platform::Scene::Node* node = light.Get())
                        node->Destroy();
                };
                tween->OnComplete(destroy);
                tween->OnKill(destroy);
            } else if (name == "zoomIn" || name == "zoomOut" || name == "scale") {
                // The three names act alike: the content is scaled to the configured zoom on both
                // axes, and the value alone decides whether it grows or shrinks. The root is not
                // scaled.
                const float zoom = Utils::Float::FromString(resolved.tweenConfig.props.zoom.value_or(""));
                tween = Platform::Widgets::ScaleLocal(tweens, *content, {zoom, zoom}, duration);
            } else if (name == "shake") {
                // An intensity of 0.01 gives a strength of 20 on each axis.
                const float strength = Utils::Float::FromString(resolved.intensity.value_or("")) * 2000.0f;
                tween = Platform::Widgets::ShakeAnchored(tweens, *content, duration, {strength, strength}, 100, 90.0f,
                                                         Platform::FadeOut::Yes);
            }
        }
        if (!tween) {
            ++doneAtOnce;
            continue;
        }
        tween->SetDelay(delay);
        // Held in two places: the scene's list lets StopSceneEffects kill the tween, while the
        // local list lets this run wait for its own tweens only.
        _sceneEffectTweens.push_back(tween);
        started.push_back(std::move(tween));
    }
    if (animate == 0)
        co_return;
    // A tween ends completed or killed; a recycled scene's tweens are killed with it.
    const auto ended = [&] {
        return std::count_if(started.begin(), started.end(),
                             [](const std::shared_ptr<Platform::Tween>& tween) { return !tween->IsActive(); });
    };
    // Polls instead of relying on callbacks, so completed and killed tweens count alike. A
    // destroyed scene ends the wait even when tweens are still active.
    while (doneAtOnce + static_cast<size_t>(ended()) < animate && !isDestroyed)
        co_await Platform::Delay(10);
    // Removes every inactive tween, including those of overlapping runs; tweens still active in
    // another run stay listed.
    std::erase_if(_sceneEffectTweens, [](const std::shared_ptr<Platform::Tween>& tween) { return !tween->IsActive(); });
}

void ZoScene::StopSceneEffects()
{
    // The list is moved out before killing, because Kill can run callbacks and the member must not
    // change under the loop. The explicit clear is there because a moved-from vector has no
    // guaranteed content.
    std::vector<std::shared_ptr<Platform::Tween>> tweens = std::move(_sceneEffectTweens);
    _sceneEffectTweens.clear();
    for (const std::shared_ptr<Platform::Tween>& tween : tweens)
        tween->Kill(Platform::Complete::No);
    // Lights are handled after the tweens; their kill callback may have destroyed some already, so
    // each handle is looked up again.
    std::vector<Platform::Scene::NodeHandle> lights = std::move(_lightNodes);
    _lightNodes.clear();
    for (const Platform::Scene::NodeHandle& light : lights)
        if (Platform::Scene::Node* node = light.Get())
            node->Destroy();
}

// ---- element effects --------------------------------------------------------------------------

std::shared_ptr<IAnimationRunner> ZoScene::PrepareElementEffects(const ElementPtr& element,
                                                                 const std::vector<Effect>& effects)
{
    // A null result means there is nothing to play: no element, no usable effects, or a runner
    // that could not be made.
    if (!element || effects.empty())
        return nullptr;
    std::vector<Effect> collected;
    const Structs::Game::List<Structs::Game::AppPack>& packs = Models::Game::staticData.app.packs;
    for (const Effect& effect : effects) {
        // Dry-run effects are left out, including a pack reference, which drops all the effects it
        // would bring in.
        if (Structs::Game::ReadFlag(effect.dryrun, false))
            continue;
        if (effect.type == "animate") {
            collected.push_back(effect);
        } else if (effect.type == "pack" && packs) {
            const Structs::Game::AppPack* chosen = nullptr;
            // The search runs to the end, so when several effect packs share the id, the last one
            // wins.
            for (const Structs::Game::AppPack& pack : *packs)
                if (pack.type == "effects" && pack._cid && effect.key && *pack._cid == *effect.key)
                    chosen = &pack;
            // A pack is expanded one level only: its effects are appended as they are, without the
            // dry-run and type checks made above. They take the place of the pack reference, so
            // the order of effects is kept.
            if (chosen && chosen->effects)
                collected.insert(collected.end(), chosen->effects->begin(), chosen->effects->end());
        }
    }
    if (collected.empty())
        return nullptr;
    Platform::Result<std::shared_ptr<Components::Animation>> made =
        Components::Animation::Create(element, std::move(collected), props);
    if (!made) {
        LogLog::Error(made.Error());
        return nullptr;
    }
    std::shared_ptr<Components::Animation> runner = *made;
    // The runner is prepared and listed but not started; RunElementEffects plays it later.
    runner->Prepare();
    animations.push_back(runner);
    return runner;
}

void ZoScene::RunElementEffects()
{
    // Iterates over a copy, so a runner that changes the list while starting does not invalidate
    // the loop. Runners already playing are not restarted.
    for (const std::shared_ptr<IAnimationRunner>& runner : std::vector(animations))
        if (runner && !runner->IsPlaying())
            runner->PlayAnim();
}

void ZoScene::StopAllAnimations(Platform::Complete kill)
{
    for (const std::shared_ptr<IAnimationRunner>& runner : std::vector(animations))
        runner->Complete(kill);
    // The runners are dropped only when completed to their end. With No they stay listed, and a
    // later RunElementEffects can play them again.
    if (kill == Platform::Complete::Yes)
        animations.clear();
}

// ---- screenshots ------------------------------------------------------------------------------

std::pair<int, int> ZoScene::ScreenshotSize(int screenWidth, int screenHeight)
{
    // Gives the largest 16:9 area that fits, comparing by cross-multiplication to stay in
    // integers. A 2560x1080 screen is wider (17280 < 23040) and gives 1920x1080; a 1024x768 screen
    // gives 1024x576.
    if (screenHeight * 16 < screenWidth * 9)
        return {screenHeight * 16 / 9, screenHeight};
    return {screenWidth, screenWidth * 9 / 16};
}

Platform::Image::BitmapPtr ZoScene::RenderLayer(int screenWidth, int screenHeight)
{
    const auto [width, height] = ScreenshotSize(screenWidth, screenHeight);
    Platform::Render::DrawList layer;
    Platform::Widgets::DrawOptions options;
    options.layer = "GameView";
    Platform::Widgets::BuildDrawList(layer, options);
    // The middle of the screen, where the design canvas sits on a wider or taller screen.
    Platform::Render::View view;
    // Shifts the drawing by half of the surplus, so the crop is centred: -320 across for
    // 2560x1080, -96 down for 1024x768.
    view.offset = {-static_cast<float>(screenWidth - width) / 2, -static_cast<float>(screenHeight - height) / 2};
    Platform::Render::Renderer* renderer = Platform::Render::Renderer::Current();
    std::unique_ptr<Platform::Render::Renderer> offscreen;
    if (!renderer) {
        // A run without a screen draws its layer offscreen.
        auto opened = Platform::Render::Renderer::CreateOffscreen(1, 1);
        // The initial 1x1 size does not limit the picture, since RenderToBitmap is given its own
        // width and height.
        if (!opened) {
            LogLog::Error("screenshot: no renderer to draw the scene with: " + opened.Error());
            return nullptr;
        }
        // The owner is declared outside this block, so the renderer lives until the picture is
        // drawn; the plain pointer only borrows it.
        offscreen = std::move(*opened);
        renderer = offscreen.get();
    }
    Platform::Image::BitmapPtr picture = renderer->RenderToBitmap(layer, width, height, Platform::Color::Black(), view);
    // RGB only: what the layer leaves uncovered is black.
    auto pixels = picture->MutablePixels();
    // Pixels take four bytes with alpha last, so the loop visits bytes 3, 7, 11 and so on.
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    // The pixels were written directly, so the bitmap has to be told that its content changed.
    picture->MarkChanged();
    return picture;
}

void ZoScene::CaptureScreenshot(const std::string& fileName)
{
    const std::filesystem::path path = Database::LocalDb::PersistentDataPath() / fileName;
    Platform::Image::BitmapPtr picture =
        RenderLayer(Platform::Scene::Screen::Width(), Platform::Scene::Screen::Height());
    if (!picture)
        return;
    // Stored before encoding and writing, so a failure in either still leaves the picture
    // available to GetCaptureScreenshot.
    LastCapture() = {path, picture};

    const Platform::Result<std::vector<uint8_t>> png = Platform::Image::EncodePng(*picture);
    if (!png || png->empty()) {
        LogLog::Error("screenshot: the picture could not be encoded as PNG: " + (png ? std::string() : png.Error()));
        return;
    }
    const Platform::Status written = Platform::Storage::WriteFileAtomically(path, std::span<const uint8_t>(*png),
                                                                            Platform::Storage::Durability::Cache);
    if (!written)
        LogLog::Error("screenshot: " + path.string() + " could not be written: " + written.Error());
}

Platform::Result<std::string> ZoScene::GetCaptureScreenshot(const std::string& fileName)
{
    const std::filesystem::path path = Database::LocalDb::PersistentDataPath() / fileName;
    Platform::Image::BitmapPtr picture;
    // The path must match, or one save slot could show the picture of another. On a match the file
    // is not read at all.
    if (LastCapture().picture && LastCapture().path == path) {
        picture = LastCapture().picture;
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return Platform::Failure("screenshot: " + path.string() + " cannot be read");
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Platform::Result<Platform::Image::BitmapPtr> decoded = Platform::Image::Decode(bytes);
        // A successful result holding a null picture is also treated as a failure, because the
        // picture is dereferenced below.
        if (!decoded || !*decoded)
            return Platform::Failure("screenshot: " + path.string() + " is no picture: " +
                                     (decoded ? std::string() : decoded.Error()));
        picture = std::move(*decoded);
    }
    return SnapshotOf(*picture, Platform::Scene::Screen::Width(), Platform::Scene::Screen::Height());
}

Platform::Result<std::string> ZoScene::SnapshotOf(const Platform::Image::Bitmap& picture, int screenWidth,
                                                  int screenHeight)
{
    // A fifth of the screen in each direction: 1920x1080 gives 384x216. The size follows the
    // screen passed in, not the stored picture's own dimensions.
    const Platform::Image::BitmapPtr small = ScaleTexture(picture, screenWidth / 5, screenHeight / 5);
    const Platform::Result<std::vector<uint8_t>> jpeg = Platform::Image::EncodeJpeg(*small, 75);
    if (!jpeg || jpeg->empty())
        return Platform::Failure("screenshot: the snapshot could not be encoded as JPEG: " +
                                 (jpeg ? std::string() : jpeg.Error()));
    std::optional<std::string> text = ImgToBase64String(*jpeg);
    if (!text)
        return Platform::Failure("screenshot: the snapshot could not be written as Base64");
    return std::move(*text);
}

Platform::Image::BitmapPtr ZoScene::ScaleTexture(const Platform::Image::Bitmap& picture, int width, int height)
{
    // Bilinear with pixel centres aligned, in 8-bit fixed point: every target pixel is sampled once
    // from the four source pixels around its centre. Screenshots are opaque, so colours are not
    // weighted by alpha.
    width = std::max(1, width);
    height = std::max(1, height);
    auto result = std::make_shared<Platform::Image::Bitmap>(width, height);
    // An empty source returns the new bitmap unsampled; with no pixels, the clamp and the indices
    // below would have no valid range.
    if (picture.Empty())
        return result;
    // The two source positions mixed for one target column or row, stored as byte offsets. They
    // are worked out once per axis instead of once per pixel.
    struct Tap {
        size_t first, second;
        unsigned weight; // of the second, 0..256
    };
    const auto taps = [](int target, int source, size_t stride) {
        std::vector<Tap> out(static_cast<size_t>(target));
        const float step = static_cast<float>(source) / static_cast<float>(target);
        for (int i = 0; i < target; ++i) {
            // Shrinking 4 pixels to 2 gives a step of 2, so target 0 sits at 0.5: sources 0 and 1
            // with weight 128 each. Enlarging 2 to 4 puts target 0 at -0.25, which the clamp moves
            // to 0 so that no index falls outside the source.
            const float at =
                std::clamp((static_cast<float>(i) + 0.5f) * step - 0.5f, 0.0f, static_cast<float>(source - 1));
            const int first = static_cast<int>(at);
            // At the last source pixel both taps name the same pixel, which avoids reading past
            // the edge.
            const int second = std::min(first + 1, source - 1);
            out[static_cast<size_t>(i)] = {static_cast<size_t>(first) * stride, static_cast<size_t>(second) * stride,
                                           static_cast<unsigned>((at - static_cast<float>(first)) * 256.0f + 0.5f)};
        }
        return out;
    };
    const std::vector<Tap> columns = taps(width, picture.Width(), 4);
    // A row's stride is the whole line in bytes, so a row offset plus a column offset plus the
    // channel addresses one byte.
    const std::vector<Tap> rows = taps(height, picture.Height(), static_cast<size_t>(picture.Width()) * 4);
    const uint8_t* source = picture.Pixels().data();
    uint8_t* out = result->MutablePixels().data();
    for (const Tap& row : rows) {
        const uint8_t* top = source + row.first;
        const uint8_t* bottom = source + row.second;
        for (const Tap& column : columns) {
            for (size_t channel = 0; channel < 4; ++channel) {
                // Mixes across first, then down. Each pass scales by 256, so the final shift is 16
                // bits, and adding 32768 rounds to nearest. A full 255 becomes 65280, then
                // 16711680, which fits in 32 bits and shifts back to 255.
                const unsigned upper =
                    top[column.first + channel] * (256 - column.weight) + top[column.second + channel] * column.weight;
                const unsigned lower = bottom[column.first + channel] * (256 - column.weight) +
                                       bottom[column.second + channel] * column.weight;
                *out++ = static_cast<uint8_t>((upper * (256 - row.weight) + lower * row.weight + 32768) >> 16);
            }
        }
    }
    result->MarkChanged();
    return result;
}

std::optional<std::string> ZoScene::ImgToBase64String(const std::vector<std::uint8_t>& bytes)
{
    // An exception from the encoder becomes an error line and an empty result, which SnapshotOf
    // turns into a failure for its caller.
    try {
        return Platform::Crypto::EncodeBase64(std::span<const uint8_t>(bytes));
    } catch (const std::exception& error) {
        LogLog::Error(std::string("ImgToBase64String fail:") + error.what());
        return std::nullopt;
    }
}

} // namespace Render::Scenes
