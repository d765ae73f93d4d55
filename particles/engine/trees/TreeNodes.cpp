/*
 * Reads, writes and drives the nodes of a particle tree. Reading goes from ReadTreeNodeVector to
 * ReadPSTreeNodePointer, through the class registry, and on to ReadNodeSection. ReadNodeSection
 * reads the geometry and then recurses into the children, so a whole subtree is read while its
 * parent's read is still open. A thread-local counter, shared by every read on the thread, bounds
 * that nesting. At run time births flow from a geometry into every child in list order, and
 * Stem::Update returns the summed batch counts of its children.
 */
#include "particles/engine/trees/TreeNodes.h"

#include "objectmodel/ClassRegistry.h"
#include "objectmodel/DocumentError.h"

namespace {
// Node levels being read on this thread; a guard per level.
thread_local int t_readDepth = 0;

// Each live guard stands for one nesting level. A constructor that throws gets no destructor call,
// so it removes its own increment first to keep the counter balanced. Copying is deleted so a
// level is released exactly once.
class ReadDepthGuard {
public:
    ReadDepthGuard()
    {
        // With kMaxTreeDepth at 64, the 65th nested node read throws, and the counter is back
        // where it was.
        if (++t_readDepth > kMaxTreeDepth) {
            --t_readDepth;
            throw DS_Error(u"particle tree too deep");
        }
    }
    ~ReadDepthGuard() { --t_readDepth; }
    ReadDepthGuard(const ReadDepthGuard&) = delete;
    ReadDepthGuard& operator=(const ReadDepthGuard&) = delete;
};

// Reads one item of the tree family and keeps it only as a T; anything else
// refuses the document.
template <class T>
std::unique_ptr<T> ReadTreeItem(ArchiveReader ar, std::u16string_view expected)
{
    const SectionHeader header = ar.ReadSectionHeader();
    const auto& reader = FindRecordReader(GetItemClassRegistry(), header.className);
    std::unique_ptr<KXI_IOF_Item> item = reader.CreateAndRead(ar, header.version);
    // The cast checks the record's family. On a mismatch, `item` still owns the object and deletes
    // it while the throw unwinds.
    if (auto* typed = dynamic_cast<T*>(item.get())) {
        // Ownership moves out of `item` before it is rewrapped as a T, so the object is deleted
        // only once.
        item.release();
        return std::unique_ptr<T>(typed);
    }
    throw DS_Error(kxi_string(u"the class ") + header.className + u" is not a " + kxi_string(expected));
}

// Stem::Save and Node::Save both call this, so a stem writes two starts: its own class name, then
// "KXI_PSTree_Node". The registry reads the first, and ReadNodeSection reads the second.
void WriteNodeSectionStart(ArchiveWriter ar, std::u16string_view className)
{
    ar->WriteWideString(kxi_string(className));
    ar->WriteLong(KXI_PSTree_Node::kStoredVersion);
}
} // namespace

// The geometry is told about its node so it can reach this node's parent chain.
KXI_PSTree_Node::KXI_PSTree_Node(DS_SafePtr<KXI_PtclSys_Geometry> nodeGeometry) : geometry(std::move(nodeGeometry))
{
    if (geometry)
        geometry->AttachNode(this);
}

void KXI_PSTree_Node::Save(ArchiveWriter ar) const
{
    WriteNodeSectionStart(ar, kSectionName);
    ar->WriteWideString(name);
    if (geometry)
        geometry->Save(ar);
    WriteTreeNodeVector(ar, children);
}

void KXI_PSTree_Node::ReadNodeSection(ArchiveReader ar)
{
    // The inner node header is consumed, but its version is not looked at.
    ar.ReadSectionHeader();
    name = ar.ReadWideString();
    // The geometry reader throws for a record of the other family. The unique_ptr's object passes
    // to the safe pointer.
    geometry = DS_SafePtr<KXI_PtclSys_Geometry>(ReadGeometryPointer(ar).release());
    geometry->AttachNode(this);
    // The owner is this node, so every child read here gets this node as its parent.
    ReadTreeNodeVector(ar, children, this);
}

void KXI_PSTree_Node::SpawnIntoChildren(const TreeParticleList& born)
{
    // Particle-major order: each born particle goes to all children before the next particle is
    // handled.
    for (const TreeParticleHandle& particle : born)
        for (const TreeNodeHandle& child : children.value)
            if (child)
                child->SpawnFrom(particle);
}

