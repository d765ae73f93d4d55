// The demo show played from its start as the player plays it, to see how
// long the frames around its switches take: a frame every 30 ms of wall time
// (the player's timer at its middle setting), the scene moving 30 ms a frame.
// Each slide is played for kHeldSeconds of its hold (time enough for the next
// slide's pictures to be loaded ahead between frames), then the show moves to
// just before the slide's end (that frame untimed: it moves the scene many
// seconds at once) and plays on through the switch into the next slide.
//
// The figures are the longest frame (move, draw and present) around the
// first switch, which also pays for the first draws of the next slide, and
// the longest around every later one. The argument is how many switches are
// played: the whole show, or the first two for the smoke run.

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/player/DemoScenePlayer.h"

namespace {

using namespace demo_bench;
using PaceClock = std::chrono::steady_clock;
using FrameMilliseconds = std::chrono::duration<double, std::milli>;

constexpr auto kFramePeriod = std::chrono::milliseconds(30);
constexpr double kHeldSeconds = 1.5;
constexpr double kAroundSwitchSeconds = 0.3;

// Frames of the show on the player's timer.
class PacedShow {
public:
    explicit PacedShow(DemoScenePlayer& demo) : m_demo(demo), m_nextTick(PaceClock::now()) {}

    // Draws the frame at the show's time; how long it took to present, in
    // milliseconds (what the player does after the present is not counted:
    // it delays no frame on screen unless it runs past the next tick).
    double Frame()
    {
        std::this_thread::sleep_until(m_nextTick);
        const auto start = PaceClock::now();
        m_demo.PresentFrame(m_time);
        const auto presented = PaceClock::now();
        m_demo.wallpaper.BetweenFrames(*m_demo.device);
        // A frame longer than the period delays the next tick, as a timer does.
        m_nextTick = std::max(m_nextTick + kFramePeriod, PaceClock::now());
        m_time += kFrameStep;
        return FrameMilliseconds(presented - start).count();
    }

    double Time() const { return m_time; }
    void MoveTo(double time) { m_time = std::max(m_time, time); }

private:
    DemoScenePlayer& m_demo;
    PaceClock::time_point m_nextTick;
    double m_time = 0.0;
};

// The longest frame around the end of the slide on screen, after its hold
// was played for kHeldSeconds.
double LongestFrameAroundTheSwitch(DemoScenePlayer& demo, PacedShow& show)
{
    const double start = demo.wallpaper.Scene()->SlideStart();
    const double end = demo.SlideEnd();
    while (show.Time() < std::min(start + kHeldSeconds, end - kAroundSwitchSeconds))
        show.Frame();
    show.MoveTo(end - kAroundSwitchSeconds);
    show.Frame();
    double longest = 0.0;
    while (show.Time() < end + kAroundSwitchSeconds)
        longest = std::max(longest, show.Frame());
    return longest;
}

void BM_DemoShowSwitchGaps(benchmark::State& state)
{
    const int switches = int(state.range(0));
    double firstSwitch = 0.0, laterSwitches = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        DemoScenePlayer demo;
        if (!demo.Ready(state))
            return;
        state.ResumeTiming();
        PacedShow show(demo);
        show.Frame();
        for (int i = 0; i < switches; ++i) {
            const double longest = LongestFrameAroundTheSwitch(demo, show);
            double& figure = i == 0 ? firstSwitch : laterSwitches;
            figure = std::max(figure, longest);
        }
    }
    state.counters["first_switch_ms"] = firstSwitch;
    state.counters["later_switches_ms"] = laterSwitches;
}
BENCHMARK(BM_DemoShowSwitchGaps)
    ->Arg(2)
    ->Arg(kDemoSlides)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
