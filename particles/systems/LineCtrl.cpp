/*
 * Builds textured ribbons along a sampled B-spline path and draws them with an optional head
 * particle at the ribbon's end. Free functions turn pairs of LinePoint samples into quads that
 * join the previous point's edges to the current point's, carrying packed colours and a v
 * coordinate taken from distance along the line. LineLayerParams wraps the ribbon's parameter
 * block with helpers for texture ratio, colour, render-target switches and multiply rendering.
 * KXI_LineCtrl holds the path, the ribbon layer and the head offsets, and handles storage.
 * KXI_StaticLineCtrl emits nothing: BuildStrip rebuilds the ribbon between two path distances and
 * then moves the head to its end.
 */
#include "particles/systems/LineCtrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objectmodel/SmartColor.h"
#include "particles/engine/systems/PathParticleSystems.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/resources/ResourceLoading.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

namespace {

// The widest a mitred corner may spread: an unbounded factor would throw
// the edge points to infinity at a right-angled turn.
constexpr float kMaxMitre = 4.0f;

void WriteVertex(QuadBatchVertex& vertex, const math::Vec3& at, std::uint32_t colour, float u, float v)
{
    vertex.x = at.x;
    vertex.y = at.y;
    vertex.z = at.z;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
}

std::uint32_t PackedColour(const LinePoint& point)
{
    return PackUnitColor(point.red, point.green, point.blue, point.alpha);
}

// The corners are written as current-left, previous-left, current-right, previous-right. The left
// edge gets u = 1 and the right edge u = 0, and each point carries its own v and colour, so both
// vary along the quad.
void WriteQuad(const LinePoint& previous, const LinePoint& current, QuadBatchVertex* out)
{
    const std::uint32_t now = PackedColour(current);
    const std::uint32_t before = PackedColour(previous);
    WriteVertex(out[0], current.left, now, 1.0f, current.v);
    WriteVertex(out[1], previous.left, before, 1.0f, previous.v);
    WriteVertex(out[2], current.right, now, 0.0f, current.v);
    WriteVertex(out[3], previous.right, before, 0.0f, previous.v);
}

// Turns (x, y) a quarter turn to (-y, x) in the XY plane and drops z: (1, 0, 0) becomes (0, 1, 0).
math::Vec3 LeftNormal(const math::Vec3& direction)
{
    return {-direction.y, direction.x, 0.0f};
}

// Edges sit half a width either side of the point: position (10, 0, 0), normal (0, 1, 0) and half
// 2 give left (10, 2, 0) and right (10, -2, 0).
void SetEdgesAlong(LinePoint& point, const math::Vec3& normal, float half)
{
    point.left = point.position + normal * half;
    point.right = point.position - normal * half;
    point.edgeReady = 1.0f;
}

} // namespace

