// The random timeline that older records' loose on/off numbers turn into:
// installed as the object's current timeline, its lengths set so that their
// observers are told.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/timing/LegacyTimeline.h"
#include "render/timing/Timelines.h"
#include "render/timing/TimingSmart.h"
#include "tests/render/timing/TimingTestSupport.h"

namespace {

using timing_test::CountingControl;

// The six lengths in the order mapped below: fade-in, fade-out, on min, on max, off min, off max.
constexpr LegacyRandomTimes kTimes{10, 20, 50, 60, 30, 40};

TEST(LegacyTimeline, EveryLengthIsSetThroughItsSetter)
{
    KXI_RandomTimeLine timeline;
    // Each watched length pairs a name for failure messages with its parameter and the value
    // expected from kTimes.
    struct Watched {
        const char* what;
        MediaParamT<std::uint32_t>& param;
        std::uint32_t expected;
    };
    const Watched watched[] = {
        {"fade-in", timeline.fadeIn, 10},        {"fade-out", timeline.fadeOut, 20},
        {"on min", timeline.onLength.min, 50},   {"on max", timeline.onLength.max, 60},
        {"off min", timeline.offLength.min, 30}, {"off max", timeline.offLength.max, 40},
    };
    // A CountingControl counts the notifications its parameter sends, one control for each length.
    std::vector<std::unique_ptr<CountingControl>> controls;
    for (const Watched& w : watched)
        controls.push_back(std::make_unique<CountingControl>(w.param));

    // Each count must be exactly 1: every length is set through its notifying setter, once.
    SetLegacyRandomTimes(timeline, kTimes);

    for (std::size_t i = 0; i < std::size(watched); ++i) {
        EXPECT_EQ(watched[i].param.value, watched[i].expected) << watched[i].what;
        EXPECT_EQ(controls[i]->count, 1) << watched[i].what << ": its observer is told";
    }
    // The scaled copies follow the values.
    EXPECT_FLOAT_EQ(timeline.fadeIn.Scaled(), 0.1f);
    EXPECT_FLOAT_EQ(timeline.fadeOut.Scaled(), 0.2f);
}

TEST(LegacyTimeline, InstalledAsTheCurrentRandomTimeline)
{
    KXI_SmartTiming timing;
    // The returned timeline becomes the timing's current timeline, with kRandom selected.
    KXI_RandomTimeLine* installed = InstallLegacyRandomTimeline(timing, kTimes);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(timing.CurrentTimeline(), installed);
    EXPECT_EQ(timing.Selector(), KXI_SmartTiming::kRandom);
    EXPECT_EQ(installed->onLength.max.value, 60u);
    EXPECT_EQ(installed->offLength.min.value, 30u);
    EXPECT_EQ(installed->fadeOut.value, 20u);
}

} // namespace
