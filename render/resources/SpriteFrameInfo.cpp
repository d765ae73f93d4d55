/*
 * Advances an animated picture's shown frame to a clock time, at most one frame per call, through
 * one shared Step routine. That routine takes three rules: when time going back restarts the
 * frame, which way the index wraps, and whether a frame ends when the elapsed time equals its
 * duration. The member steppers and FrameSequence::Step differ only in the rules they pass, and
 * StepFrames applies StepForward or StepBackward to each record.
 */
#include "render/resources/SpriteFrameInfo.h"

#include <algorithm>

namespace {

// When a frame starts again at the given time instead of going on.
enum class RestartRule { ElapsedNotPositive, ElapsedNegative };
enum class StepDirection { Forward, Backward };
// Whether a frame whose duration equals the elapsed time has ended.
enum class EndRule { AfterDuration, AtDuration };

bool FrameRestarts(RestartRule rule, float elapsed)
{
    return rule == RestartRule::ElapsedNotPositive ? elapsed <= 0.0f : elapsed < 0.0f;
}

std::int32_t NextFrame(std::int32_t index, std::size_t count, StepDirection direction)
{
    // Step calls this only after ruling out a count of 0. With a count of 3, last is 2: forward
    // from 2 wraps to 0, and backward from 0 wraps to 2.
    const auto last = static_cast<std::int32_t>(count - 1);
    if (direction == StepDirection::Forward)
        return index >= last ? 0 : index + 1;
    return index <= 0 ? last : index - 1;
}

bool FrameEnded(EndRule rule, float duration, float elapsed)
{
    return rule == EndRule::AfterDuration ? duration < elapsed : duration <= elapsed;
}

// The time since the frame began; the clock and the start are double so
// that the difference is still exact after days, the duration it is
// compared with is float.
float Elapsed(const SpriteFrameInfo& entry, double time)
{
    return static_cast<float>(time - entry.frameStart);
}

bool Step(SpriteFrameInfo& entry, double time, RestartRule rule, StepDirection direction,
          EndRule end = EndRule::AfterDuration)
{
    // The restart is checked before the count, so a record with no frames still has its start
    // moved when time goes back.
    if (FrameRestarts(rule, Elapsed(entry, time)))
        entry.frameStart = time;
    const std::size_t count = entry.FrameCount();
    if (count == 0)
        return false;
    if (entry.currentFrame < 0 || static_cast<std::size_t>(entry.currentFrame) >= count)
        entry.currentFrame = 0;
    const float duration = entry.frameDurations[static_cast<std::size_t>(entry.currentFrame)];
    // Elapsed is read again because the start may have just moved. With duration 0.5, start 1.0
    // and time 1.5, AfterDuration gives 0.5 < 0.5, which is false, while AtDuration ends the
    // frame.
    if (!FrameEnded(end, duration, Elapsed(entry, time)))
        return false;
    // The new frame starts at the given time, not at start plus duration, so lateness is dropped
    // instead of carried over.
    entry.frameStart = time;
    entry.currentFrame = NextFrame(entry.currentFrame, count, direction);
    return true;
}

} // namespace

gfx::Texture* SpriteFrameInfo::CurrentTexture() const
{
    // A record with no textures counts its frames from its durations, so an index that FrameCount
    // accepts can still be past the textures.
    if (currentFrame < 0 || static_cast<std::size_t>(currentFrame) >= frameTextures.size())
        return nullptr;
    return frameTextures[static_cast<std::size_t>(currentFrame)].Get();
}

std::size_t SpriteFrameInfo::FrameCount() const
{
    if (frameTextures.empty())
        return frameDurations.size();
    return std::min(frameDurations.size(), frameTextures.size());
}

bool SpriteFrameInfo::StepForward(double time)
{
    return Step(*this, time, RestartRule::ElapsedNotPositive, StepDirection::Forward);
}

bool SpriteFrameInfo::StepBackward(double time)
{
    return Step(*this, time, RestartRule::ElapsedNegative, StepDirection::Backward);
}

bool SpriteFrameInfo::StepWhenDue(double time)
{
    return Step(*this, time, RestartRule::ElapsedNegative, StepDirection::Forward, EndRule::AtDuration);
}

bool FrameSequence::Step(SpriteFrameInfo& entry, double time)
{
    return ::Step(entry, time, RestartRule::ElapsedNegative, StepDirection::Forward);
}

void StepFrames(std::vector<SpriteFrameInfo>& records, double time, bool backward)
{
    for (SpriteFrameInfo& record : records) {
        if (backward)
            record.StepBackward(time);
        else
            record.StepForward(time);
    }
}
