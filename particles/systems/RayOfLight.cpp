/*
 * Keeps a population of rays topped up to RayLimit and turns each one into three textured quads of
 * batch 0 every frame. CreateRay gives a ray a random x, a jittered width, drift and life, and
 * routines that ramp its opacity up and down. BuildRays then reads each ray's x, size and opacity
 * through WriteRay. All geometry comes from rayArea's four corners, so moving a corner moves every
 * ray at once.
 */
#include "particles/systems/RayOfLight.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/ParamRecords.h"
#include "objectmodel/SmartColor.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/systems/PresetSupport.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"

using namespace preset_systems;

namespace {

constexpr float kPlacedShare = 0.8f;
constexpr float kUpperEdgeHalfShare = 0.3f;

// A unit vector along v, zero for a zero vector.
math::Vec3 Unit(const math::Vec3& v)
{
    math::Vec3 out;
    math::Vec3Normalize(&out, v);
    return out;
}

void SetVertex(QuadBatchVertex& vertex, const math::Vec3& at, float u, float v)
{
    vertex.x = at.x;
    vertex.y = at.y;
    vertex.z = at.z;
    vertex.u = u;
    vertex.v = v;
}

} // namespace

DS_RayOfLight::DS_RayOfLight()
{
    // When drawn, the stored integers become seconds of life (x 0.1) and area widths per second of
    // drift (x 0.0002).
    rayLife.Rescale(0.1f, 0.0f);
    rayDrift.Rescale(0.0002f, 0.0f);
}

DS_RayOfLight::DS_RayOfLight(const DS_RayOfLight& other)
    : KXI_ParticleSystemCtrl(other), rayArea(other.rayArea), rayCount(other.rayCount), rayLife(other.rayLife),
      rayWidth(other.rayWidth), rayDrift(other.rayDrift), spreadFactor(other.spreadFactor),
      fadeInLength(other.fadeInLength), fadeOutLength(other.fadeOutLength), edgeFade(other.edgeFade),
      storedFlag(other.storedFlag)
{
}

DS_RayOfLight::~DS_RayOfLight() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> DS_RayOfLight::Clone() const
{
    return std::make_unique<DS_RayOfLight>(*this);
}

void DS_RayOfLight::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
    // Only an object whose keep-id flag is still 0 gets the default area; any other object keeps
    // its stored corners.
    if (!TakeFreshPlacement(*this))
        return;
    rayArea.SetRectangle(PictureWidth() * kPlacedShare, PictureHeight() * kPlacedShare, PictureCentre());
    auto& c = rayArea.corners;
    // Example: with corner 0 at x 100 and corner 3 at x 900, middle is 500 and half is 240. The
    // upper corners 0 and 2 move to 260 and 740, so the upper edge is 60 % of the lower edge's
    // width.
    const float middle = (c[3].value.x + c[0].value.x) / 2.0f;
    const float half = (c[3].value.x - c[0].value.x) * kUpperEdgeHalfShare;
    c[0].value.x = middle - half;
    c[2].value.x = middle + half;
}

std::uint32_t DS_RayOfLight::RayLimit() const
{
    // rayCount can ask for more than the three-quads-per-ray room of one batch; the smaller of the
    // two values wins.
    return std::min(rayCount.value, kMaxRays);
}

InnerParticleList::Handles DS_RayOfLight::Emit(float)
{
    // Creates rays until the count is met or the list is full. It returns nothing because the rays
    // go straight into the list.
    while (particles.Size() < RayLimit() && particles.Room() > 0)
        CreateRay();
    return {};
}

