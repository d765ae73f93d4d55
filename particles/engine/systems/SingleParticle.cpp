/*
 * Builds and updates the one-quad controllers. Free helpers set up batch 0, write quad positions
 * and lock batch 0 for the classes. KXI_SingleParticle writes its stored corners into that batch
 * only when attached. KXI_StaticObject then, on every update, steps the block's clocks, recolours
 * the quad by the timeline level, moves a turn angle on and rotates batch 0's local matrix about
 * the quad's centre. Loading reads the static object's fields, then the single-particle section,
 * then the controller's; saving writes the same order.
 */
#include "particles/engine/systems/SingleParticle.h"

#include "objectmodel/Geometry.h"
#include "objectmodel/ParamRecords.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

namespace {

// Only x, y and z are written; colours and texture coordinates stay as they are, so the colour
// pass and FillBatchTexCoords can run apart from this.
void SetVertexPosition(QuadBatchVertex& vertex, const math::Vec3& position)
{
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
}

} // namespace

void PrepareSingleQuadBatch(KXI_ParticleSystemMech& mech, const ParticleSystemParams& block)
{
    // The resize comes first so that index 0 exists when PrepareBatch fills it.
    mech.ResizeBatches(1);
    mech.PrepareBatch(0, 1, block.FirstTexture(), block);
}

void WriteQuadAround(QuadBatchVertex* quad, const math::Vec3& p, const math::Vec3& w, const math::Vec3& h)
{
    // Example: p = (0,0,0), w = (1,0,0), h = (0,1,0) gives (-1,1), (-1,-1), (1,1), (1,-1).
    SetVertexPosition(quad[0], p - w + h);
    SetVertexPosition(quad[1], p - w - h);
    SetVertexPosition(quad[2], p + w + h);
    SetVertexPosition(quad[3], p + w - h);
}

QuadBatchBuffer::QuadLock LockSingleQuad(KXI_ParticleSystemMech* mech)
{
    // A null render object or a missing batch yields an empty lock; callers test the lock itself,
    // not the pointers.
    QuadBatchBuffer* batch = mech ? mech->Batch(0) : nullptr;
    return batch ? batch->LockQuads() : QuadBatchBuffer::QuadLock();
}

// ---- KXI_SingleParticle -------------------------------------------------------------

KXI_SingleParticle::KXI_SingleParticle() = default;

KXI_SingleParticle::KXI_SingleParticle(const KXI_SingleParticle& other) : KXI_ParticleSystemCtrl(other), quad(other.quad)
{
}

KXI_SingleParticle::~KXI_SingleParticle() = default;

void KXI_SingleParticle::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (!mech)
        return;
    PrepareSingleQuadBatch(*mech, params);
    BuildQuad();
}

void KXI_SingleParticle::WriteCorners(QuadBatchVertex* vertices) const
{
    // Vertex k takes corner kCornerOfVertex[k], so vertex 0 gets corner 1, vertex 1 gets corner 0,
    // vertex 2 gets corner 3 and vertex 3 gets corner 2.
    static constexpr int kCornerOfVertex[4] = {1, 0, 3, 2};
    for (int k = 0; k < 4; ++k)
        SetVertexPosition(vertices[k], quad.corners[static_cast<std::size_t>(kCornerOfVertex[k])].value);
}

math::Vec3 KXI_SingleParticle::Centre() const
{
    const math::Vec3& a = quad.corners[0].value;
    const math::Vec3& b = quad.corners[3].value;
    // Example: corner 0 at (0,10) and corner 3 at (20,0) give a centre of (10,5,0); z is always 0,
    // whatever the corners hold.
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, 0.0f};
}

void KXI_SingleParticle::BuildQuad()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    {
        // The inner braces end the lock before FillBatchTexCoords works on the same batch.
        const QuadBatchBuffer::QuadLock lock = LockSingleQuad(mech);
        if (!lock) {
            // A batch that cannot be locked gets quad count 0, so stale vertices are not drawn.
            if (mech)
                mech->SetQuadCount(0, 0);
            return;
        }
        WriteCorners(lock.Get());
    }
    // mech is non-null here, because a lock only succeeds with a render object.
    mech->FillBatchTexCoords(0, params.FirstTexture(), params);
}

