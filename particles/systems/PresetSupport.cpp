/*
 * Small helpers that the preset systems share. The timeline reads fall back when there is no
 * current timeline, and the burst bookkeeping stays in whole numbers. The lifetime never divides
 * by zero, and placement happens only once. The picture size comes from the thread's render
 * context, and stored vectors are read and written in x, y, z order.
 */
#include "particles/systems/PresetSupport.h"

#include <cmath>
#include <limits>

#include "render/view/RenderContext.h"
#include "render/timing/Timing.h"

namespace preset_systems {

float TimelineLevel(const KXI_SmartTiming& timing)
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    return timeline ? timeline->GetValue() : 1.0f;
}

bool TimelineOff(const KXI_SmartTiming& timing)
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    return timeline && timeline->GetState() == kTimingOff;
}

std::int32_t TakeBurstDue(float level, std::uint32_t burstCount, std::int32_t& emitted)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Example: level 0.25, burstCount 10 and emitted 1 give a due of 1.5, so n = 1 and emitted
    // becomes 2. A due of 0 or below returns 0 and leaves emitted alone.
    const float due = level * static_cast<float>(burstCount) - static_cast<float>(emitted);
    // 2^31 is the first float beyond the int range.
    std::int32_t n = 0;
    if (due >= 2147483648.0f)
        n = kMax;
    else if (due > 0.0f)
        n = static_cast<std::int32_t>(due);
    if (n > 0)
        emitted = emitted > kMax - n ? kMax : emitted + n;
    return n;
}

float LaunchLifetime(float range, float speed)
{
    if (speed > 0.0f)
        return range / speed;
    // A zero or negative speed never divides: a positive range then lives forever, and any other
    // range gets 0.
    return range > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
}

bool TakeFreshPlacement(KXI_RenderObjData& object)
{
    if (object.keepId != 0)
        return false;
    object.keepId = 1;
    return true;
}

float PictureWidth()
{
    const RenderContext* context = g_RenderContextTls;
    return context ? context->pictureWidth : 0.0f;
}

float PictureHeight()
{
    const RenderContext* context = g_RenderContextTls;
    return context ? context->pictureHeight : 0.0f;
}

math::Vec3 PictureCentre()
{
    return {PictureWidth() / 2.0f, PictureHeight() / 2.0f, 0.0f};
}

InnerParticleList::Handles AppendAndKeep(InnerParticleList& list, InnerParticleList::Handles fresh)
{
    // The handles are copied before `fresh` is moved into the list, so the caller still holds them
    // afterwards.
    InnerParticleList::Handles kept(fresh.begin(), fresh.end());
    list.Append(std::move(fresh));
    return kept;
}

void SetEnvelope(PercentParamQuad& envelope, std::uint32_t fadeInEnd, std::uint32_t fadeOutStart)
{
    envelope.percents[0].SetChangedValue(fadeInEnd, nullptr);
    envelope.percents[1].SetChangedValue(fadeOutStart, nullptr);
}

void WriteSectionHeader(ArchiveWriter ar, std::u16string_view name, std::int32_t version)
{
    ar->WriteWideString(kxi_string(name));
    ar->WriteVersion(version);
}

math::Vec3 ReadVec3(ArchiveReader ar)
{
    math::Vec3 v;
    // Reads x, y, z in the same order that WriteVec3 writes them.
    v.x = ar.ReadFloat();
    v.y = ar.ReadFloat();
    v.z = ar.ReadFloat();
    return v;
}

void WriteVec3(ArchiveWriter ar, const math::Vec3& v)
{
    ar->WriteFloat(v.x);
    ar->WriteFloat(v.y);
    ar->WriteFloat(v.z);
}

} // namespace preset_systems
