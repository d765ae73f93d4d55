// The depended timeline: following another object's timeline through the
// render-object registry, and its own delayed window.

#include <gtest/gtest.h>

#include <memory>

#include "render/timing/TimelineDepended.h"
#include "render/timing/Timelines.h"
#include "tests/render/timing/TimingTestSupport.h"

using namespace timing_test;

namespace {

// One frame is 1/8 s, which a float holds exactly, so the summed times land exactly on checkpoints
// such as 1.0 and 2.5.
constexpr float kFrame = 0.125f;

// A linked object whose manual timeline is on from 1 s to 5 s of a 10 s
// period, fading in until 1.5 s and out from 4.5 s.
struct LinkedObject {
    // Registration happens in the member initialiser, so the GUID refers to this object's timing
    // before its timeline is set up.
    explicit LinkedObject(const crt::Guid& guid) : registered(guid, timing)
    {
        auto manual = std::make_unique<KXI_ManualTimeLine>();
        manual->intervals.Insert({1.0f, 5.0f, 1.5f, 4.5f});
        // Selecting kManual first means SetTimeline replaces the selected timeline with the one
        // holding the interval.
        timing.SetValue(KXI_SmartTiming::kManual, nullptr);
        timing.SetTimeline(std::move(manual));
    }
    // The reference stays valid only while this object and its current timeline live.
    KXI_Timing& Timeline() { return *timing.CurrentTimeline(); }

    // Declared before registered, so the timing is built first and destroyed last, after the
    // registry entry is gone.
    KXI_SmartTiming timing;
    RegisteredObject registered;
};

void Link(KXI_DependedTimeLine& depended, const crt::Guid& guid, int mode)
{
    // Both setters use SetValue, so their observers run, unlike the quiet StoreValue.
    depended.mode.SetValue(mode, nullptr);
    depended.link.SetValue(guid, nullptr); // the link observer resolves it
}

TEST(DependedTimeline, MirrorsTheLinkedTimeline)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kMirror);
    ASSERT_TRUE(depended.IsLinked());
    // In mirror mode, every frame's level and state equal the linked timeline's, and Advance
    // returns the time it was given.
    for (float t = kFrame; t < 6.0f; t += kFrame) {
        linked.Timeline().Advance(t);
        EXPECT_EQ(depended.Advance(t), t);
        EXPECT_EQ(depended.GetValue(), linked.Timeline().GetValue()) << "t=" << t;
        EXPECT_EQ(depended.GetState(), linked.Timeline().GetState()) << "t=" << t;
    }
    EXPECT_EQ(depended.LocalClock(), 0.0f) << "the depended clock never runs";
}

TEST(DependedTimeline, AnUnknownLinkIsOffAndInert)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    // No object is registered under GUID 2, so resolution finds nothing.
    Link(depended, TestGuid(2), KXI_DependedTimeLine::kDelayedWindow);
    EXPECT_FALSE(depended.IsLinked());
    for (float t = kFrame; t < 3.0f; t += kFrame) {
        linked.Timeline().Advance(t);
        depended.Advance(t);
    }
    EXPECT_EQ(depended.GetValue(), 0.0f);
    EXPECT_EQ(depended.GetState(), kTimingOff);
    EXPECT_FALSE(depended.WindowOpen());
}

TEST(DependedTimeline, AStoredLinkWaitsForResolution)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    depended.link.StoreValue(TestGuid(1)); // as the reader stores it: nobody is told
    EXPECT_FALSE(depended.IsLinked());
    // ResolveLinks looks up the stored GUID now.
    depended.ResolveLinks();
    EXPECT_TRUE(depended.IsLinked());
}

