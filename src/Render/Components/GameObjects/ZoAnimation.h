#pragma once
// The "animation" element: a frame animation cut from one sprite sheet, drawn by an image on a node
// of its own ("animation:<id>:<scene id>", with a canvas group), one frame at a time.
//
// Timing: every scene update posts one frame step to the main queue, which runs after the update
// pass; a step adds the frame time and advances at most one frame once a frame interval is
// reached, keeping the remainder. A run starts after the start delay, and repeats after the repeat
// delay (`repeat` n >= 1: n + 1 runs, 0: one run, negative: endless). Start, pause, resume, stop,
// each-complete and complete reach the bind jobs through the base's event actions.
//
// Frames come from the asset loader (with archives, before the load call returns, so the first
// render can autoplay). A frame list that is empty (a failed download) leaves the image without a
// picture: nothing plays and no event is raised. Frames are shown as the loader cut them (clamped
// to the texture, or cut from its blank texture when the picture is missing). The element must be
// owned by a std::shared_ptr (the factory makes it so) for its frame steps to run.
#include "Render/Components/GameObjects/MediaTimer.h"
#include "Render/Components/GameObjects/ZoGameObject.h"

#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace Render::Components::GameObjects {

class ZoAnimation : public ZoGameObject, public std::enable_shared_from_this<ZoAnimation> {
public:
    ZoAnimation(Scenes::ZoScene& scene, const Element& record);
    ~ZoAnimation() override;

    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    void Update() override;
    void OnDestroyed() override;
    void Invoke(const std::string& funcName, const Element& payload) override;
    void PatchConfig(const Element& newConfig) override;

    // Absent texts keep the current value; see the header comment for their meaning.
    void SetAnimationConfig(const Structs::Game::ElementAnimation& animation);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    // The image shows a picture and the scene still lives.
    [[nodiscard]] bool CheckCanPlay() const;
    // One frame step (what Update posts).
    void HandlerUpdete();

    [[nodiscard]] int FrameIndex() const { return _frameIndex; }
    [[nodiscard]] int FrameCount() const { return _frameCount; }
    [[nodiscard]] bool IsPlaying() const { return _isPlaying; }
    // Null before the first render and after destruction.
    [[nodiscard]] Platform::Widgets::Image* GetImage() const { return image.Get(); }

private:
    // The element base's picture setter beside the one that shows a frame of the sheet.
    using ZoGameObject::SetImage;
    void LoadFrames();
    void TakeFrames(const std::vector<Platform::Widgets::SpritePtr>& frames);
    void SizeAndPosition();
    void ShowFrame(int index);
    void SetImage(const Platform::Widgets::SpritePtr& sprite);
    void Reset();
    void StartRun();
    void Repeat();
    void DefaultOnComplete();

    std::string _textureSource;
    std::vector<Platform::Widgets::SpritePtr> sprites;
    int _frameIndex = 0;
    int _frameCount = 0;
    double _deltaTime = 0; // seconds towards the next frame
    MediaTimer _seq;
    bool animPlaying = false;
    Platform::Scene::ComponentRef<Platform::Widgets::Image> image;
    Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> canvasGroup;
    float delay = 0;       // seconds
    float repeatDelay = 0; // seconds
    int repeat = -1;
    float interval = 100; // milliseconds
    bool autoplay = true;
    double frameRate = 0.1; // the frame duration in seconds, despite its name
    // Read by the loader's callback, which may come after the element is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Render::Components::GameObjects
