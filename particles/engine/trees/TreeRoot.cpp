/*
 * The root holds the effect link, offset, top-level nodes and tree clock. CreateRenderObject
 * clones the root, wraps the clone in a mesh, and then calls AttachResources, which resolves the
 * effect and has each child born from the root particle. Each frame, UpdateTree advances the clock
 * and updates the children with the root particle as their only parent. It then sizes the mesh's
 * batch list to the summed count and has the leaves build their quads in reverse order. RenderTree
 * draws in that same order, so batch indices line up. The RootFields pair is shared with the
 * preset record.
 */
#include "particles/engine/trees/TreeRoot.h"

#include "particles/engine/trees/TreeRendering.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/resources/SharedResource.h"

KXI_PSTree_Root::KXI_PSTree_Root()
    : effectLink(kCommonResTreeEffect, kxi_string(kCommonResModule)), rootParticle(MakeSafePtr<TreeParticle>())
{
    // Speed values are percentages on a 0.01 scale, so the value 100 set next runs the clock at
    // real time.
    speed.Rescale(kSpeedScale, 0.0f);
    speed.QuietSet(kRealTime);
}

KXI_PSTree_Root::KXI_PSTree_Root(const KXI_PSTree_Root& other)
    : DS_ABObj_Constructor(other), KXI_PSTree_Node_Parent(other), effectLink(other.effectLink), offset(other.offset),
      children(other.children), storedInteger(other.storedInteger), renderObject(other.renderObject),
      speed(other.speed), rootParticle(other.rootParticle), effect(other.effect)
{
}

KXI_PSTree_Root::~KXI_PSTree_Root() = default;

int KXI_PSTree_Root::GetKind() const
{
    return kKindParticleSystem;
}

std::unique_ptr<KXI_PSTree_Root> KXI_PSTree_Root::Clone() const
{
    return std::make_unique<KXI_PSTree_Root>(*this);
}

std::unique_ptr<KXI_RenderObj> KXI_PSTree_Root::CreateRenderObject()
{
    std::unique_ptr<KXI_PSTree_Root> clone = Clone();
    // A raw pointer is kept because `clone` is moved into the mesh on the next line.
    KXI_PSTree_Root* running = clone.get();
    auto mesh = std::make_unique<KXI_PtclSys_Mesh>(std::move(clone));
    // Attaching runs after the mesh exists, so the clone's renderObject is already set when the
    // children spawn.
    running->AttachResources();
    return mesh;
}

void KXI_PSTree_Root::AttachResources()
{
    if (DS_DocResManager* manager = CurrentDocResManager())
        effect = ResolveEffectWithFallback(*manager, effectLink, kBuiltinEffect, BuiltinEffectRule::ForAnyUnusableLink)
                     .effect;
    for (const TreeNodeHandle& child : children.value) {
        if (!child)
            continue;
        child->PrepareResources();
        // Each child is prepared and born from the root particle before it is hung under the root.
        child->SpawnFrom(rootParticle);
        child->parent = this;
    }
}

void KXI_PSTree_Root::ForEachParticle(KXI_PSTree_Node& node)
{
    node.SpawnFrom(rootParticle);
}

void KXI_PSTree_Root::UpdateTree(double t, KXI_PtclSys_Mesh& mesh)
{
    speed.Advance(t);
    const float step = speed.Step();
    // The root particle is placed at the offset every frame, before any child reads it.
    rootParticle->Position() = offset.value;
    const TreeParticleList parents{rootParticle};
    int batches = 0;
    for (const TreeNodeHandle& child : children.value)
        if (child)
            batches += child->Update(step, parents);
    // The age grows only after the children have updated, so they see the previous frame's age.
    rootParticle->values[TreeParticle::kAge] += step;
    // The batch list is sized before building; for example, three leaves give three batches,
    // filled as indices 0, 1 and 2.
    mesh.ResizeBatches(static_cast<std::size_t>(batches));
    int batchIndex = 0;
    for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
        if (*it)
            (*it)->BuildQuads(mesh, batchIndex);
}

void KXI_PSTree_Root::RenderTree(KXI_PtclSys_Mesh& mesh, DS_ABRender& renderer, int& counter)
{
    int batchIndex = 0;
    for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
        if (*it)
            (*it)->Render(mesh, batchIndex, effect.Get(), renderer, counter);
}

int KXI_PSTree_Root::CountScreenPasses() const
{
    return CountScreenPassesOf(children);
}

// ---- stored form ------------------------------------------------------------------

void KXI_PSTree_Root::ReadRootFields(ArchiveReader ar)
{
    // This read order must match WriteRootFields field for field.
    ReadFileLink(ar, effectLink);
    math::Vec3 at;
    at.x = ar.ReadFloat();
    at.y = ar.ReadFloat();
    at.z = ar.ReadFloat();
    offset.StoreValue(at);
    storedInteger = ar.ReadInt();
    // The children read here get this root as their parent.
    ReadTreeNodeVector(ar, children, this);
    ReadABObjConstructor(ar, *this);
}

void KXI_PSTree_Root::WriteRootFields(ArchiveWriter ar) const
{
    WriteFileLink(ar, effectLink);
    ar->WriteFloat(offset.value.x);
    ar->WriteFloat(offset.value.y);
    ar->WriteFloat(offset.value.z);
    ar->WriteLong(storedInteger);
    WriteTreeNodeVector(ar, children);
    WriteABObjConstructor(ar, *this);
}

void KXI_PSTree_Root::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadRootFields(ar);
}

void KXI_PSTree_Root::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteLong(kWrittenVersion);
    WriteRootFields(ar);
}
