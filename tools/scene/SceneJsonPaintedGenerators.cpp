/*
 * Writes the "params" object of the painted particle generators (air brushes with dabs, aurora,
 * animated font, plant and path) into the scene JSON. WritePaintedGeneratorParams tries the
 * classes in a fixed order, uses the first dynamic_cast that matches, and otherwise returns false
 * with no output. The brush-like writers emit their own fields, then ", " and WriteDabs, which
 * adds brush_size and the dab list. Every writer's output starts with a comma, so the caller must
 * already be inside an object.
 */
#include "tools/scene/SceneJsonPaintedGenerators.h"

#include "particles/generators/AirBrush.h"
#include "particles/generators/AnimatedFont.h"
#include "particles/generators/Aurora.h"
#include "particles/generators/Bling.h"
#include "particles/generators/PathGenerator.h"
#include "particles/generators/SingleRect.h"
#include "tools/scene/SceneJson.h"

namespace {

void WriteDabs(std::ostringstream& out, const DS_AirBrush& brush)
{
    // Starts without a comma, so each caller writes the separating ", " before calling it. Custom
    // brush, bling, twinkling stars and aurora are all passed in here as a DS_AirBrush.
    out << "\"brush_size\": " << brush.brushSize.value << ", \"dabs\": [";
    bool first = true;
    for (const GenParticle& dab : brush.dabs) {
        // Each dab becomes {"position": point, "channels": [...]}; e.g. two channels 0.5 and 1
        // print as [0.5, 1], and no dabs gives "dabs": [].
        out << (first ? "" : ", ") << "{\"position\": " << JsonPoint(dab.position) << ", \"channels\": [";
        for (std::size_t k = 0; k < dab.channels.size(); ++k)
            out << (k ? ", " : "") << dab.channels[k];
        out << "]}";
        first = false;
    }
    out << "]";
}

void WriteCustomBrush(std::ostringstream& out, const DS_CustomAirBrush& brush)
{
    out << ", \"params\": {\"image\": " << JsonLink(brush.image) << ", \"frame_speed\": " << brush.frameSpeed.value
        << ", ";
    WriteDabs(out, brush);
    out << "}";
}

void WriteBling(std::ostringstream& out, const DS_Bling& bling)
{
    out << ", \"params\": {\"life_speed\": " << bling.lifeSpeed.value << ", \"grow_time\": " << bling.growTime.value
        << ", \"shrink_time\": " << bling.shrinkTime.value << ", \"spin_speed\": " << bling.spinSpeed.value
        << ", \"size_floor\": " << bling.sizeFloor.value << ", ";
    WriteDabs(out, bling);
    out << "}";
}

void WriteTwinklingStars(std::ostringstream& out, const DS_TwinklingStars& stars)
{
    out << ", \"params\": {\"twinkle_speed\": " << stars.twinkleSpeed.value << ", ";
    WriteDabs(out, stars);
    out << "}";
}

void WriteAurora(std::ostringstream& out, const DS_Aurora& aurora)
{
    out << ", \"params\": {\"band_height\": " << aurora.bandHeight.value << ", \"waves\": [";
    // Each wave becomes an object with speed, amplitude and length, in the order of the waves
    // array; no waves gives "waves": [].
    for (std::size_t i = 0; i < aurora.waves.size(); ++i)
        out << (i ? ", " : "") << "{\"speed\": " << aurora.waves[i].speed.value
            << ", \"amplitude\": " << aurora.waves[i].amplitude.value << ", \"length\": " << aurora.waves[i].length.value
            << "}";
    out << "], \"sway_direction\": " << aurora.swayDirection.value << ", ";
    WriteDabs(out, aurora);
    out << "}";
}

void WriteFont(std::ostringstream& out, const DS_AnimatedFont& font)
{
    // settings packs the three settings and signedSetting into one four-element array; characters
    // is only the size of the character table, not its contents.
    out << ", \"params\": {\"text\": " << JsonString(font.text.value) << ", \"frame_speed\": " << font.frameSpeed.value
        << ", \"scale\": " << font.scale.value << ", \"settings\": [" << font.settings[0].value << ", "
        << font.settings[1].value << ", " << font.settings[2].value << ", " << font.signedSetting.value
        << "], \"characters\": " << font.characterTable.size() << ", \"glyph_images\": [";
    for (std::size_t i = 0; i < font.glyphImages.size(); ++i)
        out << (i ? ", " : "") << JsonLink(font.glyphImages[i]);
    out << "], \"position\": " << JsonPoint(font.position.value) << "}";
}

void WritePlant(std::ostringstream& out, const DS_Plant& plant)
{
    out << ", \"params\": {\"sway_speed\": " << plant.swaySpeed.value << ", \"frequency\": " << plant.frequency.value
        << ", \"w_magnitude\": " << plant.wMagnitude.value << ", \"b_magnitude\": " << plant.bMagnitude.value
        << ", \"rect\": [";
    // The plant's rectangle corners become an array of points, followed by its position.
    for (std::size_t i = 0; i < plant.rect.corners.size(); ++i)
        out << (i ? ", " : "") << JsonPoint(plant.rect.corners[i].value);
    out << "], \"position\": " << JsonPoint(plant.position.value) << "}";
}

void WritePath(std::ostringstream& out, const DS_PathGenerator& generator)
{
    out << ", \"params\": {\"path\": [";
    bool first = true;
    for (const auto& point : generator.path.points) {
        // A null point is written as a default Vec3 instead of being skipped, so the array keeps
        // one entry per stored point and stays aligned with the path.
        out << (first ? "" : ", ") << JsonPoint(point ? point->Position() : math::Vec3{});
        first = false;
    }
    out << "]}";
}

} // namespace

bool WritePaintedGeneratorParams(std::ostringstream& out, const DS_IOF_Item& item)
{
    // Only the first matching cast runs, so the order decides which writer handles an object that
    // matches several of these classes.
    if (const auto* custom = dynamic_cast<const DS_CustomAirBrush*>(&item))
        WriteCustomBrush(out, *custom);
    else if (const auto* bling = dynamic_cast<const DS_Bling*>(&item))
        WriteBling(out, *bling);
    else if (const auto* stars = dynamic_cast<const DS_TwinklingStars*>(&item))
        WriteTwinklingStars(out, *stars);
    else if (const auto* aurora = dynamic_cast<const DS_Aurora*>(&item))
        WriteAurora(out, *aurora);
    else if (const auto* font = dynamic_cast<const DS_AnimatedFont*>(&item))
        WriteFont(out, *font);
    else if (const auto* plant = dynamic_cast<const DS_Plant*>(&item))
        WritePlant(out, *plant);
    else if (const auto* path = dynamic_cast<const DS_PathGenerator*>(&item))
        WritePath(out, *path);
    else
        return false;
    return true;
}
