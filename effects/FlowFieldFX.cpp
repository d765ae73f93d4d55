/*
 * Drives three flow-field effects: a straight flow along a direction, a radial flow from a centre,
 * and a vortex around it. Each Apply checks ReadyToApply, then sets the common inputs, its own
 * inputs and a "Shift" taken from the phase before drawing with its technique. ReadBody and Save
 * keep each effect's fields in one order, followed by the direction or centre base level.
 */
#include "effects/FlowFieldFX.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"

namespace {

constexpr float kFlowSpeedFactor = 0.1f;
// Radial-flow records from this version on carry the outward flag.
constexpr std::int32_t kFirstRadialFlowVersionWithFlag = 2;
// Only this reverse value turns the vortex the other way.
constexpr std::int32_t kReversedVortex = 1;

} // namespace

float FlowCycle(double phase)
{
    // The phase divided by 2π goes through FractionOf: phase 7.0 gives a quotient of about 1.114.
    return FractionOf(phase / static_cast<double>(floats::kTwoPi));
}

// ---- DS_VarrowLinear

DS_VarrowLinear::DS_VarrowLinear()
{
    SetSpeed(kFlowSpeedFactor, 1);
    magnitude.Rescale(0.002f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_VarrowLinear::Clone() const
{
    return std::make_unique<DS_VarrowLinear>(*this);
}

void DS_VarrowLinear::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    SetCommonParams(host);
    const float m = magnitude.Scaled();
    // The direction is scaled by the magnitude: direction (1, 0) and magnitude 0.1 give (0.1, 0).
    const float field[2] = {direction.x * m, direction.y * m};
    effect->SetFloatArray("Direction", field, 2);
    effect->SetFloat("Shift", FlowCycle(ExactPhase()));
    DrawWithTechnique(host);
}

void DS_VarrowLinear::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The version is not used: the record holds only the direction level.
    DS_DirectionBased::Load(ar, *this);
}

void DS_VarrowLinear::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    SaveDirectionLevel(ar);
}

// ---- DS_VarrowRadial

DS_VarrowRadial::DS_VarrowRadial()
{
    SetSpeed(kFlowSpeedFactor, 1);
}

std::unique_ptr<DS_FX_Constructor> DS_VarrowRadial::Clone() const
{
    return std::make_unique<DS_VarrowRadial>(*this);
}

void DS_VarrowRadial::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    SetCommonParams(host);
    SetCentreInput();
    const float a = amplitude.Scaled();
    // The outward flag picks the component that carries the amplitude: set gives (a, 0), clear
    // gives (0, a).
    const float parts[2] = {outwardFlag.value != 0 ? a : 0.0f, outwardFlag.value != 0 ? 0.0f : a};
    effect->SetFloatArray("Amplitude", parts, 2);
    effect->SetFloat("Shift", FlowCycle(ExactPhase()));
    DrawWithTechnique(host);
}

void DS_VarrowRadial::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadChangedParamValue(ar, amplitude);
    // Version 1 records have no flag, so it is cleared and the amplitude goes to the second
    // component.
    if (version >= kFirstRadialFlowVersionWithFlag)
        ReadParamValue(ar, outwardFlag);
    else
        outwardFlag.SetValue(0, nullptr);
    DS_CentralBased::Load(ar, *this);
}

void DS_VarrowRadial::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, amplitude);
    WriteParamValue(ar, outwardFlag);
    SaveCentralLevel(ar);
}

// ---- DS_VarrowVortical

DS_VarrowVortical::DS_VarrowVortical()
{
    SetSpeed(kFlowSpeedFactor, 1);
}

std::unique_ptr<DS_FX_Constructor> DS_VarrowVortical::Clone() const
{
    return std::make_unique<DS_VarrowVortical>(*this);
}

void DS_VarrowVortical::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    SetCommonParams(host);
    SetCentreInput();
    // Degrees become radians, so 90 gives π/2. The two matrices rotate by the same angle in
    // opposite senses.
    const float turn = static_cast<float>(ellipseAngle.value) * floats::kDegreesToRadians;
    math::Matrix forward, back;
    math::MatrixRotationZ(&forward, turn);
    math::MatrixRotationZ(&back, -turn);
    effect->SetMatrix("r_matrix2", forward);
    effect->SetMatrix("r_matrix3", back);
    effect->SetFloat("ElipsDeform", ellipseDeform.Scaled());
    const float a = amplitude.Scaled();
    // Only reverse 1 negates the amplitude; any other value, 2 included, keeps it as it is.
    effect->SetFloat("Amplitude", reverse.value == kReversedVortex ? -a : a);
    effect->SetFloat("Shift", FlowCycle(ExactPhase()));
    DrawWithTechnique(host);
}

void DS_VarrowVortical::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The version is not used. The order matches Save, with the centre level last.
    ReadChangedParamValue(ar, ellipseDeform);
    ReadParamValue(ar, ellipseAngle);
    ReadParamValue(ar, reverse);
    ReadChangedParamValue(ar, amplitude);
    DS_CentralBased::Load(ar, *this);
}

void DS_VarrowVortical::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, ellipseDeform);
    WriteParamValue(ar, ellipseAngle);
    WriteParamValue(ar, reverse);
    WriteParamValue(ar, amplitude);
    SaveCentralLevel(ar);
}
