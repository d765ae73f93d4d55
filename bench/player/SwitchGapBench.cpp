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
//
// BM_DemoPlayGaps/S: the demo played without a break for S seconds at
// 1024 x 768 on the player's timer, every hold whole. The figures are the
// longest gap between two presents (what a viewer sees stand still: the
// work after a present, the wait for the tick, the next frame's move, draw
// and present) at the first switch, at the later ones (gaps that end within
// kAroundSwitchSeconds of a switch) and anywhere, and how the longest gap at
// a switch was spent.
//
// A gap at a switch is never shorter than the frames of the slides on
// either side, and on a software rasteriser some slides' own frames take
// about 100 ms. So each switch's longest gap is also given less the larger
// of the two slides' median gaps: what the switch itself adds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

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

// One gap between two presents, and what it was spent on.
struct Gap {
    double total = 0.0, betweenFrames = 0.0, move = 0.0, draw = 0.0;
    // GL programs the frame made: fixed-function ones and effects'.
    double programsMade = 0.0;
    // Frames from the switch it is nearest to (0: the switch's own frame).
    double framesFromSwitch = 0.0;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double ProgramCount(gfx::Device& device)
{
    return double(device.FixedFunctionProgramCount() + device.CustomProgramCount());
}

void BM_DemoPlayGaps(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    std::vector<Gap> gaps;
    std::vector<double> gapTimes, switchTimes;
    // The slide each gap ended on, and the slide entered at each switch.
    std::vector<int> gapSlides, switchSlides;
    for (auto _ : state) {
        state.PauseTiming();
        DemoScenePlayer demo(1024, 768);
        if (!demo.Ready(state))
            return;
        state.ResumeTiming();
        PaceClock::time_point nextTick = PaceClock::now();
        PaceClock::time_point lastPresent{};
        double afterPresent = 0.0;
        int slide = -1;
        for (double time = 0.0; time <= seconds; time += kFrameStep) {
            std::this_thread::sleep_until(nextTick);
            const auto start = PaceClock::now();
            const double programs = ProgramCount(*demo.device);
            demo.wallpaper.FrameMove(time);
            const auto moved = PaceClock::now();
            demo.wallpaper.FrameRender(*demo.device);
            demo.device->Present();
            const auto presented = PaceClock::now();
            if (lastPresent != PaceClock::time_point{}) {
                gaps.push_back({FrameMilliseconds(presented - lastPresent).count(), afterPresent,
                                FrameMilliseconds(moved - start).count(), FrameMilliseconds(presented - moved).count(),
                                ProgramCount(*demo.device) - programs});
                gapTimes.push_back(time);
                gapSlides.push_back(demo.wallpaper.Scene()->CurrentIndex());
            }
            if (const int index = demo.wallpaper.Scene()->CurrentIndex(); index != slide) {
                if (slide >= 0) {
                    switchTimes.push_back(time);
                    switchSlides.push_back(index);
                }
                slide = index;
            }
            demo.wallpaper.BetweenFrames(*demo.device);
            const auto done = PaceClock::now();
            afterPresent = FrameMilliseconds(done - presented).count();
            lastPresent = presented;
            nextTick = std::max(nextTick + kFramePeriod, done);
        }
    }
    // Each slide's median gap, over the gaps away from any switch.
    std::vector<std::vector<double>> slideGaps;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const bool nearSwitch = std::any_of(switchTimes.begin(), switchTimes.end(), [&](double at) {
            return std::abs(gapTimes[i] - at) <= kAroundSwitchSeconds;
        });
        if (gapSlides[i] < 0 || nearSwitch)
            continue;
        slideGaps.resize(std::max(slideGaps.size(), std::size_t(gapSlides[i]) + 1));
        slideGaps[std::size_t(gapSlides[i])].push_back(gaps[i].total);
    }
    std::vector<double> slideMedians;
    for (const std::vector<double>& slideGap : slideGaps)
        slideMedians.push_back(Median(slideGap));
    const auto medianOf = [&](int index) {
        return index >= 0 && std::size_t(index) < slideMedians.size() ? slideMedians[std::size_t(index)] : 0.0;
    };
    Gap first, later, anywhere;
    double firstExcess = 0.0, laterExcess = 0.0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const auto near = [&](double at) { return std::abs(gapTimes[i] - at) <= kAroundSwitchSeconds; };
        if (gaps[i].total > anywhere.total)
            anywhere = gaps[i];
        for (std::size_t k = 0; k < switchTimes.size(); ++k) {
            if (!near(switchTimes[k]))
                continue;
            const int left = k == 0 ? 0 : switchSlides[k - 1];
            const double own = std::max(medianOf(left), medianOf(switchSlides[k]));
            const double excess = std::max(0.0, gaps[i].total - own);
            double& longestExcess = k == 0 ? firstExcess : laterExcess;
            longestExcess = std::max(longestExcess, excess);
            Gap& longest = k == 0 ? first : later;
            if (gaps[i].total > longest.total) {
                longest = gaps[i];
                longest.framesFromSwitch = std::round((gapTimes[i] - switchTimes[k]) / kFrameStep);
            }
        }
    }
    const double slowestSlide =
        slideMedians.empty() ? 0.0 : *std::max_element(slideMedians.begin(), slideMedians.end());
    state.counters["switches"] = double(switchTimes.size());
    state.counters["first_switch_ms"] = first.total;
    state.counters["later_switches_ms"] = later.total;
    state.counters["anywhere_ms"] = anywhere.total;
    // What the switches add to the slides' own frames, and the slowest
    // slide's median gap for scale.
    state.counters["first_excess_ms"] = firstExcess;
    state.counters["later_excess_ms"] = laterExcess;
    state.counters["slowest_slide_median_ms"] = slowestSlide;
    // How the longest gap at a later switch was spent: the work after the
    // present before it, the move (the switch itself) and the draw.
    state.counters["later_after_ms"] = later.betweenFrames;
    state.counters["later_move_ms"] = later.move;
    state.counters["later_draw_ms"] = later.draw;
    state.counters["first_after_ms"] = first.betweenFrames;
    state.counters["first_move_ms"] = first.move;
    state.counters["first_draw_ms"] = first.draw;
    state.counters["first_programs"] = first.programsMade;
    state.counters["later_programs"] = later.programsMade;
    state.counters["first_frames_from_switch"] = first.framesFromSwitch;
    state.counters["later_frames_from_switch"] = later.framesFromSwitch;
}
BENCHMARK(BM_DemoPlayGaps)->Arg(3)->Arg(80)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
