/*
 * Controllers for text items. The static text fetches the picture the document keeps under the
 * item's key and draws it as one sprite through "CommonVretexColor". The scrolling text adds tiled
 * texture ranges and a scroll state stepped on every sprite update and passed to "ScrollText". The
 * link answers mouse moves and clicks by testing its rectangle. Each subclass's Save writes its
 * name, version and own values, then the static text's section; its ReadBody reads its own values,
 * then the static section with its header.
 */
#include "objects/TextDescriptions.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Guid.h"
#include "platform/win/Cursor.h"
#include "render/resources/DocResManager.h"
#include "render/timing/LegacyTimeline.h"
#include "render/resources/ScreenInfo.h"
#include "render/timing/Timelines.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"
#include "render/view/ViewProjection.h"

namespace {

// The texture range across `size` pixels of a picture repeated every
// `tile` pixels; a tile of 0 is the size itself (the picture once).
float TileRange(float size, float tile)
{
    // With a width of 200 and a tile of 50 the range is 4; a tile of 0 gives 1.
    if (tile == 0.0f)
        return 1.0f;
    return size / tile;
}

// The shift of a moving offset: from its fractional part a, 3a - 1 for
// a > 0, else 3a + 1.
float ShiftOfOffset(float offset)
{
    float whole = 0.0f;
    // modf keeps the sign: an offset of 0.25 gives -0.25 and -0.25 gives 0.25, while the vertical
    // default of 1/3 gives 0 and an offset of 0 gives 1.
    const float a = std::modf(offset, &whole);
    return a > 0.0f ? 3.0f * a - 1.0f : 3.0f * a + 1.0f;
}

// An offset within one whole picture, with its sign: the shift reads only
// its signed fractional part, and an offset left to grow for days would
// take no step of a frame any more.
float WrapOffset(float offset)
{
    // fmod keeps the sign: 1.2 becomes 0.2 and -1.2 becomes -0.2.
    return std::fmod(offset, 1.0f);
}

bool TimelineIsOff(const KXI_SmartTiming& timing)
{
    // Without a current timeline the item counts as on.
    const KXI_Timing* timeline = timing.CurrentTimeline();
    return timeline && timeline->GetState() == kTimingOff;
}

} // namespace

// ---- DS_StaticTextConstructor ------------------------------------------------------------

