/*
 * Writes the "light_params" object for the special 2D lights of a picture scene: flame,
 * underwater, matrix code, fake lake, water ring and glass ball. WriteLightParams offers the light
 * to each writer in turn. Each writer checks its class with dynamic_cast and returns false without
 * output when it does not match, so at most one object is written and a light of any other class
 * gets none. Flame and underwater lights hold a full image effect, which is written as a nested
 * object in the same shape the inspector uses for a scene object's effect.
 */
#include "tools/scene/SceneJsonLights.h"

#include "effects/FakeLake2D.h"
#include "effects/FlameLight.h"
#include "effects/GlassBallLight.h"
#include "effects/MatrixCodeLight.h"
#include "effects/UnderwaterLight.h"
#include "effects/WaterRingLight.h"
#include "platform/crt/Guid.h"
#include "render/scene/PictureScene.h"
#include "tools/scene/SceneJson.h"

namespace {

// ---- flame, underwater and matrix-code lights

// An embedded effect as the inspector prints a scene object's effect.
void WriteEmbeddedEffect(std::ostringstream& out, const char* name, const char* className,
                         const DS_FX_Constructor& effect)
{
    // The object opens with "class" because WriteImageEffectFields starts its output with a comma
    // and needs a member before it. The effect is already a DS_FX_Constructor, so the cast there
    // succeeds and the imageEffect fields are always written.
    out << "\"" << name << "\": {\"class\": \"" << className << "\"";
    WriteImageEffectFields(out, effect);
    out << "}";
}

bool WriteFlameLightParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* flame = dynamic_cast<const DS_FlameLight*>(&light);
    if (!flame)
        return false;
    const FlameHeatDistortion& haze = flame->haze;
    // The trailing ", " is needed because the embedded effect's output begins with a quoted name,
    // not with a comma.
    out << ", \"light_params\": {\"fireFlag\": " << flame->fireFlag.value << ", \"heatFlag\": " << flame->heatFlag.value
        << ", \"flameOffset\": " << flame->flameOffset.value << ", \"hazeBump\": " << JsonLink(haze.bumpLink)
        << ", \"hazeEffect\": " << JsonLink(haze.effectLink) << ", \"hazeSpeed\": " << haze.speed.value
        << ", \"hazeStrength\": " << haze.strength.value << ", \"hazeBumpScale\": " << haze.bumpScale.value << ", ";
    WriteEmbeddedEffect(out, "fire", "DS_FireFX", flame->fire);
    out << "}";
    return true;
}

bool WriteUnderwaterLightParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* underwater = dynamic_cast<const FakeUndervater*>(&light);
    if (!underwater)
        return false;
    // The underwater light has no scalar values of its own, so the embedded effect is the only
    // member.
    out << ", \"light_params\": {";
    WriteEmbeddedEffect(out, "underwater", "DS_UnderwaterFX", underwater->underwater);
    out << "}";
    return true;
}

bool WriteMatrixCodeLightParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* matrix = dynamic_cast<const DS_MatrixCodeLight*>(&light);
    if (!matrix)
        return false;
    // glyphImage is written through JsonLink like the other links, not as a plain value.
    out << ", \"light_params\": {\"cellSize\": " << matrix->cellSize.value << ", \"speed\": " << matrix->speed.value
        << ", \"highlightCount\": " << matrix->highlightCount.value << ", \"flicker\": " << matrix->flicker.value
        << ", \"tintMode\": " << matrix->tintMode.value << ", \"directionMode\": " << matrix->directionMode.value
        << ", \"glyphColour\": " << matrix->glyphColour.value
        << ", \"highlightColour\": " << matrix->highlightColour.value
        << ", \"transparency\": " << matrix->transparency.value << ", \"glyphs\": " << JsonLink(matrix->glyphImage)
        << "}";
    return true;
}

// ---- the lake, the water ring and the glass ball