void DS_RayOfLight::CreateRay()
{
    InnerParticle& ray = *particles.Create({crt::RandomUnit(), 0.0f, 0.0f});
    const float life = rayLife.DrawJittered();
    // Brightness rises from 0 to 1 over the first half of the life and falls
    // back over the second.
    ray.AddRoutine(ParticleRoutineHandle(new IPR_ConstantAge(life)), false);
    ray.AddRoutine(ParticleRoutineHandle(new IPR_Increment(1.0f, life / 2.0f, 0.0f)), false);
    ray.AddRoutine(ParticleRoutineHandle(new IPR_Increment(-1.0f, life / 2.0f, life / 2.0f)), false);
    ray.AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);
    // Opacity must start at 0 for the two increments to peak at 1 at half life. For example, a
    // life of 4 peaks at age 2 and is back at 0 at age 4.
    ray.values[InnerParticle::kOpacityValue] = 0.0f;
    ray.values[InnerParticle::kSizeValue] = rayWidth.DrawJittered();
    // The sign is drawn before the magnitude.
    const bool left = crt::rand() % 2 != 0;
    const float drift = rayDrift.DrawJittered();
    ray.velocity = {left ? -drift : drift, 0.0f, 0.0f};
}

void DS_RayOfLight::Update(double localTime)
{
    speed.Advance(localTime);
    const float dt = speed.Step();
    particles.Update(dt);
    AdvanceParticles(dt);
    BuildRays();
}

float DS_RayOfLight::EdgeFactor(float x) const
{
    // Example with e = 0.1: x = 0.05 gives 0.5, x = 0.5 gives 1 and x = 0.97 gives 0.3. An x below
    // 0 or above 1 comes out negative and is clamped to 0.
    const float e = edgeFade.Scaled();
    // A zero, negative or NaN margin gives a hard edge: 1 across 0..1 and 0 outside it.
    if (!(e > 0.0f))
        return x >= 0.0f && x <= 1.0f ? 1.0f : 0.0f;
    float d = 1.0f;
    if (e > x)
        d = x / e;
    else if (x > 1.0f - e)
        d = (1.0f - x) / e;
    return std::isnan(d) ? 0.0f : std::clamp(d, 0.0f, 1.0f);
}

void DS_RayOfLight::WriteRay(const InnerParticle& ray, float uExtent, float vExtent, QuadBatchVertex* out) const
{
    const auto& c = rayArea.corners;
    const math::Vec3 &c0 = c[0].value, &c1 = c[1].value, &c2 = c[2].value, &c3 = c[3].value;
    const float x = ray.position.x;
    const float a = ray.values[InnerParticle::kOpacityValue] * EdgeFactor(x);
    const float w = ray.values[InnerParticle::kSizeValue];
    const float f = fadeInLength.Scaled();
    const float g = fadeOutLength.Scaled();

    // At x = 0 the ray lies on corners 2 and 3, and at x = 1 on corners 0 and 1. The fade points
    // sit f of the way down from the top and g of the way up from the bottom.
    const math::Vec3 top = c2 + (c0 - c2) * x;
    const math::Vec3 bottom = c3 + (c1 - c3) * x;
    const math::Vec3 fadeInEnd = top + (bottom - top) * f;
    const math::Vec3 fadeOutStart = bottom + (top - bottom) * g;
    const math::Vec3 wTop = Unit(c2 - c0) * (w / 2.0f);
    // Half widths run along each edge, and the lower one is widened by spreadFactor. wIn and wOut
    // interpolate between the two at the fade points, so the strip's sides stay on the lines from
    // top to bottom.
    const math::Vec3 wBottom = Unit(c3 - c1) * (w / 2.0f * spreadFactor.Scaled());
    const math::Vec3 wIn = wTop + (wBottom - wTop) * f;
    const math::Vec3 wOut = wBottom + (wTop - wBottom) * g;
    // Example: f = 0.2 and g = 0.1 give vIn = 0.2 and vOut = 0.9 of vExtent, so the texture runs
    // once from top to bottom across the three quads.
    const float vIn = vExtent * f;
    const float vOut = vExtent * (1.0f - g);

    // Middle, top fade, bottom fade; each in strip order.
    SetVertex(out[0], fadeOutStart - wOut, 0.0f, vOut);
    SetVertex(out[1], fadeInEnd - wIn, 0.0f, vIn);
    SetVertex(out[2], fadeOutStart + wOut, uExtent, vOut);
    SetVertex(out[3], fadeInEnd + wIn, uExtent, vIn);
    SetVertex(out[4], fadeInEnd - wIn, 0.0f, vIn);
    SetVertex(out[5], top - wTop, 0.0f, 0.0f);
    SetVertex(out[6], fadeInEnd + wIn, uExtent, vIn);
    SetVertex(out[7], top + wTop, uExtent, 0.0f);
    SetVertex(out[8], bottom - wBottom, 0.0f, vExtent);
    SetVertex(out[9], fadeOutStart - wOut, 0.0f, vOut);
    SetVertex(out[10], bottom + wBottom, uExtent, vExtent);
    SetVertex(out[11], fadeOutStart + wOut, uExtent, vOut);

    const COLORREF colour = ColourListEntry(params.colours, 0);
    const float alpha = static_cast<float>(params.colours.transparency.Scaled()) * a;
    const std::uint32_t lit = PackVertexColor(colour, alpha);
    const std::uint32_t clear = PackVertexColor(colour, 0.0f);
    // Vertices 5 and 7 at the top and 8 and 10 at the bottom get zero alpha, so the end quads fade
    // from the lit middle to nothing.
    constexpr bool kLit[12] = {true, true, true, true, true, false, true, false, false, true, false, true};
    for (int i = 0; i < 12; ++i)
        out[i].colour = kLit[i] ? lit : clear;
}

