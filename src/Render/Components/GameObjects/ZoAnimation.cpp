/*
 * Plays a sprite sheet by swapping the picture of one Image widget. Render makes the node, loads
 * the frames when the source changes and may start playback; Play goes to StartRun, at once or
 * after a delay, and StartRun sets animPlaying. From then on Update posts HandlerUpdete to the
 * main queue, where elapsed time advances the frame index. Passing the last frame leads to
 * DefaultOnComplete, which schedules another StartRun or ends the playback. The start delay and
 * the repeat delay share one timer, so starting either cancels the other.
 */
#include "Render/Components/GameObjects/ZoAnimation.h"

#include "Render/Components/GameObjects/ElementPlacement.h"
#include "Render/Components/ZoElementConfig.h"
#include "Render/Request.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include "Platform/Core/Engine.h"

namespace Render::Components::GameObjects {

namespace {

using Platform::Scene::Node;

// The loader's rectangles count from the texture's bottom left, the widget's from its top left.
Platform::Widgets::SpritePtr ToWidgetSprite(const SpritePtr& cut)
{
    if (!cut || !cut->texture)
        return nullptr;
    auto sprite = std::make_shared<Platform::Widgets::Sprite>();
    sprite->texture = cut->texture;
    // With a texture 256 high, a cut at y 0 with height 64 gets top 256 - 0 - 64 = 192.
    const int top = cut->texture->Height() - cut->y - cut->height;
    sprite->rect = {static_cast<float>(cut->x), static_cast<float>(top), static_cast<float>(cut->width),
                    static_cast<float>(cut->height)};
    return sprite;
}

} // namespace

ZoAnimation::ZoAnimation(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    InitAs("animation");
}

ZoAnimation::~ZoAnimation() = default;

void ZoAnimation::Render(const PropsT&, bool, bool)
{
    const OwnNode own = EnsureOwnNode(*this, _container, canvasGroup);
    if (own == OwnNode::Ended)
        return;
    if (own == OwnNode::Made)
        image = &_container.Get()->AddComponent<Platform::Widgets::Image>();
    // An unchanged source keeps its frames and is only placed again; a new one is placed when its
    // frames arrive.
    if (Structs::Game::IsBlank(_textureSource) || _textureSource != elementConfig.textureSource) {
        _textureSource = elementConfig.textureSource;
        LoadFrames();
    } else {
        SizeAndPosition();
    }
    Node* node = _container.Get();
    if (!node)
        return; // destroyed by what the frames' arrival set off
    canvasGroup->SetBlocksRaycasts(hasClickEvent);
    canvasGroup->SetAlpha(elementConfig.alpha);
    ApplyAnglePivotFlipsAndVisibility(*this, *node);
    SetAnimationConfig(_config.animation);
    // Has to come before PostRender, after which the element counts as mounted, so later renders
    // do not start it again.
    if (_lifecycle == "beforeMount" && autoplay && !_isPlaying)
        Play();
    PostRender();
}

void ZoAnimation::LoadFrames()
{
    // The answer captures a bare this, so the weak token must be tested before any member is read.
    std::weak_ptr<int> alive = m_alive;
    const std::string url = _textureSource;
    auto arrived = [this, alive, url](std::vector<SpritePtr> cut) {
        // A download may end after the element is gone or took another sheet.
        if (alive.expired() || IsDestroyed() || url != _textureSource)
            return;
        std::vector<Platform::Widgets::SpritePtr> frames;
        for (const SpritePtr& each : cut)
            if (Platform::Widgets::SpritePtr sprite = ToWidgetSprite(each))
                frames.push_back(std::move(sprite));
        TakeFrames(frames);
        SizeAndPosition();
    };
    Request::LoadAnimationSpritesheetCallback(url, _config.config.get(), std::move(arrived));
}

void ZoAnimation::TakeFrames(const std::vector<Platform::Widgets::SpritePtr>& frames)
{
    sprites = frames;
    _frameCount = static_cast<int>(sprites.size());
    Platform::Widgets::Image* picture = image.Get();
    if (!picture)
        return;
    if (sprites.empty()) {
        // No picture: nothing plays, and no blank rectangle stands in for the animation.
        picture->SetSprite(nullptr);
        picture->SetOverrideSprite(nullptr);
        picture->SetEnabled(false);
        return;
    }
    picture->SetEnabled(true);
    SetImage(sprites.front());
}

void ZoAnimation::SizeAndPosition()
{
    Node* node = _container.Get();
    if (!node)
        return;
    const Platform::Widgets::Image* picture = image.Get();
    const Platform::Widgets::SpritePtr first = picture ? picture->GetSprite() : nullptr;
    // A missing size is taken from the base sprite and stored in the config, so later renders
    // reuse it.
    if (elementConfig.width <= 0 && first)
        elementConfig.width = first->rect.width;
    if (elementConfig.height <= 0 && first)
        elementConfig.height = first->rect.height;
    node->Transform().SetSize({elementConfig.width, elementConfig.height});
    node->Transform().SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
}

void ZoAnimation::SetImage(const Platform::Widgets::SpritePtr& sprite)
{
    Platform::Widgets::Image* picture = image.Get();
    if (!picture)
        return;
    // The first picture becomes the base sprite and later frames only override it, so GetSprite
    // stays filled for CheckCanPlay while frames change.
    if (!picture->GetSprite())
        picture->SetSprite(sprite);
    else
        picture->SetOverrideSprite(sprite);
}

void ZoAnimation::ShowFrame(int index)
{
    // Only an index inside the frames: at the end of a run it has just passed the last one.
    if (index >= 0 && index < _frameCount && static_cast<size_t>(index) < sprites.size())
        SetImage(sprites[static_cast<size_t>(index)]);
}

void ZoAnimation::SetAnimationConfig(const Structs::Game::ElementAnimation& animation)
{
    // Absent fields keep their earlier value; the two delays come in milliseconds and become
    // seconds, so 500 gives 0.5.
    if (animation.delay)
        delay = ZoElementConfig::ParseDecimal(*animation.delay).value_or(0.0f) / 1000.0f;
    if (animation.repeatDelay)
        repeatDelay = ZoElementConfig::ParseDecimal(*animation.repeatDelay).value_or(0.0f) / 1000.0f;
    if (animation.repeat)
        repeat = ZoElementConfig::ParseWhole(*animation.repeat).value_or(0);
    if (animation.autoplay)
        autoplay = ZoElementConfig::ParseFlag(*animation.autoplay).value_or(false);
    if (animation.interval) {
        interval = ZoElementConfig::ParseDecimal(*animation.interval).value_or(0.0f);
        // Zero, also what an unreadable value gives, falls back to 100 milliseconds.
        if (interval == 0)
            interval = 100;
    }
    // Despite its name this is seconds per frame: interval 100 gives 1 / (1000 / 100) = 0.1.
    frameRate = 1.0 / (1000.0 / interval);
}

void ZoAnimation::PatchConfig(const Element& newConfig)
{
    ZoGameObject::PatchConfig(newConfig);
    SetAnimationConfig(_config.animation);
}

void ZoAnimation::Invoke(const std::string& funcName, const Element&)
{
    InvokeMediaAction(funcName, {[this] { Play(); }, [this] { Pause(); }, [this] { Resume(); }, [this] { Stop(); }});
}

bool ZoAnimation::CheckCanPlay() const
{
    const Platform::Widgets::Image* picture = image.Get();
    const std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    return picture && picture->GetSprite() && scene && !scene->IsDestroyed();
}

void ZoAnimation::Reset()
{
    animPlaying = false;
    _frameIndex = 0;
    _playCount = 0;
    _isPlaying = _isPause = _isStop = _isCompleted = false;
}

void ZoAnimation::Play()
{
    // Ends a start or repeat still pending, so it cannot throw the new run back to frame 0.
    _seq.Kill();
    Reset();
    if (!CheckCanPlay())
        return;
    _isPlaying = true;
    // Raised before the delay, not when the first frame shows.
    if (OnStart)
        OnStart();
    if (delay <= 0)
        StartRun();
    else
        _seq.Start(delay, [this] { StartRun(); });
}

void ZoAnimation::StartRun()
{
    // Tested again because the element may have been stopped, or its scene destroyed, during the
    // delay or by OnStart.
    if (!CheckCanPlay() || !_isPlaying || _isStop)
        return;
    _frameIndex = 0;
    ShowFrame(0);
    animPlaying = true;
}

void ZoAnimation::Update()
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine)
        return;
    // Posted with a weak reference, so an element freed before the queue runs is skipped.
    engine->GetMainQueue().Post([weak = weak_from_this()] {
        if (std::shared_ptr<ZoAnimation> self = weak.lock())
            self->HandlerUpdete();
    });
}

