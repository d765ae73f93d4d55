/*
 * Implements the stored description of a 3D-mesh item and its runtime array. The description
 * writes and reads its count, size and two links ahead of the view section, and clones itself into
 * a DS_3DObjArray when a render object is wanted. The array loads the clone's meshes once. A value
 * callback keeps the number of object trees equal to the capped count and rebinds nodes to items
 * after each change. Each frame the array advances the description's clock before updating the
 * trees, and it draws the items in order.
 */
#include "objects/MeshObjectCtrl.h"

#include <algorithm>

#include "objectmodel/StoredParams.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"

namespace {

// How many items every 3D object item draws: its body and its second mesh.
constexpr std::size_t kMeshItemCount = 2;

} // namespace

// The node is linked to the root by address before its ownership moves into `children`. The
// returned reference stays valid because the vector holds unique_ptrs, so a reallocation moves the
// pointers, not the nodes.
TransformNode& MeshObjectTree::AddChild(const math::Matrix& local, std::unique_ptr<DS_AnimationBase> controller)
{
    auto child = std::make_unique<TransformNode>();
    child->local = local;
    child->SetAnimation(std::move(controller));
    TransformNode& added = *child;
    root->AddChild(&added);
    children.push_back(std::move(child));
    return added;
}

void ResizeMeshItems(std::vector<MeshItem>& items)
{
    items.resize(kMeshItemCount);
}

// ---- DS_3D_Obj_Ctrl ----------------------------------------------------------------

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(std::uint32_t defaultSize) : size(defaultSize) {}

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other)
    : DS_ViewObjCtrl(other), count(other.count), size(other.size), imageLink(other.imageLink),
      meshLink(other.meshLink)
{
}

DS_3D_Obj_Ctrl::~DS_3D_Obj_Ctrl() = default;

void DS_3D_Obj_Ctrl::Save(ArchiveWriter ar) const
{
    // Without a current manager the links are still written, only not registered.
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        manager->RegisterImage(imageLink);
        manager->RegisterLink(meshLink);
    }
    ar->WriteWideString(kxi_string(kLevelName));
    ar->WriteVersion(kLevelVersion);
    WriteParamValue(ar, count);
    WriteParamValue(ar, size);
    WriteFileLink(ar, imageLink);
    WriteFileLink(ar, meshLink);
    DS_ViewObjCtrl::Save(ar);
}

void DS_3D_Obj_Ctrl::Load(ArchiveReader ar)
{
    // The tag and version are read but not compared. The read order must match Save's write order.
    ar.ReadSectionHeader();
    ReadParamValue(ar, count);
    ReadParamValue(ar, size);
    ReadImageFileLink(ar, imageLink);
    ReadFileLink(ar, meshLink);
    DS_ViewObjCtrl::Load(ar);
}

std::unique_ptr<KXI_RenderObj> DS_3D_Obj_Ctrl::CreateRenderObject()
{
    return std::make_unique<DS_3DObjArray>(Clone());
}

void DS_3D_Obj_Ctrl::BindAnimations(std::list<MeshObjectTree>&, std::vector<MeshItem>&) {}

bool DS_3D_Obj_Ctrl::HasRectangle() const
{
    return false;
}

// ---- DS_3DObjArray ------------------------------------------------------------------

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> clone)
    : DS_ABObj(std::move(clone)), m_description(static_cast<DS_3D_Obj_Ctrl*>(OwnedDescription()))
{
    // Meshes are loaded before the count callback is added, because adding it runs OnCountChanged
    // at once, and binding needs the items already sized.
    m_description->LoadMeshes(m_items);
    m_callbacks.AddValueCallback<std::uint32_t>(&m_description->count, &DS_3DObjArray::OnCountChanged);
}

DS_3DObjArray::~DS_3DObjArray() = default;

void DS_3DObjArray::OnCountChanged(std::uint32_t count)
{
    // A count of 20000 gives 16383 trees, and a count of 0 removes them all.
    const std::size_t wanted = std::min(count, kMaxMeshObjects);
    while (m_trees.size() < wanted)
        m_trees.push_back(m_description->BuildAnimationTree());
    while (m_trees.size() > wanted)
        m_trees.pop_front();
    // Rebinding is needed after every change, since the items' node lists point into trees that
    // may just have been destroyed.
    m_description->BindAnimations(m_trees, m_items);
}

void DS_3DObjArray::Restart()
{
    DS_ABObj::Restart();
    for (MeshObjectTree& tree : m_trees)
        tree.root->RestartAnimations();
}

void DS_3DObjArray::Animate(double localTime)
{
    // The clock goes first so that every controller reads this frame's step.
    m_description->AdvanceAnimationClock(localTime);
    for (MeshObjectTree& tree : m_trees)
        tree.root->UpdateWorld(nullptr);
}

void DS_3DObjArray::Render(DS_ABRender& renderer)
{
    for (MeshItem& item : m_items)
        renderer.DrawSpriteList(item);
}

bool DS_3DObjArray::HitTest(int x, int y)
{
    return m_description->HitTest(static_cast<float>(x), static_cast<float>(y));
}
