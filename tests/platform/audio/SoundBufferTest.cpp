/*
 * Drives sound buffers through a mixer that the tests make directly and mix by calling Mix, so the
 * checked output is exactly the frames mixed, as interleaved stereo floats. Each buffer is created
 * on a SoundDevice bound to the fixture's 48 kHz mixer and filled through Lock and Unlock. The
 * tests then play, stop, reposition or release it while checking samples, status and position.
 * Volume and pan are in hundredths of a decibel, with -10000 meaning silence and 0 full level.
 * Changes made while a buffer plays ramp over RampFrames frames instead of jumping.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/audio/SoundBuffer.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/BoundedWait.h"

namespace audio {
namespace {

using test::Bytes;

// Also the fixture mixer's rate, so a Mono buffer plays one source frame per mixed frame, with no
// resampling.
constexpr std::uint32_t kSoundBufferRate = 48000;
// Buffers made with these flags accept SetVolume and SetPan, unlike the flag-less buffer in
// RefusesBadDescriptionsAndControls.
constexpr DWORD kControls = kBufferCtrlVolume | kBufferCtrlPan | kBufferStickyFocus;

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SoundDevice::Create(mixer, &device), kOk); }

    // Creates a buffer of exactly data's size and copies data in through one whole-buffer lock. It
    // uses EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning
    // void; a failed creation returns nullptr.
    std::shared_ptr<SoundBuffer> MakeBuffer(const WaveFormat& format, const Bytes& data, DWORD flags = kControls)
    {
        BufferDesc desc{flags, DWORD(data.size()), format};
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), kOk);
        if (!buffer)
            return nullptr;
        void* first = nullptr;
        DWORD firstBytes = 0;
        EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, kLockEntireBuffer), kOk);
        std::memcpy(first, data.data(), firstBytes);
        EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), kOk);
        return buffer;
    }

    // A mono 16-bit buffer at the mixer's rate whose frame i holds samples[i].
    std::shared_ptr<SoundBuffer> Mono(const std::vector<std::int16_t>& samples)
    {
        return MakeBuffer(MakeWaveFormat(1, kSoundBufferRate, 16), test::Pcm16(samples));
    }

    std::shared_ptr<SoundBuffer> Constant(std::int16_t value, std::size_t frames)
    {
        return Mono(std::vector<std::int16_t>(frames, value));
    }

    DWORD Status(const SoundBuffer& buffer)
    {
        // Starts from a value no expected status has, so a GetStatus that writes nothing shows up
        // as a mismatch.
        DWORD status = 0xDEAD;
        EXPECT_EQ(buffer.GetStatus(&status), kOk);
        return status;
    }

    // Shared with device; a test that needs a clean mixer has to replace both.
    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>(kSoundBufferRate);
    std::shared_ptr<SoundDevice> device;
};

// Frame i holds 16·(i+1), so every frame is non-zero and distinct and can be told from silence and
// from its neighbours. 1000 frames reach 16000, within the int16 range.
std::vector<std::int16_t> Ramp(std::size_t frames)
{
    std::vector<std::int16_t> v;
    for (std::size_t i = 0; i < frames; ++i)
        v.push_back(std::int16_t(16 * (i + 1)));
    return v;
}

// The scale the mixer's output is compared against: 16384 maps to 0.5, and -32768 maps to -1.
float Sample(std::int16_t v) { return float(v) / 32768.0f; }

TEST_F(SoundBufferTest, OneShotPlaysEachFrameOnceThenStopsAndRewinds)
{
    const auto samples = Ramp(1000);
    auto buffer = Mono(samples);
    ASSERT_EQ(buffer->Play(0), kOk);
    EXPECT_EQ(Status(*buffer), kStatusPlaying);

    // Mono frames come out on both stereo channels, so frame i is at out[2i] and out[2i+1]. With
    // 1000 frames of data in a 1500-frame mix, frames 1000 to 1499 are silent.
    const std::vector<float> out = mixer->Mix(1500);
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(out[2 * i], Sample(samples[i])) << i;
        ASSERT_EQ(out[2 * i + 1], Sample(samples[i])) << i;
    }
    EXPECT_EQ(test::Peak(out, 1000, 1500), 0.0f);
    // At its end a one-shot buffer stops on its own, and its play position returns to 0.
    EXPECT_EQ(Status(*buffer), 0u);
    DWORD play = 1, write = 1;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
    EXPECT_EQ(play, 0u);

    // Played again, it starts from the beginning.
    buffer->Play(0);
    EXPECT_EQ(mixer->Mix(1)[0], Sample(samples[0]));
}

TEST_F(SoundBufferTest, LoopingRepeatsUntilStoppedAndThenFadesOut)
{
    const auto samples = Ramp(300);
    auto buffer = Mono(samples);
    // Looping wraps at frame 300, so output frame i carries sample i % 300.
    buffer->Play(kPlayLooping);
    const std::vector<float> out = mixer->Mix(1000);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(out[2 * i], Sample(samples[i % 300])) << i;
    EXPECT_EQ(Status(*buffer), kStatusPlaying | kStatusLooping);
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 100u * 2); // frame 1000 % 300, two bytes a frame

    // Stop clears the status at once, while the mixer goes on with a fade from the next frame,
    // 100, lasting RampFrames frames.
    buffer->Stop();
    EXPECT_EQ(Status(*buffer), 0u); // at once, not after the fade
    const std::vector<float> tail = mixer->Mix(2 * mixer->RampFrames());
    // The fade goes on from where the sound stopped, at a falling level, and ends.
    float level = 1.0f;
    for (std::uint32_t i = 0; i < mixer->RampFrames(); ++i) {
        // Dividing by the sample the fade replays gives the fade's own gain, which must fall at
        // every frame.
        const float now = tail[2 * i] / Sample(samples[(100 + i) % 300]);
        ASSERT_LT(now, level) << i;
        level = now;
    }
    EXPECT_GT(tail[0] / Sample(samples[100]), 0.99f);
    EXPECT_LT(level, 0.01f);
    EXPECT_EQ(test::Peak(tail, mixer->RampFrames(), 2 * mixer->RampFrames()), 0.0f);
    // Stop keeps the position.
    buffer->GetCurrentPosition(&play, nullptr);
    // 200 bytes is frame 100, where Stop happened, so the fade frames do not advance the position.
    EXPECT_EQ(play, 200u);
}

TEST_F(SoundBufferTest, PlayingChangesOnlyTheLoopingOfAPlayingBuffer)
{
    auto buffer = Mono(Ramp(100));
    buffer->Play(kPlayLooping);
    // After 50 frames the looping pass has reached frame 50.
    mixer->Mix(50);
    buffer->Play(0); // now ends at the end of this pass
    const std::vector<float> out = mixer->Mix(100);
    // The next frame out is 50, and the remaining 50 frames finish the pass. Output frames 50 to
    // 99 are then silent, and the buffer has stopped.
    EXPECT_EQ(out[0], Sample(Ramp(100)[50]));
    EXPECT_EQ(test::Peak(out, 50, 100), 0.0f);
    EXPECT_EQ(Status(*buffer), 0u);
}

TEST_F(SoundBufferTest, StartsAtExactlyTheRequestedGain)
{
    auto buffer = Constant(16384, 4800); // 0.5
    buffer->Play(kPlayLooping);
    EXPECT_EQ(mixer->Mix(10)[0], 0.5f);
    buffer->Stop();
    // Four ramps long, so the stop's fade is over before the volume changes.
    mixer->Mix(4 * mixer->RampFrames());

    // The volume set while stopped holds from the first frame: nothing of
    // the earlier level carries over.
    buffer->SetVolume(-2000);
    buffer->Play(kPlayLooping);
    const std::vector<float> out = mixer->Mix(10);
    // 0.5 at -20 dB is 0.05, from frame 0 (out[0]) through frame 9 (out[18] is its left sample),
    // with no ramp down from the earlier 0.5.
    EXPECT_NEAR(out[0], 0.05f, 1e-7f);
    EXPECT_NEAR(out[18], 0.05f, 1e-7f);
}

TEST_F(SoundBufferTest, VolumeChangesWhilePlayingRampWithoutJumps)
{
    auto buffer = Constant(16384, 4800);
    buffer->Play(kPlayLooping);
    mixer->Mix(100);
    // kVolumeMin takes the gain from 0.5 down to 0 over RampFrames frames. Each frame is lower
    // than the one before by at most 0.5/ramp (plus rounding), and after the ramp the output is
    // silent.
    buffer->SetVolume(kVolumeMin);
    const std::uint32_t ramp = mixer->RampFrames();
    const std::vector<float> out = mixer->Mix(ramp + 10);
    float previous = 0.5f;
    for (std::uint32_t i = 0; i < ramp; ++i) {
        ASSERT_LT(out[2 * i], previous) << i;
        ASSERT_LT(previous - out[2 * i], 0.5f / float(ramp) + 1e-5f) << i;
        previous = out[2 * i];
    }
    EXPECT_EQ(test::Peak(out, ramp, ramp + 10), 0.0f);
}

TEST_F(SoundBufferTest, VolumeAndPanSetTheChannelLevels)
{
    struct Case {
        LONG volume, pan;
        float left, right;
    };
    // A centred full-scale half: 0.5 on both sides before volume and pan.
    const Case cases[] = {
        {0, 0, 0.5f, 0.5f},
        {-2000, 0, 0.05f, 0.05f},
        {-5000, 0, 0.5f * 0.0031623f, 0.5f * 0.0031623f}, // quiet, not silent
        {-10000, 0, 0.0f, 0.0f},
        {0, 5000, 0.5f * 0.0031623f, 0.5f},
        {0, -5000, 0.5f, 0.5f * 0.0031623f},
        {0, 10000, 0.0f, 0.5f},
        {-2000, -1000, 0.05f, 0.05f * 0.3162278f},
    };
    // Levels follow 10^(value/2000): -2000 scales by 0.1, and -5000 by about 0.0031623. Pan lowers
    // only one side: pan 5000 takes the left to 0.5 × 0.0031623, pan -1000 lowers the right by
    // 0.3162278, and ±10000 silences that side.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        // A fresh mixer each time, free of the fades of the cases before.
        mixer = std::make_shared<Mixer>(kSoundBufferRate);
        SoundDevice::Create(mixer, &device);
        auto buffer = Constant(16384, 4800);
        ASSERT_EQ(buffer->SetVolume(c.volume), kOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kOk);
        buffer->Play(kPlayLooping);
        const std::vector<float> out = mixer->Mix(8);
        // out[14] and out[15] are frame 7's left and right samples.
        EXPECT_NEAR(out[14], c.left, 1e-6f);
        EXPECT_NEAR(out[15], c.right, 1e-6f);
        LONG volume = 1, pan = 1;
        // GetVolume and GetPan return the values that were set, not the linear gains.
        buffer->GetVolume(&volume);
        buffer->GetPan(&pan);
        EXPECT_EQ(volume, c.volume);
        EXPECT_EQ(pan, c.pan);
    }
}

TEST_F(SoundBufferTest, PrimaryVolumeIsTheMasterLevel)
{
    std::shared_ptr<SoundBuffer> primary;
    // The primary buffer is described with a size of 0 and no format.
    ASSERT_EQ(device->CreateSoundBuffer({kBufferPrimary | kBufferCtrlVolume | kBufferStickyFocus, 0, {}}, &primary), kOk);
    EXPECT_EQ(primary->Play(0), kInvalidParam); // the primary buffer only loops
    ASSERT_EQ(primary->Play(kPlayLooping), kOk);
    EXPECT_EQ(Status(*primary), kStatusPlaying | kStatusLooping);

    auto buffer = Constant(16384, 4800);
    buffer->SetVolume(-2000);
    buffer->Play(kPlayLooping);
    struct Case {
        LONG master;
        float level;
    };
    // Volume 50 of the primary mapping is -2500; mute is -10000.
    const Case cases[] = {{-2500, 0.05f * 0.0562341f}, {-10000, 0.0f}, {0, 0.05f}};
    // Each master level arrives as a ramp, so after two ramps the last sample has settled; for
    // example, -2500 gives 0.05 × 0.0562341.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        ASSERT_EQ(primary->SetVolume(c.master), kOk);
        const std::vector<float> out = mixer->Mix(2 * mixer->RampFrames());
        EXPECT_NEAR(out.back(), c.level, 1e-6f);
    }
    // The primary buffer has no pan control and cannot be locked; Lock returns kPrioLevelNeeded.
    EXPECT_EQ(primary->SetPan(0), kControlUnavailable);
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(primary->Lock(0, 0, &p, &n, nullptr, nullptr, kLockEntireBuffer), kPrioLevelNeeded);
    primary->Stop();
    EXPECT_EQ(Status(*primary), 0u);
}

TEST_F(SoundBufferTest, OutputIsClampedToFullScale)
{
    // 29491/32768 ≈ 0.9. Two such buffers sum to 1.8, which the mixer clamps to 1.0.
    auto a = Constant(29491, 4800); // 0.9
    auto b = Constant(29491, 4800);
    a->Play(kPlayLooping);
    b->Play(kPlayLooping);
    const std::vector<float> out = mixer->Mix(16);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(test::Peak(out, 0, 16), 1.0f);

    auto c = Constant(-29491, 4800);
    auto d = Constant(-29491, 4800);
    a->Stop();
    b->Stop();
    // Waits out the fades of a and b so that only c and d remain; they sum to -1.8, which is
    // clamped at -1.0.
    mixer->Mix(4 * mixer->RampFrames());
    c->Play(kPlayLooping);
    d->Play(kPlayLooping);
    EXPECT_EQ(mixer->Mix(4)[0], -1.0f);
}

TEST_F(SoundBufferTest, ResamplesAnotherRateToTheMixersRate)
{
    // One second of a 1 kHz sine at 22050 Hz lasts one second at 48 kHz.
    const WaveFormat format = MakeWaveFormat(1, 22050, 16);
    auto buffer = MakeBuffer(format, test::Pcm16(test::Sine16(1000, 22050, 22050, 1, 0.5)));
    buffer->Play(0);
    // 22050 source frames at 22050 Hz span one second, which is 48000 mixer frames; the 2000 extra
    // frames show where the sound ends.
    const std::vector<float> out = mixer->Mix(kSoundBufferRate + 2000);
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i)
        if (out[2 * i] != 0.0f)
            last = i;
    EXPECT_NEAR(double(last), double(kSoundBufferRate), 3.0);
    // 1000 rising zero crossings per second show the pitch is kept, and an RMS of 0.5/√2 ≈ 0.354
    // shows the level is kept.
    EXPECT_NEAR(test::RisingCrossings(out, 0, 0, kSoundBufferRate), 1000, 2);
    EXPECT_NEAR(test::Rms(out, 0, 0, kSoundBufferRate), 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_EQ(Status(*buffer), 0u);
}

TEST_F(SoundBufferTest, ReadsEverySampleFormat)
{
    // The same quarter-scale frame in each format, stereo with the right
    // channel negated.
    struct Case {
        const char* name;
        WaveFormat format;
        Bytes frame;
    };
    // f32 and f64 give the native byte image of a float or a double, and join appends one image to
    // another.
    auto f32 = [](float v) {
        Bytes b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto f64 = [](double v) {
        Bytes b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Frames are little-endian. For example, the s16 bytes 00 20 are 0x2000 = 8192, and 8192/32768
    // = 0.25; 00 E0 is its negation.
    const Case cases[] = {
        {"u8", MakeWaveFormat(2, kSoundBufferRate, 8), Bytes{0xA0, 0x60}},
        {"s16", MakeWaveFormat(2, kSoundBufferRate, 16), Bytes{0x00, 0x20, 0x00, 0xE0}},
        {"s24", MakeWaveFormat(2, kSoundBufferRate, 24), Bytes{0x00, 0x00, 0x20, 0x00, 0x00, 0xE0}},
        {"s32", MakeWaveFormat(2, kSoundBufferRate, 32), Bytes{0, 0, 0, 0x20, 0, 0, 0, 0xE0}},
        {"f32", MakeWaveFormat(2, kSoundBufferRate, 32, true), join(f32(0.25f), f32(-0.25f))},
        {"f64", MakeWaveFormat(2, kSoundBufferRate, 64, true), join(f64(0.25), f64(-0.25))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data;
        // Eight copies of the frame, so the buffer holds only whole frames and Mix(8) plays all of
        // them.
        for (int i = 0; i < 8; ++i)
            data.insert(data.end(), c.frame.begin(), c.frame.end());
        auto buffer = MakeBuffer(c.format, data);
        ASSERT_TRUE(buffer);
        buffer->Play(0);
        const std::vector<float> out = mixer->Mix(8);
        EXPECT_EQ(out[0], 0.25f);
        EXPECT_EQ(out[1], -0.25f);
    }
}

TEST_F(SoundBufferTest, FloatSamplesThatAreNotFiniteAreSilence)
{
    // A mono 32-bit float buffer of two frames: NaN, then infinity.
    Bytes data(8);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::memcpy(data.data(), &nan, 4);
    std::memcpy(data.data() + 4, &inf, 4);
    auto buffer = MakeBuffer(MakeWaveFormat(1, kSoundBufferRate, 32, true), data);
    buffer->Play(0);
    const std::vector<float> out = mixer->Mix(2);
    // out[0] and out[2] are the left samples of frames 0 and 1.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(SoundBufferTest, RefusesBadDescriptionsAndControls)
{
    // Builds a format with MakeWaveFormat and then overrides the tag and block align, so each case
    // can break a single field.
    auto format = [](WORD tag, WORD channels, DWORD rate, WORD bits, WORD align) {
        WaveFormat f = MakeWaveFormat(channels, rate, bits);
        f.formatTag = tag;
        f.blockAlign = align;
        return f;
    };
    struct Case {
        const char* name;
        BufferDesc desc;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no format", {kControls, 64, std::nullopt}, kInvalidParam},
        {"zero channels", {kControls, 64, format(1, 0, 44100, 16, 0)}, kBadFormat},
        {"nine channels", {kControls, 64, format(1, 9, 44100, 16, 18)}, kBadFormat},
        {"zero rate", {kControls, 64, format(1, 1, 0, 16, 2)}, kBadFormat},
        {"rate too high", {kControls, 64, format(1, 1, 400000, 16, 2)}, kBadFormat},
        {"12 bits", {kControls, 64, format(1, 1, 44100, 12, 2)}, kBadFormat},
        {"16-bit float", {kControls, 64, format(3, 1, 44100, 16, 2)}, kBadFormat},
        {"compressed", {kControls, 64, format(0x55, 2, 44100, 16, 4)}, kBadFormat},
        {"wrong block align", {kControls, 64, format(1, 2, 44100, 16, 2)}, kBadFormat},
        {"empty", {kControls, 0, MakeWaveFormat(1, 44100, 16)}, kInvalidParam},
        {"less than a frame", {kControls, 6, MakeWaveFormat(2, 44100, 32)}, kInvalidParam},
        {"too large", {kControls, kMaxBufferBytes + 1, MakeWaveFormat(1, 44100, 16)}, kInvalidParam},
        {"primary with size", {kBufferPrimary, 64, std::nullopt}, kInvalidParam},
        {"primary with format", {kBufferPrimary, 0, MakeWaveFormat(1, 44100, 16)}, kInvalidParam},
    };
    // Every bad description fails with its own code and leaves buffer empty. "wrong block align"
    // gives 2 bytes where 2 channels of 16 bits take 4. "less than a frame" gives 6 bytes where a
    // 2-channel 32-bit frame takes 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(c.desc, &buffer), c.expected);
        EXPECT_FALSE(buffer);
    }

    // Created with no control flags, so volume and pan are refused as unavailable.
    auto plain = MakeBuffer(MakeWaveFormat(1, kSoundBufferRate, 16), Bytes(64), 0);
    EXPECT_EQ(plain->SetVolume(-100), kControlUnavailable);
    EXPECT_EQ(plain->SetPan(100), kControlUnavailable);
    auto controlled = Constant(0, 32);
    // Volume runs from -10000 to 0, and pan from -10000 to 10000. A 32-frame mono buffer is 64
    // bytes, so position 64 lies past its last byte.
    EXPECT_EQ(controlled->SetVolume(1), kInvalidParam);
    EXPECT_EQ(controlled->SetVolume(-10001), kInvalidParam);
    EXPECT_EQ(controlled->SetPan(10001), kInvalidParam);
    EXPECT_EQ(controlled->SetCurrentPosition(64), kInvalidParam);
}

TEST_F(SoundBufferTest, NoDeviceWithoutAMixer)
{
    std::shared_ptr<SoundDevice> none;
    EXPECT_EQ(SoundDevice::Create(nullptr, &none), kNoDriver);
    EXPECT_FALSE(none);
}

TEST_F(SoundBufferTest, LockWrapsAroundAndWritesBackAtUnlock)
{
    // Four mono frames in 8 bytes, with frame i at bytes 2i and 2i+1.
    auto buffer = Mono({1, 2, 3, 4});
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // A 4-byte lock from offset 6 runs past the end. Its first part is bytes 6 and 7 (frame 3,
    // value 4), and it wraps to bytes 0 and 1 (frame 0, value 1).
    ASSERT_EQ(buffer->Lock(6, 4, &first, &firstBytes, &second, &secondBytes, 0), kOk);
    EXPECT_EQ(firstBytes, 2u);
    EXPECT_EQ(secondBytes, 2u);
    EXPECT_EQ(std::memcmp(first, "\x04\x00", 2), 0);
    EXPECT_EQ(std::memcmp(second, "\x01\x00", 2), 0);
    void* again = nullptr;
    DWORD againBytes = 0;
    // Only one lock may be open at a time.
    EXPECT_EQ(buffer->Lock(0, 2, &again, &againBytes, nullptr, nullptr, 0), kInvalidCall);

    // Until Unlock the buffer plays what it held.
    std::memcpy(first, "\x00\x40", 2);
    std::memcpy(second, "\x00\xC0", 2);
    // The written bytes are 0x4000 = 16384 (0.5) at frame 3 and 0xC000 = -16384 (-0.5) at frame 0.
    // Before Unlock, the mixer still plays frame 0 as 1.
    buffer->Play(0);
    EXPECT_EQ(mixer->Mix(1)[0], Sample(1));
    // Unlock takes the pointers Lock returned, in their order; passing the second part alone as
    // the first is refused.
    EXPECT_EQ(buffer->Unlock(second, 2, nullptr, 0), kInvalidParam);
    ASSERT_EQ(buffer->Unlock(first, 2, second, 2), kOk);
    // After frame 0, the next three frames out are 1, 2 and 3, so out[4] is frame 3's left sample.
    const std::vector<float> out = mixer->Mix(3);
    EXPECT_EQ(out[0], Sample(2));
    EXPECT_EQ(out[4], 0.5f); // frame 3, written at the end

    buffer->SetCurrentPosition(0);
    buffer->Play(0);
    EXPECT_EQ(mixer->Mix(1)[0], -0.5f); // frame 0, written through the wrapped part

    // Offset 8 equals the buffer's size, and 9 bytes is more than the buffer holds. With no lock
    // open, Unlock is a bad call.
    EXPECT_EQ(buffer->Lock(8, 2, &first, &firstBytes, nullptr, nullptr, 0), kInvalidParam);
    EXPECT_EQ(buffer->Lock(0, 9, &first, &firstBytes, nullptr, nullptr, 0), kInvalidParam);
    EXPECT_EQ(buffer->Unlock(first, 2, nullptr, 0), kInvalidCall);
}

TEST_F(SoundBufferTest, SetCurrentPositionMovesToAFrame)
{
    const auto samples = Ramp(100);
    auto buffer = Mono(samples);
    // Positions are rounded down to the start of a frame: byte 81 lies in frame 40, which occupies
    // bytes 80 and 81.
    ASSERT_EQ(buffer->SetCurrentPosition(81), kOk); // inside frame 40
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 80u);
    buffer->Play(0);
    // Frames 40 to 99 fill the first 60 output frames, and then the one-shot ends.
    const std::vector<float> out = mixer->Mix(70);
    EXPECT_EQ(out[0], Sample(samples[40]));
    EXPECT_EQ(test::Peak(out, 60, 70), 0.0f);
}

TEST_F(SoundBufferTest, StatusIsReadWithoutWaitingForTheAudioThread)
{
    auto buffer = Constant(100, 4800);
    buffer->Play(kPlayLooping);
    // Another thread holds the mixer as a long mix would.
    std::promise<void> holding, release;
    // The thread takes the mixer's lock and keeps it until release is set.
    std::thread audio([&] {
        auto guard = mixer->Lock();
        holding.set_value();
        // Longer than the test waits for the status: it lets the mixer go first.
        EXPECT_TRUE(testsupport::WaitUntilReady(release.get_future(), "the test to let the mixer go",
                                                2 * testsupport::kWaitLimit));
    });
    const testing::AssertionResult held =
        testsupport::WaitUntilReady(holding.get_future(), "another thread to take the mixer's lock");
    // If the thread never took the lock, it is released and joined before the assertion returns,
    // because a joinable std::thread destroyed at scope exit terminates the program.
    if (!held) {
        release.set_value();
        audio.join();
    }
    ASSERT_TRUE(held);
    // The status is read on a third thread, so a call blocked on the mixer's lock shows up as a
    // timed-out wait instead of a hung test.
    auto check = std::async(std::launch::async, [&] {
        DWORD status = 0, play = 0;
        buffer->GetStatus(&status);
        buffer->GetCurrentPosition(&play, nullptr);
        return status;
    });
    const testing::AssertionResult answered =
        testsupport::WaitUntilReady(check, "the status while another thread holds the mixer");
    // Releasing and joining before the assertion leaves no thread behind if the check timed out.
    release.set_value();
    audio.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(check.get(), kStatusPlaying | kStatusLooping);
}

TEST_F(SoundBufferTest, ABufferReleasedWhilePlayingLeavesOnlyItsFade)
{
    auto buffer = Constant(16384, 4800);
    buffer->Play(kPlayLooping);
    mixer->Mix(10);
    // Dropping the last reference while the buffer plays still leaves its fade: the first ramp is
    // not silent, and everything after it is.
    buffer.reset();
    const std::vector<float> out = mixer->Mix(2 * mixer->RampFrames());
    EXPECT_GT(out[0], 0.0f);
    EXPECT_EQ(test::Peak(out, mixer->RampFrames(), 2 * mixer->RampFrames()), 0.0f);
}

} // namespace
} // namespace audio
