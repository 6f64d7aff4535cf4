#pragma once
// Audio output: a device owns the mixer that its sources play through.
//
// - SdlAudioDevice: the real output, one SDL2 audio device (float, stereo, 48 kHz asked; whatever
//   SDL grants is used) whose callback thread runs the mixer.
// - NullAudioDevice: headless output; nothing is heard, but the mixer runs on the frame clock:
//   Advance(elapsed ms) mixes exactly that much time, so delays, clip ends and loops happen on the
//   same frame on every run. The last mixed block can be read back.
// Both take Advance every frame (a no-op on the SDL device, whose hardware keeps time).
#include "Platform/Audio/Mixer.h"
#include "Platform/Core/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform::Audio {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    [[nodiscard]] std::unique_ptr<AudioSource> CreateSource() { return m_mixer.CreateSource(); }
    [[nodiscard]] int Rate() const { return m_mixer.OutputRate(); }
    [[nodiscard]] int Channels() const { return m_mixer.OutputChannels(); }

    // Called by the engine once per frame with the frame's elapsed milliseconds.
    virtual void Advance(double elapsedMs) = 0;

protected:
    AudioDevice(int rate, int channels) : m_mixer(rate, channels) {}
    Mixer m_mixer;
};

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int rate = 48000, int channels = 2) : AudioDevice(rate, channels) {}

    void Advance(double elapsedMs) override;
    // Interleaved output of the last Advance.
    [[nodiscard]] const std::vector<float>& LastOutput() const { return m_output; }

private:
    double m_pendingFrames = 0.0; // the fraction of a frame carried to the next Advance
    std::vector<float> m_output;
};

class SdlAudioDevice final : public AudioDevice {
public:
    // Fails when SDL has no audio output to give.
    [[nodiscard]] static Result<std::unique_ptr<SdlAudioDevice>> Open();
    ~SdlAudioDevice() override;

    void Advance(double) override {}

private:
    SdlAudioDevice(unsigned device, int rate, int channels);
    static void Callback(void* self, unsigned char* stream, int length);

    unsigned m_device;
};

} // namespace Platform::Audio
