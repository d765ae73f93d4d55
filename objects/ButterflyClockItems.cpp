/*
 * Builds two mesh objects, a butterfly and a clock, from common resources for the 3D object
 * control base. Each constructor links its meshes and pictures. Save and ReadBody handle its own
 * fields before the base part, LoadMeshes fills two mesh items, and BuildAnimationTree makes a
 * root with a controller and two children. BindAnimations then puts every tree's root in item 0
 * and its children in item 1. The clock also watches its face picture and reloads item 0 when it
 * changes, through a pointer to the items it last loaded.
 */
#include "objects/ButterflyClockItems.h"

#include "objectmodel/ParamRecords.h"
#include "objectmodel/StoredParams.h"
#include "objects/MeshAnimationControllers.h"
#include "objects/MeshMatrices.h"
#include "render/resources/DocResManager.h"

using namespace mesh_matrices;

namespace {

// Versions above this one store the wing scale.
constexpr std::int32_t kFirstVersionWithWingScale = 2;
constexpr float kQuarterTurn = 1.5707964f;

void LinkToCommonResource(DS_FileLink3& link, std::int32_t id)
{
    link.StorePathAndId(kxi_string(kCommonResourceModule), id);
}

void RegisterLinks(const DS_FileLink3& image, const DS_FileLink3& other)
{
    // Without a current document resource manager, nothing is registered.
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        manager->RegisterImage(image);
        manager->RegisterLink(other);
    }
}

// Item 0 draws the roots; each root's children go to the front of item 1's
// list as one block in child order, so that later children draw over
// earlier ones (the minute hand over the hour hand).
void BindRootsAndChildren(std::list<MeshObjectTree>& trees, std::vector<MeshItem>& items)
{
    // With fewer than two items nothing is bound, and both lists keep their contents.
    if (items.size() < 2)
        return;
    std::list<TransformNode*>& roots = items[0].nodes;
    std::list<TransformNode*>& children = items[1].nodes;
    roots.clear();
    children.clear();
    for (MeshObjectTree& tree : trees) {
        const std::vector<TransformNode*>& block = tree.root->Children();
        // Inserting at the front puts later trees' blocks before earlier ones: trees A (a1, a2)
        // and B (b1, b2) give b1, b2, a1, a2, while the roots read A, B.
        children.insert(children.begin(), block.begin(), block.end());
        roots.push_back(tree.root.get());
    }
}

} // namespace

// ---- DS_ButterflyConstructor ----------------------------------------------------------

DS_ButterflyConstructor::DS_ButterflyConstructor() : DS_3D_Obj_Ctrl(kDefaultSize)
{
    LinkToCommonResource(meshLink, kButterflyWingMeshId);
    LinkToCommonResource(bodyMeshLink, kButterflyBodyMeshId);
    LinkToCommonResource(bodyImageLink, kButterflyBodyPictureId);
}

DS_ButterflyConstructor::DS_ButterflyConstructor(const DS_ButterflyConstructor& other)
    : DS_3D_Obj_Ctrl(other), bodyImageLink(other.bodyImageLink), bodyMeshLink(other.bodyMeshLink),
      firstPercent(other.firstPercent), secondPercent(other.secondPercent), wingScale(other.wingScale)
{
}

DS_ButterflyConstructor::~DS_ButterflyConstructor() = default;

void DS_ButterflyConstructor::Save(ArchiveWriter ar) const
{
    RegisterLinks(bodyImageLink, bodyMeshLink);
    // The order here must match ReadBody and the base's Load: class name, version, two links, two
    // percent values, wing scale, then the base part.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteFileLink(ar, bodyImageLink);
    WriteFileLink(ar, bodyMeshLink);
    WriteParamValue(ar, firstPercent);
    WriteParamValue(ar, secondPercent);
    ar->WriteFloat(wingScale);
    DS_3D_Obj_Ctrl::Save(ar);
}

void DS_ButterflyConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadImageFileLink(ar, bodyImageLink);
    ReadFileLink(ar, bodyMeshLink);
    ReadChangedParamValue(ar, firstPercent);
    ReadChangedParamValue(ar, secondPercent);
    // Archives before version 2 carry no wing scale, so wingScale keeps the value it had before
    // reading.
    if (version >= kFirstVersionWithWingScale)
        wingScale = ar.ReadFloat();
    // The base part comes last, as in Save.
    Load(ar);
}

void DS_ButterflyConstructor::LoadMeshes(std::vector<MeshItem>& items)
{
    ResizeMeshItems(items);
    // Item 0 is the body and item 1 the wings, the item whose nodes BindRootsAndChildren fills
    // with the children.
    items[0].LoadMesh(bodyMeshLink, bodyImageLink);
    items[0].flag = false;
    items[1].LoadMesh(meshLink, imageLink);
    items[1].flag = true;
}

void DS_ButterflyConstructor::BindAnimations(std::list<MeshObjectTree>& trees, std::vector<MeshItem>& items)
{
    BindRootsAndChildren(trees, items);
}