DS_StaticTextConstructor::DS_StaticTextConstructor()
{
    key.guid = crt::CreateGuid();
    colour.SetValue(kDefaultTint, nullptr);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_StaticTextConstructor::Clone() const
{
    return std::make_unique<DS_StaticTextConstructor>(*this);
}

void DS_StaticTextConstructor::FetchEffect()
{
    // Without a document resource manager the texture fetched earlier stays in place.
    if (keepId == 0) {
        key.guid = crt::CreateGuid();
        key.name.clear();
    }
    DS_StatBaseFXCtrl::FetchEffect();
    if (DS_DocResManager* manager = CurrentDocResManager())
        textTexture = manager->GetGuidTexture(key);
}

void DS_StaticTextConstructor::UpdateSprite(SpriteParticle& sprite)
{
    sprite.position = centre.value;
    // The halves are taken as floats here; the link's HitTest halves the stored value before it
    // converts it.
    sprite.halfWidth = static_cast<float>(width.value) / 2.0f;
    sprite.halfHeight = static_cast<float>(height.value) / 2.0f;
    sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
}

bool DS_StaticTextConstructor::SetTextParameters(gfx::Effect& effect)
{
    // Always true; SetEffectParameters has already checked the effect and the texture.
    effect.SetTechnique("CommonVretexColor");
    effect.SetTexture("Texture1", textTexture.Get());
    return true;
}

bool DS_StaticTextConstructor::SetEffectParameters(DS_ABRender&, ParticleGeomArray&)
{
    gfx::Effect* effect = HeldEffect();
    if (!effect || !textTexture)
        return false;
    return SetTextParameters(*effect);
}

void DS_StaticTextConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadParamValue(ar, valueA);
    ReadParamValue(ar, valueB);
    ReadParamValue(ar, text);
    FontData stored;
    stored.size = ar.ReadLong();
    stored.weight = static_cast<std::int32_t>(ar.ReadDword());
    stored.flags = ar.ReadLong();
    stored.face = ar.ReadWideString();
    font.StoreValue(stored);
    std::array<std::uint32_t, 4> legacy{};
    // From version 2 on, the legacy values stay 0, so the zero on time below leaves the timing
    // that the base section loaded.
    if (version < kFirstVersionWithoutLegacyTiming)
        for (std::uint32_t& value : legacy)
            value = ar.ReadDword();
    // Older sections keep the GUID made by the constructor and a keep flag of 1.
    if (version >= kFirstVersionWithKey) {
        ReadGuid(ar, &key.guid);
        key.name = ar.ReadWideString();
        keepFlag = ar.ReadByte();
    }
    DS_StatBaseFXCtrl::Load(ar);
    // After the base sections: their timing record would otherwise replace
    // the timeline the legacy values describe.
    const auto [fadeIn, fadeOut, on, off] = legacy;
    // The on and off times each fill two slots of the timeline, and every value is divided by
    // kLegacyTimeDivisor.
    if (on == 0)
        return;
    KXI_RandomTimeLine* timeline = InstallLegacyRandomTimeline(
        timing, {fadeIn / kLegacyTimeDivisor, fadeOut / kLegacyTimeDivisor, on / kLegacyTimeDivisor,
                 on / kLegacyTimeDivisor, off / kLegacyTimeDivisor, off / kLegacyTimeDivisor});
    // The text's first on phase lasts the stored on time, not the default
    // length the timeline drew when it was made.
    if (timeline)
        timeline->Reset();
}

void DS_StaticTextConstructor::LoadStaticTextSection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    ReadBody(ar, header.version);
}

void DS_StaticTextConstructor::Save(ArchiveWriter ar) const
{
    // Save always writes the newest layout: no legacy timing values, and the key and keep flag
    // included.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, valueA);
    WriteParamValue(ar, valueB);
    WriteParamValue(ar, text);
    ar->WriteLong(font.value.size);
    ar->WriteDword(static_cast<std::uint32_t>(font.value.weight));
    ar->WriteLong(font.value.flags);
    ar->WriteWideString(font.value.face);
    WriteGuid(ar, key.guid);
    ar->WriteWideString(key.name);
    ar->WriteByte(keepFlag);
    DS_StatBaseFXCtrl::Save(ar);
}

// ---- DS_ScrollingTextConstructor -----------------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_ScrollingTextConstructor::Clone() const
{
    return std::make_unique<DS_ScrollingTextConstructor>(*this);
}

void DS_ScrollingTextConstructor::UpdateSprite(SpriteParticle& sprite)
{
    DS_StaticTextConstructor::UpdateSprite(sprite);
    sprite.texU0 = 0.0f;
    // A width of 300 with a tile of 100 makes U run from 0 to 3.
    sprite.texU1 = TileRange(static_cast<float>(width.value), tileWidth);
    sprite.texV0 = 0.0f;
    sprite.texV1 = TileRange(static_cast<float>(height.value), tileHeight);
    // One scroll step per UpdateSprite call, by the animation clock's step.
    StepScroll(TimelineIsOff(timing), animationStep);
}

