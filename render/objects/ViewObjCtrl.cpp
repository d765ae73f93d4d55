/*
 * Keeps a view rectangle both as pixel edges and as fractions of the current picture size,
 * converts in both directions, and saves both forms in its archive section. The edge observers
 * turn each edge change into a new fraction. UpdatePixelParams turns the fractions into edges, and
 * the observers then snap the fractions to the truncated pixel. The view quad and the random
 * points are computed from the fractions, not the edges, at the picture size current when they are
 * called. StepAnimationClock advances a separate animation clock from absolute times, and Restart
 * clears it.
 */
#include "render/objects/ViewObjCtrl.h"

#include <cmath>
#include <limits>

#include "objectmodel/ParamRecords.h"
#include "objectmodel/ScaledParams.h"
#include "objectmodel/StoredParams.h"
#include "render/resources/ScreenInfo.h"

namespace {

// Sections from this version on store the animation rate here.
constexpr std::int32_t kFirstVersionWithRate = 2;

// The edge at `fraction` of a picture side of `size` pixels, truncated to
// whole pixels. Stored fractions are untrusted: a negative or undefined
// result is 0 and one beyond the edge's range its largest value.
std::int32_t PixelEdge(float size, float fraction)
{
    // For example, a size of 1920 and a fraction of 0.25 give 480. A fraction of 0.3333 gives
    // 639.936, which is truncated to 639.
    const float pixels = size * fraction;
    // The test is written as a negation so that a NaN also returns 0.
    if (!(pixels > 0.0f))
        return 0;
    constexpr float kLargest = 2147483520.0f; // the largest float below 2^31
    // At this value or above, the cast would overflow int32.
    if (pixels >= kLargest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(pixels);
}

// The fraction an edge gives of a picture side, or `current` while the side
// is unknown.
float FractionOfSide(std::int32_t edge, float size, float current)
{
    // For example, an edge of 480 on a width of 1920 gives 0.25. An edge edited while the width is
    // 0 leaves the fraction unchanged.
    if (!(size > 0.0f) || !std::isfinite(size))
        return current;
    return static_cast<float>(edge) / size;
}

} // namespace

float CurrentPictureWidth()
{
    return static_cast<float>(GetScreenInfo().pictureWidth);
}

float CurrentPictureHeight()
{
    return static_cast<float>(GetScreenInfo().pictureHeight);
}

DS_ViewObjCtrl::DS_ViewObjCtrl() : animationRate(kRealTimeRate)
{
    BindViewCallbacks();
}

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other), animationRate(other.animationRate), viewFlag(other.viewFlag),
      leftFraction(other.leftFraction), rightFraction(other.rightFraction), topFraction(other.topFraction),
      bottomFraction(other.bottomFraction)
{
    // m_edgeObservers is built from its default initialiser with this object rather than copied,
    // so the callbacks attached here belong to the copy's own edges.
    BindViewCallbacks();
}

DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

void DS_ViewObjCtrl::BindViewCallbacks()
{
    // The edges are set before any observer is attached, so this first computation does not
    // rewrite the fractions.
    UpdatePixelParams();
    m_edgeObservers.AddValueCallback<std::int32_t>(&edges.left, &DS_ViewObjCtrl::OnLeftEdgeChanged);
    m_edgeObservers.AddValueCallback<std::int32_t>(&edges.right, &DS_ViewObjCtrl::OnRightEdgeChanged);
    m_edgeObservers.AddValueCallback<std::int32_t>(&edges.top, &DS_ViewObjCtrl::OnTopEdgeChanged);
    m_edgeObservers.AddValueCallback<std::int32_t>(&edges.bottom, &DS_ViewObjCtrl::OnBottomEdgeChanged);
}

void DS_ViewObjCtrl::OnLeftEdgeChanged(std::int32_t edge)
{
    // For example, a left edge of 100 on a width of 1920 gives a fraction of about 0.05208.
    leftFraction = FractionOfSide(edge, CurrentPictureWidth(), leftFraction);
}

void DS_ViewObjCtrl::OnRightEdgeChanged(std::int32_t edge)
{
    rightFraction = FractionOfSide(edge, CurrentPictureWidth(), rightFraction);
}

void DS_ViewObjCtrl::OnTopEdgeChanged(std::int32_t edge)
{
    topFraction = FractionOfSide(edge, CurrentPictureHeight(), topFraction);
}

void DS_ViewObjCtrl::OnBottomEdgeChanged(std::int32_t edge)
{
    bottomFraction = FractionOfSide(edge, CurrentPictureHeight(), bottomFraction);
}

void DS_ViewObjCtrl::UpdatePixelParams()
{
    // For example, a fraction of 0.3333 at a width of 1920 gives an edge of 639, and the observer
    // then stores 639 / 1920 = 0.3328125.
    const float width = CurrentPictureWidth();
    const float height = CurrentPictureHeight();
    // Each edge is computed when its turn comes: an earlier edge's observer
    // may have snapped its own fraction, never another's.
    edges.left.SetChangedValue(PixelEdge(width, leftFraction), nullptr);
    edges.right.SetChangedValue(PixelEdge(width, rightFraction), nullptr);
    edges.top.SetChangedValue(PixelEdge(height, topFraction), nullptr);
    edges.bottom.SetChangedValue(PixelEdge(height, bottomFraction), nullptr);
}

