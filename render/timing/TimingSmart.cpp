/*
 * Keeps one timeline per kind for an object's timing. A change of the int selector, announced
 * through NotifyObservers, runs SwitchToSelectedKind. That makes the cached timeline of the new
 * kind current, or first creates it by class name from the timing registry and loads the timing's
 * defaults into it. Copy construction and assignment share the current and cached handles with the
 * other timing rather than building new timelines. Save and Read keep one field order, and the
 * timeline read by Read becomes current without entering the cache.
 */
#include "render/timing/TimingSmart.h"

#include "objectmodel/StoredParams.h"
#include "render/timing/TimelineDepended.h"
#include "render/timing/Timelines.h"

namespace {

constexpr std::u16string_view kRecordName = u"KXI_SmartTiming";
constexpr std::int32_t kSmartTimingWrittenVersion = 1;

// The timeline class of each kind, indexed by the selector.
constexpr std::u16string_view kClassNameOfKind[KXI_SmartTiming::kKindCount] = {
    KXI_ContinuesTimeLine::kClassName,
    KXI_RandomTimeLine::kClassName,
    KXI_ManualTimeLine::kClassName,
    KXI_DependedTimeLine::kClassName,
};

} // namespace

KXI_SmartTiming::KXI_SmartTiming() : MediaParamT<int>(kContinuous), clockMode(0)
{
    // The change handling of the initial kind creates the continuous
    // timeline and caches it.
    NotifyObservers(nullptr);
}

// Only handles are copied and no switch runs, so the copy's current timeline is exactly the
// original's, whatever its selector says.
KXI_SmartTiming::KXI_SmartTiming(const KXI_SmartTiming& other)
    : DS_IOF_Item(other), MediaParamT<int>(other), clockMode(other.clockMode), flags(other.flags),
      defaultFadeIn(other.defaultFadeIn), defaultOnLength(other.defaultOnLength),
      defaultFadeOut(other.defaultFadeOut), lastGlobalTime(other.lastGlobalTime), objectClock(other.objectClock),
      m_current(other.m_current), m_cache(other.m_cache)
{
}

KXI_SmartTiming& KXI_SmartTiming::operator=(const KXI_SmartTiming& other)
{
    if (this == &other)
        return *this;
    // The switch set off by SetValue works on this timing's own cache and may create a timeline
    // there. The handles copied next replace m_current and the whole cache, so that switch does
    // not decide which timeline ends up current.
    SetValue(other.value, nullptr);
    clockMode.SetValue(other.clockMode.value, nullptr);
    m_current = other.m_current;
    m_cache = other.m_cache;
    flags = other.flags;
    defaultFadeIn = other.defaultFadeIn;
    defaultOnLength = other.defaultOnLength;
    defaultFadeOut = other.defaultFadeOut;
    lastGlobalTime = other.lastGlobalTime;
    objectClock = other.objectClock;
    return *this;
}

KXI_SmartTiming::~KXI_SmartTiming() = default;

// For example, kind 2 gives the manual timeline's class name, while kind 4 or -1 gives an empty
// view.
std::u16string_view KXI_SmartTiming::ClassNameOfKind(int kind)
{
    return IsKind(kind) ? kClassNameOfKind[kind] : std::u16string_view();
}

KXI_Timing* KXI_SmartTiming::CachedTimeline(int kind) const
{
    // The index is cast to size_t only after IsKind has ruled out negatives.
    return IsKind(kind) ? m_cache[static_cast<std::size_t>(kind)].get() : nullptr;
}

void KXI_SmartTiming::NotifyObservers(MediaControl* source)
{
    // The switch runs before the base notification, so an observer told of the new kind already
    // finds its timeline current.
    SwitchToSelectedKind();
    MediaParamT<int>::NotifyObservers(source);
}

void KXI_SmartTiming::SwitchToSelectedKind()
{
    // A selector outside the known kinds names no timeline: the current
    // one stays.
    if (!IsKind(value))
        return;
    // A reference to the slot, so a newly created timeline is stored in the cache as well as made
    // current.
    DS_SafePtr<KXI_Timing>& slot = m_cache[static_cast<std::size_t>(value)];
    // A cached timeline keeps its settings and running state and is not loaded again; only a newly
    // created one gets LoadParams.
    if (!slot.IsEmpty()) {
        m_current = slot;
        return;
    }
    std::unique_ptr<KXI_Timing> created = CreateObjectByClassName(kClassNameOfKind[value]);
    // If the registry cannot create the class, this kind's slot stays empty and the previous
    // timeline stays current while the selector already names the new kind.
    if (!created)
        return;
    slot = DS_SafePtr<KXI_Timing>(created.release());
    m_current = slot;
    // LoadParams is given this timing so the new timeline can take the default lengths held here.
    m_current->LoadParams(*this);
}

void KXI_SmartTiming::SetTimeline(std::unique_ptr<KXI_Timing> timeline)
{
    // The current timeline is never null: nothing to install, nothing changes.
    if (!timeline)
        return;
    DS_SafePtr<KXI_Timing> handle(timeline.release());
    // With a selector outside 0-3, the timeline becomes current but is kept in no slot, so
    // switching back to a known kind later does not find it.
    if (IsKind(value))
        m_cache[static_cast<std::size_t>(value)] = handle;
    m_current = handle;
}

void KXI_SmartTiming::Save(ArchiveWriter ar) const
{
    // The field order written here is the order Read expects: selector, clock mode, flag word,
    // then the timeline's own record.
    WriteTimingRecordHeader(ar, kRecordName, kSmartTimingWrittenVersion);
    ar->WriteLong(value);
    ar->WriteLong(clockMode.value);
    ar->WriteVersion(flags);
    if (m_current)
        m_current->Save(ar);
}

void KXI_SmartTiming::Read(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    // Stored without a switch, so no cached timeline is chosen or created; the timeline read below
    // becomes current without being placed in the cache.
    ReadParamValue(ar, static_cast<MediaParamT<int>&>(*this));
    ReadParamValue(ar, clockMode);
    flags = ar.ReadInt();
    // Never null: a class the registry does not know refuses the document.
    m_current = DS_SafePtr<KXI_Timing>(ReadTimingObject(ar).release());
    m_current->Reset();
}
