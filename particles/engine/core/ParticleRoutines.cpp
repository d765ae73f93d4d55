/*
 * Implements the step of each inner-particle routine, plus the small helpers those steps share.
 * Each Step gets the frame's dt and one particle, and reads or writes that particle's age slot,
 * position, velocity, force accumulator, colour, float values or multipliers. The lifetime and
 * path routines return false when the particle should end; the motion, colour, value and
 * oscillation routines always return true. The lifetime routines advance the age slot, and the
 * colour, increment and oscillation routines read the age through particle.Age(). Air resistance
 * and wind add to the force accumulator, and IPR_Kinematic reads it together with the
 * acceleration.
 */
#include "particles/engine/core/ParticleRoutines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objectmodel/ParamRecords.h"
#include "objectmodel/SplinePath.h"
#include "particles/engine/core/RoutineConditions.h"
#include "platform/crt/Random.h"

namespace {

float Speed(const UINTSclaleTo<float>* speed)
{
    // A null speed source gives 0, so ages measured as distance stand still instead of
    // dereferencing null.
    return speed ? speed->Scaled() : 0.0f;
}

// Multiplier 6 x float value 6 x the width: the sideways offset of the
// path routines.
float LateralOffset(const InnerParticle& p, const WidthSource* width)
{
    // A null width source gives an offset of 0. Otherwise the offset is the product: multiplier
    // 0.5, factor 2 and width 10 give 10 sideways.
    const float w = width ? static_cast<float>(width->value) : 0.0f;
    return p.multipliers[InnerParticle::kSidewaysMultiplier] * p.values[InnerParticle::kSidewaysFactor] * w;
}

// Interpolates each of the low three bytes on its own; the top byte of the result stays 0.
// Example: channel 0x00 to 0xFF at f 0.5 gives 127.5, which truncates to 0x7F.
COLORREF BlendColours(COLORREF c0, COLORREF c1, float f)
{
    COLORREF result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = static_cast<float>((c0 >> shift) & 0xFF);
        const float b = static_cast<float>((c1 >> shift) & 0xFF);
        const auto channel = static_cast<std::int32_t>(a + (b - a) * f); // truncated toward zero
        result |= (static_cast<COLORREF>(channel) & 0xFF) << shift;
    }
    return result;
}

} // namespace

COLORREF ColourListEntry(const ColorSequenceParams& colours, std::size_t index)
{
    const std::vector<COLORREF>& list = colours.colors.value;
    if (list.empty())
        return ColorSequenceParams::kFirstColor;
    // Indexes past the end read the last entry: a 3-entry list asked for index 5 returns entry 2.
    return list[std::min(index, list.size() - 1)];
}

// ---- lifetimes --------------------------------------------------------------------

bool IPR_ConstantAge::Step(float dt, InnerParticle& particle)
{
    // The age slot accumulates time, and the particle lives while age <= lifetime. With lifetime 2
    // and dt 0.5, the fourth step reaches 2.0 and still lives; the fifth ends it.
    particle.values[InnerParticle::kAge] += dt;
    return lifetime >= particle.values[InnerParticle::kAge];
}

float MainRoutineLifetime(const InnerParticle& particle)
{
    // Only main routines derived from IPR_ConstantAge count. A null main routine makes the
    // dynamic_cast yield null, which gives the 1.0 default.
    const auto* main = dynamic_cast<const IPR_ConstantAge*>(particle.MainRoutine().get());
    return main ? main->GetLifetime() : 1.0f;
}

bool IPR_ConstDistance::Step(float dt, InnerParticle& particle)
{
    // Here the age slot holds distance: speed times dt per step, compared against the limit.
    particle.values[InnerParticle::kAge] += Speed(speed) * dt;
    return lifetime >= particle.values[InnerParticle::kAge];
}

// The base lifetime is seeded with the path length at construction, but GetLifetime rereads the
// path on every call.
IPR_ConstPath::IPR_ConstPath(const SplinePath* path, const UINTSclaleTo<float>* speed)
    : IPR_ConstantAge(path ? path->length : 0.0f), path(path), speed(speed)
{
}

bool IPR_ConstPath::Step(float dt, InnerParticle& particle)
{
    particle.values[InnerParticle::kAge] += Speed(speed) * dt;
    // Compares against GetLifetime(), so the limit follows the path's length at each step.
    return GetLifetime() >= particle.values[InnerParticle::kAge];
}