void DS_RayOfLight::BuildRays()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    if (!mech)
        return;
    const SpriteFrameInfo* texture = params.FirstTexture();
    // Room for three quads per ray is requested. The count actually granted, divided by three,
    // then bounds how many rays are written.
    mech->PrepareBatch(0, static_cast<std::int32_t>(3 * RayLimit()), texture, params);
    QuadBatchBuffer* batch = mech->Batch(0);
    const std::int32_t capacity = mech->QuadCount(0) / 3;
    if (!batch || capacity <= 0) {
        mech->SetQuadCount(0, 0);
        return;
    }
    QuadBatchBuffer::QuadLock lock = batch->LockQuads();
    QuadBatchVertex* vertices = lock.Get();
    if (!vertices) {
        mech->SetQuadCount(0, 0);
        return;
    }
    const float u = texture ? texture->uScale : 1.0f;
    const float v = texture ? texture->vScale : 1.0f;
    std::int32_t written = 0;
    for (const ParticleHandle& ray : particles.Particles()) {
        if (written >= capacity)
            break;
        // An empty handle is skipped without using a slot, so the written rays stay packed from
        // the start of the buffer.
        if (!ray)
            continue;
        WriteRay(*ray, u, v, vertices + 12 * written);
        ++written;
    }
    lock.Unlock();
    mech->SetQuadCount(0, 3 * written);
}

// ---- stored form ------------------------------------------------------------------

void DS_RayOfLight::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Fields are read in the order Save writes them after its header; the version is not looked
    // at.
    ReadMediaQuad(ar, rayArea);
    rayCount.StoreValue(ar.ReadDword());
    ReadJitterParam(ar, rayLife);
    ReadJitterParam(ar, rayWidth);
    ReadJitterParam(ar, rayDrift);
    spreadFactor.SetChangedValue(ar.ReadDword(), nullptr);
    fadeInLength.SetChangedValue(ar.ReadDword(), nullptr);
    fadeOutLength.SetChangedValue(ar.ReadDword(), nullptr);
    edgeFade.SetChangedValue(ar.ReadDword(), nullptr);
    storedFlag.StoreValue(ar.ReadInt());
    Load(ar);
}

void DS_RayOfLight::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    WriteMediaQuad(ar, rayArea);
    ar->WriteDword(rayCount.value);
    WriteJitterParam(ar, rayLife);
    WriteJitterParam(ar, rayWidth);
    WriteJitterParam(ar, rayDrift);
    ar->WriteDword(spreadFactor.value);
    ar->WriteDword(fadeInLength.value);
    ar->WriteDword(fadeOutLength.value);
    ar->WriteDword(edgeFade.value);
    ar->WriteLong(storedFlag.value);
    KXI_ParticleSystemCtrl::Save(ar);
}
