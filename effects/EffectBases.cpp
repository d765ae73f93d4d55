/*
 * Shared bases for screen effects driven by a direction, a centre point or a line through that
 * centre. DS_DirectionBased turns its stored angle into a unit direction vector and recomputes it
 * through a callback whenever the angle changes. DS_CentralBased places its centre at the middle
 * of the picture on first attach and hands it to the effect in picture-relative units.
 * DS_LineBased reuses that centre handling and adds two normalised line equations, Ln and Lt, plus
 * two in-plane unit vectors. Each class reads and writes its own stored level in a fixed order,
 * then delegates to the DS_FX_Constructor level.
 */
#include "effects/EffectBases.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/view/RenderContext.h"
#include "render/resources/ScreenInfo.h"

namespace {

// (x, y) scaled to length 1; a zero vector stays zero.
std::array<float, 2> NormalisedPlanar(float x, float y)
{
    // Only an exact zero length is special-cased. For example, (3, 4) has length 5 and becomes
    // (0.6, 0.8).
    const float length = std::sqrt(x * x + y * y);
    if (length == 0.0f)
        return {0.0f, 0.0f};
    return {x / length, y / length};
}

// The normalised equation of the line through points a and b, as (yA - yB,
// xB - xA, yB xA - xB yA) / |b - a|; zeros when the points coincide.
std::array<float, 3> LineThrough(float xa, float ya, float xb, float yb)
{
    const float dx = xb - xa;
    // dy is taken as ya - yb, so the length is |b - a|. For a = (0, 0) and b = (1, 0) the result
    // is (0, 1, 0), the line y = 0. Because (A, B) has unit length, A x + B y + C is the signed
    // distance of (x, y) from the line.
    const float dy = ya - yb;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {(ya - yb) / length, (xb - xa) / length, (yb * xa - xb * ya) / length};
}

} // namespace

// ---- DS_DirectionBased

DS_DirectionBased::DS_DirectionBased()
{
    // The callback keeps direction in step with later changes to angle. The explicit call fills
    // direction for the angle the object starts with.
    m_callbacks.AddMemberCallback(&DS_DirectionBased::UpdateDirection, &angle);
    UpdateDirection();
}

// The callback is registered against this object's own angle, and direction is recomputed from the
// copied angle.
DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), magnitude(other.magnitude), angle(other.angle)
{
    m_callbacks.AddMemberCallback(&DS_DirectionBased::UpdateDirection, &angle);
    UpdateDirection();
}

void DS_DirectionBased::UpdateDirection()
{
    // 360 - angle as a signed integer, as the angle is stored unsigned.
    const std::int32_t turn = 360 - static_cast<std::int32_t>(angle.value);
    math::Matrix rotation;
    // Angle 0 gives a turn of 360, a full turn, so direction stays (1, 0, 0, 0). Angle 90 gives a
    // turn of 270 degrees.
    math::MatrixRotationZ(&rotation, static_cast<float>(turn) * floats::kDegreesToRadians);
    const math::Vec4 unit{1.0f, 0.0f, 0.0f, 0.0f};
    math::Vec4Transform(&direction, unit, rotation);
}

void DS_DirectionBased::Load(ArchiveReader ar, DS_DirectionBased& fx)
{
    // The read order (magnitude, angle, then the base level) must match SaveDirectionLevel.
    ar.ReadSectionHeader();
    ReadChangedParamValue(ar, fx.magnitude);
    ReadParamValue(ar, fx.angle);
    DS_FX_Constructor::Load(ar, fx);
}

void DS_DirectionBased::SaveDirectionLevel(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, magnitude);
    WriteParamValue(ar, angle);
    SaveFxLevel(ar);
}

// ---- DS_CentralBased

void DS_CentralBased::Attach(gfx::Ref<gfx::Texture>* holder)
{
    // keepId 0 marks a centre that has not been placed yet. An 800x600 picture puts it at (400,
    // 300). Setting keepId to 1 makes later attaches keep a centre the user has moved, and
    // observers are then notified explicitly.
    if (keepId == 0) {
        const ScreenInfo& screen = GetScreenInfo();
        centre.StoreValue(math::Vec3{static_cast<float>(screen.pictureWidth) * 0.5f,
                                     static_cast<float>(screen.pictureHeight) * 0.5f, 0.0f});
        keepId = 1;
        centre.NotifyObservers(nullptr);
    }
    DS_FX_Constructor::Attach(holder);
}

void DS_CentralBased::AttachWithGrid(gfx::Ref<gfx::Texture>* holder)
{
    // The qualified call always runs the central attach before the region grid is built.
    DS_CentralBased::Attach(holder);
    BuildRegionGrid();
}

