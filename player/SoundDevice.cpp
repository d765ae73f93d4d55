/*
 * Keeps one sound device and its looping primary buffer in a process-wide state that the other
 * functions here create, query and release. InitDirectSound makes both once and treats a machine
 * without output as success, so callers then see null from DirectSoundDevice, PrimarySoundBuffer
 * and DirectSoundMixer and run silent; ReleaseDirectSound drops them.
 */
#include "player/SoundDevice.h"

namespace {

// Both pointers are empty until InitDirectSound succeeds, and both are set together.
struct DirectSoundState {
    std::shared_ptr<audio::SoundDevice> device;
    std::shared_ptr<audio::SoundBuffer> primary;
};

DirectSoundState& SoundDeviceState()
{
    // Function-local static: made on the first call and shared by every caller.
    static DirectSoundState state;
    return state;
}

} // namespace

bool InitDirectSound(win::HWND)
{
    DirectSoundState& state = SoundDeviceState();
    // A second call keeps the device and buffer it already has.
    if (state.device)
        return true;
    std::shared_ptr<audio::SoundDevice> device;
    // No output on this machine: the program runs silent.
    if (FAILED(audio::SoundDevice::Create(&device)))
        return true;
    audio::BufferDesc desc;
    desc.flags = kSoundBufferFlagsWord | audio::kBufferPrimary | audio::kBufferCtrlVolume;
    // Drops any primary left from an earlier attempt before a new one is made.
    state.primary.reset();
    std::shared_ptr<audio::SoundBuffer> primary;
    // The device is kept only if its primary buffer can be made; otherwise nothing is stored and
    // the call fails.
    if (FAILED(device->CreateSoundBuffer(desc, &primary)))
        return false;
    state.device = std::move(device);
    state.primary = std::move(primary);
    // The result is whether the primary starts playing in a loop; the device and buffer stay
    // stored either way.
    return SUCCEEDED(state.primary->Play(audio::kPlayLooping));
}

void StopPrimarySoundBuffer()
{
    audio::SoundBuffer* primary = PrimarySoundBuffer();
    if (!primary)
        return;
    primary->SetVolume(audio::kVolumeMax);
    primary->Stop();
}

void ReleaseDirectSound()
{
    DirectSoundState& state = SoundDeviceState();
    // The buffer is released before the device that made it.
    state.primary.reset();
    state.device.reset();
}

audio::SoundDevice* DirectSoundDevice()
{
    return SoundDeviceState().device.get();
}

audio::SoundBuffer* PrimarySoundBuffer()
{
    return SoundDeviceState().primary.get();
}

std::shared_ptr<audio::Mixer> DirectSoundMixer()
{
    const auto& device = SoundDeviceState().device;
    // Null when no device was made.
    return device ? device->GetMixer() : nullptr;
}