float IPR_ConstPath::GetLifetime() const
{
    return path ? path->length : 0.0f;
}

// ---- path routines ----------------------------------------------------------------

IPR_PathTracker::IPR_PathTracker(const SplinePath& path, const UINTSclaleTo<float>* speed, const WidthSource* width,
                                 float jitter)
    : IPR_ConstantAge(path.length), width(width), cursor(NewPathCursor(path)), speed(speed),
      speedFactor(2.0f - (crt::RandomUnit() * (1.0f - jitter) + jitter))
{
}

bool IPR_PathTracker::Step(float dt, InnerParticle& particle)
{
    // The distance for this step is scaled by the per-particle factor. Example: jitter 0.5 and
    // draw 0.4 give 2 - (0.2 + 0.5) = 1.3.
    const float d = speedFactor * dt * Speed(speed);
    particle.values[InnerParticle::kAge] += d;
    // Without a cursor the particle ends, though its age was still advanced.
    if (!cursor)
        return false;
    // The particle lives only as long as the cursor's advance returns true.
    return cursor->AdvanceWithOffset(d, LateralOffset(particle, width), particle.position, particle.velocity);
}

float IPR_PathTracker::GetLifetime() const
{
    if (!cursor || !cursor->Samples())
        return 0.0f;
    const PathSampleList& samples = *cursor->Samples();
    // Uses the cumulative distance of the second-to-last sample: with 5 samples it reads
    // samples[3].
    return samples.size() < 2 ? 0.0f : samples[samples.size() - 2].cumulative;
}

bool IPR_PathPoint::Step(float, InnerParticle& particle)
{
    if (!path)
        return false;
    // The age is taken as a distance along the shared cursor. pathPointIndex is updated only when
    // the seek lands inside the path.
    const bool inside = path->SeekDistance(particle.values[InnerParticle::kAge], LateralOffset(particle, width),
                                           particle.position, particle.velocity);
    if (inside)
        particle.pathPointIndex = path->segment;
    return inside;
}

bool IPR_IndexedPathPoint::Step(float, InnerParticle& particle)
{
    if (!path)
        return false;
    // Reads the stored pathPointIndex, not the age, so the particle stays on the sample that index
    // names.
    return PathSampleAt(*path, LateralOffset(particle, width), particle.pathPointIndex, particle.position,
                        particle.velocity);
}

// ---- motion -----------------------------------------------------------------------

bool IPR_Kinematic::Step(float dt, InnerParticle& p)
{
    const math::Vec3 a = p.acceleration + p.force;
    // Constant-acceleration step: the position uses the velocity from before this step. Example: v
    // 0, a (0,10,0), dt 0.1 move it 0.05 and leave v at 1.
    p.position += p.velocity * dt + a * (0.5f * dt * dt);
    p.velocity += a * dt;
    return true;
}

bool IPR_AirResist::Step(float, InnerParticle& p)
{
    // Drag proportional to velocity, acting through the force accumulator that IPR_Kinematic
    // reads.
    p.force -= p.velocity * k;
    return true;
}

bool IPR_Wind::Step(float, InnerParticle& p)
{
    // Pulls the velocity toward the wind's velocity; a particle already moving with the wind gets
    // no push.
    p.force += (wind - p.velocity) * strength;
    return true;
}

// ---- colour -----------------------------------------------------------------------

IPR_Color::IPR_Color(const ColorSequenceParams* colours) : colours(colours), randomFraction(crt::RandomUnit()) {}

bool IPR_Color::Step(float, InnerParticle& particle)
{
    // Without a colour list the particle's colour is left unchanged.
    if (!colours)
        return true;
    const std::vector<COLORREF>& list = colours->colors.value;
    if (colours->colorMode.value == 0) {
        particle.colour = ColourListEntry(*colours, 0);
        return true;
    }
    // The random fraction is drawn once per routine, so a random-pick particle keeps one fraction
    // for its whole life.
    float f = randomFraction;
    if (colours->randomPick.value == 0) {
        const float lifetime = MainRoutineLifetime(particle);
        f = lifetime > 0.0f ? particle.Age() / lifetime : 0.0f;
    }
    // std::clamp does not remove NaN, so NaN is mapped to 0 first.
    f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    if (colours->colorMode.value == 1) {
        particle.colour = BlendColours(ColourListEntry(*colours, 0), ColourListEntry(*colours, 1), f);
        return true;
    }
    const float last = list.empty() ? 0.0f : static_cast<float>(list.size() - 1);
    // Example: 5 entries and f 0.625 give 4 x 0.625 = 2.5, which rounds to entry 2.
    const float index = std::nearbyint(last * f); // the default rounding: halves to even
    particle.colour = ColourListEntry(*colours, static_cast<std::size_t>(std::clamp(index, 0.0f, last)));
    return true;
}