void KXI_PSTree_Node::SpawnFrom(const TreeParticleHandle& parentParticle)
{
    // Without a geometry nothing is born, so the children are not spawned either.
    if (!geometry)
        return;
    TreeParticleList born;
    geometry->SpawnParticles(born, parentParticle);
    SpawnIntoChildren(born);
}

void KXI_PSTree_Node::PrepareResources()
{
    for (const TreeNodeHandle& child : children.value)
        if (child)
            child->PrepareResources();
}

// Spawns `node` from each particle this node holds right now.
void KXI_PSTree_Node::ForEachParticle(KXI_PSTree_Node& node)
{
    if (!geometry)
        return;
    // A copy of the handles: spawning may add to this list.
    const TreeParticleList particles = geometry->particles;
    // The loop runs over the copy, so births added during it are not visited.
    for (const TreeParticleHandle& p : particles)
        node.SpawnFrom(p);
}

void KXI_PSTree_Stem::Save(ArchiveWriter ar) const
{
    // The stem's class section comes first, then the shared node section.
    WriteNodeSectionStart(ar, kClassName);
    KXI_PSTree_Node::Save(ar);
}

void KXI_PSTree_Stem::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadNodeSection(ar);
}

int CountScreenPassesOf(const TreeNodeVector& nodes)
{
    int passes = 0;
    // Null handles are skipped, and each node reports the passes of its own subtree.
    for (const TreeNodeHandle& node : nodes.value)
        if (node)
            passes += node->CountScreenPasses();
    return passes;
}

int KXI_PSTree_Stem::CountScreenPasses() const
{
    return CountScreenPassesOf(children);
}

int KXI_PSTree_Stem::Update(float dt, const TreeParticleList& parentParticles)
{
    // The births of this step are handed to the children before this node's own particles are
    // updated.
    TreeParticleList emitted;
    if (geometry) {
        TreeParticleList out;
        for (const TreeParticleHandle& p : parentParticles) {
            geometry->EmitParticles(out, dt, p);
            emitted.insert(emitted.end(), out.begin(), out.end());
        }
    }
    SpawnIntoChildren(emitted);
    // The static empty list gives `own` something to bind to when there is no geometry.
    static const TreeParticleList kNone;
    if (geometry)
        geometry->UpdateParticles(dt);
    const TreeParticleList& own = geometry ? geometry->particles : kNone;
    // A stem adds no batch of its own, only the sum of its children's batches.
    int batches = 0;
    for (const TreeNodeHandle& child : children.value)
        if (child)
            batches += child->Update(dt, own);
    return batches;
}

void KXI_PSTree_Stem::BuildQuads(KXI_PtclSys_Mesh& mesh, int& batchIndex)
{
    // The children are walked in reverse list order, matching the order the root uses in
    // UpdateTree and RenderTree, so every leaf gets the same batch index for building and for
    // drawing.
    for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
        if (*it)
            (*it)->BuildQuads(mesh, batchIndex);
}

void KXI_PSTree_Stem::Render(KXI_PtclSys_Mesh& mesh, int& batchIndex, gfx::Effect* effect, DS_ABRender& renderer,
                             int& counter)
{
    for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
        if (*it)
            (*it)->Render(mesh, batchIndex, effect, renderer, counter);
}

std::unique_ptr<KXI_PSTree_Node> ReadPSTreeNodePointer(ArchiveReader ar)
{
    // The guard stays alive while the node's whole subtree is read, because the children are read
    // inside CreateAndRead.
    ReadDepthGuard level;
    return ReadTreeItem<KXI_PSTree_Node>(ar, u"particle tree node");
}

std::unique_ptr<KXI_PtclSys_Geometry> ReadGeometryPointer(ArchiveReader ar)
{
    return ReadTreeItem<KXI_PtclSys_Geometry>(ar, u"particle geometry");
}

void ReadTreeNodeVector(ArchiveReader ar, TreeNodeVector& nodes, KXI_PSTree_Node_Parent* owner)
{
    ReadSmartVectorPtr(ar, nodes, [](ArchiveReader r) { return ReadPSTreeNodePointer(r); });
    // Parents are set only after the whole list is read.
    for (const TreeNodeHandle& child : nodes.value)
        child->parent = owner;
}

void WriteTreeNodeVector(ArchiveWriter ar, const TreeNodeVector& nodes)
{
    WriteSmartVectorPtr(ar, nodes, [](ArchiveWriter w, const TreeNodeHandle& node) {
        if (node)
            node->Save(w);
    });
}
