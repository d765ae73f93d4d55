/*
 * Reads the older single-record timing form and turns it into one of the timelines held by a
 * KXI_SmartTiming. ReadLegacyTiming reads the record into a default DS_TimeLineControl, then
 * ApplyTo stores the kind, builds the timeline of that kind and sets the clock mode.
 */
#include "render/timing/TimingLegacy.h"

#include <memory>

#include "objectmodel/StoredParams.h"
#include "render/timing/Timelines.h"
#include "render/timing/TimingSmart.h"

namespace {

constexpr std::int32_t kTimeLineControlWrittenVersion = 2;
// Records before this version hold no period.
constexpr std::int32_t kFirstVersionWithPeriod = 2;

} // namespace

DS_TimeLineControl::DS_TimeLineControl() : kind(kContinuous), clockMode(0)
{
    fadeIn.QuietSet(kDefaultFadeHundredths);
    fadeOut.QuietSet(kDefaultFadeHundredths);
    period.QuietSet(kDefaultPeriodHundredths);
}

void DS_TimeLineControl::Save(ArchiveWriter ar) const
{
    WriteTimingRecordHeader(ar, kClassName, kTimeLineControlWrittenVersion);
    WriteParamValue(ar, kind);
    WriteParamValue(ar, clockMode);
    WriteParamValue(ar, offLength.min);
    WriteParamValue(ar, offLength.max);
    WriteParamValue(ar, onLength.min);
    WriteParamValue(ar, onLength.max);
    WriteParamValue(ar, fadeIn);
    WriteParamValue(ar, fadeOut);
    WriteTimeIntervals(ar, intervals);
    WriteParamValue(ar, period);
}

void DS_TimeLineControl::Read(ArchiveReader ar)
{
    // The header's version decides whether a period follows the intervals.
    const SectionHeader header = ar.ReadSectionHeader();
    ReadParamValue(ar, kind);
    ReadParamValue(ar, clockMode);
    ReadParamValue(ar, offLength.min);
    ReadParamValue(ar, offLength.max);
    ReadParamValue(ar, onLength.min);
    ReadParamValue(ar, onLength.max);
    ReadAnnouncedValue(ar, fadeIn);
    ReadAnnouncedValue(ar, fadeOut);
    ReadTimeIntervals(ar, intervals);
    // A record older than version 2 keeps the constructor's period of 1000 hundredths, which is 10
    // s.
    if (header.version >= kFirstVersionWithPeriod)
        ReadAnnouncedValue(ar, period);
}

void DS_TimeLineControl::ApplyTo(KXI_SmartTiming& timing) const
{
    // The kind is stored even when it is none of the three. The default branch then calls no
    // SetTimeline, so the timing keeps its current timeline.
    timing.StoreValue(kind.value);
    switch (kind.value) {
    case kContinuous:
        timing.SetTimeline(std::make_unique<KXI_ContinuesTimeLine>());
        break;
    case kRandom: {
        // The lengths are taken as plain values, the fades whole (value,
        // scale and offset, then announced). The on length the timeline drew
        // at its construction stays until its next reset.
        auto random = std::make_unique<KXI_RandomTimeLine>();
        random->offLength = offLength;
        random->onLength = onLength;
        random->fadeIn = fadeIn;
        random->fadeOut = fadeOut;
        timing.SetTimeline(std::move(random));
        break;
    }
    case kManual: {
        auto manual = std::make_unique<KXI_ManualTimeLine>();
        manual->intervals = intervals;
        // The manual timeline takes the record's period, which replaces its own 10-second default.
        manual->period = period;
        timing.SetTimeline(std::move(manual));
        break;
    }
    default:
        break;
    }
    // The clock mode is set for every kind, including an unknown one, and no observer is told.
    timing.clockMode.QuietSet(clockMode.value);
}

void ReadLegacyTiming(ArchiveReader ar, KXI_SmartTiming& timing)
{
    // The record starts from the constructor defaults, so fields an old version lacks keep them.
    DS_TimeLineControl record;
    record.Read(ar);
    record.ApplyTo(timing);
}