void DS_ViewObjCtrl::Save(ArchiveWriter ar) const
{
    // The order of fields must match Load. The version written is always kWrittenVersion, so a
    // saved section always contains the rate.
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteMediaRectangle(ar, edges);
    ar->WriteFloat(leftFraction);
    ar->WriteFloat(rightFraction);
    ar->WriteFloat(topFraction);
    ar->WriteFloat(bottomFraction);
    ar->WriteByte(viewFlag);
    WriteParamValue(ar, animationRate);
    DS_ABObj_Constructor::Save(ar);
}

void DS_ViewObjCtrl::Load(ArchiveReader ar)
{
    // Sections of version 1 or below carry no rate, so the object keeps the rate it already had
    // (50 for a default-constructed one).
    const std::int32_t version = ar.ReadSectionHeader().version;
    ReadMediaRectangle(ar, edges);
    leftFraction = ar.ReadFloat();
    rightFraction = ar.ReadFloat();
    topFraction = ar.ReadFloat();
    bottomFraction = ar.ReadFloat();
    viewFlag = ar.ReadByte();
    if (version >= kFirstVersionWithRate)
        ReadParamValue(ar, animationRate);
    DS_ABObj_Constructor::Load(ar);
}

void DS_ViewObjCtrl::Restart()
{
    // Fractions, edges and rate are kept. Because the last time becomes 0, the next
    // StepAnimationClock takes |time| clamped to 0.2 s.
    animationStep = 0.0f;
    animationClock = 0.0;
    lastAnimationTime = 0.0;
}

void DS_ViewObjCtrl::GetViewQuad(QuadVertices& out) const
{
    const float width = CurrentPictureWidth();
    const float height = CurrentPictureHeight();
    // These corners are not truncated: a fraction of 0.3333 at 1920 gives 639.936 here, where the
    // edge is 639.
    const float left = width * leftFraction;
    const float right = width * rightFraction;
    const float top = height * topFraction;
    const float bottom = height * bottomFraction;
    out = QuadVertices{};
    out.vertices[0].x = left;
    out.vertices[0].y = bottom;
    out.vertices[1].x = left;
    out.vertices[1].y = top;
    out.vertices[2].x = right;
    out.vertices[2].y = bottom;
    out.vertices[3].x = right;
    out.vertices[3].y = top;
}

bool DS_ViewObjCtrl::HitTest(float, float)
{
    return false;
}

void DS_ViewObjCtrl::RandomPointInView(math::Vec3& out) const
{
    const float width = CurrentPictureWidth();
    const float height = CurrentPictureHeight();
    const float left = width * leftFraction;
    const float top = height * topFraction;
    const float rx = DrawRandomUnit();
    // For example, fractions 0.25 to 0.75 at a width of 1000 and a draw of 0.5 give x = 0.5 × (750
    // − 250) + 250 = 500.
    out.x = rx * (width * rightFraction - left) + left;
    const float ry = DrawRandomUnit();
    out.y = ry * (height * bottomFraction - top) + top;
    out.z = 0.0f;
}

void DS_ViewObjCtrl::RandomPointInViewInset(math::Vec3& out, float halfWidth, float halfHeight) const
{
    const float width = CurrentPictureWidth();
    const float height = CurrentPictureHeight();
    // For example, a width of 1000, fractions 0 to 1 and a halfWidth of 50 give x = 50 for a draw
    // of 0 and 950 for a draw of 1.
    const float left = width * leftFraction + halfWidth;
    const float right = width * rightFraction - halfWidth;
    const float top = height * topFraction + halfHeight;
    const float bottom = height * bottomFraction - halfHeight;
    const float rx = DrawRandomUnit();
    out.x = left + rx * (right - left);
    const float ry = DrawRandomUnit();
    out.y = top + ry * (bottom - top);
    out.z = 0.0f;
}

void DS_ViewObjCtrl::StepAnimationClock(double time)
{
    // For example, a last time of 1.0 and a time of 1.5 give a step of 0.5, which is clamped to
    // 0.2. At rate 50 this becomes 50 × 0.02 × 0.2 = 0.2.
    auto step = static_cast<float>(std::fabs(time - lastAnimationTime));
    if (!(step <= kLongestClockStep)) // also an undefined step
        step = kLongestClockStep;
    lastAnimationTime = time;
    // For example, rate 25 and a step of 0.016 give 25 × 0.02 × 0.016 = 0.008.
    step = static_cast<float>(animationRate.value) * kRateFactor * step;
    animationStep = step;
    // animationStep keeps only the last scaled step, while animationClock keeps their sum.
    animationClock += step;
}
