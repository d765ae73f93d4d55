/*
 * Turns legacy on/off numbers into a random timeline installed in a smart timing. The timeline is
 * created by class name. The random selector is stored before the timeline is handed over, and the
 * lengths are set only after that.
 */
#include "render/timing/LegacyTimeline.h"

#include <memory>

#include "render/timing/Timelines.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

void SetLegacyRandomTimes(KXI_RandomTimeLine& timeline, const LegacyRandomTimes& times)
{
    timeline.onLength.min.SetValue(times.onMin, nullptr);
    timeline.onLength.max.SetValue(times.onMax, nullptr);
    timeline.offLength.min.SetValue(times.offMin, nullptr);
    timeline.offLength.max.SetValue(times.offMax, nullptr);
    timeline.fadeIn.SetValue(times.fadeIn, nullptr);
    timeline.fadeOut.SetValue(times.fadeOut, nullptr);
}

KXI_RandomTimeLine* InstallLegacyRandomTimeline(KXI_SmartTiming& timing, const LegacyRandomTimes& times)
{
    std::unique_ptr<KXI_Timing> created = CreateObjectByClassName(KXI_RandomTimeLine::kClassName);
    // A class registered under that name but of another type gives null here, and the created
    // object is destroyed on return.
    auto* timeline = dynamic_cast<KXI_RandomTimeLine*>(created.get());
    if (!timeline)
        return nullptr;
    timing.StoreValue(KXI_SmartTiming::kRandom);
    timing.SetTimeline(std::move(created));
    SetLegacyRandomTimes(*timeline, times);
    return timeline;
}
