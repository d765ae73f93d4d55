/*
 * Mesh node controllers for a butterfly's body and wings, a clock body fixed in its rectangle and
 * the clock hands, plus the clock time source the hands read. AC_Butterfly::Apply builds the
 * body's world matrix on every update from its heading, pitch, tilt, bank, bob, position and
 * scale, and writes the current flap matrix and cull flags into its two wing controllers, whose
 * Apply multiplies them onto their own local matrix. The butterfly's motion is four EasedValue
 * members that ease toward targets set by KeepInView and Retarget. AC_Static keeps the clock
 * rectangle's edges and its own matrices in step with the size and rectangle through callbacks.
 * ClockTimeSourceScope swaps the process-wide time source and puts the previous one back when it
 * ends.
 */
#include "objects/MeshAnimationControllers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objectmodel/ScaledParams.h"
#include "objects/ButterflyClockItems.h"
#include "objects/MeshObjectCtrl.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "objects/MeshMatrices.h"

using namespace mesh_matrices;

namespace {

// The tilt of the body: 10 degrees about X, in radians as stored.
constexpr float kTiltRadians = 0.17453292f;
// Turning by more than this (degrees) banks the body.
constexpr float kBankThreshold = 5.0f;
// Degrees of bank while turning.
constexpr float kBankAngle = 25.0f;
// Below this forward speed the body pitches up, up to this many degrees.
constexpr float kFullSpeed = 100.0f;
// The most pitch, in degrees, when the forward speed is 0.
constexpr float kSlowPitch = 15.0f;
// How high the body bobs against the wing beat: 3 px per 45 degrees.
constexpr float kBobPerDegree = 3.0f / 45.0f;
// Climb targets at the view's edges and of the random moves.
constexpr float kClimbAtTop = 100.0f;
constexpr float kClimbAtBottom = -190.0f;

bool IsOdd(int value)
{
    return (value & 1) != 0;
}

// An edge of the clock rectangle: centre + offset, held to int32.
std::int32_t EdgeAt(std::int32_t centre, std::int64_t offset)
{
    // Summed in 64 bits, then held to int32: a centre 10 below the int32 maximum plus 100 gives
    // the maximum.
    const std::int64_t edge = std::int64_t(centre) + offset;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(edge, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

class WallClock : public ClockTimeSource {
public:
    // Reports whether the local time of day could be read.
    bool Read(crt::LocalTimeOfDay& out) const override { return crt::ReadLocalTimeOfDay(out); }
};

const ClockTimeSource*& InstalledClockTimeSource()
{
    // Function-local statics: the installed pointer starts at the wall clock, and a reference to
    // it is returned so scopes can replace it.
    static const WallClock wallClock;
    static const ClockTimeSource* source = &wallClock;
    return source;
}

} // namespace

// ---- AC_ButterflyWing ----------------------------------------------------------------

void AC_ButterflyWing::Apply(TransformNode& node)
{
    // Only the wing matrix is applied to the local matrix here; the body's own placement is not
    // multiplied in.
    node.world = node.local * wingMatrix;
    node.cullCounterClockwise = cullCounterClockwise;
}

// ---- EasedValue ----------------------------------------------------------------------

void EasedValue::Aim(float newTarget)
{
    // The rate keeps its size and only takes the sign toward the target: rate 4, current 0, target
    // -10 gives -4.
    rate = newTarget > current ? std::fabs(rate) : -std::fabs(rate);
    target = newTarget;
}

void EasedValue::Ease(float step)
{
    if (current == target)
        return;
    // Moves by step times rate and stops at the target: current 0, target 10, rate 4, step 2 gives
    // 8, then 10 instead of 16.
    current += step * rate;
    if (rate > 0.0f && current > target)
        current = target;
    if (rate < 0.0f && current < target)
        current = target;
}

// ---- AC_Butterfly ------------------------------------------------------------------

AC_Butterfly::AC_Butterfly(DS_3D_Obj_Ctrl& owner) : m_owner(&owner)
{
    owner.RandomPointInView(position);
    position.z = 0.0f;
    // A random heading from 0 to 360 degrees, with the target equal to it so the butterfly does
    // not start in a turn.
    heading.current = DrawRandomUnit() * 360.0f;
    heading.target = heading.current;
    tiltMatrix = RotationX(kTiltRadians);
    mirrorMatrix = Scaling(-1.0f, 1.0f, 1.0f);
    m_callbacks.AddValueCallback<std::uint32_t>(&owner.size, &AC_Butterfly::OnSizeChanged);
}

AC_Butterfly::~AC_Butterfly()
{
    m_callbacks.Clear();
}

void AC_Butterfly::OnSizeChanged(std::uint32_t size)
{
    // In float: an integer division would make every size below 100 vanish.
    const float s = static_cast<float>(size) / 100.0f;
    scaleMatrix = Scaling(s);
}

void AC_Butterfly::RestartClock()
{
    // The next retarget is measured from the restarted clock at 0.
    lastRetargetTime = 0.0;
}

void AC_Butterfly::Apply(TransformNode& node)
{
    const float step = m_owner->animationStep;
    math::Matrix world = node.local;
    const math::Matrix headingRotation = TurnY(heading.current);
    // Each turn is multiplied in front of the matrix built so far, the position translation behind
    // it, and the scale in front at the end.
    world = headingRotation * world;
    SteerIntoTurn();
    if (forward.current < kFullSpeed)
        world = TurnX((1.0f - forward.current / kFullSpeed) * kSlowPitch) * world;
    world = tiltMatrix * world;
    world = TurnZ(bank.current) * world;
    // Once the bank reaches its target it is aimed back at 0, so the body banks into a turn and
    // then levels off.
    if (bank.current == bank.target)
        bank.Aim(0.0f);
    Flap(step);
    // The body bobs against the beat: a flap of 45 degrees moves it by -3 on y.
    world = Translation(0.0f, -flapAngle * kBobPerDegree, 0.0f) * world;
    const math::Matrix flap = TurnZ(flapAngle);
    m_wingA->wingMatrix = flap;
    m_wingB->wingMatrix = flap * mirrorMatrix;
    // The culling side follows the flap's sign, opposite for the second wing, which is mirrored.
    m_wingA->cullCounterClockwise = flapAngle > 0.0f;
    m_wingB->cullCounterClockwise = flapAngle < 0.0f;
    // Moves with the heading rotation computed before this update's easing.
    Move(headingRotation, step);
    world = world * Translation(position.x, position.y, 0.0f);
    EaseValues(step);
    // Runs after easing, so the targets it sets take effect from the next update.
    KeepInView();
    ApplyMode(m_owner->animationClock);
    node.world = scaleMatrix * world;
}

void AC_Butterfly::SteerIntoTurn()
{
    // The gap between current and target heading picks the bank: current 30 with target 0 gives 30
    // > 5, so the bank aims at -25.
    const float turn = heading.current - heading.target;
    if (turn < -kBankThreshold)
        bank.Aim(kBankAngle);
    else if (turn > kBankThreshold)
        bank.Aim(-kBankAngle);
}

void AC_Butterfly::Flap(float step)
{
    // The flap angle integrates its rate and the rate is replaced when the angle passes either
    // bound, which reverses the beat.
    flapAngle += step * kFlapRateFactor * flapRate;
    if (flapAngle > upperFlapBound)
        flapRate = kFallingFlapRate;
    if (flapAngle < lowerFlapBound)
        flapRate = kRisingFlapRate;
}

void AC_Butterfly::Move(const math::Matrix& headingRotation, float step)
{
    // Only the picture-plane part of the heading moves the body.
    math::Vec3 velocity;
    // Forward speed along x turned about Y: heading 0 moves by the full forward speed in x, -180
    // by its negative; y comes only from the climb.
    math::Vec3TransformCoord(&velocity, math::Vec3{forward.current, 0.0f, 0.0f}, headingRotation);
    position.x += velocity.x * step;
    position.y += climb.current * step;
    position.z = 0.0f;
}

void AC_Butterfly::EaseValues(float step)
{
    climb.Ease(step);
    bank.Ease(step);
    heading.Ease(step);
    forward.Ease(step);
}

void AC_Butterfly::KeepInView()
{
    const float width = CurrentPictureWidth();
    const float height = CurrentPictureHeight();
    // Above the top band the butterfly glides and climbs at 100, below the bottom band it flaps
    // and aims at -190: with height 600 and a top fraction of 0.1 the top band is y below 60.
    if (position.y < height * m_owner->topFraction) {
        mode = 1;
        climb.Aim(kClimbAtTop);
    } else if (position.y > height * m_owner->bottomFraction) {
        mode = 0;
        climb.Aim(kClimbAtBottom);
    }
    bool outside = true;
    // Past a side band it heads back toward the middle, with heading 0 from the left and -180 from
    // the right.
    if (position.x < width * m_owner->leftFraction)
        heading.target = 0.0f;
    else if (position.x > width * m_owner->rightFraction)
        heading.target = -180.0f;
    else
        outside = false;
    if (!outside)
        return;
    // The turn rate is set directly at kTurnRate toward the target, and the butterfly speeds up to
    // the escape speed.
    heading.rate = heading.target > heading.current ? kTurnRate : -kTurnRate;
    forward.Aim(kEscapeSpeed);
}

void AC_Butterfly::ApplyMode(double total)
{
    // A mode change is applied before any retarget; a glide lowers the upper bound at once, but
    // switches only once the wings are below half the lower bound.
    if (mode != appliedMode) {
        if (mode == 1) {
            // Gliding: the wings beat only below the level.
            upperFlapBound = 0.0f;
            if (flapAngle < 0.5f * lowerFlapBound) {
                appliedMode = 1;
                // The beat slows to a hundredth of its rate, heading down.
                flapRate = -std::fabs(flapRate) / 100.0f;
            }
        } else {
            upperFlapBound = -lowerFlapBound;
            appliedMode = 0;
            // Forward 60 gives a rate of u·130 - 160, between -160 and -30; at forward 20 or less
            // the rate is 160.
            flapRate = forward.current > 20.0f ? DrawRandomUnit() * (forward.current / 3.0f + 110.0f) - 160.0f
                                               : 160.0f;
        }
        // No retarget on an update that is still switching modes.
        return;
    }
    if (total - lastRetargetTime > kRetargetPeriod) {
        Retarget();
        lastRetargetTime = total;
    }
}

void AC_Butterfly::Retarget()
{
    // Five equal outcomes: a dive with climb from -190 to 0, a glide with climb from 100 to 150, a
    // new forward speed from -25 to 300, and, in two cases, a turn.
    switch (crt::rand() % 5) {
    case 0:
        mode = 0;
        climb.Aim(DrawRandomUnit() * 190.0f - 190.0f);
        break;
    case 1:
        mode = 1;
        climb.Aim(DrawRandomUnit() * 50.0f + 100.0f);
        break;
    case 2:
        mode = 0;
        forward.Aim(DrawRandomUnit() * 325.0f - 25.0f);
        break;
    default:
        // Turns start only while flapping and not already turning; the target lies within 25
        // degrees of 0 or of 180, at a rate from 50 to 350.
        if (mode != 0 || heading.current != heading.target)
            break;
        {
            const bool right = IsOdd(crt::rand());
            const float rate = DrawRandomUnit() * 300.0f + 50.0f;
            const float target = DrawRandomUnit() * 50.0f + (right ? -25.0f : 155.0f);
            heading.rate = rate;
            heading.Aim(target);
        }
        break;
    }
}

// ---- AC_Static ---------------------------------------------------------------------

AC_Static::AC_Static(DS_ClockConstructor& owner) : m_owner(&owner)
{
    // Unlike the butterfly, the size is the scale itself, not a percentage.
    m_callbacks.AddValueCallback<std::uint32_t>(&owner.size, &AC_Static::OnSizeChanged);
    m_callbacks.AddMemberCallback(&AC_Static::OnRectangleChanged, &owner.clockRectangle);
    const float scale = static_cast<float>(owner.size.value);
    scaleMatrix = Scaling(scale);
    translationMatrix = Translation(static_cast<float>(owner.clockRectangle.centreX.value),
                                    static_cast<float>(owner.clockRectangle.centreY.value), 0.0f);
}

AC_Static::~AC_Static()
{
    m_callbacks.Clear();
}

void AC_Static::Apply(TransformNode& node)
{
    // Scaled, then placed at the rectangle's centre.
    node.world = scaleMatrix * node.local * translationMatrix;
}

void AC_Static::PlaceEdges(std::uint32_t size)
{
    MediaRectangle& rectangle = m_owner->clockRectangle;
    // Integer half: size 101 gives 50 on each side of the centre.
    const std::int64_t half = size / 2;
    const std::int32_t x = rectangle.centreX.value;
    const std::int32_t y = rectangle.centreY.value;
    rectangle.left.StoreValue(EdgeAt(x, -half));
    rectangle.right.StoreValue(EdgeAt(x, half));
    rectangle.top.StoreValue(EdgeAt(y, -half));
    rectangle.bottom.StoreValue(EdgeAt(y, half));
}

void AC_Static::OnSizeChanged(std::uint32_t size)
{
    PlaceEdges(size);
    const float scale = static_cast<float>(m_owner->size.value);
    scaleMatrix = Scaling(scale);
}

void AC_Static::OnRectangleChanged()
{
    // The edges follow the moved centre at the current size, and the translation follows the
    // centre.
    PlaceEdges(m_owner->size.value);
    const MediaRectangle& rectangle = m_owner->clockRectangle;
    translationMatrix = Translation(static_cast<float>(rectangle.centreX.value),
                                    static_cast<float>(rectangle.centreY.value), 0.0f);
}

// ---- the clock's time ------------------------------------------------------------------

const ClockTimeSource& CurrentClockTimeSource()
{
    return *InstalledClockTimeSource();
}

// The source is held by pointer, so it must outlive the scope; nested scopes restore correctly
// only when they end in reverse order.
ClockTimeSourceScope::ClockTimeSourceScope(const ClockTimeSource& source) : m_previous(InstalledClockTimeSource())
{
    InstalledClockTimeSource() = &source;
}

ClockTimeSourceScope::~ClockTimeSourceScope()
{
    InstalledClockTimeSource() = m_previous;
}

// ---- AC_ClockArrow -----------------------------------------------------------------

float AC_ClockArrow::AngleAt(const crt::LocalTimeOfDay& time) const
{
    const float minutes = static_cast<float>(time.minutes);
    if (m_hourHand)
        return (static_cast<float>(time.hours % 12) + minutes / 60.0f) * 30.0f;
    // Minute hand: 15 minutes 30 seconds gives (0.5 + 15) × 6 = 93 degrees.
    return (static_cast<float>(time.seconds) / 60.0f + minutes) * 6.0f;
}

void AC_ClockArrow::Apply(TransformNode& node)
{
    crt::LocalTimeOfDay time;
    // A failed read leaves the hand at 0 degrees.
    const float angle = CurrentClockTimeSource().Read(time) ? AngleAt(time) : 0.0f;
    node.world = node.local * TurnY(angle);
}