MeshObjectTree DS_ButterflyConstructor::BuildAnimationTree()
{
    MeshObjectTree tree;
    tree.root->local = Scaling(0.5f) * RotationY(kQuarterTurn);
    auto flight = std::make_unique<AC_Butterfly>(*this);
    // The wings are taken from the flight controller before it is moved into the root, because
    // after the move flight is empty.
    std::unique_ptr<AC_ButterflyWing> wingA = flight->TakeWingA();
    std::unique_ptr<AC_ButterflyWing> wingB = flight->TakeWingB();
    tree.root->SetAnimation(std::move(flight));
    // Both wings share one local matrix, so wingScale scales them alike.
    const math::Matrix wing = Scaling(wingScale);
    tree.AddChild(wing, std::move(wingA));
    tree.AddChild(wing, std::move(wingB));
    return tree;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ButterflyConstructor::Clone() const
{
    return std::make_unique<DS_ButterflyConstructor>(*this);
}

// ---- DS_ClockConstructor ----------------------------------------------------------------

DS_ClockConstructor::DS_ClockConstructor() : DS_3D_Obj_Ctrl(kDefaultSize)
{
    LinkToCommonResource(meshLink, kClockPlateMeshId);
    LinkToCommonResource(imageLink, kClockFacePictureId);
    LinkToCommonResource(handsImageLink, kClockHandsPictureId);
    const ScreenInfo& screen = GetScreenInfo();
    // The clock starts centred in the picture.
    clockRectangle.centreX.StoreValue(screen.pictureWidth / 2);
    clockRectangle.centreY.StoreValue(screen.pictureHeight / 2);
    // Links a change of the face picture to OnFaceImageChanged.
    WatchFaceImage();
}

DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other), clockRectangle(other.clockRectangle), handsImageLink(other.handsImageLink)
{
    // The callbacks are not copied with the other members, so the copy registers its own on its
    // own imageLink.
    WatchFaceImage();
}

DS_ClockConstructor::~DS_ClockConstructor()
{
    // Drops the callbacks before the members they refer to are destroyed.
    m_callbacks.Clear();
}

void DS_ClockConstructor::WatchFaceImage()
{
    m_callbacks.AddMemberCallback(&DS_ClockConstructor::OnFaceImageChanged, &imageLink);
}

void DS_ClockConstructor::Save(ArchiveWriter ar) const
{
    RegisterLinks(handsImageLink, meshLink);
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteMediaRectangle(ar, clockRectangle);
    WriteFileLink(ar, handsImageLink);
    DS_3D_Obj_Ctrl::Save(ar);
}

void DS_ClockConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadMediaRectangle(ar, clockRectangle);
    ReadImageFileLink(ar, handsImageLink);
    Load(ar);
}

void DS_ClockConstructor::LoadMeshes(std::vector<MeshItem>& items)
{
    ResizeMeshItems(items);
    items[0].LoadMesh(meshLink, imageLink);
    items[0].flag = true;
    // Both items use the plate mesh and differ only in picture: the face for item 0, the hands for
    // item 1.
    items[1].LoadMesh(meshLink, handsImageLink);
    items[1].flag = true;
    // OnFaceImageChanged uses this pointer, so the vector must still exist whenever the face
    // picture changes.
    m_items = &items;
}

void DS_ClockConstructor::OnFaceImageChanged()
{
    // Without items, or with an empty vector, a face change is ignored.
    if (m_items && !m_items->empty())
        m_items->front().LoadMesh(meshLink, imageLink);
}

void DS_ClockConstructor::BindAnimations(std::list<MeshObjectTree>& trees, std::vector<MeshItem>& items)
{
    BindRootsAndChildren(trees, items);
}

MeshObjectTree DS_ClockConstructor::BuildAnimationTree()
{
    MeshObjectTree tree;
    tree.root->local = Scaling(0.01f) * RotationX(kQuarterTurn);
    tree.root->SetAnimation(std::make_unique<AC_Static>(*this));
    // The two hands differ in length along z (0.3 and 0.38) and in offset (10 and 13); the second
    // child is drawn over the first.
    tree.AddChild(Scaling(0.01f, 1.0f, 0.3f) * Translation(0.0f, 0.0f, 10.0f), std::make_unique<AC_ClockArrow>(true));
    tree.AddChild(Scaling(0.01f, 1.0f, 0.38f) * Translation(0.0f, 0.0f, 13.0f),
                  std::make_unique<AC_ClockArrow>(false));
    return tree;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ClockConstructor::Clone() const
{
    return std::make_unique<DS_ClockConstructor>(*this);
}

bool DS_ClockConstructor::HasRectangle() const
{
    return true;
}

void DS_ClockConstructor::GetViewQuad(QuadVertices& out) const
{
    const auto left = static_cast<float>(clockRectangle.left.value);
    const auto right = static_cast<float>(clockRectangle.right.value);
    const auto top = static_cast<float>(clockRectangle.top.value);
    const auto bottom = static_cast<float>(clockRectangle.bottom.value);
    // Zeroes every other field before the corners are set.
    out = QuadVertices{};
    // The corners go left-bottom, left-top, right-bottom, right-top, a zig-zag order rather than
    // around the rectangle.
    out.vertices[0].x = left;
    out.vertices[0].y = bottom;
    out.vertices[1].x = left;
    out.vertices[1].y = top;
    out.vertices[2].x = right;
    out.vertices[2].y = bottom;
    out.vertices[3].x = right;
    out.vertices[3].y = top;
}

bool DS_ClockConstructor::HitTest(float x, float y)
{
    return clockRectangle.ContainsPoint(x, y);
}
