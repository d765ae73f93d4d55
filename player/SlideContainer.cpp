/*
 * Holds one slide of the show and its stored form. ReadBody fills the slide's settings and its two
 * stored lists from a record of any version. InitSlide then turns the stored descriptions into
 * render objects. Update, RenderScene and the device calls work on those render objects and on the
 * picture scene. Save writes the current version from the render objects' descriptions. The slide
 * class is entered into the slide registry either by a static at load time or by
 * RegisterSlideContainerClass, whichever runs first.
 */
#include "player/SlideContainer.h"

#include "objectmodel/ClassRegistry.h"
#include "render/objects/ABObjConstructor.h"
#include "render/objects/RenderObject.h"
#include "render/objects/RenderObjData.h"
#include "render/resources/DocResManager.h"
#include "render/timing/Timing.h"

namespace {

// The function-local static makes the registration run exactly once, on the first call from any
// path. Any read through this registry therefore finds the class, whatever the order of static
// initialisation.
const FamilyClassRegistry<DS_SlideContainer>& SlideRegistry()
{
    static const bool registered = RegisterFamilyClass<DS_SlideContainer, DS_SlideContainer>(
        GetSlideContainerClassRegistry(), DS_SlideContainer::kClassName);
    static_cast<void>(registered);
    return GetSlideContainerClassRegistry();
}

const bool slideClassRegisteredAtStart = (SlideRegistry(), true);

// Older records hold whole seconds as an unsigned integer; a stored 3 becomes 3.0f.
float ReadLegacySeconds(ArchiveReader ar)
{
    return static_cast<float>(ar.ReadDword());
}

// Items that are not object descriptions are skipped, and so are descriptions that make no render
// object. Each object made is released into `out`, which then holds it.
void AppendRenderObjects(DS_SlideContainer::StoredList& stored, RenderObjectList& out)
{
    for (const auto& item : stored) {
        auto* description = dynamic_cast<DS_ABObj_Constructor*>(item.get());
        if (!description)
            continue;
        if (std::unique_ptr<KXI_RenderObj> object = description->CreateRenderObject())
            out.emplace_back(object.release());
    }
}

} // namespace

void RegisterSlideContainerClass()
{
    SlideRegistry();
}

DS_SlideContainer::DS_SlideContainer()
{
    // These defaults stay for any field an older record does not carry, such as the mode before
    // version 5.
    mode.QuietSet(0);
    fadeIn.QuietSet(1.0f);
    fadeOut.QuietSet(1.0f);
    hold.QuietSet(10.0f);
    option.QuietSet(0);
}

DS_SlideContainer::~DS_SlideContainer()
{
    // Render objects go before the picture scene that draws them.
    m_objects.clear();
    m_sounds.clear();
}

void DS_SlideContainer::ReadBody(ArchiveReader ar, std::int32_t version)
{
    if (version >= 5) {
        mode.QuietSet(ar.ReadInt());
        fadeIn.QuietSet(ar.ReadFloat());
        fadeOut.QuietSet(ar.ReadFloat());
        hold.QuietSet(ar.ReadFloat());
    } else {
        fadeIn.QuietSet(ReadLegacySeconds(ar));
        fadeOut.QuietSet(ReadLegacySeconds(ar));
        hold.QuietSet(ReadLegacySeconds(ar));
    }
    option.QuietSet(ar.ReadInt());
    name.StoreValue(ar.ReadWideString());
    // The duration is only in versions 3 to 5, and version 3 stored it a hundred times smaller: a
    // stored 12 becomes 1200. Other versions keep kDefaultLegacyDuration.
    if (version >= 3 && version <= 5) {
        m_legacyDuration = ar.ReadDword();
        if (version == 3)
            m_legacyDuration *= 100u;
    }
    m_pictureScene = DS_SafePtr<DS_2D_Light>(ReadLightObject(ar).release());
    ReadObjectList(ar, m_storedObjects);
    // Version 1 records have no second list.
    if (version > 1)
        ReadObjectList(ar, m_storedSounds);
    if (version < 6)
        ApplyLegacyDuration();
}

void DS_SlideContainer::ApplyLegacyDuration()
{
    // Only descriptions with a current timeline are changed; the unsigned duration is passed as an
    // int parameter.
    for (const auto& item : m_storedObjects) {
        auto* data = dynamic_cast<KXI_RenderObjData*>(item.get());
        if (!data)
            continue;
        if (KXI_Timing* timeline = data->timing.CurrentTimeline())
            timeline->SetIntParam(static_cast<int>(m_legacyDuration));
    }
}

