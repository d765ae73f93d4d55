/*
 * Makes a timeline follow another object's timing, found through the registry by the stored GUID.
 * In mirror mode it reports the linked timeline's value and state. In delayed-window mode it waits
 * for the linked state to leave off, then plays its own fade-in, on and fade-out window from a
 * randomly delayed start. Advance must run with the play time for a window to open. GetValue and
 * GetState only read what Advance last left.
 */
#include "render/timing/TimelineDepended.h"

#include "objectmodel/StoredParams.h"
#include "render/timing/RenderObjectRegistry.h"
#include "render/timing/TimingSmart.h"

namespace {

// Save always writes this version, so every record it writes carries the full window.
constexpr std::int32_t kDependedTimeLineWrittenVersion = 2;
// Records before this version hold only the link and always mirror.
constexpr std::int32_t kFirstVersionWithWindow = 2;

// The phases of a delayed window, in time order, with the state each
// reports. Every boundary is passed strictly: at a boundary time the
// earlier phase still holds.
enum class WindowPhase { kBefore, kRising, kOn, kFalling, kAfter };

// Indexed by the WindowPhase ordinal, so the order here must match the enum's.
constexpr int kStateOfPhase[] = {
    kTimingOff,     // before
    kTimingRising,  // rising
    kTimingOn,      // on
    kTimingFalling, // falling
    kTimingOff,     // after
};

WindowPhase PhaseAt(const KXI_DependedTimeLine::Window& window, double time)
{
    // Tested from the latest boundary down. With fadeInStart 10 and onStart 15, time 15 is still
    // rising and 15.5 is on.
    if (time > window.end)
        return WindowPhase::kAfter;
    if (time > window.fadeOutStart)
        return WindowPhase::kFalling;
    if (time > window.onStart)
        return WindowPhase::kOn;
    if (time > window.fadeInStart)
        return WindowPhase::kRising;
    return WindowPhase::kBefore;
}

// Marks a timeline as asking for the duration of one question.
class AskingScope {
public:
    // The destructor clears the flag on every exit path, so the next question is answered
    // normally.
    explicit AskingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~AskingScope() { m_flag = false; }
    AskingScope(const AskingScope&) = delete;
    AskingScope& operator=(const AskingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

KXI_DependedTimeLine::KXI_DependedTimeLine()
    : link(crt::Guid{}), mode(kMirror), m_linkObserver(&KXI_DependedTimeLine::ResolveLinks, this, &link)
{
    fadeIn.QuietSet(kDefaultFadeHundredths);
    fadeOut.QuietSet(kDefaultFadeHundredths);
}

void KXI_DependedTimeLine::Save(ArchiveWriter ar) const
{
    WriteTimingRecordHeader(ar, kClassName, kDependedTimeLineWrittenVersion);
    WriteParamValue(ar, link);
    WriteParamValue(ar, mode);
    WriteParamValue(ar, delay.min);
    WriteParamValue(ar, delay.max);
    WriteParamValue(ar, onLength.min);
    WriteParamValue(ar, onLength.max);
    WriteParamValue(ar, fadeIn);
    WriteParamValue(ar, fadeOut);
    KXI_Timing::Save(ar);
}

void KXI_DependedTimeLine::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadParamValue(ar, link);
    if (version >= kFirstVersionWithWindow) {
        ReadParamValue(ar, mode);
        ReadParamValue(ar, delay.min);
        ReadParamValue(ar, delay.max);
        ReadParamValue(ar, onLength.min);
        ReadParamValue(ar, onLength.max);
        ReadAnnouncedValue(ar, fadeIn);
        ReadAnnouncedValue(ar, fadeOut);
    } else {
        mode.StoreValue(kMirror);
    }
    ReadTimingSection(ar);
}

void KXI_DependedTimeLine::ResolveLinks()
{
    // A new link drops any open window and treats the linked timing as off, so the next non-off
    // state it shows opens a window.
    m_linked = FindRegisteredTiming(link.value);
    m_linkedGeneration = RenderObjectRegistryGeneration();
    m_windowOpen = false;
    m_previousLinkedState = kTimingOff;
}

KXI_Timing* KXI_DependedTimeLine::LinkedTimeline() const
{
    // The registry changed since the link was found: the linked object may
    // be gone. Look again rather than read through a stale pointer.
    const std::uint64_t generation = RenderObjectRegistryGeneration();
    // Only a link that was found is checked again. A link that found nothing stays null until the
    // link parameter changes.
    if (m_linked && m_linkedGeneration != generation) {
        m_linked = FindRegisteredTiming(link.value);
        m_linkedGeneration = generation;
    }
    return m_linked ? m_linked->CurrentTimeline() : nullptr;
}

double KXI_DependedTimeLine::Advance(double time)
{
    if (mode.value != kDelayedWindow)
        return time;
    const KXI_Timing* linked = LinkedTimeline();
    if (!linked)
        return time;

    m_windowTime = time;
    const int linkedState = linked->GetState();
    // While a window is open the linked state is not consulted for opening. Only a change from off
    // to another state opens the next window, so a linked timing that stays on opens just one.
    if (m_windowOpen) {
        if (time > m_window.end)
            m_windowOpen = false;
    } else if (linkedState != kTimingOff && m_previousLinkedState == kTimingOff) {
        OpenWindow(time);
    }
    m_previousLinkedState = linkedState;
    return time;
}

void KXI_DependedTimeLine::OpenWindow(double time)
{
    // Each boundary builds on the previous one. At time 100, with a delay pick of 20, fade-in 5,
    // on pick 30 and fade-out 5, the boundaries are 120, 125, 155 and 160.
    m_window.fadeInStart = time + PickRandomPercent(delay);
    m_window.onStart = m_window.fadeInStart + fadeIn.Scaled();
    m_window.fadeOutStart = m_window.onStart + PickRandomPercent(onLength);
    m_window.end = m_window.fadeOutStart + fadeOut.Scaled();
    m_windowOpen = true;
}

float KXI_DependedTimeLine::GetValue() const
{
    // A question arriving while this timeline is already asking, as when two depended timelines
    // link each other, gets zero and off instead of recursing.
    if (m_asking)
        return 0.0f;
    AskingScope asking(m_asking);
    const KXI_Timing* linked = LinkedTimeline();
    if (!linked)
        return 0.0f;
    if (mode.value == kMirror)
        return linked->GetValue();
    return WindowLevel();
}

int KXI_DependedTimeLine::GetState() const
{
    if (m_asking)
        return kTimingOff;
    AskingScope asking(m_asking);
    const KXI_Timing* linked = LinkedTimeline();
    if (!linked)
        return kTimingOff;
    if (mode.value == kMirror)
        return linked->GetState();
    return WindowState();
}

float KXI_DependedTimeLine::WindowLevel() const
{
    const double u = m_windowTime;
    switch (PhaseAt(m_window, u)) {
    case WindowPhase::kRising:
        // The phase test needs fadeInStart < time <= onStart, so the divisor is never zero. With
        // 120 and 125, time 122 gives 0.4.
        return static_cast<float>((u - m_window.fadeInStart) / (m_window.onStart - m_window.fadeInStart));
    case WindowPhase::kOn:
        return 1.0f;
    case WindowPhase::kFalling:
        // The same test keeps this divisor above zero. With fadeOutStart 155 and end 160, time 159
        // gives 0.2.
        return static_cast<float>(1.0 - (u - m_window.fadeOutStart) / (m_window.end - m_window.fadeOutStart));
    default:
        return 0.0f;
    }
}

int KXI_DependedTimeLine::WindowState() const
{
    // Uses the time Advance last stored, not the caller's current time.
    return kStateOfPhase[static_cast<int>(PhaseAt(m_window, m_windowTime))];
}
