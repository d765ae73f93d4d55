/*
 * Opens audio output through SDL, with each test choosing the driver through an environment
 * variable. The disk driver writes the mix to a file that the test reads back, the dummy driver
 * plays without hardware, and an unknown driver makes every opening fail. The tests cover a sound
 * buffer heard at its set level, a filter graph's completion delivered through the mixer's event
 * queue on the polling thread, the failure paths, and a caller's mixer standing in for the
 * device's. TearDown closes the process-wide output after every test, so the next test opens it
 * afresh with its own driver.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/FilterGraph.h"
#include "platform/audio/SoundBuffer.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/BoundedWait.h"

namespace audio {
namespace {

using test::Bytes;

// Chooses SDL's audio driver for the outputs opened in this test.
class AudioOutputTest : public ::testing::Test {
protected:
    // The overwrite argument of 1 replaces any earlier value; the variable has to be set before
    // the output is opened for the driver choice to apply.
    void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    void TearDown() override { CloseProcessOutput(); }
};

TEST_F(AudioOutputTest, APlayedBufferReachesTheDeviceAtItsLevel)
{
    test::TempDir dir;
    const std::string file = (dir.Path() / "mix.raw").string();
    UseDriver("disk");
    // The disk driver writes the raw mixed samples to the file named here.
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    std::string error;
    auto output = AudioOutput::Open(&error);
    ASSERT_TRUE(output) << error;
    // The mixer's rate may differ from the buffer's 22050 Hz, so the lengths below are checked in
    // mixer frames.
    const std::uint32_t rate = output->GetMixer()->SampleRate();
    std::shared_ptr<SoundDevice> device;
    ASSERT_EQ(SoundDevice::Create(output->GetMixer(), &device), kOk);

    // A fifth of a second of a half-scale 1 kHz sine at 22050 Hz, at -20 dB.
    constexpr std::size_t kFrames = 22050 / 5;
    const Bytes pcm = test::Pcm16(test::Sine16(1000, 22050, kFrames, 1, 0.5));
    std::shared_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer({kBufferCtrlVolume, DWORD(pcm.size()), MakeWaveFormat(1, 22050, 16)}, &buffer),
              kOk);
    void* at = nullptr;
    DWORD bytes = 0;
    buffer->Lock(0, 0, &at, &bytes, nullptr, nullptr, kLockEntireBuffer);
    std::memcpy(at, pcm.data(), bytes);
    buffer->Unlock(at, bytes, nullptr, 0);
    // -2000 takes the half-scale sine down to a peak of 0.05: 0.5 × 10^(-2000/2000) = 0.05.
    buffer->SetVolume(-2000);
    buffer->Play(0);
    // A status of 0 means neither playing nor looping, so the one-shot buffer has reached its end.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            DWORD status = 0;
            buffer->GetStatus(&status);
            return status == 0;
        },
        "the buffer to play to its end"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    output.reset(); // closes the file

    const auto written = test::ReadDiskOutput(file);
    const std::vector<float>& mixed = written.stereo;
    const std::size_t first = written.first, last = written.last;
    ASSERT_LT(first, last);
    // A fifth of a second at the mixer's rate, within one millisecond's worth of frames; at 48000
    // Hz that is 9600 ± 48.
    EXPECT_NEAR(double(last - first + 1), double(rate) / 5, double(rate) / 1000);
    // A sine with a peak of 0.05 has an RMS of 0.05/√2 ≈ 0.0354, and the mono buffer is heard at
    // that level in both stereo channels.
    EXPECT_NEAR(test::Rms(mixed, 0, first, last), 0.05 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(test::Rms(mixed, 1, first, last), 0.05 / std::sqrt(2.0), 0.002);
}

TEST_F(AudioOutputTest, GraphCompletionArrivesThroughTheEventQueue)
{
    UseDriver("dummy");
    std::shared_ptr<Mixer> mixer = ProcessMixer();
    ASSERT_TRUE(mixer) << ProcessOutputError();
    std::shared_ptr<FilterGraph> graph;
    ASSERT_EQ(FilterGraph::Create(&graph), kOk);

    std::atomic<bool> woken{false};
    // woken is atomic so that the handler can set it from any thread while the test reads it.
    mixer->SetWakeHandler([&] { woken = true; });
    const std::thread::id mainThread = std::this_thread::get_id();
    int notified = 0;
    bool onMainThread = false;
    // The test expects this callback on its own thread, the one that calls PollEvents.
    graph->SetNotifyCallback([&] {
        ++notified;
        onMainThread = std::this_thread::get_id() == mainThread;
    });

    // 50 ms of sound.
    const Bytes wav = test::RiffImage(
        {test::MakeChunk("fmt ", test::FormatBody(MakeWaveFormat(1, 8000, 16), false)),
         test::MakeChunk("data", test::Pcm16(test::Sine16(500, 8000, 400, 1, 0.25)))});
    // The bytes form a RIFF image with a format chunk and a data chunk, handed to the graph in one
    // piece.
    ASSERT_EQ(graph->RenderBytes(wav), kOk);
    graph->Run();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            mixer->PollEvents();
            return notified > 0;
        },
        "the graph's completion to arrive through the event queue"));
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(woken);
    GraphEvent event;
    // A timeout of zero reads the completion event that is already queued, without waiting.
    ASSERT_EQ(graph->GetEvent(&event, 0), kOk);
    EXPECT_EQ(event.code, kEventComplete);
    graph.reset();
}

TEST_F(AudioOutputTest, WithoutADeviceEverythingStaysSilent)
{
    // A driver name that SDL does not know makes every open below fail.
    UseDriver("no-such-driver");
    std::string error;
    EXPECT_FALSE(AudioOutput::Open(&error));
    EXPECT_FALSE(error.empty());

    EXPECT_FALSE(ProcessMixer());
    EXPECT_FALSE(ProcessOutputError().empty());
    std::shared_ptr<SoundDevice> device;
    // Without a process mixer, SoundDevice::Create and FilterGraph::Create both return kNoDriver.
    EXPECT_EQ(SoundDevice::Create(&device), kNoDriver);
    std::shared_ptr<FilterGraph> graph;
    EXPECT_EQ(FilterGraph::Create(&graph), kNoDriver);
}

TEST_F(AudioOutputTest, AProcessMixerOfTheCallersTakesTheDevicesPlace)
{
    auto mixer = std::make_shared<Mixer>(44100);
    // SoundDevice::Create without a mixer argument then uses the mixer installed here.
    SetProcessMixer(mixer);
    EXPECT_EQ(ProcessMixer(), mixer);
    std::shared_ptr<SoundDevice> device;
    ASSERT_EQ(SoundDevice::Create(&device), kOk);
    EXPECT_EQ(device->GetMixer(), mixer);
}

} // namespace
} // namespace audio
