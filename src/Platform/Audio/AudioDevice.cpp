/*
 * Drives the mixer from two different clocks. The null device turns elapsed milliseconds into
 * whole frames and mixes them on the calling thread; the SDL device mixes whenever SDL's audio
 * thread asks for a block. Opening the SDL device takes two steps, because the object that the
 * callback needs is built from the rate and channel count SDL grants.
 */
#include "Platform/Audio/AudioDevice.h"

#include <SDL.h>

#include <cmath>

namespace Platform::Audio {

void NullAudioDevice::Advance(double elapsedMs) {
    if (!std::isfinite(elapsedMs) || elapsedMs <= 0) {
        m_output.clear();
        return;
    }
    // At 44100 Hz a 16 ms step is 705.6 frames: 705 are mixed and 0.6 is carried, so the next step
    // reaches 706.2 and mixes 706. Without the carry the output would fall behind the clock.
    m_pendingFrames += elapsedMs * Rate() / 1000.0;
    auto frames = size_t(m_pendingFrames);
    m_pendingFrames -= double(frames);
    m_output.resize(frames * size_t(Channels()));
    m_mixer.Mix(m_output.data(), frames);
}

Result<std::unique_ptr<SdlAudioDevice>> SdlAudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Failure(std::string("SDL audio: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    SDL_AudioSpec have{};
    // The callback's user data is set once the object exists; the device starts paused.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0) {
        std::string error = std::string("SDL audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure(std::move(error));
    }
    SDL_CloseAudioDevice(device);
    // Reopen with the granted format and this object as user data.
    std::unique_ptr<SdlAudioDevice> result(new SdlAudioDevice(0, have.freq, have.channels));
    want.freq = have.freq;
    want.channels = have.channels;
    want.userdata = result.get();
    // No changes are allowed this time, so SDL converts if it must and the callback gets the
    // layout the mixer was built for.
    result->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // The destructor of `result` gives back the audio subsystem on this path, so it is not quit
    // here.
    if (result->m_device == 0)
        return Failure(std::string("SDL audio device: ") + SDL_GetError());
    SDL_PauseAudioDevice(result->m_device, 0);
    return result;
}

SdlAudioDevice::SdlAudioDevice(unsigned device, int rate, int channels)
    : AudioDevice(rate, channels), m_device(device) {}

SdlAudioDevice::~SdlAudioDevice() {
    // The device closes first: its callback uses m_mixer, which the base class destroys after this
    // body.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last subsystem gone: SDL's own helpers (its D-Bus connection) are released too.
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // `length` is in bytes: 8192 bytes of stereo floats are 1024 frames.
    auto frames = size_t(length) / sizeof(float) / size_t(device->Channels());
    device->m_mixer.Mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace Platform::Audio