TEST(DependedTimeline, OpensItsDelayedWindowWhenTheLinkedTimelineLeavesOff)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    // The window opens at 1.0, rises until 1.5 (at 1.125: 0.125 / 0.5 = 0.25), stays on for 1 s
    // until 2.5, then falls until 3.0 (at 2.75: 0.25 / 0.5 left = 0.5).
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kDelayedWindow); // delay 0, on 1 s, fades 0.5 s

    struct Expected {
        float time;
        int state;
        float level;
    };
    // The linked timeline leaves off at 1.0, the start of its interval.
    const Expected expected[] = {
        {0.875f, kTimingOff, 0.0f},
        {1.0f, kTimingOff, 0.0f},      // opened at t itself: strict tests keep it off
        {1.125f, kTimingRising, 0.25f}, {1.5f, kTimingRising, 1.0f},
        {1.625f, kTimingOn, 1.0f},      {2.5f, kTimingOn, 1.0f}, // on start + 1 s
        {2.75f, kTimingFalling, 0.5f},  {3.0f, kTimingFalling, 0.0f},
        {3.125f, kTimingOff, 0.0f},
        {4.875f, kTimingOff, 0.0f}, // the linked timeline is still on: no second window
    };
    // Both timelines advance frame by frame up to each checkpoint, the linked one first, so the
    // depended timeline reads the linked state for the same time.
    float t = 0.0f;
    for (const Expected& e : expected) {
        while (t < e.time) {
            t += kFrame;
            linked.Timeline().Advance(t);
            depended.Advance(t);
        }
        EXPECT_EQ(depended.GetState(), e.state) << "t=" << t;
        EXPECT_FLOAT_EQ(depended.GetValue(), e.level) << "t=" << t;
    }
    EXPECT_FLOAT_EQ(depended.CurrentWindow().fadeInStart, 1.0f);
    EXPECT_FLOAT_EQ(depended.CurrentWindow().end, 3.0f);
    EXPECT_FALSE(depended.WindowOpen()) << "closed by the first advance after its end";
}

TEST(DependedTimeline, EachOffToOnChangeOpensANewWindowAfterItsDelay)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    // A delay of 100 hundredths, 1 s, set quietly before linking.
    depended.delay.min.QuietSet(100);
    depended.delay.max.QuietSet(100);
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kDelayedWindow);
    float t = 0.0f;
    while (t < 11.0f) { // the linked cycle restarts at 10 s and is on again at 11
        t += kFrame;
        linked.Timeline().Advance(t);
        depended.Advance(t);
    }
    EXPECT_TRUE(depended.WindowOpen());
    EXPECT_FLOAT_EQ(depended.CurrentWindow().fadeInStart, 12.0f) << "opened at 11 with a 1 s delay";
    // At 11 s the window is still in its 1 s delay, so the state is off.
    EXPECT_EQ(depended.GetState(), kTimingOff);
}

TEST(DependedTimeline, ALinkedTimelineAlreadyOnOpensAWindowAtTheFirstAdvance)
{
    LinkedObject linked(TestGuid(1));
    float t = 0.0f;
    while (t < 2.0f) {
        t += kFrame;
        linked.Timeline().Advance(t);
    }
    ASSERT_EQ(linked.Timeline().GetState(), kTimingOn);
    KXI_DependedTimeLine depended;
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kDelayedWindow);
    // The linked timeline is already on, so the first advance opens a window at that time, since
    // the default delay is 0.
    depended.Advance(t);
    EXPECT_TRUE(depended.WindowOpen());
    EXPECT_FLOAT_EQ(depended.CurrentWindow().fadeInStart, t);
}

TEST(DependedTimeline, ModesOtherThanMirrorAndWindowAreOff)
{
    LinkedObject linked(TestGuid(1));
    KXI_DependedTimeLine depended;
    // Mode 2 is neither kMirror nor kDelayedWindow.
    Link(depended, TestGuid(1), 2);
    for (float t = kFrame; t < 3.0f; t += kFrame) {
        linked.Timeline().Advance(t);
        depended.Advance(t);
        EXPECT_EQ(depended.GetState(), kTimingOff);
        EXPECT_EQ(depended.GetValue(), 0.0f);
    }
}

TEST(DependedTimeline, BecomesUnlinkedWhenTheLinkedObjectGoesAway)
{
    auto linked = std::make_unique<LinkedObject>(TestGuid(1));
    float t = 0.0f;
    while (t < 2.0f) {
        t += kFrame;
        linked->Timeline().Advance(t);
    }
    KXI_DependedTimeLine depended;
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kMirror);
    ASSERT_EQ(depended.GetState(), kTimingOn);

    linked.reset(); // unregisters and destroys the linked timing
    EXPECT_FALSE(depended.IsLinked());
    EXPECT_EQ(depended.GetValue(), 0.0f);
    EXPECT_EQ(depended.GetState(), kTimingOff);
    depended.mode.SetValue(KXI_DependedTimeLine::kDelayedWindow, nullptr);
    // Unlinked, the timeline still returns the time it was given.
    EXPECT_EQ(depended.Advance(t + kFrame), t + kFrame);
}