void KXI_SingleParticle::LoadSingleParticleSection(ArchiveReader ar)
{
    // The section's name and version are read but not checked.
    ar.ReadSectionHeader();
    ReadMediaQuad(ar, quad);
    Load(ar);
}

void KXI_SingleParticle::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteMediaQuad(ar, quad);
    KXI_ParticleSystemCtrl::Save(ar);
}

// ---- KXI_StaticObject ---------------------------------------------------------------

KXI_StaticObject::KXI_StaticObject()
{
    // Stored turn speed 1 by default, which is 0.4 degrees per second at this scale.
    turnSpeed.Rescale(kTurnSpeedScale, 0.0f);
    turnSpeed.QuietSet(1);
}

KXI_StaticObject::KXI_StaticObject(const KXI_StaticObject& other)
    : KXI_SingleParticle(other), turnSpeed(other.turnSpeed), reverse(other.reverse), angle(other.angle)
{
}

KXI_StaticObject::~KXI_StaticObject() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_StaticObject::Clone() const
{
    return std::make_unique<KXI_StaticObject>(*this);
}

InnerParticleList::Handles KXI_StaticObject::Emit(float)
{
    return {};
}

float KXI_StaticObject::TimelineLevel() const
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    return timeline ? timeline->GetValue() : 1.0f;
}

void KXI_StaticObject::Update(double localTime)
{
    params.AdvanceTime(localTime);
    ApplyTimelineLevel();
    AdvanceTurn(localTime);
    TurnBatch();
}

void KXI_StaticObject::ApplyTimelineLevel()
{
    // The lock hands back what the attach wrote: only the colours change.
    // The corners are written only at attach: a batch that lost its vertex
    // memory has lost them too, and draws nothing until the next attach.
    const QuadBatchBuffer::QuadLock lock = LockSingleQuad(RenderObject());
    if (lock)
        RenderObject()->SetQuadColour(lock.Get(), TimelineLevel());
    else if (RenderObject())
        RenderObject()->SetQuadCount(0, 0);
}

void KXI_StaticObject::AdvanceTurn(double localTime)
{
    // A zero speed leaves the turn clock unadvanced and snaps the angle back to 0.
    if (turnSpeed.value == 0) {
        angle = 0.0f;
        return;
    }
    turnSpeed.Advance(localTime);
    if (reverse.value != 0)
        angle -= turnSpeed.Step();
    else
        angle += turnSpeed.Step();
}

void KXI_StaticObject::TurnBatch()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    QuadBatchBuffer* batch = mech ? mech->Batch(0) : nullptr;
    if (!batch)
        return;
    // Rotates about the z axis through Centre(), so the picture turns in its own plane around the
    // middle of its diagonal.
    MakeRotationAboutAxisThroughPoint(batch->header.local, Centre(), {0.0f, 0.0f, 1.0f}, angle);
    batch->header.UpdateWorld(nullptr);
}

void KXI_StaticObject::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The raw value is stored first and UpdateScaled then derives the scaled speed from it.
    turnSpeed.StoreValue(ar.ReadDword());
    turnSpeed.UpdateScaled();
    reverse.StoreValue(ar.ReadInt());
    LoadSingleParticleSection(ar);
}

void KXI_StaticObject::LoadStaticObjectSection(ArchiveReader ar)
{
    // The header's version is handed on, but ReadBody ignores it.
    const SectionHeader header = ar.ReadSectionHeader();
    ReadBody(ar, header.version);
}

void KXI_StaticObject::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    // Same order as ReadBody: turn speed, reverse, then the single-particle section.
    ar->WriteDword(turnSpeed.value);
    ar->WriteLong(reverse.value);
    KXI_SingleParticle::Save(ar);
}
