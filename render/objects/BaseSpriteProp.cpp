/*
 * Stores, loads and times the sprite properties shared by sprite descriptions. Load follows the
 * section version: a version 1 section keeps its pictures as raw module blobs and a value list and
 * stops before the later fields. LoadTextures later turns those into image links through the
 * current document's resource manager and then empties them. Save always writes the newest layout
 * and first registers both image links with that manager. At run time StepClocks advances the
 * object clock by a capped, speed-scaled step, and ApplyTimingAlpha scales a colour's alpha by the
 * clamped timeline level.
 */
#include "render/objects/BaseSpriteProp.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "render/resources/DocResManager.h"

namespace {

// The sections of these versions store what they say.
constexpr std::int32_t kLegacyPictureVersion = 1;
// Sections before version 3 store an animation rate right after the sprite count.
constexpr std::int32_t kFirstVersionWithoutOwnRate = 3;
// A field is read only from the version that added it. A field missing from an older section keeps
// the value the member already had.
constexpr std::int32_t kFirstVersionWithImageKind = 4;
constexpr std::int32_t kFirstVersionWithFlips = 5;
constexpr std::int32_t kFirstVersionWithRedraw = 6;
constexpr std::int32_t kFirstVersionWithSpeed = 7;

constexpr std::uint32_t kDefaultColour = 0x00FFFFFF;
// Transparency percent -> alpha byte: value x -2.55 + 255.
constexpr float kTransparencyScale = -2.55f;
// Example: 0 percent gives 255, 100 percent gives 0, and 40 percent gives 40 x -2.55 + 255 = 153.
constexpr float kTransparencyOffset = 255.0f;
// Speed percent -> factor: value x 0.01.
constexpr float kSpeedScale = 0.01f;
// The default of 100 percent makes a factor of 1.
constexpr std::uint32_t kDefaultSpeedPercent = 100;

// A level as a factor in 0..1: a timeline never reports more, but a
// product must not leave the alpha byte.
float ClampedLevel(float level)
{
    // The test is written negated so that a NaN level gives 0. Without it, NaN would fail the next
    // comparison and come out as 1. Examples: 1.3 gives 1, and -0.2 gives 0.
    if (!(level > 0.0f))
        return 0.0f;
    return level < 1.0f ? level : 1.0f;
}

void ReadLegacyPictures(ArchiveReader ar, std::vector<ModuleResourceBlob>& blobs, ModuleResourceBlob& blob)
{
    const std::size_t count = ar.ReadCount(kMinModuleBlobBytes);
    for (std::size_t i = 0; i < count; ++i) {
        ModuleResourceBlob record;
        ar->ReadModuleBlob(&record);
        blobs.push_back(std::move(record));
    }
    // One more blob follows the list. LoadTextures imports it as the second image.
    ar->ReadModuleBlob(&blob);
}

void ReadLegacyValues(ArchiveReader ar, std::vector<std::uint32_t>& values)
{
    const std::size_t count = ar.ReadCount(kInt32Bytes);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(ar.ReadDword());
}

} // namespace

DS_BaseSpriteProp::DS_BaseSpriteProp()
    : spriteCount(1), spriteSize(0), transparency(kTransparencyScale, kTransparencyOffset, 0), blendMode(0),
      colour(kDefaultColour), flipV(0), flipU(0), redrawOnFrameChange(0)
{
    flipU.QuietSet(flipV.value);
    // The speed is stored in percent but used as a factor, so 100 reads as 1.0.
    speed.Rescale(kSpeedScale, 0.0f);
    speed.QuietSet(kDefaultSpeedPercent);
}