TEST(DependedTimeline, FollowsTheObjectThatTakesOverItsGuid)
{
    LinkedObject first(TestGuid(1));
    KXI_DependedTimeLine depended;
    Link(depended, TestGuid(1), KXI_DependedTimeLine::kMirror);
    {
        KXI_SmartTiming continuous; // always on
        RegisteredObject second(TestGuid(1), continuous);
        EXPECT_EQ(depended.GetState(), kTimingOn) << "the newer registration holds the key";
    }
    // When the second registration goes, the first object's entry does not come back.
    EXPECT_FALSE(depended.IsLinked()) << "the entry went with the object that held it";
}

TEST(DependedTimeline, MirrorLoopsAnswerAsUnlinked)
{
    KXI_SmartTiming a;
    KXI_SmartTiming b;
    // Both timings select kDepended, are registered, and are then linked to each other.
    a.SetValue(KXI_SmartTiming::kDepended, nullptr);
    b.SetValue(KXI_SmartTiming::kDepended, nullptr);
    RegisteredObject objectA(TestGuid(10), a);
    RegisteredObject objectB(TestGuid(11), b);
    // The static_cast relies on kDepended having installed a KXI_DependedTimeLine.
    auto& timelineA = static_cast<KXI_DependedTimeLine&>(*a.CurrentTimeline());
    auto& timelineB = static_cast<KXI_DependedTimeLine&>(*b.CurrentTimeline());
    Link(timelineA, TestGuid(11), KXI_DependedTimeLine::kMirror);
    Link(timelineB, TestGuid(10), KXI_DependedTimeLine::kMirror);
    // A chain of mirrors that comes back to itself reads as unlinked: level 0 and off.
    EXPECT_EQ(timelineA.GetValue(), 0.0f);
    EXPECT_EQ(timelineA.GetState(), kTimingOff);
    EXPECT_EQ(timelineB.GetValue(), 0.0f);

    Link(timelineA, TestGuid(10), KXI_DependedTimeLine::kMirror); // itself
    EXPECT_EQ(timelineA.GetValue(), 0.0f);
    EXPECT_EQ(timelineA.GetState(), kTimingOff);

    // A window following a mirror of itself asks once and stops.
    Link(timelineA, TestGuid(11), KXI_DependedTimeLine::kDelayedWindow);
    timelineA.Advance(1.0f);
    // Advancing A's window reads B, a mirror of A, once and returns without looping.
    EXPECT_EQ(timelineB.GetState(), kTimingOff);
}

// A record case: the version written, and the mode, delay max, fade-in and fade-in notification
// count expected after reading.
struct DependedRecordCase {
    std::int32_t version;
    int mode;
    std::uint32_t delayMax;
    std::uint32_t fadeIn;
    int fadeInAnnouncements;
};

class DependedTimelineRecord : public ::testing::TestWithParam<DependedRecordCase> {};

TEST_P(DependedTimelineRecord, ReadsTheFieldsOfItsVersion)
{
    const DependedRecordCase& c = GetParam();
    WindowSettings stored;
    stored.mode = 1;
    stored.delayMin = 20;
    stored.delayMax = 30;
    stored.onMin = 40;
    stored.onMax = 60;
    stored.fadeIn = 70;
    stored.fadeOut = 80;
    DocumentWriter w;
    // DependedRecord writes a section for the version; ReadSectionHeader consumes its header, and
    // ReadBody must consume the rest exactly.
    DependedRecord(w, c.version, TestGuid(42), stored);
    MemoryArchive archive(w.Bytes());
    const SectionHeader header = archive.Reader().ReadSectionHeader();

    KXI_DependedTimeLine timeline;
    // Counts the notifications the fade-in sends while the body is read.
    CountingControl fadeInWatch(timeline.fadeIn);
    timeline.ReadBody(archive.Reader(), header.version);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(timeline.link.value, TestGuid(42));
    EXPECT_FALSE(timeline.IsLinked()) << "the link is stored directly";
    EXPECT_EQ(timeline.mode.value, c.mode);
    EXPECT_EQ(timeline.delay.max.value, c.delayMax);
    EXPECT_EQ(timeline.fadeIn.value, c.fadeIn);
    EXPECT_EQ(fadeInWatch.count, c.fadeInAnnouncements);
}

// Versions 0 and 1 keep the defaults (mode 0, delay max 0, fade-in 50) with no notification;
// versions 2 and 3 read the stored mode, delay and fade-in, and the fade-in is announced twice.
INSTANTIATE_TEST_SUITE_P(Versions, DependedTimelineRecord,
                         ::testing::Values(DependedRecordCase{0, 0, 0, 50, 0}, DependedRecordCase{1, 0, 0, 50, 0},
                                           DependedRecordCase{2, 1, 30, 70, 2},
                                           DependedRecordCase{3, 1, 30, 70, 2}));

} // namespace