void ZoAnimation::HandlerUpdete()
{
    if (!CheckCanPlay() || !animPlaying || _isPause)
        return;
    Platform::Engine* engine = Platform::Engine::Current();
    _deltaTime += engine ? engine->GetClock().DeltaMs() / 1000.0 : 0.0;
    if (_deltaTime < frameRate)
        return;
    // Only one frame's time is taken off and the rest carries over: at 0.1 per frame, 0.112 leaves
    // 0.012.
    _deltaTime -= frameRate;
    ++_frameIndex;
    if (_frameIndex >= _frameCount)
        DefaultOnComplete();
    // The completion callbacks may have destroyed the element.
    if (!IsDestroyed())
        ShowFrame(_frameIndex);
}

void ZoAnimation::DefaultOnComplete()
{
    animPlaying = false;
    ++_playCount;
    if (OnEachComplete)
        OnEachComplete();
    // Below 0 repeats without end; otherwise repeat counts the extra runs: with 2, play counts 1
    // and 2 repeat and 3 completes.
    if (repeat < 0 || (repeat != 0 && repeat >= _playCount)) {
        Repeat();
        return;
    }
    _isCompleted = true;
    // The index stood one past the end; stepping back lets ShowFrame in HandlerUpdete show the
    // last frame.
    _frameIndex = _frameCount - 1;
    if (OnComplete)
        OnComplete();
}

void ZoAnimation::Repeat()
{
    // Even a repeatDelay of 0 goes through the timer, so the next run does not start inside the
    // frame update that ended this one.
    if (CheckCanPlay())
        _seq.Start(repeatDelay, [this] { StartRun(); });
}

void ZoAnimation::Pause()
{
    PauseOrResumeMedia(CheckCanPlay(), Pausing::Pause, [this] { animPlaying = false; });
}

void ZoAnimation::Resume()
{
    PauseOrResumeMedia(CheckCanPlay(), Pausing::Resume, [this] { animPlaying = true; });
}

void ZoAnimation::Stop()
{
    _seq.Kill();
    animPlaying = false;
    _frameIndex = 0;
    _playCount = 0;
    _isPlaying = _isPause = _isCompleted = false;
    // Stays set until the next Play resets it, and holds back StartRun.
    _isStop = true;
    if (CheckCanPlay() && OnStop)
        OnStop();
}

void ZoAnimation::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    _seq.Kill();
    if (Node* node = _container.Get())
        node->Destroy();
}

} // namespace Render::Components::GameObjects