bool WriteFakeLakeParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* lake = dynamic_cast<const FakeLake2D*>(&light);
    if (!lake)
        return false;
    // The lake's key uses the same key, keyName and keyFlag form as an image effect's key, with
    // keyFlag cast to int so it prints as a number.
    out << ", \"light_params\": {\"bumpRepeat\": " << lake->bumpRepeat.value << ", \"speed\": " << lake->speed.value
        << ", \"horizon\": " << lake->horizon.value << ", \"gradientLevel\": " << lake->gradientLevel.value
        << ", \"tintAlpha\": " << lake->tintAlpha.value << ", \"tintFade\": " << lake->tintFade.value
        << ", \"normalAmplitude\": " << lake->normalAmplitude.value << ", \"bandHeight\": " << lake->bandHeight.value
        << ", \"mirrorSizeExponent\": " << lake->mirrorSizeExponent.value
        << ", \"tintColour\": " << lake->tintColour.value << ", \"key\": \"" << crt::FormatGuid(lake->key.guid)
        << "\", \"keyName\": " << JsonString(lake->key.name) << ", \"keyFlag\": " << int(lake->key.flag) << "}";
    return true;
}

bool WriteWaterRingParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* ring = dynamic_cast<const DS_WaterRingLight*>(&light);
    if (!ring)
        return false;
    // The JSON names drop the Value suffix of the fields, e.g. timeStepValue is written as
    // timeStep.
    out << ", \"light_params\": {\"mode\": " << ring->mode.value << ", \"timeStep\": " << ring->timeStepValue.value
        << ", \"density\": " << ring->densityValue.value << ", \"resolution\": " << ring->resolutionValue.value
        << ", \"dropStrength\": " << ring->dropStrengthValue.value << ", \"damping\": " << ring->dampingValue.value
        << ", \"refractionDepth\": " << ring->refractionDepthValue.value << ", \"dropRate\": " << ring->dropRate.value
        << ", \"specularLevel\": " << ring->specularLevel.value
        << ", \"specularPower\": " << ring->specularPower.value << "}";
    return true;
}

bool WriteGlassBallParams(std::ostringstream& out, const DS_2D_Light& light)
{
    const auto* ball = dynamic_cast<const DS_GlassBallLight*>(&light);
    if (!ball)
        return false;
    // The two ball offsets are combined into one [x, y] array.
    out << ", \"light_params\": {\"overlayA\": " << JsonLink(ball->overlayALink)
        << ", \"overlayB\": " << JsonLink(ball->overlayBLink) << ", \"stand\": " << JsonLink(ball->standLink)
        << ", \"picture\": " << JsonLink(ball->pictureLink) << ", \"turnSpeed\": " << ball->turnSpeed.value
        << ", \"offset\": [" << ball->ballOffsetX.value << ", " << ball->ballOffsetY.value
        << "], \"ballSize\": " << ball->ballSize.value << ", \"lensStrength\": " << ball->lensStrength.value
        << ", \"overlayAOn\": " << ball->overlayAOn.value << ", \"overlayBOn\": " << ball->overlayBOn.value
        << ", \"standOn\": " << ball->standOn.value << ", \"backdropMode\": " << ball->backdropMode.value
        << ", \"turnMode\": " << ball->turnMode.value << ", \"gradientTop\": " << ball->gradientTop.value
        << ", \"gradientBottom\": " << ball->gradientBottom.value << "}";
    return true;
}

} // namespace

void WriteLightParams(std::ostringstream& out, const DS_2D_Light& light)
{
    // The plain light stores nothing of its own and has no branch.
    if (WriteFlameLightParams(out, light))
        return;
    // Each return stops the chain once a writer has matched; the order matters only for a light
    // that matches more than one class.
    if (WriteUnderwaterLightParams(out, light))
        return;
    if (WriteMatrixCodeLightParams(out, light))
        return;
    if (WriteFakeLakeParams(out, light))
        return;
    if (WriteWaterRingParams(out, light))
        return;
    // Last in the chain. Its false result for an unmatched light needs no handling, because
    // nothing was written in either case.
    WriteGlassBallParams(out, light);
}
