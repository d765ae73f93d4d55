/*
 * Reads and writes the DS_ABObj_Constructor section and gives the default answers that every
 * description inherits. Save always writes the newest layout: the name, the depth, then the
 * KXI_RenderObjData section. Load takes the version from the section header and returns early for
 * old versions, so those sections never reach the base data reader. The default bounding rectangle
 * comes from the render context in a thread-local, so its size depends on the thread that asks.
 */
#include "render/objects/ABObjConstructor.h"

#include "objectmodel/StoredParams.h"
#include "render/view/RenderContext.h"
#include "render/objects/RenderObject.h"
#include "render/timing/TimingLegacy.h"

namespace {

// Sections from this version on store the depth.
constexpr std::int32_t kFirstVersionWithDepth = 3;
// Sections of these versions store a legacy DS_TimeLineControl record.
constexpr std::int32_t kFirstVersionWithLegacyTiming = 2;
// Sections from this version on end with the KXI_RenderObjData section.
constexpr std::int32_t kFirstVersionWithObjectData = 4;

} // namespace

DS_ABObj_Constructor::DS_ABObj_Constructor() : depth(kPictureDepth) {}

DS_ABObj_Constructor::DS_ABObj_Constructor(const DS_ABObj_Constructor& other)
    : KXI_RenderObjData(other), depth(other.depth), name(other.name), category(other.category)
{
}

DS_ABObj_Constructor& DS_ABObj_Constructor::operator=(const DS_ABObj_Constructor& other)
{
    // Self-assignment returns at once, so neither the base assignment nor the depth's SetValue
    // runs.
    if (this == &other)
        return *this;
    KXI_RenderObjData::operator=(other);
    // The depth param object stays this object's own; only its value is set from the other's.
    depth.SetValue(other.depth.value, nullptr);
    name = other.name;
    category = other.category;
    return *this;
}

void DS_ABObj_Constructor::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteWideString(name);
    WriteParamValue(ar, depth);
    KXI_RenderObjData::Save(ar);
}

void DS_ABObj_Constructor::Load(ArchiveReader ar)
{
    // Example: in a version 2 section the name is read, the depth is skipped (2 < 3) and the
    // legacy timing is read. In a version 1 section only the name is read and the timing is set to
    // continuous.
    const std::int32_t version = ar.ReadSectionHeader().version;
    name = ar.ReadWideString();
    if (version >= kFirstVersionWithDepth)
        ReadParamValue(ar, depth);

    if (version < kFirstVersionWithLegacyTiming) {
        // No timing stored: the object is always on.
        timing.SetValue(KXI_SmartTiming::kContinuous, nullptr);
        return;
    }
    if (version < kFirstVersionWithObjectData) {
        ReadLegacyTiming(ar, timing);
        return;
    }
    // Only sections of version 4 and above get here.
    KXI_RenderObjData::Load(ar);
}

int DS_ABObj_Constructor::OnMouseMove(int, int)
{
    return 0;
}

int DS_ABObj_Constructor::OnMouseClick(int, int)
{
    return 0;
}

int DS_ABObj_Constructor::GetKind() const
{
    return kKindSceneObject;
}

void DS_ABObj_Constructor::GetPreviewImage(PreviewImage& out) const
{
    out = PreviewImage{};
}

bool DS_ABObj_Constructor::AddBoundingRect(BoundingRectList& list) const
{
    return AddPictureBoundingRect(list);
}

bool AddPictureBoundingRect(BoundingRectList& list)
{
    // Without a render context the object covers no known picture.
    const RenderContext* context = g_RenderContextTls;
    // Example: a context of 1920 x 1080 appends {0, 0, 1920, 1080}. Without a context the
    // rectangle is {0, 0, 0, 0}.
    const float width = context ? context->pictureWidth : 0.0f;
    const float height = context ? context->pictureHeight : 0.0f;
    list.push_back(BoundingRect{0.0f, 0.0f, width, height});
    return false;
}

void DS_ABObj_Constructor::CollectFileLinks(FileLinkList&) const {}

void DS_ABObj_Constructor::RenewResourceKey() {}

bool DS_ABObj_Constructor::IsNonBrush() const
{
    return true;
}

int DS_ABObj_Constructor::QueryExtra() const
{
    return 0;
}

void ReadABObjConstructor(ArchiveReader ar, DS_ABObj_Constructor& description)
{
    // The qualified call runs this section's own reader even when `description` is of a derived
    // class.
    description.DS_ABObj_Constructor::Load(ar);
}

void WriteABObjConstructor(ArchiveWriter ar, const DS_ABObj_Constructor& description)
{
    // The call is qualified, so a derived class's override of Save is bypassed and only this
    // section is written.
    description.DS_ABObj_Constructor::Save(ar);
}
