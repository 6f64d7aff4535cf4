#pragma once
// What the sys commands need of an audio object in App::audios: whether its source is playing, and
// setting the source's current volume (no limit applied by the object; callers pass 0..1). The audio
// element implements it; objects in the list that do not are skipped.
namespace Render::Scenes::Jobs::Sys {

class IAudioChannel {
public:
    virtual ~IAudioChannel() = default;
    [[nodiscard]] virtual bool IsSourcePlaying() const = 0;
    virtual void SetVolume(float volume) = 0;
};

} // namespace Render::Scenes::Jobs::Sys