void DS_ScrollingTextConstructor::StepScroll(bool timelineOff, float step)
{
    // The vertical default of 1/3 is lost too, so both offsets read 0 and the moving shift becomes
    // 1 until the timeline runs.
    if (timelineOff) {
        horizontalOffset = 0.0f;
        verticalOffset = 0.0f;
        return;
    }
    if (period.value == 0)
        return;
    // A step of 0.5 with a period of 10 gives 0.05 per call; in mode 0 an offset of 0.98 becomes
    // 1.03 and wraps to 0.03. A mode outside 0 to 3 leaves both offsets unchanged.
    const float delta = step / static_cast<float>(period.value);
    switch (directionMode.value) {
    case 0: horizontalOffset = WrapOffset(horizontalOffset + delta); break;
    case 1: horizontalOffset = WrapOffset(horizontalOffset - delta); break;
    case 2: verticalOffset = WrapOffset(verticalOffset + delta); break;
    case 3: verticalOffset = WrapOffset(verticalOffset - delta); break;
    default: break;
    }
}

std::array<float, 2> DS_ScrollingTextConstructor::Shift() const
{
    // Only the axis of the direction mode shifts; any other mode gives no shift.
    switch (directionMode.value) {
    case 0:
    case 1: return {ShiftOfOffset(horizontalOffset), 0.0f};
    case 2:
    case 3: return {0.0f, ShiftOfOffset(verticalOffset)};
    default: return {0.0f, 0.0f};
    }
}

bool DS_ScrollingTextConstructor::SetTextParameters(gfx::Effect& effect)
{
    const std::array<float, 2> shift = Shift();
    effect.SetTechnique("ScrollText");
    effect.SetTexture("Texture1", textTexture.Get());
    effect.SetFloatArray("Shift", shift.data(), 2);
    return true;
}

void DS_ScrollingTextConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadParamValue(ar, period);
    ReadParamValue(ar, directionMode);
    // Older sections keep tiles of 0, the item's own size. Height comes before width, as in Save.
    if (version >= kFirstVersionWithTiles) {
        tileHeight = ar.ReadFloat();
        tileWidth = ar.ReadFloat();
    }
    LoadStaticTextSection(ar);
}

void DS_ScrollingTextConstructor::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, period);
    WriteParamValue(ar, directionMode);
    ar->WriteFloat(tileHeight);
    ar->WriteFloat(tileWidth);
    DS_StaticTextConstructor::Save(ar);
}

// ---- DS_TextLinkConstructor ----------------------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_TextLinkConstructor::Clone() const
{
    return std::make_unique<DS_TextLinkConstructor>(*this);
}

bool DS_TextLinkConstructor::TimelineOff() const
{
    return TimelineIsOff(timing);
}

bool DS_TextLinkConstructor::HitTest(float x, float y)
{
    const ScreenInfo& screen = GetScreenInfo();
    // The window point is scaled to the back buffer, then projected onto the picture's plane.
    const math::Vec3 point = ProjectToView(screen, x * screen.scaleX, y * screen.scaleY, 0.0f);
    const auto halfWidth = static_cast<float>(width.value / 2);
    const auto halfHeight = static_cast<float>(height.value / 2);
    return centre.value.x - halfWidth <= point.x && point.x <= centre.value.x + halfWidth &&
           centre.value.y - halfHeight <= point.y && point.y <= centre.value.y + halfHeight;
}

int DS_TextLinkConstructor::OnMouseMove(int x, int y)
{
    // While the timeline is off, or off the rectangle, the cursor is left as it is and 0 is
    // returned.
    if (TimelineOff() || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return 0;
    win::SetSystemCursor(win::kIdcHand);
    return 1;
}

int DS_TextLinkConstructor::OnMouseClick(int x, int y)
{
    // While the timeline is off, a click returns 1 wherever it lands; otherwise only a hit returns
    // 1.
    if (TimelineOff())
        return 1;
    return HitTest(static_cast<float>(x), static_cast<float>(y)) ? 1 : 0;
}

void DS_TextLinkConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The link number comes first, then the static section with its header; the version is not
    // used.
    ReadParamValue(ar, linkNumber);
    LoadStaticTextSection(ar);
}

void DS_TextLinkConstructor::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, linkNumber);
    DS_StaticTextConstructor::Save(ar);
}
