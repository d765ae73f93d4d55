/*
 * Runs a render object's registry entry and per-frame clock, and gives the base render object that
 * owns its description and passes list queries on to it. A render object with a description enters
 * the registry when it is built and leaves it when it is destroyed. RegisterInstance can enter it
 * again under a new GUID, and it drops the old entry first. Update takes the last absolute time
 * kept in the description's timing, advances the current timeline, may scale the step by the
 * timeline's value, and passes the summed object clock to Animate. DS_ABObj must unregister before
 * it releases the description it owns.
 */
#include "render/objects/RenderObject.h"

#include "render/objects/ABObjConstructor.h"
#include "render/objects/ABRender.h"
#include "render/timing/RenderObjectRegistry.h"
#include "render/timing/TimingSmart.h"

KXI_RenderObj::KXI_RenderObj(KXI_RenderObjData* description) : m_description(description)
{
    if (m_description)
        RegisterInstance();
}

KXI_RenderObj::~KXI_RenderObj()
{
    Unregister();
}

void KXI_RenderObj::RegisterInstance()
{
    if (!m_description)
        return;
    // When keepId is 0, a new GUID is made at every call, even if the description already has one.
    if (m_description->guid.IsNull() || m_description->keepId == 0)
        m_description->guid = crt::CreateGuid();
    // Moving to another GUID gives up the entry under the old one.
    if (m_registered && m_registeredGuid != m_description->guid)
        Unregister();
    m_registeredGuid = m_description->guid;
    m_registered = true;
    // The registry is given the address of the description's timing, so the description has to
    // outlive the entry.
    RegisterRenderObject(m_registeredGuid, this, &m_description->timing);
}

void KXI_RenderObj::Unregister()
{
    // The flag turns a second call into a no-op. That matters because DS_ABObj's destructor
    // unregisters, and then the base destructor tries again.
    if (!m_registered)
        return;
    UnregisterRenderObject(m_registeredGuid, this);
    m_registered = false;
}

void KXI_RenderObj::RenderTo(DS_ABRender& renderer, int& counter)
{
    // The counter is passed through by reference to the renderer, and only for objects that report
    // a nonzero count.
    if (NeedsRenderTarget() != 0)
        renderer.SwitchRenderTarget(counter);
    Render(renderer);
}

int KXI_RenderObj::NeedsRenderTarget() const
{
    return 0;
}

void KXI_RenderObj::SetEnabled(int value)
{
    enabled = value;
}

void KXI_RenderObj::Restart()
{
    if (!m_description)
        return;
    // Only the current timeline is reset, and it is reset before the description restarts.
    m_description->timing.CurrentTimeline()->Reset();
    m_description->Restart();
}

KXI_SmartTiming* KXI_RenderObj::GetTiming()
{
    return m_description ? &m_description->timing : nullptr;
}

void KXI_RenderObj::Update(double globalTime)
{
    if (!m_description)
        return;
    KXI_SmartTiming& timing = m_description->timing;
    // The step is made in double, then kept as a frame's step in float.
    auto delta = static_cast<float>(globalTime - timing.lastGlobalTime);
    timing.lastGlobalTime = globalTime;

    KXI_Timing* timeline = timing.CurrentTimeline();
    timeline->Advance(globalTime);
    const bool unscaled = (timing.flags & KXI_SmartTiming::kFlagUnscaledClock) != 0;
    // The value is read after Advance, so it is this frame's level. A value of 0.5 turns 0.016
    // into 0.008.
    if (!unscaled && timing.clockMode.value == KXI_SmartTiming::kClockScaledByLevel)
        delta *= timeline->GetValue();

    timing.objectClock += delta;
    // Animate receives the running total, not the delta.
    Animate(timing.objectClock);
}

void KXI_RenderObj::ResolveTimingLinks()
{
    if (m_description)
        m_description->timing.CurrentTimeline()->ResolveLinks();
}

// The base is initialised before m_owned, so description.get() is read before the pointer is moved
// away.
DS_ABObj::DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> description)
    : KXI_RenderObj(description.get()), m_owned(std::move(description))
{
}

DS_ABObj::~DS_ABObj()
{
    // The registry entry points at the description's timing: leave it
    // before the description goes.
    Unregister();
    // Releasing the description here deletes it before the base destructor runs; that destructor's
    // Unregister then finds the flag cleared and does nothing.
    m_owned.reset();
}

void DS_ABObj::OnDescriptionCommand(int) {}

void DS_ABObj::OnResize() {}

int DS_ABObj::GetKind() const
{
    // Without an owned description, the kind falls back to a scene object, and QueryExtra and
    // AddBoundingRect give 0 and false.
    return m_owned ? m_owned->GetKind() : DS_ABObj_Constructor::kKindSceneObject;
}

bool DS_ABObj::HitTest(int, int)
{
    return false;
}

int DS_ABObj::QueryExtra() const
{
    return m_owned ? m_owned->QueryExtra() : 0;
}

bool DS_ABObj::AddBoundingRect(BoundingRectList& list) const
{
    return m_owned ? m_owned->AddBoundingRect(list) : false;
}

void DS_ABObj::CollectFileLinks(FileLinkList& list) const
{
    if (m_owned)
        m_owned->CollectFileLinks(list);
}

void DS_ABObj::OnSpriteCommand(FrameTextWriter&, int) {}