void DS_SlideContainer::Save(ArchiveWriter ar) const
{
    // Written as version 6 in the version-5 field order with no legacy duration. Reading it back
    // therefore skips both the duration field and ApplyLegacyDuration. The lists are written from
    // the render objects that InitSlide made, each through its description.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    ar->WriteLong(mode.value);
    ar->WriteFloat(fadeIn.value);
    ar->WriteFloat(fadeOut.value);
    ar->WriteFloat(hold.value);
    ar->WriteLong(option.value);
    ar->WriteWideString(name.value);
    if (m_pictureScene)
        m_pictureScene->Save(ar);
    WriteObjectList(ar, m_objects);
    WriteObjectList(ar, m_sounds);
}

void DS_SlideContainer::InitSlide()
{
    const LosableOwnerScope owner(this);
    if (m_pictureScene) {
        m_pictureScene->CreateDeviceObjects();
        m_pictureScene->ApplyView(QuadVertices::FromRect(0.0f, 0.0f, 1.0f, 1.0f));
    }
    // The first list's objects are all made before any of their timing links are resolved, and the
    // sounds are made after that.
    AppendRenderObjects(m_storedObjects, m_objects);
    for (const auto& object : m_objects)
        object->ResolveTimingLinks();
    AppendRenderObjects(m_storedSounds, m_sounds);
    // Every render object holds its own clone of its description. Both lists
    // are emptied, so a slide initialised again makes no second set.
    m_storedObjects.clear();
    m_storedSounds.clear();
}

void DS_SlideContainer::Update(double slideTime)
{
    const LosableOwnerScope owner(this);
    if (m_pictureScene)
        m_pictureScene->UpdateCamera(slideTime);
    for (const auto& object : m_objects)
        object->Update(slideTime);
    for (const auto& object : m_sounds)
        object->Update(slideTime);
}

void DS_SlideContainer::SetViewQuad(const QuadVertices& quad)
{
    if (m_pictureScene)
        m_pictureScene->ApplyView(quad);
}

void DS_SlideContainer::SetPictureMode(int pictureMode)
{
    if (m_pictureScene)
        m_pictureScene->SetPictureMode(pictureMode);
}

void DS_SlideContainer::OnLostDevice()
{
    if (m_pictureScene)
        m_pictureScene->OnLostDevice();
}

void DS_SlideContainer::ReleaseRenderTargets()
{
    if (m_pictureScene)
        m_pictureScene->ReleaseRenderTargets();
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->ReleaseSlide(this);
}

void DS_SlideContainer::RestartObjects()
{
    const LosableOwnerScope owner(this);
    for (const auto& object : m_objects)
        object->Restart();
    // The picture scene's reset restores the device states and what this
    // slide's objects draw through; the other slides' surfaces are not on
    // screen and wait until they are entered.
    const DS_DocResManager::SlideEntry entry(CurrentDocResManager(), this);
    if (m_pictureScene)
        m_pictureScene->OnResetDevice();
}

bool DS_SlideContainer::MakeRenderTargetAhead()
{
    // False when the slide has no picture scene.
    return m_pictureScene && m_pictureScene->MakeRenderTargetAhead(m_objects);
}

void DS_SlideContainer::EnableSounds(bool enabled)
{
    for (const auto& object : m_sounds)
        object->SetEnabled(enabled ? 1 : 0);
}

void DS_SlideContainer::RenderScene(bool noClear)
{
    const LosableOwnerScope owner(this);
    if (m_pictureScene)
        m_pictureScene->RenderFrame(m_objects, noClear);
}

void DS_SlideContainer::DrawBars(bool skip)
{
    if (m_pictureScene)
        m_pictureScene->DrawBorderBars(skip);
}

std::unique_ptr<DS_SlideContainer> ReadSlideContainer(ArchiveReader ar)
{
    return ReadRegisteredObject(ar, SlideRegistry());
}

// Each record is read by ReadSceneObject and appended, so the list's existing items are kept.
void ReadObjectList(ArchiveReader ar, DS_SlideContainer::StoredList& list)
{
    ReadCountedVector(ar, list, kMinSectionBytes, [](ArchiveReader reader) { return ReadSceneObject(reader); });
}

void WriteObjectList(ArchiveWriter ar, const RenderObjectList& list)
{
    // The count is taken from the whole list, including objects that write no description record.
    ar->WriteVersion(static_cast<std::int32_t>(list.size()));
    for (const auto& object : list) {
        if (const KXI_RenderObjData* description = object ? object->Description() : nullptr)
            description->Save(ar);
    }
}