// A zero denominator gives NaN, which LineEnvelopeFactor treats as a factor of 1.
float LinePosition(float numerator, float denominator)
{
    if (denominator == 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    return numerator / denominator;
}

// percents[0] ends the fade-in and percents[1] starts the fade-out, with percents[2] and
// percents[3] as their floors. With in 0.2 and floorIn 0.5, x = 0.1 gives 0.75. With out 0.8 and
// floorOut 0, x = 0.9 gives 0.5.
float LineEnvelopeFactor(float x, const PercentParamQuad& envelope)
{
    if (std::isnan(x))
        return 1.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    const float in = envelope.percents[0].Scaled();
    const float out = envelope.percents[1].Scaled();
    const float floorIn = envelope.percents[2].Scaled();
    const float floorOut = envelope.percents[3].Scaled();
    // x < in implies in > 0, and x > out implies out < 1: no quotient by 0.
    if (x < in)
        return x / in * (1.0f - floorIn) + floorIn;
    if (x > out)
        return (1.0f - x) / (1.0f - out) * (1.0f - floorOut) + floorOut;
    return 1.0f;
}

math::Vec3 UnitVector(const math::Vec3& v)
{
    math::Vec3 unit;
    math::Vec3Normalize(&unit, v);
    return unit;
}

void SetLinePointEdges(LinePoint& point, float half)
{
    SetEdgesAlong(point, LeftNormal(point.direction), half);
}

// alphaByte is on a 0..255 scale, like the colour bytes.
void SetLinePointColour(LinePoint& point, COLORREF colour, float alphaByte)
{
    point.red = static_cast<float>(GetRValue(colour)) / 255.0f;
    point.green = static_cast<float>(GetGValue(colour)) / 255.0f;
    point.blue = static_cast<float>(GetBValue(colour)) / 255.0f;
    point.alpha = alphaByte / 255.0f;
}

// Widens the edges by 1 / cos of the angle between the segment and the point's direction, capped
// at kMaxMitre. A 60° turn doubles the half width, and an 80° turn (about 5.76) is held to 4. A
// zero-length segment copies the previous point whole, so its quad collapses to nothing.
void BuildLineQuad(const LinePoint& previous, LinePoint& current, float width, QuadBatchVertex* out)
{
    const math::Vec3 segment = current.position - previous.position;
    if (math::Vec3LengthSq(segment) == 0.0f) {
        current = previous;
    } else {
        const math::Vec3 s = UnitVector(segment);
        const math::Vec3 n = LeftNormal(current.direction);
        const float k = math::Vec3Dot(s, n);
        const float across = 1.0f - k * k;
        const float mitre = across > 0.0f ? std::min(1.0f / std::sqrt(across), kMaxMitre) : kMaxMitre;
        SetEdgesAlong(current, n, 0.5f * width * mitre);
    }
    WriteQuad(previous, current, out);
}

// Uses the point's own direction with no mitre, so corners can pinch.
void BuildLineQuadOwnDirection(const LinePoint& previous, LinePoint& current, float width, QuadBatchVertex* out)
{
    SetLinePointEdges(current, 0.5f * width);
    WriteQuad(previous, current, out);
}

void BuildLineQuadSegmentDirection(const LinePoint& previous, LinePoint& current, float width, QuadBatchVertex* out)
{
    const math::Vec3 segment = current.position - previous.position;
    if (math::Vec3LengthSq(segment) == 0.0f) {
        current = previous;
    } else {
        // Points along the segment itself, so there is no mitre and no turn.
        current.direction = UnitVector(segment);
        SetLinePointEdges(current, 0.5f * width);
    }
    WriteQuad(previous, current, out);
}

// Locks room for quads in batch index. With no batch, the quad count is left untouched. Counts are
// clamped to 0..kMaxLineQuads. When the indices cannot grow, or nothing is locked, the batch count
// is set to 0, so a stale count is never drawn.
QuadBatchBuffer::QuadLock LockLineBatch(KXI_ParticleSystemMech& mech, std::int32_t index, std::int32_t quads)
{
    QuadBatchBuffer* batch = mech.Batch(index);
    if (!batch)
        return {};
    quads = std::clamp(quads, 0, kMaxLineQuads);
    if (quads > batch->QuadCapacity()) {
        gfx::Device* device = GetResourceDevice();
        if (!device || !batch->BuildQuadIndices(*device, quads)) {
            mech.SetQuadCount(index, 0);
            return {};
        }
    }
    QuadBatchBuffer::QuadLock lock = quads > 0 ? batch->LockQuads() : QuadBatchBuffer::QuadLock();
    mech.SetQuadCount(index, lock ? quads : 0);
    return lock;
}

float LineTimelineLevel(const KXI_SmartTiming& timing)
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    // Without a timeline, the level is 1.
    return timeline ? timeline->GetValue() : 1.0f;
}

// ---- line layer -------------------------------------------------------------------

float LineLayerParams::TextureRatio() const
{
    // Returns the texture's height over its width: a 64-wide, 256-tall texture gives 4. No texture
    // or zero width gives 1.
    const SpriteFrameInfo* texture = block.FirstTexture();
    if (!texture || texture->sourceWidth == 0)
        return 1.0f;
    return static_cast<float>(texture->sourceHeight) / static_cast<float>(texture->sourceWidth);
}

float LineLayerParams::RepeatLength(std::uint32_t width) const
{
    // One texture repeat covers width × ratio along the line, which keeps the texture's aspect at
    // the ribbon width: width 10 and ratio 4 give 40.
    return static_cast<float>(width) * TextureRatio();
}

float LineLayerParams::TexV(float distance, float repeatLength)
{
    // For example, distance 100 with repeat 40 gives v = 2.5. A zero repeat gives 0.
    return repeatLength != 0.0f ? distance / repeatLength : 0.0f;
}

COLORREF LineLayerParams::FirstColour() const
{
    return ColourListEntry(block.colours, 0);
}

float LineLayerParams::OpacityByte() const
{
    return static_cast<float>(block.colours.transparency.Scaled());
}

int LineLayerParams::CountScreenPasses() const
{
    // Must match the switches Render makes: one in RenderMultiply and one for glow mode 2.
    return (Multiplies() ? 1 : 0) + (block.EffectiveGlowMode() == 2 ? 1 : 0);
}

