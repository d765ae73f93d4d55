/*
 * Draws a line from start to end bent by two waves, with a head particle riding its far end.
 * DS_StraightLine stores the end points and their section. KXI_WavingLine adds width, envelopes, a
 * line layer, an amplitude and head offsets. AttachRenderObject computes the axis and creates the
 * head. Each Update then rebuilds the line's quads, moving and aiming the head, steps the
 * particles and finally offsets the head and writes its quad.
 */
#include "particles/systems/WavingLine.h"

#include <cmath>
#include <limits>

#include "particles/engine/core/FloatConstants.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"

namespace {

// The second wave's speed relative to the first.
constexpr float kSecondWaveRate = 1.7f;

} // namespace

// ---- straight line ----------------------------------------------------------------

DS_StraightLine::~DS_StraightLine() = default;

void DS_StraightLine::ReadStraightLineSection(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    for (MediaParamT<math::Vec3>* point : {&start, &end}) {
        math::Vec3 value;
        value.x = ar.ReadFloat();
        value.y = ar.ReadFloat();
        value.z = ar.ReadFloat();
        point->StoreValue(value);
    }
    Load(ar);
}

void DS_StraightLine::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    for (const MediaParamT<math::Vec3>* point : {&start, &end}) {
        ar->WriteFloat(point->value.x);
        ar->WriteFloat(point->value.y);
        ar->WriteFloat(point->value.z);
    }
    KXI_ParticleSystemCtrl::Save(ar);
}

// ---- waving line ------------------------------------------------------------------

KXI_WavingLine::~KXI_WavingLine() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_WavingLine::Clone() const
{
    return std::make_unique<KXI_WavingLine>(*this);
}

InnerParticleList::Handles KXI_WavingLine::Emit(float)
{
    // Nothing is emitted; the head comes from CreateHead on attach or restart.
    return {};
}

int KXI_WavingLine::CountScreenPasses() const
{
    return CountLineScreenPasses(lineLayer, params, showParticles.value != 0);
}

void KXI_WavingLine::ComputeAxis()
{
    const math::Vec3 d = end.value - start.value;
    length = math::Vec3Length(d);
    // A zero-length line keeps the zero difference as its axis instead of dividing by 0. normal is
    // the axis turned a quarter turn, so axis (1, 0) gives (0, 1).
    axis = length > 0.0f ? d / length : d;
    normal = {-axis.y, axis.x, 0.0f};
}

void KXI_WavingLine::CreateHead()
{
    ParticleHandle& head = particles.Create(end.value);
    // Create can give an empty handle, and then no head is set up; the constant age passed is
    // infinity.
    if (head)
        params.SetupParticle(*head,
                             ParticleRoutineHandle(new IPR_ConstantAge(std::numeric_limits<float>::infinity())));
}

void KXI_WavingLine::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    // Batch 0 takes the line's quads and batch 1 the head's.
    if (mech)
        mech->ResizeBatches(2);
    lineLayer.Load();
    // The axis, length and normal must be set before BuildWave reads them.
    ComputeAxis();
    CreateHead();
}

void KXI_WavingLine::Restart()
{
    KXI_ParticleSystemCtrl::Restart();
    // Only an attached controller rebuilds a missing head; otherwise AttachRenderObject creates it
    // later.
    if (particles.Empty() && RenderObject())
        CreateHead();
}

math::Vec3 KXI_WavingLine::WavePoint(int i, double t) const
{
    // g runs 0..1 along the line. Before their time factors, the first wave is 0 at the start and
    // a at the end. The second is 0 at the start, 0.5 a k at the middle and -a k at the end.
    const float g = static_cast<float>(i) / static_cast<float>(segments);
    const auto a = static_cast<float>(amplitude.value);
    const float k = secondWave.Scaled();
    const float first = std::sin(g * floats::kPi / 2.0f) * a * std::sin(math::AngleWithinTurn(t));
    const float second = (std::cos(g * floats::kPi) - std::cos(2.0f * g * floats::kPi)) * 0.5f * a * k *
                         std::cos(math::AngleWithinTurn(kSecondWaveRate * t));
    return start.value + axis * (length * g) + normal * (second + first);
}

math::Vec3 KXI_WavingLine::WaveDirection(int i, double t) const
{
    const float g = static_cast<float>(i) / static_cast<float>(segments);
    const auto a = static_cast<float>(amplitude.value);
    const float k = secondWave.Scaled();
    // The derivative of WavePoint in g: axis x length plus normal times each wave's slope. The
    // second slope is computed with its sign flipped, hence the subtraction.
    const float first =
        std::cos(g * floats::kPi / 2.0f) * (a * 0.5f * floats::kPi) * std::sin(math::AngleWithinTurn(t));
    const float second =
        (std::sin(g * floats::kPi) * floats::kPi - std::sin(2.0f * g * floats::kPi) * 2.0f * floats::kPi) * 0.5f * a *
        k * std::cos(math::AngleWithinTurn(kSecondWaveRate * t));
    return UnitVector(axis * length + normal * first - normal * second);
}

LinePoint KXI_WavingLine::WaveLinePoint(const math::Vec3& position, const math::Vec3& direction, float x,
                                        float v) const
{
    LinePoint point;
    point.position = position;
    point.direction = direction;
    point.v = v;
    // The opacity byte is scaled by the envelope at x, passed as 0 at the line's start and 1 at
    // its cut end.
    const float alpha = lineLayer.OpacityByte() * LineEnvelopeFactor(x, lineLayer.block.opacityEnvelope);
    SetLinePointColour(point, lineLayer.FirstColour(), alpha);
    return point;
}

