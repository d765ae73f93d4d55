// The frame steppers of animated pictures: when a frame ends, the direction
// and wrap of each stepper, restarts when time goes back, and records whose
// frame count is 0 or whose index no longer fits.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "render/resources/SpriteFrameInfo.h"

namespace {

// Builds a record with the given durations, current frame and frame start; every other field keeps
// the value a default-constructed record has.
SpriteFrameInfo Frames(std::vector<float> durations, std::int32_t current = 0, double start = 0.0)
{
    SpriteFrameInfo info;
    info.frameDurations = std::move(durations);
    info.currentFrame = current;
    info.frameStart = start;
    return info;
}

using Stepper = std::function<bool(SpriteFrameInfo&, double)>;

// The four steppers behind one signature, so each table case can run through any of them.
const Stepper kForward = [](SpriteFrameInfo& info, double t) { return info.StepForward(t); };
const Stepper kBackward = [](SpriteFrameInfo& info, double t) { return info.StepBackward(t); };
const Stepper kSequence = [](SpriteFrameInfo& info, double t) { return FrameSequence::Step(info, t); };
const Stepper kWhenDue = [](SpriteFrameInfo& info, double t) { return info.StepWhenDue(t); };

TEST(SpriteFrameInfoTest, ConstructionDefaults)
{
    const SpriteFrameInfo info;
    EXPECT_EQ(info.uScale, 1.0f);
    EXPECT_EQ(info.vScale, 1.0f);
    EXPECT_EQ(info.ratio, 1.0f);
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(info.frameStart, 0.0f);
    EXPECT_EQ(info.CurrentTexture(), nullptr);
}

TEST(SpriteFrameInfoTest, SteppersAdvanceOneFrameWhenItsDurationHasPassed)
{
    struct Case {
        const char* name;
        Stepper step;
        std::int32_t from;
        float time;
        std::int32_t to;
        float start;
    };
    // Three frames of 0.5 starting at 0: StepForward needs more than the duration (0.5 stays, 0.6
    // moves) while StepWhenDue moves at exactly 0.5, and a step moves at most one frame and sets
    // the start to the call's time, so 100 gives frame 1 starting at 100.
    const Case cases[] = {
        {"ForwardNotYet", kForward, 0, 0.1f, 0, 0.0f},
        {"ForwardExactlyTheDurationStays", kForward, 0, 0.5f, 0, 0.0f},
        {"ForwardNext", kForward, 0, 0.6f, 1, 0.6f},
        {"ForwardWrapsToFirst", kForward, 2, 0.6f, 0, 0.6f},
        {"ForwardOneFramePerCallHoweverLate", kForward, 0, 100.0f, 1, 100.0f},
        {"BackwardPrevious", kBackward, 2, 0.6f, 1, 0.6f},
        {"BackwardFromFirstGoesToLast", kBackward, 0, 0.6f, 2, 0.6f},
        {"SequenceNext", kSequence, 1, 0.6f, 2, 0.6f},
        {"SequenceWraps", kSequence, 2, 0.6f, 0, 0.6f},
        {"WhenDueNotYet", kWhenDue, 0, 0.4f, 0, 0.0f},
        {"WhenDueExactlyTheDurationEnds", kWhenDue, 0, 0.5f, 1, 0.5f},
        {"WhenDueWraps", kWhenDue, 2, 0.5f, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrameInfo info = Frames({0.5f, 0.5f, 0.5f}, c.from);
        // The return value is true exactly when the frame index changed.
        EXPECT_EQ(c.step(info, c.time), c.to != c.from);
        EXPECT_EQ(info.currentFrame, c.to);
        EXPECT_FLOAT_EQ(info.frameStart, c.start);
    }
}

TEST(SpriteFrameInfoTest, TimeGoingBackRestartsTheFrame)
{
    struct Case {
        const char* name;
        Stepper step;
        float time;
        float start; // frame start after the call (it was 5)
    };
    // The frame began at 5: times of 4 keep frame 1 and move the start back to 4, while 5.2 is
    // only 0.2 into a 0.5 frame and leaves the start at 5.
    const Case cases[] = {
        {"ForwardBack", kForward, 4.0f, 4.0f},
        {"ForwardSameTimeRestartsToo", kForward, 5.0f, 5.0f},
        {"BackwardBack", kBackward, 4.0f, 4.0f},
        {"SequenceBack", kSequence, 4.0f, 4.0f},
        {"SequenceAhead", kSequence, 5.2f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrameInfo info = Frames({0.5f, 0.5f}, 1, 5.0f);
        EXPECT_FALSE(c.step(info, c.time));
        EXPECT_EQ(info.currentFrame, 1);
        EXPECT_FLOAT_EQ(info.frameStart, c.start);
    }
}

TEST(SpriteFrameInfoTest, FramesKeepTheirLengthsAMonthIntoTheClock)
{
    // Frames of 50 ms stepped at 10 ms a month into the clock: each frame
    // lasts the same 5 or 6 steps as at the clock's start (the steps are
    // float sums, so a frame may end a step late).
    constexpr double kMonth = 30.0 * 24.0 * 3600.0;
    // kMonth is 2,592,000 s; at 10 ms per step the 60 steps span 600 ms, about 12 frames of 50 ms,
    // so the last change must come at step 50 or later.
    for (const Stepper& step : {kForward, kBackward, kSequence, kWhenDue}) {
        SpriteFrameInfo info = Frames({0.05f, 0.05f, 0.05f}, 0, kMonth);
        int lastChange = 0;
        for (int i = 1; i <= 60; ++i) {
            if (!step(info, kMonth + i * 0.01))
                continue;
            // lastChange starts at 0, the step the frame started on, so the first frame is
            // measured like the rest.
            const int length = i - lastChange;
            EXPECT_TRUE(length == 5 || length == 6) << "a frame of " << length << " steps at step " << i;
            lastChange = i;
        }
        EXPECT_GE(lastChange, 50) << "the frames kept changing";
    }
}

TEST(SpriteFrameInfoTest, RecordsWithoutFramesOrWithAStaleIndexNeverReadPastTheirVectors)
{
    for (const Stepper& step : {kForward, kBackward, kSequence}) {
        // Without durations, each stepper returns false and keeps index 3 instead of reading a
        // duration.
        SpriteFrameInfo none = Frames({}, 3);
        EXPECT_FALSE(step(none, 10.0f)) << "no durations: no frame advances";
        EXPECT_EQ(none.currentFrame, 3);

        // Index 7 with two durations must come back within 0 and 1 after one call at 10.
        SpriteFrameInfo stale = Frames({0.1f, 0.1f}, 7);
        step(stale, 10.0f);
        EXPECT_GE(stale.currentFrame, 0);
        EXPECT_LT(stale.currentFrame, 2) << "an index beyond the frames starts again inside them";

        // More durations than textures: only the frames that have a texture cycle.
        SpriteFrameInfo fewerTextures = Frames({0.1f, 0.1f, 0.1f}, 0);
        // Two textures for three durations: over five calls one second apart, each long past a
        // frame of 0.1, the index must stay below 2, the texture count.
        fewerTextures.frameTextures.resize(2);
        for (int i = 0; i < 5; ++i) {
            step(fewerTextures, 10.0f + float(i));
            EXPECT_LT(fewerTextures.currentFrame, 2);
        }
    }
}

} // namespace
