/*
 * Drives the growing and sliding lines each frame. Both first run the static line's update, then
 * read the object's timeline, restart the head when a run begins, and hand BuildStrip the range of
 * distances along the path to draw. The growing line draws a length in proportion to the timeline
 * level and adds a second pair of envelopes measured back from its grown length. The sliding line
 * moves a piece of fixed length along the path with the timeline's phase progress. Each reads its
 * own fields and then the static line's section, in the order Save writes them.
 */
#include "particles/systems/PathLines.h"

#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

namespace {

// What the lines read of the object's timeline; a missing timeline is on,
// at level 1, with no length.
struct TimelineReading {
    float level = 1.0f;
    float progress = 0.0f;
    float length = 0.0f;
    int state = kTimingOn;
};

TimelineReading ReadTimeline(const KXI_SmartTiming& timing)
{
    TimelineReading reading;
    if (const KXI_Timing* timeline = timing.CurrentTimeline()) {
        reading.level = timeline->GetValue();
        reading.progress = timeline->GetPhaseProgress();
        reading.length = timeline->GetLength();
        reading.state = timeline->GetState();
    }
    return reading;
}

} // namespace

// ---- growing line -----------------------------------------------------------------

KXI_GrovingLine::~KXI_GrovingLine() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_GrovingLine::Clone() const
{
    return std::make_unique<KXI_GrovingLine>(*this);
}

void KXI_GrovingLine::Update(double localTime)
{
    KXI_StaticLineCtrl::Update(localTime);
    const TimelineReading timeline = ReadTimeline(timing);
    const bool notOff = timeline.state != kTimingOff;
    // The head restarts, with the timeline's length as its lifetime, on every frame of a
    // zero-length timeline that is not off, and on the frame a timeline turns on from off.
    if ((timeline.length == 0.0f && notOff) || (lastState == kTimingOff && notOff))
        RestartHead(timeline.length);
    lastState = timeline.state;
    const float length = path.length;
    // Example: a 200-unit path at level 0.5 grows 100 units.
    grownLength = timeline.level * length;
    // While falling with the retract flag set, the drawn part keeps the path's end: with 100 grown
    // on a 200 path, it draws 100 to 200.
    if (retractFromStart.value != 0 && timeline.state == kTimingFalling)
        BuildStrip(length - grownLength, length);
    else
        BuildStrip(0.0f, grownLength);
}

float KXI_GrovingLine::GetSizeAt(float x) const
{
    const float length = path.length;
    const float size = width.Scaled() * LineEnvelopeFactor(LinePosition(x, length), sizeEnvelope);
    // The start envelope is read at the distance back from the grown length: with 100 grown on a
    // 200 path, x 90 reads position 0.05.
    return size * LineEnvelopeFactor(LinePosition(grownLength - x, length), startSizeEnvelope);
}

float KXI_GrovingLine::GetAlphaAt(float x) const
{
    const float length = path.length;
    const float alpha = lineLayer.OpacityByte() * LineEnvelopeFactor(LinePosition(x, length), alphaEnvelope);
    return alpha * LineEnvelopeFactor(LinePosition(grownLength - x, length), startAlphaEnvelope);
}

void KXI_GrovingLine::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadPercentParamQuad(ar, startSizeEnvelope);
    ReadPercentParamQuad(ar, startAlphaEnvelope);
    // Documents before version 2 have no retract flag and read it as off.
    retractFromStart.StoreValue(version >= 2 ? ar.ReadInt() : 0);
    ReadStaticLineSection(ar);
}

void KXI_GrovingLine::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WritePercentParamQuad(ar, startSizeEnvelope);
    WritePercentParamQuad(ar, startAlphaEnvelope);
    ar->WriteLong(retractFromStart.value);
    KXI_StaticLineCtrl::Save(ar);
}

// ---- sliding line -----------------------------------------------------------------

KXI_SlidingLine::~KXI_SlidingLine() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_SlidingLine::Clone() const
{
    return std::make_unique<KXI_SlidingLine>(*this);
}

void KXI_SlidingLine::StartRun(float phaseLength)
{
    armed = false;
    // Direction mode 1 flips the direction on every run; any other mode forces the forward
    // direction, resampling only when the line was reversed.
    if (directionMode.value == 1) {
        reverse = reverse != 0 ? 0 : 1;
        ResamplePath();
    } else if (reverse != 0) {
        reverse = 0;
        ResamplePath();
    }
    // The head reaches the end of the path when the piece's tail leaves it.
    const float travel = path.length + static_cast<float>(pieceLength.value);
    // Example: a 300 path, a 100 piece and a 4-second phase give a head lifetime of 3; a travel of
    // 0 gives 0.
    RestartHead(travel > 0.0f ? phaseLength * path.length / travel : 0.0f);
}

void KXI_SlidingLine::Update(double localTime)
{
    KXI_StaticLineCtrl::Update(localTime);
    const TimelineReading timeline = ReadTimeline(timing);
    // A run starts on the first on frame after a frame that was not on; StartRun clears armed, so
    // the run is not restarted every frame.
    if (armed && timeline.state == kTimingOn)
        StartRun(timeline.length);
    if (!armed && timeline.state != kTimingOn)
        armed = true;
    const float piece = static_cast<float>(pieceLength.value);
    // The head crosses path plus piece over the phase. Example: path 300, piece 100 and progress
    // 0.5 put the head at 200, with the strip from 100.
    const float head = timeline.progress * (piece + path.length);
    const float from = head - piece < 0.0f ? 0.0f : head - piece;
    // Past the path's end (progress 0.9 gives 360), the head particle is hidden while the tail
    // still drains.
    if (head > path.length) {
        if (const ParticleHandle particle = GetHead())
            particle->values[InnerParticle::kOpacityValue] = 0.0f;
    }
    BuildStrip(from, head);
}

float KXI_SlidingLine::GetSizeAt(float x) const
{
    // 1 at x 0, falling to 0 at the piece length: piece 100 and x 25 give 0.75. A zero piece gives
    // not-a-number, and so the factor 1.
    const float position = 1.0f - LinePosition(x, static_cast<float>(pieceLength.value));
    return width.Scaled() * LineEnvelopeFactor(position, sizeEnvelope);
}

float KXI_SlidingLine::GetAlphaAt(float x) const
{
    const float position = 1.0f - LinePosition(x, static_cast<float>(pieceLength.value));
    return lineLayer.OpacityByte() * LineEnvelopeFactor(position, alphaEnvelope);
}

void KXI_SlidingLine::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The version is not read here; the fields follow Save's order.
    pieceLength.StoreValue(ar.ReadDword());
    directionMode.StoreValue(ar.ReadInt());
    ReadStaticLineSection(ar);
}

void KXI_SlidingLine::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(pieceLength.value);
    ar->WriteLong(directionMode.value);
    KXI_StaticLineCtrl::Save(ar);
}
