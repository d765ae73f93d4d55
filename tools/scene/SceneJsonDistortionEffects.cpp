/*
 * Turns a distortion effect's own stored values into name/text pairs for the scene inspector's
 * JSON. AddDistortionEffectValues tries three groups in turn (centre-based, line-based, then
 * direction-based) and stops at the first group where a dynamic_cast matches; within a group the
 * first matching class wins. A matched class's own list is assigned, replacing whatever values
 * held; the linear arrow is the one branch that only appends. The shared centre, line angle or
 * direction values are then appended after the class's own ones. WriteImageEffectFields inserts
 * every text into the JSON unquoted, so each must already read as a JSON number, array or link.
 */
#include "tools/scene/SceneJsonDistortionEffects.h"

#include <sstream>

#include "effects/CentreDistortionFX.h"
#include "effects/FlowFieldFX.h"
#include "effects/LineDistortionFX.h"
#include "effects/WaterfallCloudFX.h"
#include "tools/scene/SceneJson.h"

namespace {

// Formats with a default ostringstream, so floating values keep six significant digits:
// 0.123456789 becomes "0.123457" and 2.0 becomes "2".
template <class T>
std::string Text(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

void AddCentre(EffectValues& values, const DS_CentralBased& fx)
{
    // The centre becomes a three-element JSON array, e.g. x 1.5, y 0, z -2 gives "[1.5, 0, -2]".
    const math::Vec3& c = fx.centre.value;
    values.emplace_back("centre", "[" + Text(c.x) + ", " + Text(c.y) + ", " + Text(c.z) + "]");
}

void AddLine(EffectValues& values, const DS_LineBased& fx)
{
    // The line angle is appended first and the centre after it, so line effects list lineAngle
    // before centre.
    values.emplace_back("lineAngle", Text(fx.lineDirection.value));
    AddCentre(values, fx);
}

bool AddCentreClass(const DS_FX_Constructor& fx, EffectValues& values)
{
    // The casts run in this order and the first match is used, so an object that matches several
    // of these classes is reported only as the earliest one.
    if (const auto* expand = dynamic_cast<const DS_ExpandFX*>(&fx)) {
        values = {{"outward", Text(expand->outward.value)},
                  {"inward", Text(expand->inward.value)},
                  {"kind", Text(expand->kind.value)}};
        AddCentre(values, *expand);
    } else if (const auto* wave = dynamic_cast<const DS_RadialWaveFX*>(&fx)) {
        values = {{"amplitude", Text(wave->amplitude.value)},
                  {"wavelength", Text(wave->wavelength.value)},
                  {"width", Text(wave->width.value)},
                  {"outward", Text(wave->outwardFlag.value)}};
        AddCentre(values, *wave);
    } else if (const auto* rotation = dynamic_cast<const DS_RotationFX*>(&fx)) {
        values = {{"aspect", Text(rotation->aspect.value)},
                  {"tilt", Text(rotation->tilt.value)},
                  {"reverse", Text(rotation->reverse.value)}};
        AddCentre(values, *rotation);
    } else if (const auto* bend = dynamic_cast<const DS_BendFX*>(&fx)) {
        values = {{"amplitudeA", Text(bend->amplitudeA.value)},
                  {"amplitudeB", Text(bend->amplitudeB.value)},
                  {"bend", Text(bend->bend.value)},
                  {"kind", Text(bend->kind.value)}};
        AddCentre(values, *bend);
    } else if (const auto* radial = dynamic_cast<const DS_VarrowRadial*>(&fx)) {
        values = {{"amplitude", Text(radial->amplitude.value)}, {"outward", Text(radial->outwardFlag.value)}};
        AddCentre(values, *radial);
    } else if (const auto* vortex = dynamic_cast<const DS_VarrowVortical*>(&fx)) {
        values = {{"ellipseDeform", Text(vortex->ellipseDeform.value)},
                  {"ellipseAngle", Text(vortex->ellipseAngle.value)},
                  {"reverse", Text(vortex->reverse.value)},
                  {"amplitude", Text(vortex->amplitude.value)}};
        AddCentre(values, *vortex);
    } else {
        // No centre class matched, so values is left untouched and the caller can try the next
        // group.
        return false;
    }
    return true;
}

bool AddLineClass(const DS_FX_Constructor& fx, EffectValues& values)
{
    if (const auto* perspective = dynamic_cast<const DS_PerspectiveFX*>(&fx)) {
        values = {{"amplitudeA", Text(perspective->amplitudeA.value)},
                  {"amplitudeB", Text(perspective->amplitudeB.value)},
                  {"depth", Text(perspective->depth.value)},
                  {"kind", Text(perspective->kind.value)}};
        // The line effect's own values come first, then lineAngle and centre from AddLine.
        AddLine(values, *perspective);
    } else if (const auto* stretch = dynamic_cast<const DS_StretchFX*>(&fx)) {
        values = {{"kind", Text(stretch->kind.value)},
                  {"amplitudeA", Text(stretch->amplitudeA.value)},
                  {"amplitudeB", Text(stretch->amplitudeB.value)}};
        AddLine(values, *stretch);
    } else {
        return false;
    }
    return true;
}

bool AddDirectionClass(const DS_FX_Constructor& fx, EffectValues& values)
{
    if (const auto* waterfall = dynamic_cast<const DS_WaterfallFX*>(&fx)) {
        values = {{"translucency", Text(waterfall->translucency.value)},
                  {"layerCount", Text(waterfall->layerCount.value)},
                  {"noiseAmplitude", Text(waterfall->noiseAmplitude.value)},
                  {"spare", Text(waterfall->spare.value)},
                  {"threshold", Text(waterfall->threshold.value)},
                  {"noise", JsonLink(waterfall->noiseLink)},
                  {"baseColour", Text(waterfall->baseColour.value)},
                  {"hidden", Text(waterfall->hidden.value)}};
        // Magnitude and angle follow the class's own values, after the noise link that JsonLink
        // wrote.
        AddDirectionValues(values, *waterfall);
    } else if (const auto* cloud = dynamic_cast<const DS_CloudFX*>(&fx)) {
        const CloudPerspective& p = cloud->perspective;
        values = {{"colour1", Text(cloud->colour1.value)},
                  {"colour2", Text(cloud->colour2.value)},
                  {"cloud", JsonLink(cloud->cloudLink)},
                  {"second", JsonLink(cloud->secondLink)},
                  {"threshold", Text(cloud->threshold.value)},
                  {"density", Text(cloud->density.value)},
                  {"horizon", Text(p.horizon.value)},
                  {"height", Text(p.height.value)},
                  {"shift", Text(p.shift.value)},
                  {"flip", Text(p.flip.value)},
                  {"spare1", Text(p.spare1.value)},
                  {"spare2", Text(p.spare2.value)}};
        AddDirectionValues(values, *cloud);
    } else if (const auto* linear = dynamic_cast<const DS_VarrowLinear*>(&fx)) {
        // The linear arrow has no values of its own, so only magnitude and angle are appended,
        // after whatever values already held.
        AddDirectionValues(values, *linear);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Used by the direction group here and by the move and generic direction branches of the
// image-effect writer; it only appends and never clears.
void AddDirectionValues(EffectValues& values, const DS_DirectionBased& fx)
{
    values.emplace_back("magnitude", Text(fx.magnitude.value));
    values.emplace_back("angle", Text(fx.angle.value));
}

bool AddDistortionEffectValues(const DS_FX_Constructor& fx, EffectValues& values)
{
    // The || chain short-circuits: a later group is tried only when every earlier one returned
    // false, and an overall false leaves values as it was.
    return AddCentreClass(fx, values) || AddLineClass(fx, values) || AddDirectionClass(fx, values);
}
