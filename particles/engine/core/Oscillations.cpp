/*
 * Attach turns a parameter block into at most one routine on a new particle, using the scaled
 * frequency and amplitude. A harmonic block gets an IPR_Harmonic with a random start phase, a
 * noise block gets an IPR_Perlin with four times the amplitude, and any other kind adds nothing.
 * The two public entry points differ only in the base value: 1 - amplitude for multipliers, 0 for
 * pixel offsets.
 */
#include "particles/engine/core/Oscillations.h"

#include "particles/engine/core/FloatConstants.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "platform/crt/Random.h"

void OscillationParams::Attach(int index, InnerParticle& particle, float base) const
{
    const float f = frequency.Scaled();
    const float a = amplitude.Scaled();
    switch (kind.value) {
    case kHarmonic: {
        // The phase is a uniform draw over one full turn. A draw of 0.25 gives a quarter turn.
        const float phase = crt::RandomUnit() * floats::kTwoPi;
        // The harmonic applies itself once as it is made.
        particle.AddRoutine(ParticleRoutineHandle(new IPR_Harmonic(particle, index, a, phase, base, f)), false);
        break;
    }
    case kNoise:
        particle.AddRoutine(ParticleRoutineHandle(new IPR_Perlin(particle, index, 4.0f * a, base, f)), false);
        break;
    default:
        break;
    }
}

void OscillationParams::AttachOscillation(int index, InnerParticle& particle) const
{
    // The default amplitude of 100 x 0.005 = 0.5 gives a base of 0.5, so the multiplier swings
    // around 0.5.
    Attach(index, particle, 1.0f - amplitude.Scaled());
}

void OscillationParams::AttachVibration(int index, InnerParticle& particle) const
{
    Attach(index, particle, 0.0f);
}

void OscillationParams::AssignFrom(const OscillationParams& other)
{
    kind.SetChangedValue(other.kind.value, nullptr);
    frequency.SetChangedValue(other.frequency.value, nullptr);
    amplitude.SetChangedValue(other.amplitude.value, nullptr);
}

void ReadOscillationParams(ArchiveReader ar, OscillationParams& params)
{
    params.amplitude.SetChangedValue(ar.ReadDword(), nullptr);
    params.frequency.SetChangedValue(ar.ReadDword(), nullptr);
    params.kind.StoreValue(ar.ReadInt());
}

void WriteOscillationParams(ArchiveWriter ar, const OscillationParams& params)
{
    ar->WriteDword(params.amplitude.value);
    ar->WriteDword(params.frequency.value);
    ar->WriteLong(params.kind.value);
}