void KXI_WavingLine::BuildWave(double t)
{
    KXI_ParticleSystemMech* mech = RenderObject();
    if (!mech)
        return;
    QuadBatchBuffer::QuadLock lock = LockLineBatch(*mech, 0, segments);
    QuadBatchVertex* vertices = lock.Get();
    // Without vertices the quad count is left as it was.
    if (!vertices)
        return;
    const float repeat = lineLayer.RepeatLength(width.value);
    const float w = width.Scaled();
    InnerParticle* head = particles.Empty() ? nullptr : particles.Particles().front().get();

    LinePoint previous = WaveLinePoint(WavePoint(0, t), WaveDirection(0, t), 0.0f, 0.0f);
    SetLinePointEdges(previous, 0.5f * w * LineEnvelopeFactor(0.0f, sizeEnvelope));
    float arc = 0.0f;
    std::int32_t written = 0;
    for (int g = 0; g < segments; ++g) {
        const math::Vec3 direction = WaveDirection(g, t);
        // Each segment's direction overwrites the head's velocity, so it ends as the last drawn
        // segment's, which PlaceHead uses as forward.
        if (head)
            head->velocity = direction;
        const math::Vec3 next = WavePoint(g + 1, t);
        arc += math::Vec3Length(next - previous.position);
        // The chords add up to more than the straight length once the line bends, so drawing stops
        // at that length. With length 100 and arc 104, the end is pulled back 4 along the
        // segment's direction.
        if (arc > length) {
            // Cut where the arc reaches the straight length.
            LinePoint last = WaveLinePoint(next - direction * (arc - length), direction, 1.0f,
                                           LineLayerParams::TexV(length, repeat));
            BuildLineQuad(previous, last, w * LineEnvelopeFactor(1.0f, sizeEnvelope), vertices + 4 * written);
            ++written;
            if (head)
                head->position = last.position;
            break;
        }
        const float x = LinePosition(arc, length);
        LinePoint point = WaveLinePoint(next, direction, x, LineLayerParams::TexV(arc, repeat));
        BuildLineQuad(previous, point, w * LineEnvelopeFactor(x, sizeEnvelope), vertices + 4 * written);
        ++written;
        if (head)
            head->position = next;
        previous = point;
    }
    lock.Unlock();
    // Fewer than segments quads when the line is cut short.
    mech->SetQuadCount(0, written);
}

void KXI_WavingLine::PlaceHead(InnerParticle& head) const
{
    // startAngle is in degrees, turned to radians with its sign flipped; the spin factor is -1
    // when spinDirection is set.
    math::MatrixRotationZ(&head.matrix, -static_cast<float>(params.startAngle.value) * floats::kPi / 180.0f);
    head.values[InnerParticle::kSpinFactor] = params.spinDirection.value != 0 ? -1.0f : 1.0f;
    const math::Vec3 d = head.velocity;
    const float side = headSideOffset.value;
    const float forward = headForwardOffset.value;
    // side moves across the head's direction and forward moves along it: direction (1, 0, 0), side
    // 5 and forward 2 give an offset (2, 5, 0).
    head.position += math::Vec3{-d.y * side + d.x * forward, d.x * side + d.y * forward, d.z * forward};
}

void KXI_WavingLine::Update(double localTime)
{
    speed.Advance(localTime);
    // BuildWave uses the clock total after the advance; when it draws, it puts the head on the
    // line's end before PlaceHead adds the offsets.
    BuildWave(speed.Total());
    params.AdvanceTime(localTime);
    AdvanceParticles(speed.Step());
    if (!particles.Empty() && particles.Particles().front())
        PlaceHead(*particles.Particles().front());
    if (KXI_ParticleSystemMech* mech = RenderObject())
        params.BuildQuads(particles, *mech, params.particleSize.value, 1);
}

void KXI_WavingLine::Render(DS_ABRender& renderer, int& counter)
{
    if (KXI_ParticleSystemMech* mech = RenderObject())
        RenderLineAndHead(*mech, lineLayer, 0, params, 1, showParticles.value != 0, renderer, counter);
}

void KXI_WavingLine::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Field order matches Save: width, size envelope, line layer, amplitude, second wave, show
    // flag, head offsets, then the straight-line section.
    width.SetChangedValue(ar.ReadDword(), nullptr);
    ReadPercentParamQuad(ar, sizeEnvelope);
    ReadLineLayer(ar, lineLayer);
    amplitude.StoreValue(ar.ReadDword());
    secondWave.SetChangedValue(ar.ReadDword(), nullptr);
    showParticles.StoreValue(ar.ReadInt());
    headSideOffset.StoreValue(ar.ReadFloat());
    headForwardOffset.StoreValue(ar.ReadFloat());
    ReadStraightLineSection(ar);
}

void KXI_WavingLine::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(width.value);
    WritePercentParamQuad(ar, sizeEnvelope);
    WriteLineLayer(ar, lineLayer);
    ar->WriteDword(amplitude.value);
    ar->WriteDword(secondWave.value);
    ar->WriteLong(showParticles.value);
    ar->WriteFloat(headSideOffset.value);
    ar->WriteFloat(headForwardOffset.value);
    DS_StraightLine::Save(ar);
}