// The clock state and the legacy pictures are copied too, so a clone keeps the same clock and can
// still import the old pictures.
DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& other)
    : DS_ViewObjCtrl(other), spriteCount(other.spriteCount), spriteSize(other.spriteSize),
      transparency(other.transparency), blendMode(other.blendMode), colour(other.colour),
      brightnessRate(other.brightnessRate), brightnessMin(other.brightnessMin), brightnessMax(other.brightnessMax),
      scaleMin(other.scaleMin), scaleMax(other.scaleMax), spriteImage(other.spriteImage),
      secondImage(other.secondImage), frameLayoutValue(other.frameLayoutValue),
      frameLayoutFloat(other.frameLayoutFloat), frameCount(other.frameCount), frameRate(other.frameRate),
      framesInOneImage(other.framesInOneImage), imageKind(other.imageKind), flipV(other.flipV),
      flipU(other.flipU), redrawOnFrameChange(other.redrawOnFrameChange), legacyValues(other.legacyValues),
      legacyBlobs(other.legacyBlobs), legacyBlob(other.legacyBlob), speed(other.speed),
      objectStep(other.objectStep), objectClock(other.objectClock), lastObjectTime(other.lastObjectTime),
      spriteEvent(other.spriteEvent)
{
}

DS_BaseSpriteProp::~DS_BaseSpriteProp() = default;

void DS_BaseSpriteProp::Save(ArchiveWriter ar) const
{
    // The manager keeps what the links need, so the document written
    // carries their pictures.
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        manager->RegisterImage(spriteImage);
        manager->RegisterImage(secondImage);
    }
    // The legacy blobs and values are never written; only the two image links are.
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    DS_ViewObjCtrl::Save(ar);
    WriteParamValue(ar, spriteCount);
    WriteParamValue(ar, spriteSize);
    WriteParamValue(ar, transparency);
    WriteParamValue(ar, blendMode);
    // The colour goes out as a signed long, and Load reverses the cast, so all 32 bits come back.
    ar->WriteLong(static_cast<std::int32_t>(colour.value));
    // The five floats are written in the order Load reads them.
    for (float value : {brightnessRate, brightnessMin, brightnessMax, scaleMin, scaleMax})
        ar->WriteFloat(value);
    WriteFileLink(ar, spriteImage);
    WriteFileLink(ar, secondImage);
    ar->WriteDword(frameLayoutValue);
    ar->WriteFloat(frameLayoutFloat);
    ar->WriteDword(frameCount);
    ar->WriteFloat(frameRate);
    ar->WriteByte(framesInOneImage);
    ar->WriteLong(imageKind);
    WriteParamValue(ar, flipV);
    WriteParamValue(ar, flipU);
    WriteParamValue(ar, redrawOnFrameChange);
    WriteParamValue(ar, speed);
}

void DS_BaseSpriteProp::Load(ArchiveReader ar)
{
    const std::int32_t version = ar.ReadSectionHeader().version;
    DS_ViewObjCtrl::Load(ar);
    ReadParamValue(ar, spriteCount);
    if (version < kFirstVersionWithoutOwnRate)
        ReadParamValue(ar, animationRate);
    ReadParamValue(ar, spriteSize);
    // Announced, so that the alpha byte follows.
    ReadChangedParamValue(ar, transparency);
    ReadParamValue(ar, blendMode);
    colour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    brightnessRate = ar.ReadFloat();
    brightnessMin = ar.ReadFloat();
    brightnessMax = ar.ReadFloat();
    scaleMin = ar.ReadFloat();
    scaleMax = ar.ReadFloat();
    // Only version 1 stores the pictures as blobs. Every later version stores two image links in
    // their place.
    if (version == kLegacyPictureVersion) {
        ReadLegacyPictures(ar, legacyBlobs, legacyBlob);
    } else {
        ReadImageFileLink(ar, spriteImage);
        ReadImageFileLink(ar, secondImage);
    }
    frameLayoutValue = ar.ReadDword();
    frameLayoutFloat = ar.ReadFloat();
    frameCount = ar.ReadDword();
    frameRate = ar.ReadFloat();
    framesInOneImage = ar.ReadByte();
    // A version 1 section ends with its value list, so the fields read below keep their current
    // values.
    if (version == kLegacyPictureVersion) {
        ReadLegacyValues(ar, legacyValues);
        return;
    }
    if (version >= kFirstVersionWithImageKind)
        imageKind = ar.ReadLong();
    if (version >= kFirstVersionWithFlips) {
        ReadParamValue(ar, flipV);
        ReadParamValue(ar, flipU);
    }
    if (version >= kFirstVersionWithRedraw)
        ReadParamValue(ar, redrawOnFrameChange);
    if (version >= kFirstVersionWithSpeed) {
        ReadParamValue(ar, speed);
        // Nobody is told, but the factor is part of the speed's own value:
        // the object clock runs at the stored speed.
        speed.UpdateScaled();
    }
}