void LineLayerParams::LoadEffect()
{
    block.LoadEffect();
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    const gfx::SurfaceDesc desc = GetBackBufferDesc(*device);
    // The offscreen ribbon surface takes the back buffer's size so it lines up with the picture it
    // multiplies. Without a device, the surface keeps its old size.
    surface.SetSize(static_cast<std::int32_t>(desc.width), static_cast<std::int32_t>(desc.height));
}

void LineLayerParams::Load()
{
    block.LoadTextures();
    LoadEffect();
}

void LineLayerParams::Render(KXI_ParticleSystemMech& mech, std::int32_t batch, DS_ABRender& renderer, int& counter)
{
    if (block.EffectiveGlowMode() == 2)
        renderer.SwitchRenderTarget(counter);
    block.RenderGlow(mech, batch, renderer);
    // Multiply mode replaces the normal draw entirely.
    if (Multiplies()) {
        RenderMultiply(mech, batch, renderer, counter);
        return;
    }
    const SpriteFrameInfo* texture = block.FirstTexture();
    // With no texture or no effect, only the glow is drawn.
    if (!texture || !block.effect)
        return;
    block.effect->SetTexture("Texture0", texture->CurrentTexture());
    mech.DrawBatch(renderer, block.effect.Get(), "BlendNormal", batch);
}

void LineLayerParams::RenderMultiply(KXI_ParticleSystemMech& mech, std::int32_t batch, DS_ABRender& renderer,
                                     int& counter)
{
    renderer.SwitchRenderTarget(counter);
    gfx::Effect* effect = block.effect.Get();
    if (!effect)
        return;
    // If the surface cannot be drawn into, the picture is passed on unchanged so the switch still
    // yields an image.
    if (!surface.BeginRender(renderer)) {
        DrawPictureUnchanged(renderer);
        return;
    }
    // Without a texture the cleared surface multiplies by 1 everywhere.
    if (const SpriteFrameInfo* texture = block.FirstTexture()) {
        effect->SetTexture("Texture0", texture->CurrentTexture());
        mech.DrawBatch(renderer, effect, "BlendNormal", batch);
    }
    // The ribbon is drawn offscreen first, then multiplied over the picture taken at the switch,
    // and the bindings are dropped afterwards.
    gfx::Texture* ribbon = surface.EndRender(renderer);
    effect->SetTexture("Background", renderer.GetTargetTexture());
    effect->SetTexture("Texture0", ribbon);
    effect->SetTechnique("BlendMultiplay");
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), *effect);
    effect->SetTexture("Background", nullptr);
    effect->SetTexture("Texture0", nullptr);
}

void LineLayerParams::DrawPictureUnchanged(DS_ABRender& renderer)
{
    // The effect is dereferenced without a check. The only call site, RenderMultiply, has already
    // returned when there is no effect.
    gfx::Effect& effect = *block.effect;
    effect.SetTexture("Texture0", nullptr);
    effect.SetTexture("Background", renderer.GetTargetTexture());
    // Zero brightness with no texture makes the glow-screen technique copy the background as it
    // is.
    effect.SetFloat("GlowBrightness", 0.0f);
    effect.SetTechnique("DrawGlowScreen");
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), effect);
    effect.SetTexture("Background", nullptr);
}

int CountLineScreenPasses(const LineLayerParams& layer, const ParticleSystemParams& head, bool showHead)
{
    // Adds the head's switch only when the head is drawn, in step with RenderLineAndHead.
    const bool headGlows = showHead && head.EffectiveGlowMode() == 2;
    return layer.CountScreenPasses() + (headGlows ? 1 : 0);
}

void RenderLineAndHead(KXI_ParticleSystemMech& mech, LineLayerParams& layer, std::int32_t ribbonBatch,
                       ParticleSystemParams& head, std::int32_t headBatch, bool showHead, DS_ABRender& renderer,
                       int& counter)
{
    // The ribbon is drawn first, so the head sits on top.
    layer.Render(mech, ribbonBatch, renderer, counter);
    if (!showHead)
        return;
    if (head.EffectiveGlowMode() == 2)
        renderer.SwitchRenderTarget(counter);
    head.Render(mech, headBatch, renderer);
}

void ReadLineLayer(ArchiveReader ar, LineLayerParams& layer)
{
    layer.block.ReadRecord(ar);
}