bool DS_CentralBased::CentreInTextureUnits(std::array<float, 2>& uv) const
{
    // The context is thread-local. The !(x > 0) tests also reject NaN sizes. A centre of (400,
    // 300) in an 800x600 picture gives uv (0.5, 0.5).
    const RenderContext* context = g_RenderContextTls;
    if (!context || !(context->pictureWidth > 0.0f) || !(context->pictureHeight > 0.0f))
        return false;
    uv = {centre.value.x / context->pictureWidth, centre.value.y / context->pictureHeight};
    return true;
}

void DS_CentralBased::SetCentreInput()
{
    std::array<float, 2> center{};
    // Without an effect or a usable context, "Center" keeps its previous value.
    if (effect && CentreInTextureUnits(center))
        effect->SetFloatArray("Center", center.data(), 2);
}

void DS_CentralBased::Load(ArchiveReader ar, DS_CentralBased& fx)
{
    ar.ReadSectionHeader();
    ReadParamValue(ar, fx.centre);
    DS_FX_Constructor::Load(ar, fx);
}

void DS_CentralBased::SaveCentralLevel(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, centre);
    SaveFxLevel(ar);
}

// ---- DS_LineBased

void DS_LineBased::Attach(gfx::Ref<gfx::Texture>* holder)
{
    // The centre is placed first, so UpdateLines works from its final position.
    DS_CentralBased::Attach(holder);
    UpdateLines();
}

bool DS_LineBased::ComputeLines(bool perspective)
{
    const RenderContext* context = g_RenderContextTls;
    if (!context || !(context->pictureWidth > 0.0f) || !(context->pictureHeight > 0.0f))
        return false;
    const float width = context->pictureWidth;
    const float height = context->pictureHeight;
    const math::Vec3& c = centre.value;
    const math::Vec4& d = lineDirection.Direction();
    const math::Vec4& n = lineDirection.Normal();
    // The three points a (the centre), b (the centre plus the direction) and c (the centre plus
    // the normal) are in picture units. The y components of the direction and normal are
    // subtracted.
    const float xa = c.x / width, ya = c.y / height;
    const float xb = (c.x + d.x) / width, yb = (c.y - d.y) / height;
    const float xc = (c.x + n.x) / width, yc = (c.y - n.y) / height;
    // Ln is the line through the centre along the direction. In the non-perspective case, Lt is
    // the line along the normal.
    ln = LineThrough(xa, ya, xb, yb);
    if (!perspective) {
        lt = LineThrough(xa, ya, xc, yc);
        return true;
    }
    const float lnLength = std::sqrt(ln[0] * ln[0] + ln[1] * ln[1]);
    // LineThrough returns a unit (A, B) or zeros, so k is 1 or 0 here. Lt then keeps the raw
    // length of c - a, and becomes all zeros when a and b coincide.
    const float k = lnLength == 0.0f ? 0.0f : 1.0f / lnLength;
    lt = {(ya - yc) * k, (xc - xa) * k, (yc * xa - xc * ya) * k};
    return true;
}

void DS_LineBased::UpdateLines()
{
    ComputeLines(false);
}

void DS_LineBased::UpdateLinesPerspective()
{
    ComputeLines(true);
}

void DS_LineBased::SetLineParams(DS_ABRender& host)
{
    // The common parameters are set even when the line parameters below are skipped.
    SetCommonParams(host);
    std::array<float, 2> center{};
    if (!effect || !CentreInTextureUnits(center))
        return;
    // CentreInTextureUnits succeeded, so the context exists and both of its sizes are positive.
    const float width = g_RenderContextTls->pictureWidth;
    const float height = g_RenderContextTls->pictureHeight;
    effect->SetFloatArray("Center", center.data(), 2);
    effect->SetFloatArray("Ln", ln.data(), 3);
    effect->SetFloatArray("Lt", lt.data(), 3);
    const math::Vec4& d = lineDirection.Direction();
    const math::Vec4& n = lineDirection.Normal();
    // Both vectors are scaled into picture units with y negated, then normalised. "t" receives the
    // normal and "n" the direction. In an 800x600 picture, a normal of (1, 0) gives (1/800, 0),
    // which becomes (1, 0).
    const auto t = NormalisedPlanar(n.x / width, -n.y / height);
    const auto along = NormalisedPlanar(d.x / width, -d.y / height);
    effect->SetFloatArray("t", t.data(), 2);
    effect->SetFloatArray("n", along.data(), 2);
}

void DS_LineBased::Load(ArchiveReader ar, DS_LineBased& fx)
{
    ar.ReadSectionHeader();
    ReadParamValue(ar, fx.lineDirection);
    ReadParamValue(ar, fx.centre);
    // The derived direction and normal are refreshed from the loaded value before anything reads
    // them. lineDirection comes before centre, matching SaveLineLevel.
    fx.lineDirection.UpdateVectors();
    DS_FX_Constructor::Load(ar, fx);
}

void DS_LineBased::SaveLineLevel(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, lineDirection);
    WriteParamValue(ar, centre);
    SaveFxLevel(ar);
}
