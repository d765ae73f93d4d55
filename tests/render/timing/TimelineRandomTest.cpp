// The random timeline: off, fade-in, on, fade-out with random lengths.

#include <gtest/gtest.h>

#include <set>

#include "render/timing/Timelines.h"
#include "tests/render/timing/TimingTestSupport.h"

using namespace timing_test;

namespace {

// Steps of 1/8 s keep every clock value exact.
constexpr float kTimelineRandomFrame = 0.125f;

// One checkpoint of the cycle: the clock time to reach, then the state and level the timeline must
// show there.
struct TimelineRandomExpected {
    // A multiple of kTimelineRandomFrame, so the stepping loop stops exactly on it.
    float time;
    int state;
    float level;
};

// Off 0 s, on 0.5 s, fades 0.5 s: the cycle of the player's own scene.
void MakeShortCycle(KXI_RandomTimeLine& timeline)
{
    // Lengths count hundredths of a second (LoadParams turns 0.25 s into 25), so 0 gives no off
    // time and 50 gives 0.5 s on; the fades keep their default of 50.
    timeline.offLength.min.QuietSet(0);
    timeline.offLength.max.QuietSet(0);
    timeline.onLength.min.QuietSet(50);
    timeline.onLength.max.QuietSet(50);
    // Reset draws the on length from the new min and max; without it the on length drawn at
    // construction from the defaults would stay in use.
    timeline.Reset();
}

// Each phase switches on the first step after its end: the fade-in runs from 0.125 to 0.625 with
// level (t - 0.125) / 0.5, e.g. 0.75 at t = 0.5; on runs from 0.75 to 1.25; the fade-out starts at
// 1.375 with level 1 - (t - 1.375) / 0.5, e.g. 0.75 at t = 1.5.
TEST(RandomTimeline, CyclesThroughItsPhasesOverTime)
{
    KXI_RandomTimeLine timeline;
    MakeShortCycle(timeline);
    const TimelineRandomExpected expected[] = {
        {0.125f, kTimingRising, 0.0f}, // the first step past phase end 0 starts the fade-in
        {0.25f, kTimingRising, 0.25f},  {0.5f, kTimingRising, 0.75f},
        {0.625f, kTimingRising, 1.0f},  // at the phase end itself the fade still holds
        {0.75f, kTimingOn, 1.0f},       // on for 0.5 s from here
        {1.25f, kTimingOn, 1.0f},       {1.375f, kTimingFalling, 1.0f},
        {1.5f, kTimingFalling, 0.75f},  {1.875f, kTimingFalling, 0.0f},
        {2.0f, kTimingOff, 0.0f},       // off for one frame (off length 0)
        {2.125f, kTimingRising, 0.0f},
    };
    // t carries over between checkpoints, so each entry only steps from the previous entry's time
    // up to its own.
    float t = 0.0f;
    for (const TimelineRandomExpected& e : expected) {
        while (t < e.time) {
            t += kTimelineRandomFrame;
            const float returned = timeline.Advance(t);
            // Checked on every step, not only at the checkpoints.
            EXPECT_FLOAT_EQ(returned, timeline.LocalClock()) << "returns the local clock";
        }
        EXPECT_EQ(timeline.GetState(), e.state) << "t=" << t;
        EXPECT_FLOAT_EQ(timeline.GetValue(), e.level) << "t=" << t;
    }
}

TEST(RandomTimeline, NewOrResetIsOffWithLevelZeroUntilTheClockMoves)
{
    KXI_RandomTimeLine timeline;
    MakeShortCycle(timeline);
    EXPECT_EQ(timeline.GetState(), kTimingOff);
    EXPECT_EQ(timeline.GetValue(), 0.0f) << "a new timeline does not show its object at full level";

    timeline.Advance(0.0f); // a first time of 0 is no step
    EXPECT_EQ(timeline.GetState(), kTimingOff);
    EXPECT_EQ(timeline.GetValue(), 0.0f);

    // The on phase starts at 0.75 and lasts until 1.25, so at 1.0 it is still on.
    for (float t = kTimelineRandomFrame; t <= 1.0f; t += kTimelineRandomFrame)
        timeline.Advance(t);
    ASSERT_EQ(timeline.GetState(), kTimingOn);
    // Reset from the middle of a running on phase, not from a fresh timeline.
    timeline.Reset();
    EXPECT_EQ(timeline.GetState(), kTimingOff);
    EXPECT_EQ(timeline.GetValue(), 0.0f) << "a reset timeline is off and shows nothing";
    EXPECT_EQ(timeline.LocalClock(), 0.0f);
    EXPECT_EQ(timeline.PhaseEnd(), 0.0f);

    timeline.Advance(0.0f); // time back to the start: still no step
    EXPECT_EQ(timeline.GetState(), kTimingOff);
}

TEST(RandomTimeline, ANewPhaseIsMeasuredFromTheCurrentClock)
{
    KXI_RandomTimeLine timeline;
    MakeShortCycle(timeline);
    timeline.Advance(0.125f); // rising until 0.625
    // Steps of 0.2 s never land on 0.625, where the fade ends, so the switch to on only comes at
    // 0.725.
    timeline.Advance(0.325f);
    timeline.Advance(0.525f);
    timeline.Advance(0.725f); // 0.1 s past the fade's end
    EXPECT_EQ(timeline.GetState(), kTimingOn);
    EXPECT_FLOAT_EQ(timeline.PhaseEnd(), 0.725f + 0.5f) << "the overshoot is not carried into the on phase";
}

// With every length 0 each phase is over as soon as it starts, yet each Advance moves exactly one
// phase on, so a full cycle takes four steps instead of passing within one call.
TEST(RandomTimeline, OneTransitionPerAdvanceEvenWithZeroLengths)
{
    KXI_RandomTimeLine timeline;
    // Off and on bounds both go to 0; the fades are zeroed below.
    for (MediaParamT<std::uint32_t>* p :
         {&timeline.offLength.min, &timeline.offLength.max, &timeline.onLength.min, &timeline.onLength.max})
        p->QuietSet(0);
    timeline.fadeIn.QuietSet(0);
    timeline.fadeOut.QuietSet(0);
    timeline.Reset();
    const int expectedStates[] = {kTimingRising, kTimingOn, kTimingFalling, kTimingOff, kTimingRising};
    float t = 0.0f;
    for (int state : expectedStates) {
        t += kTimelineRandomFrame;
        timeline.Advance(t);
        EXPECT_EQ(timeline.GetState(), state) << "t=" << t;
        // Zero-length fades leave no ramp, so the level is only ever 0 or 1.
        EXPECT_TRUE(timeline.GetValue() == 0.0f || timeline.GetValue() == 1.0f);
    }
}

TEST(RandomTimeline, DrawsANewOnLengthAfterEachOffPhase)
{
    SeededRandom seed(3);
    KXI_RandomTimeLine timeline;
    timeline.offLength.min.QuietSet(0);
    timeline.offLength.max.QuietSet(0);
    // 100 to 300 hundredths give on lengths of 1 to 3 s, the bounds checked below.
    timeline.onLength.min.QuietSet(100);
    timeline.onLength.max.QuietSet(300);
    timeline.fadeIn.QuietSet(0);
    timeline.fadeOut.QuietSet(0);
    timeline.Reset();
    std::set<float> lengths;
    // With no off time and no fades a cycle is its on length plus a few frames, so 200 s runs well
    // over 50 cycles; more than 10 distinct values shows the length is redrawn each cycle, not
    // once.
    for (float t = kTimelineRandomFrame; t < 200.0f; t += kTimelineRandomFrame) {
        timeline.Advance(t);
        const float on = timeline.CurrentOnLength();
        ASSERT_GE(on, 1.0f);
        ASSERT_LE(on, 3.0f);
        lengths.insert(on);
    }
    EXPECT_GT(lengths.size(), 10u);
}

TEST(RandomTimeline, PhaseProgressAndLength)
{
    KXI_RandomTimeLine timeline;
    MakeShortCycle(timeline);
    // 0.5 s on plus 0.5 s for each fade, both at their default 50.
    EXPECT_FLOAT_EQ(timeline.GetLength(), 1.5f) << "fade-out + fade-in + on length";
    EXPECT_EQ(timeline.GetPhaseProgress(), 0.0f);
    timeline.Advance(0.125f);
    timeline.Advance(0.25f);
    EXPECT_EQ(timeline.GetPhaseProgress(), 0.0f) << "only the on phase has a progress";
    // Steps from 0.375 up to and including 0.75, the step that ends the fade-in.
    for (float t = 0.375f; t <= 0.75f; t += kTimelineRandomFrame)
        timeline.Advance(t);
    ASSERT_EQ(timeline.GetState(), kTimingOn); // on from 0.75 to 1.25
    EXPECT_FLOAT_EQ(timeline.GetPhaseProgress(), 0.0f);
    timeline.Advance(0.875f);
    timeline.Advance(1.0f);
    // (1.0 - 0.75) / 0.5 = 0.5 of the way through the on phase.
    EXPECT_FLOAT_EQ(timeline.GetPhaseProgress(), 0.5f);
}

// An on phase of length 0 reports progress 1 rather than a ratio with a zero divisor.
TEST(RandomTimeline, AnOnPhaseOfNoLengthReportsItselfComplete)
{
    KXI_RandomTimeLine timeline;
    timeline.onLength.min.QuietSet(0);
    timeline.onLength.max.QuietSet(0);
    timeline.fadeIn.QuietSet(0);
    timeline.Reset();
    // The first off phase ends at 0, the PhaseEnd left by Reset, so the first step starts the
    // fade-in whatever the off length.
    timeline.Advance(0.125f); // rising
    timeline.Advance(0.25f);  // on, ending at once
    ASSERT_EQ(timeline.GetState(), kTimingOn);
    EXPECT_EQ(timeline.GetPhaseProgress(), 1.0f);
}

TEST(RandomTimeline, LoadParamsTakesTheOwnersDefaults)
{
    KXI_SmartTiming owner;
    owner.defaultFadeIn = 0.25f;
    owner.defaultOnLength = 2.0f;
    owner.defaultFadeOut = 0.75f;
    KXI_RandomTimeLine timeline;
    // Counts notifications from the watched parameter, to tell announced writes from quiet ones.
    CountingControl fadeInWatch(timeline.fadeIn);
    CountingControl onMaxWatch(timeline.onLength.max);

    timeline.LoadParams(owner);
    EXPECT_EQ(timeline.fadeIn.value, 25u);
    EXPECT_FLOAT_EQ(timeline.fadeIn.Scaled(), 0.25f);
    EXPECT_EQ(timeline.fadeOut.value, 75u);
    EXPECT_EQ(timeline.onLength.min.value, 200u);
    EXPECT_EQ(timeline.onLength.max.value, 200u);
    EXPECT_EQ(timeline.onLength.max.undo.Current(), 200u) << "the undo copy takes the quiet set";
    EXPECT_EQ(fadeInWatch.count, 1) << "the fades are announced";
    EXPECT_EQ(onMaxWatch.count, 0) << "the on lengths are not";
    EXPECT_EQ(timeline.offLength.min.value, 100u) << "the off length keeps its values";

    // Same owner again, so every value already matches.
    timeline.LoadParams(owner);
    EXPECT_EQ(fadeInWatch.count, 1) << "an unchanged fade is not announced again";
}

TEST(RandomTimeline, ReadsItsRecordAnnouncingTheFades)
{
    DocumentWriter w;
    RandomLengths lengths;
    lengths.offMin = 10;
    lengths.offMax = 20;
    lengths.onMin = 30;
    lengths.onMax = 40;
    lengths.fadeIn = 50; // unchanged from the default
    lengths.fadeOut = 80;
    // The body of a record: the polymorphic header is read by the registry.
    const std::size_t headerBytes = DocumentWriter().Section(u"KXI_RandomTimeLine", 1).Size();
    RandomRecord(w, lengths);
    std::vector<std::uint8_t> body(w.Bytes().begin() + static_cast<std::ptrdiff_t>(headerBytes), w.Bytes().end());
    body.push_back(0xEE); // the byte after the record stays unread

    KXI_RandomTimeLine timeline;
    CountingControl fadeInWatch(timeline.fadeIn);
    CountingControl fadeOutWatch(timeline.fadeOut);
    CountingControl offMinWatch(timeline.offLength.min);
    MemoryArchive archive(body);
    // Reads the body as record version 1.
    timeline.ReadBody(archive.Reader(), 1);

    // Exactly the sentinel byte is left, so the body is read to its end and no further.
    EXPECT_EQ(archive.Remaining(), 1u);
    EXPECT_EQ(timeline.offLength.min.value, 10u);
    EXPECT_EQ(timeline.offLength.max.value, 20u);
    EXPECT_EQ(timeline.onLength.min.value, 30u);
    EXPECT_EQ(timeline.onLength.max.value, 40u);
    EXPECT_EQ(offMinWatch.count, 0) << "lengths are stored directly";
    EXPECT_EQ(fadeInWatch.count, 1) << "an unchanged fade is still announced once";
    EXPECT_EQ(fadeOutWatch.count, 2) << "a changed fade is set, then announced once more";
    EXPECT_FLOAT_EQ(timeline.fadeOut.Scaled(), 0.8f);
}

} // namespace