void WriteLineLayer(ArchiveWriter ar, const LineLayerParams& layer)
{
    ar->WriteVersion(ParticleSystemParams::kWrittenVersion);
    ar->WriteWideString(layer.block.textureName.value);
    layer.block.Write(ar);
}

void ExchangeBlocks(ParticleSystemParams& a, ParticleSystemParams& b)
{
    // a is copied first because AssignFrom overwrites it before b is filled.
    const ParticleSystemParams first(a);
    a.AssignFrom(b);
    b.AssignFrom(first);
}

// ---- KXI_LineCtrl -----------------------------------------------------------------

KXI_LineCtrl::KXI_LineCtrl(const KXI_LineCtrl& other)
    : KXI_ParticleSystemCtrl(other), path(other.path), showParticles(other.showParticles),
      lineLayer(other.lineLayer), headSideOffset(other.headSideOffset), headForwardOffset(other.headForwardOffset),
      reverse(other.reverse), samples(MakeSafePtr<PathSampleList>(*other.samples))
{
}

KXI_LineCtrl::~KXI_LineCtrl() = default;

int KXI_LineCtrl::GetKind() const
{
    return kKindLine;
}

int KXI_LineCtrl::CountScreenPasses() const
{
    return CountLineScreenPasses(lineLayer, params, showParticles.value != 0);
}

void KXI_LineCtrl::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    // Resamples once the base has attached, so the samples match the current path.
    ResamplePath();
}

void KXI_LineCtrl::ResamplePath()
{
    *samples = SampleBSplinePath(path, kLineStepsPerSegment, reverse != 0);
}

void KXI_LineCtrl::Render(DS_ABRender& renderer, int& counter)
{
    if (KXI_ParticleSystemMech* mech = RenderObject())
        RenderLineAndHead(*mech, lineLayer, 0, params, 1, showParticles.value != 0, renderer, counter);
}

void KXI_LineCtrl::ReadLineSection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    path.ReadPoints(ar);
    showParticles.StoreValue(ar.ReadInt());
    ReadLineLayer(ar, lineLayer);
    headSideOffset.StoreValue(ar.ReadFloat());
    headForwardOffset.StoreValue(ar.ReadFloat());
    // Version 1 has an extra int here, which is read and dropped.
    if (header.version == 1)
        ar.ReadInt();
    Load(ar);
    // In version 1 the two blocks are exchanged after loading, so the block read for the line
    // layer ends up in params and the other one in the line layer.
    if (header.version == 1)
        ExchangeBlocks(lineLayer.block, params);
}

void KXI_LineCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteSplinePoints(ar, path);
    ar->WriteLong(showParticles.value);
    WriteLineLayer(ar, lineLayer);
    ar->WriteFloat(headSideOffset.value);
    ar->WriteFloat(headForwardOffset.value);
    // The base section goes last, matching Load at the end of ReadLineSection.
    KXI_ParticleSystemCtrl::Save(ar);
}

// ---- KXI_StaticLineCtrl -----------------------------------------------------------

bool IPR_HeadAge::Step(float dt, InnerParticle& particle)
{
    particle.values[InnerParticle::kAge] += dt;
    return true;
}

KXI_StaticLineCtrl::KXI_StaticLineCtrl(const KXI_StaticLineCtrl& other)
    : KXI_LineCtrl(other), sizeEnvelope(other.sizeEnvelope), width(other.width), alphaEnvelope(other.alphaEnvelope),
      heads(other.heads)
{
}

KXI_StaticLineCtrl::~KXI_StaticLineCtrl()
{
    // Releases the head particles before the base parts go.
    heads.Clear();
}

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_StaticLineCtrl::Clone() const
{
    return std::make_unique<KXI_StaticLineCtrl>(*this);
}

InnerParticleList::Handles KXI_StaticLineCtrl::Emit(float)
{
    // The strip is rebuilt from the path in BuildStrip, and the head is created in
    // AttachRenderObject, so no particles are emitted.
    return {};
}

void KXI_StaticLineCtrl::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    // The filtered-texture flag is set before the layer's textures are loaded below.
    lineLayer.block.flags |= ParticleSystemParams::kFlagFilteredTextures;
    KXI_LineCtrl::AttachRenderObject(mech);
    lineLayer.Load();
    if (mech)
        mech->ResizeBatches(2);
    // The head starts at (500, 500, 0) until BuildStrip moves it to the strip's end.
    heads.Create({500.0f, 500.0f, 0.0f});
}

void KXI_StaticLineCtrl::Update(double localTime)
{
    speed.Advance(localTime);
    params.AdvanceTime(localTime);
}

