// The inspector's fields of image effects: what every effect shares (key,
// link, mode, clock and scale values, region, extra int, whether the
// document holds the mask kept under the key) and the class's own stored
// values by name, as the reader left them.

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "effects/DayNightHeatFX.h"
#include "effects/FireFX.h"
#include "effects/PatternBrush.h"
#include "effects/WaterMoveFX.h"
#include "effects/WavesLightFX.h"
#include "platform/crt/Guid.h"
#include "render/resources/DocResManager.h"
#include "tests/support/DocumentSummaryClasses.h"
#include "tools/scene/SceneJson.h"
#include "tools/scene/SceneJsonDistortionEffects.h"

namespace {

// Same default stream formatting as the distortion writer's Text, so both parts of a values list
// print numbers the same way.
template <class T>
std::string Number(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Whether the current document's manager keeps a picture under `key` (the
// inspector has no device: the entry stands for the stored picture).
bool DocumentHoldsMask(const GuidNameKey& key)
{
    // g_DocResManagerTls may be null; dynamic_cast of a null pointer yields null, so with no
    // manager both tests fail and the mask reads false. A played document is checked in its live
    // texture map, an inspected one in its recorded map.
    const DS_DocResManagerBase* manager = g_DocResManagerTls;
    if (const auto* played = dynamic_cast<const DS_DocResManager*>(manager))
        return played->GuidTextures().contains(key);
    if (const auto* inspected = dynamic_cast<const InspectionResManager*>(manager))
        return inspected->record.guidTextures.contains(key);
    return false;
}

// The own values of the fire, day-to-night and heat-shimmer effects.
void AddFireHeatValues(EffectValues& values, const DS_FX_Constructor& fx)
{
    // Each match assigns, replacing anything OwnValues built before calling this; with no match
    // values is left as it was.
    if (const auto* fire = dynamic_cast<const DS_FireFX*>(&fx)) {
        values = {{"colour1", Number(fire->colour1.value)},      {"colour2", Number(fire->colour2.value)},
                  {"spareInt", Number(fire->spareInt.value)},    {"pattern", JsonLink(fire->patternLink)},
                  {"noise", JsonLink(fire->noiseLink)},          {"density", Number(fire->density.value)},
                  {"brightness", Number(fire->brightness.value)}, {"patternWidth", Number(fire->patternWidth.value)}};
    } else if (const auto* night = dynamic_cast<const DS_DayToNight*>(&fx)) {
        const SmartColorHSB& soft = night->softLightColour;
        // The soft-light colour is flattened to a [hue, saturation, brightness] array.
        values = {{"multiplyColour", Number(night->multiplyColour.value)},
                  {"softLight", "[" + Number(soft.hue.value) + ", " + Number(soft.saturation.value) + ", " +
                                    Number(soft.brightness.value) + "]"},
                  {"desaturation", Number(night->desaturation.value)}};
    } else if (const auto* heat = dynamic_cast<const DS_HeatDistortion*>(&fx)) {
        values = {{"shimmerSpeed", Number(heat->shimmerSpeed.value)},
                  {"strength", Number(heat->strength.value)},
                  {"bumpScale", Number(heat->bumpScale.value)}};
    }
}

// The class's own values, by the class.
EffectValues OwnValues(const DS_FX_Constructor& fx)
{
    EffectValues values;
    // Distortion effects are complete after this call, so they skip the chain below and the fire
    // and heat check.
    if (AddDistortionEffectValues(fx, values))
        return values;
    if (const auto* pattern = dynamic_cast<const DS_PatternBrush*>(&fx)) {
        values = {{"pattern", JsonLink(pattern->patternLink)},      {"flipY", Number(pattern->flipY.value)},
                  {"flipX", Number(pattern->flipX.value)},      {"angle", Number(pattern->angle.value)},
                  {"tileSize", Number(pattern->tileSize.value)}, {"offsetX", Number(pattern->offsetX.value)},
                  {"offsetY", Number(pattern->offsetY.value)}};
    } else if (const auto* copy = dynamic_cast<const DS_BackgroundCopy*>(&fx)) {
        const MediaRectangle& r = copy->rectangle;
        // Six entries in the order left, right, top, bottom, centreX, centreY; a reader must index
        // them in this order.
        values = {{"rectangle", "[" + Number(r.left.value) + ", " + Number(r.right.value) + ", " + Number(r.top.value) +
                                    ", " + Number(r.bottom.value) + ", " + Number(r.centreX.value) + ", " +
                                    Number(r.centreY.value) + "]"},
                  {"flagY", Number(copy->flagY.value)},
                  {"flagX", Number(copy->flagX.value)}};
    } else if (const auto* waves = dynamic_cast<const DS_WavesFX*>(&fx)) {
        values = {{"amplitude", Number(waves->amplitude.value)}, {"wavelength", Number(waves->wavelength.value)},
                  {"angle", Number(waves->angle.value)},         {"reverse", Number(waves->reverse.value)}};
    } else if (const auto* light = dynamic_cast<const DS_LightFX*>(&fx)) {
        values = {{"strength", Number(light->strength.value)}, {"flickerMode", Number(light->flickerMode.value)}};
    } else if (const auto* light2 = dynamic_cast<const DS_LightFX_II*>(&fx)) {
        values = {{"strength", Number(light2->strength.value)},
                  {"flickerMode", Number(light2->flickerMode.value)},
                  {"blendMode", Number(light2->blendMode.value)},
                  {"colour", Number(light2->colour.value)}};
    } else if (const auto* underwater = dynamic_cast<const DS_UnderwaterFX*>(&fx)) {
        values = {{"amplitude", Number(underwater->amplitude.value)},
                  {"wavelength", Number(underwater->wavelength.value)}};
    } else if (const auto* water = dynamic_cast<const DS_WaterFX*>(&fx)) {
        values = {{"shape", Number(water->shape.value)},         {"bumpRadius", Number(water->bumpRadius.value)},
                  {"drift2", Number(water->drift2.value)},       {"drift1", Number(water->drift1.value)},
                  {"angle", Number(water->angle.value)},         {"shadows", Number(water->shadows.value)},
                  {"lightHeight", Number(water->lightHeight.value)}, {"colour", Number(water->colour.value)},
                  {"bump", JsonLink(water->bumpLink)}};
    } else if (const auto* move = dynamic_cast<const DS_MoveFX*>(&fx)) {
        // Checked before the generic DS_DirectionBased branch. A move effect is also
        // direction-based (it is passed to AddDirectionValues), so with the order reversed it
        // would lose kind and secondMagnitude.
        values = {{"kind", Number(move->kind.value)}, {"secondMagnitude", Number(move->secondMagnitude.value)}};
        AddDirectionValues(values, *move);
    } else if (const auto* direction = dynamic_cast<const DS_DirectionBased*>(&fx)) {
        AddDirectionValues(values, *direction);
    }
    // Runs after the chain whatever matched. The fire, day-to-night and heat classes are not
    // tested above, so they reach this call with values empty unless a branch above also matched.
    AddFireHeatValues(values, fx);
    return values;
}

} // namespace

void WriteImageEffectFields(std::ostringstream& out, const DS_IOF_Item& item)
{
    // Anything that is not an image effect writes nothing, and the caller's object stays
    // unchanged.
    const auto* fx = dynamic_cast<const DS_FX_Constructor*>(&item);
    if (!fx)
        return;
    // The output opens with a comma, so the caller must already have written at least one member
    // of the enclosing object. keyFlag goes through int() so it prints as a number even if it is
    // stored in a character-sized type.
    out << ", \"imageEffect\": {\"key\": \"" << crt::FormatGuid(fx->key.guid) << "\", \"keyName\": "
        << JsonString(fx->key.name) << ", \"keyFlag\": " << int(fx->key.flag) << ", \"effect\": " << JsonLink(fx->effectLink)
        << ", \"mode\": " << fx->mode.value << ", \"speed\": " << fx->speed.value << ", \"scale\": " << fx->scale.value
        << ", \"phaseOffset\": " << fx->phaseOffset.value << ", \"region\": [";
    // Corners are written as nested [x, y, z] arrays; an empty region gives "region": [].
    for (std::size_t i = 0; i < fx->region.corners.size(); ++i) {
        const math::Vec3& c = fx->region.corners[i].value;
        out << (i ? ", " : "") << "[" << c.x << ", " << c.y << ", " << c.z << "]";
    }
    out << "], \"extraInt\": " << fx->extraInt.value << ", \"mask\": " << (DocumentHoldsMask(fx->key) ? "true" : "false")
        << ", \"values\": {";
    bool first = true;
    // Names are written unescaped and values raw, so this relies on OwnValues to supply JSON-ready
    // text. The first flag puts commas only between pairs, and with no values the output is
    // "values": {}.
    for (const auto& [name, value] : OwnValues(*fx)) {
        out << (first ? "" : ", ") << "\"" << name << "\": " << value;
        first = false;
    }
    // Closes both the values object and the imageEffect object.
    out << "}}";
}