// ---- float values and multipliers -------------------------------------------------

IPR_Increment::IPR_Increment(float amount, float duration, float startAge)
    : FloatParamRoutine(InnerParticle::kOpacityValue), lastAge(startAge), remaining(std::fabs(amount)),
      rate(duration != 0.0f ? amount / duration : std::copysign(std::numeric_limits<float>::infinity(), amount))
{
}

bool IPR_Increment::Step(float, InnerParticle& particle)
{
    const float age = particle.Age();
    // The negated tests also skip a NaN remaining. Repeated steps at the same age add nothing,
    // because the age must pass lastAge.
    if (!(remaining > 0.0f) || !(age > lastAge))
        return true;
    // Example: amount 1 and duration 2 give rate 0.5. Age 0 to 1 adds 0.5. A later jump to age 4
    // gives c 1.5 but adds only the remaining 0.5. Duration 0 makes c infinite, so the first step
    // adds the whole amount.
    const float c = std::fabs(rate * (age - lastAge));
    lastAge = age;
    particle.values[InnerParticle::kOpacityValue] += std::copysign(std::min(remaining, c), rate);
    remaining -= c;
    return true;
}

bool IPR_IncrementM::Step(float, InnerParticle& particle)
{
    const float age = particle.Age();
    float v = from;
    // Example: from 1 to 3 over ages 2..4 gives 2 at age 3. The value is multiplied into the
    // multiplier, not assigned.
    if (age > rampEnd)
        v = to;
    else if (age > rampStart)
        v = from + (to - from) * (age - rampStart) / (rampEnd - rampStart);
    particle.multipliers[InnerParticle::kSidewaysMultiplier] *= v;
    return true;
}

IPR_Harmonic::IPR_Harmonic(InnerParticle& particle, int index, float amplitude, float phase, float offset,
                           float frequency)
    : OscilationRoutine(index, phase, offset), frequency(frequency), amplitude(amplitude)
{
    // The constructor applies the factor once, so the multiplier is shaped before the first
    // regular step.
    Step(0.0f, particle);
}

bool IPR_Harmonic::Step(float, InnerParticle& particle)
{
    if (HasIndex())
        particle.multipliers[index] *= std::cos(particle.Age() * frequency + phase) * amplitude + offset;
    return true;
}

IPR_Perlin::IPR_Perlin(InnerParticle& particle, int index, float amplitude, float offset, float frequency)
    : OscilationRoutine(index, 0.0f, offset)
{
    const std::int32_t draw = crt::rand() % 32767;
    noise = MakeSafePtr<PerlinNoiseParams>();
    noise->persistence = 0.5;
    noise->frequency = frequency;
    // Step multiplies the noise sample by this stored amplitude.
    noise->amplitude = amplitude * 0.5f;
    noise->octaves = 3;
    noise->seed = draw * draw + 2;
    Step(0.0f, particle);
}

bool IPR_Perlin::Step(float dt, InnerParticle& particle)
{
    // The inherited phase starts at 0 and serves as the noise clock; the construction step with dt
    // 0 samples at 0.
    phase += dt;
    const auto n = static_cast<float>(PerlinNoise2D(*noise, phase, 0.0) * noise->amplitude);
    if (HasIndex())
        particle.multipliers[index] *= n + offset;
    return true;
}

// ---- interaction ------------------------------------------------------------------

bool IPR_InteractionRoutine::Step(float dt, InnerParticle& particle)
{
    // With a missing condition or action the particle keeps living; the condition is tested only
    // when both are present.
    if (!condition || !action || !condition->Test(dt, particle))
        return true;
    ParticleHandle out;
    // A fresh out handle is made on each step where the condition holds.
    out.NewEmptySafePtrBlock();
    return action->Apply(particle, out);
}

void IPR_InteractionRoutine::SetCondition(RoutineCondition* newCondition)
{
    condition.MakeSafePtrBlock(newCondition);
}

void IPR_InteractionRoutine::SetAction(RoutineAction* newAction)
{
    action.MakeSafePtrBlock(newAction);
}