ParticleHandle KXI_StaticLineCtrl::GetHead() const
{
    return heads.Empty() ? ParticleHandle() : heads.Particles().front();
}

// Width does not change along the strip; the distance is ignored.
float KXI_StaticLineCtrl::GetSizeAt(float) const
{
    return static_cast<float>(width.value);
}

float KXI_StaticLineCtrl::GetAlphaAt(float) const
{
    return static_cast<float>(params.colours.transparency.Scaled());
}

void KXI_StaticLineCtrl::RestartHead(float lifetime)
{
    const ParticleHandle head = GetHead();
    if (!head)
        return;
    head->ClearRoutines();
    // The routines are cleared first so repeated restarts do not stack age routines on the head.
    params.SetupParticle(*head, ParticleRoutineHandle(new IPR_HeadAge(lifetime)));
    head->values[InnerParticle::kAge] = 0.0f;
}

void KXI_StaticLineCtrl::BuildStrip(float from, float to)
{
    KXI_ParticleSystemMech* mech = RenderObject();
    if (!mech)
        return;
    PathCursor cursor(samples);
    math::Vec3 position;
    math::Vec3 direction;
    // The cursor starts at distance from. What is left of the stretch, to − from, counts down as
    // points are crossed.
    cursor.Advance(from, position, direction);
    direction = UnitVector(direction);

    float remaining = to - from;
    const float repeat = lineLayer.RepeatLength(width.value);
    LinePoint previous;
    previous.position = position;
    previous.direction = direction;
    SetLinePointEdges(previous, 0.5f * GetSizeAt(remaining));
    // v is taken from the distance still ahead: with 80 left and repeat 40 it starts at 2 and
    // falls towards 0 at the end.
    previous.v = LineLayerParams::TexV(remaining, repeat);
    SetLinePointColour(previous, lineLayer.FirstColour(), GetAlphaAt(remaining));

    // With no sample point inside the stretch, there is no quad, and batch 0 is emptied.
    const std::int32_t quads = std::min(cursor.CountPointsWithin(remaining), kMaxLineQuads);
    if (quads < 1) {
        mech->SetQuadCount(0, 0);
        return;
    }
    QuadBatchBuffer::QuadLock lock = LockLineBatch(*mech, 0, quads);
    QuadBatchVertex* vertices = lock.Get();
    // A failed lock returns here. LockLineBatch has already zeroed the count, or left it alone
    // when the batch does not exist.
    if (!vertices)
        return;
    std::int32_t written = 0;
    // The loop stops when the distance runs out or the locked quads are used up.
    while (remaining > 0.0f && written < quads) {
        LinePoint next;
        cursor.StepAcrossPoint(remaining, next.position, next.direction);
        next.direction = UnitVector(next.direction);
        next.v = LineLayerParams::TexV(remaining, repeat);
        SetLinePointColour(next, lineLayer.FirstColour(), GetAlphaAt(remaining));
        BuildLineQuad(previous, next, GetSizeAt(remaining), vertices + 4 * written);
        previous = next;
        ++written;
    }
    lock.Unlock();
    // The count set is the number of quads actually written, which can be fewer than were locked.
    mech->SetQuadCount(0, written);

    heads.Update(speed.Step());
    if (const ParticleHandle head = GetHead()) {
        const math::Vec3& p = previous.position;
        const math::Vec3& d = previous.direction;
        const float side = headSideOffset.value;
        const float forward = headForwardOffset.value;
        // The head is offset sideways along the left normal (-d.y, d.x) and forwards along d. At p
        // (100, 50, 0) with d (1, 0, 0), side 5 and forward 10, it lands at (110, 55, 0).
        head->position = {p.x - d.y * side + d.x * forward, p.y + d.x * side + d.y * forward, p.z + d.z * forward};
        head->velocity = d;
    }
    // The head quads go into batch 1, drawn after the ribbon.
    params.BuildQuads(heads, *mech, params.particleSize.value, 1);
}

void KXI_StaticLineCtrl::ReadStaticLineSection(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    // The line section comes after width and the two envelopes, which is the order Save writes
    // them.
    width.SetChangedValue(ar.ReadDword(), nullptr);
    ReadPercentParamQuad(ar, sizeEnvelope);
    ReadPercentParamQuad(ar, alphaEnvelope);
    ReadLineSection(ar);
}

void KXI_StaticLineCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(width.value);
    WritePercentParamQuad(ar, sizeEnvelope);
    WritePercentParamQuad(ar, alphaEnvelope);
    KXI_LineCtrl::Save(ar);
}
