/*
 * Reads, writes and copies the glyph line, turns its image links into frame pictures and one
 * corner quad per glyph in layer 0, and scales the line through layer 0's world matrix.
 * BuildGeometry fills glyphPictures, on which GlyphCount, Step and Render depend: before it runs
 * the count is 0 and nothing is stepped or drawn. A scale change needs only SetLineTransform, not
 * new quads.
 */
#include "particles/generators/AnimatedFont.h"

#include <algorithm>

#include "particles/engine/core/SpeedPercent.h"
#include "particles/generators/ParticlesObj.h"
#include "platform/gfx/Device.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/ResourceLoading.h"

namespace {

// A character and an empty link.
constexpr std::size_t kMinCharacterEntryBytes = 2 + kMinFileLinkBytes;

// The smallest rectangle holding both: a = {0, 0, 10, 10} and b = {5, -2, 10, 4} give left 0, top
// -2, right 15, bottom 10, so {0, -2, 15, 12}.
BoundingRect Union(const BoundingRect& a, const BoundingRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

} // namespace

DS_AnimatedFont::DS_AnimatedFont()
{
    frameSpeed.Rescale(kSpeedPercentScale, 0.0f);
}

// The version is not read: fields come in exactly Save's order, so a change to one needs the same
// change to the other.
void DS_AnimatedFont::ReadBody(ArchiveReader ar, std::int32_t)
{
    text.StoreValue(ar.ReadWideString());
    frameSpeed.QuietSet(ar.ReadDword());
    scale.QuietSet(ar.ReadDword());
    for (MediaParamT<std::uint32_t>& setting : settings)
        setting.StoreValue(ar.ReadDword());
    signedSetting.StoreValue(ar.ReadLong());
    const std::size_t entries = ar.ReadCount(kMinCharacterEntryBytes);
    for (std::size_t i = 0; i < entries; ++i) {
        const char16_t character = ar.ReadWord();
        DS_FileLink3 link;
        ReadFileLink(ar, link);
        // A character stored twice keeps its last link, so the table can write back fewer entries
        // than were read.
        characterTable.insert_or_assign(character, link);
    }
    ReadImageLinkVector(ar, glyphImages);
    ReadStaticSection(ar);
}

void DS_AnimatedFont::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteWideString(text.value);
    ar->WriteDword(frameSpeed.value);
    ar->WriteDword(scale.value);
    for (const MediaParamT<std::uint32_t>& setting : settings)
        ar->WriteDword(setting.value);
    ar->WriteLong(signedSetting.value);
    ar->WriteDword(static_cast<std::uint32_t>(characterTable.size()));
    for (const auto& [character, link] : characterTable) {
        ar->WriteWord(character);
        WriteFileLink(ar, link);
    }
    WriteFileLinkVector(ar, glyphImages);
    DS_StaticGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_AnimatedFont::Clone() const
{
    return std::make_unique<DS_AnimatedFont>(*this);
}

// Positions without a picture and pictures without a position are left out; e.g. 12 glyph images
// and 9 emitters give 9, then held to the layer cap.
std::size_t DS_AnimatedFont::GlyphCount() const
{
    const std::size_t common = std::min(glyphPictures.size(), emitters.size());
    return std::min<std::size_t>(common, DS_ParticlesObj::kMaxLayerQuads);
}

void DS_AnimatedFont::BuildGeometry(DS_ParticlesObj& target)
{
    DS_StaticGenerator::BuildGeometry(target);
    target.SetLayerCount(1);
    target.ResizeLayer(0, 0);
    // Pictures are rebuilt from scratch, one per link in link order, so picture k belongs to image
    // k; without a resource manager the list stays empty and the layer gets no quads.
    glyphPictures.clear();
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        for (const DS_ImageFileLink& link : glyphImages) {
            SpriteFrameInfo picture;
            picture.Init(manager->GetTextureSet(link));
            glyphPictures.push_back(std::move(picture));
        }
    }
    BuildGlyphQuads(target);
    SetLineTransform(target);
}

void DS_AnimatedFont::BuildGlyphQuads(DS_ParticlesObj& target)
{
    const auto count = static_cast<std::int32_t>(GlyphCount());
    // The layer is sized before locking; with no glyphs it stays empty and the source outline
    // keeps its previous rectangle.
    target.ResizeLayer(0, count);
    if (count == 0)
        return;
    DS_ParticlesObj::LayerLock lock = target.LockLayer(0);
    if (!lock)
        return;
    BoundingRect bounds;
    std::int32_t index = 0;
    for (const GenParticle& glyph : emitters) {
        if (index >= count)
            break;
        const SpriteFrameInfo& picture = glyphPictures[static_cast<std::size_t>(index)];
        const GenQuad quad = BuildCornerQuad(glyph.position, static_cast<float>(picture.sourceWidth),
                                             static_cast<float>(picture.sourceHeight));
        const BoundingRect glyphBounds = QuadBounds(quad);
        // The first glyph's bounds seed the union, so a default-built rectangle never enters it.
        bounds = index == 0 ? glyphBounds : Union(bounds, glyphBounds);
        target.SetQuad(0, index++, quad);
    }
    lock.Unlock();
    // The outline is centred on the bounds: {0, -2, 15, 12} gives a 15 x 12 rectangle about (7.5,
    // 4, 0).
    sourceOutline.SetRectangle(bounds.width, bounds.height,
                               {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, 0.0f});
}

// Moves the position to the origin, scales there and moves it back, so the position stays fixed:
// with position (100, 50, 0) and scale 2, a corner at (110, 50, 0) lands at (120, 50, 0).
void DS_AnimatedFont::SetLineTransform(DS_ParticlesObj& target)
{
    const math::Vec3 p = position.value;
    const float s = scale.Scaled();
    math::Matrix toOrigin, scaling, back;
    math::MatrixTranslation(&toOrigin, -p.x, -p.y, -p.z);
    math::MatrixScaling(&scaling, s, s, s);
    math::MatrixTranslation(&back, p.x, p.y, p.z);
    const math::Matrix world = toOrigin * scaling * back;
    if (QuadBatchBuffer* layer = target.Layer(0))
        layer->header.world = world;
    // Each outline corner is recomputed from the untransformed source corner, so repeated calls do
    // not compound the scale.
    for (std::size_t i = 0; i < outline.corners.size(); ++i) {
        math::Vec3 corner;
        math::Vec3TransformCoord(&corner, sourceOutline.corners[i].value, world);
        outline.corners[i].StoreValue(corner);
    }
}

void DS_AnimatedFont::Step(double localTime, DS_ParticlesObj&)
{
    frameSpeed.Advance(localTime);
    for (SpriteFrameInfo& picture : glyphPictures)
        FrameSequence::Step(picture, frameSpeed.Total());
}

void DS_AnimatedFont::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    QuadBatchBuffer* layer = target.Layer(0);
    gfx::Device* device = GetResourceDevice();
    if (!layer || !device)
        return;
    // Also held to the layer's quad count, so i never addresses a quad the layer lacks.
    const std::size_t count = std::min<std::size_t>(GlyphCount(), static_cast<std::size_t>(target.QuadCount(0)));
    for (std::size_t i = 0; i < count; ++i) {
        gfx::Texture* frame = glyphPictures[i].CurrentTexture();
        if (!frame)
            continue;
        device->SetTexture(0, frame);
        renderer.DrawIndexedOptionalEffect(*layer, effect.Get(), static_cast<std::uint32_t>(i), 1);
    }
}