void DS_BaseSpriteProp::GetPreviewImage(PreviewImage& out) const
{
    // A strip of no frames shows its picture whole.
    const float frames = frameCount == 0 ? 1.0f : static_cast<float>(frameCount);
    // The last value is the share of the strip that one frame takes. For example, 4 frames give
    // 0.25.
    out = PreviewImage{&spriteImage, imageKind, 0.0f, 1.0f / frames};
}

void DS_BaseSpriteProp::CollectFileLinks(FileLinkList& list) const
{
    // Only the first image is listed, paired with the colour.
    list.emplace_back(std::make_unique<DS_ImageFileLink>(spriteImage), colour.value);
}

bool DS_BaseSpriteProp::CountLimitReached(std::int32_t counter) const
{
    // A counter equal to kCountLimit still answers false.
    return counter > kCountLimit;
}

void DS_BaseSpriteProp::InitSprite(SpriteParticle&) {}

void DS_BaseSpriteProp::UpdateSprite(SpriteParticle&) {}

std::uint32_t DS_BaseSpriteProp::NextFrameIndex(std::uint32_t index) const
{
    // A strip of no frames stays on its first.
    if (frameCount == 0)
        return 0;
    // The index wraps around the frame count. With 4 frames, index 3 gives 0 and index 9 gives 2.
    return (index + 1) % frameCount;
}

std::uint32_t DS_BaseSpriteProp::ActiveSpriteCount() const
{
    return spriteCount.value;
}

std::uint32_t DS_BaseSpriteProp::ApplyTimingAlpha(std::uint32_t argb) const
{
    const std::uint32_t alpha = argb >> 24;
    const auto scaled = static_cast<std::uint32_t>(TimingValue() * static_cast<float>(alpha));
    // Only the top byte changes. Because the level is at most 1, the scaled value never exceeds
    // the old alpha and cannot spill into the colour bits. Example: alpha 200 at level 0.5 becomes
    // 100, and the RGB bits stay as they were.
    return (scaled << 24) | (argb & 0x00FFFFFFu);
}

float DS_BaseSpriteProp::TimingValue() const
{
    // The current timeline's value, clamped to 0..1.
    return ClampedLevel(timing.CurrentTimeline()->GetValue());
}

void DS_BaseSpriteProp::StepClocks(double time)
{
    // The animation clock steps first. The object clock below follows its own rules.
    StepAnimationClock(time);

    // A time that went back restarts the object clock from there.
    if (time < lastObjectTime)
        lastObjectTime = time;
    // Example: with a last time of 2.00, a time of 2.05 gives a step of 0.05. A jump to 10.0 gives
    // kLongestClockStep instead.
    auto step = static_cast<float>(time - lastObjectTime);
    if (!(step <= kLongestClockStep)) // also an undefined step
        step = kLongestClockStep;
    // The time is stored before the speed scales the step, so the next step still measures elapsed
    // time.
    lastObjectTime = time;
    // Example: at a factor of 0.5, a 0.04 step advances the object clock by 0.02.
    step = SpeedFactor() * step;
    objectStep = step;
    objectClock += step;
}

void DS_BaseSpriteProp::LoadTextures()
{
    // An image that already has a path needs nothing imported, so a second call changes nothing.
    if (!spriteImage.Path().empty())
        return;
    // Without a document's manager the pictures stay where they are, to be
    // turned into links once one is current.
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;

    // The blob list and the value list together make one texture set for the sprite image.
    const DS_ImageFileLink set = manager->ImportLegacyTextureSet(legacyBlobs, legacyValues);
    spriteImage.StorePathAndId(set.Path(), set.Id());
    // A resource id of 0 means there is no separate blob, and the second image keeps its link.
    if (legacyBlob.ResourceId() != 0) {
        const DS_ImageFileLink picture = manager->ImportLegacyBlob(legacyBlob);
        secondImage.StorePathAndId(picture.Path(), picture.Id());
    }
    // The lists are emptied only after the import succeeds in reaching a manager.
    legacyBlobs.clear();
    legacyValues.clear();
}
