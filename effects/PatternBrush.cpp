/*
 * Implements the pattern brush, its separately named twin and the background copy, each drawn
 * through a common effect chosen in its constructor. For the brush, Attach loads the pattern from
 * the current document, Update moves the animation frame along the effect's phase, and Apply turns
 * the picture and pattern sizes, tile size, flips, angle and offset into shader values before the
 * common draw. Each ReadBody reads fields in the order the matching Save writes them, with the
 * DS_FX_Constructor level last.
 */
#include "effects/PatternBrush.h"

#include "objectmodel/ParamRecords.h"
#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/SharedResource.h"
#include "render/timing/TimingSmart.h"

namespace {

// The timing mode in which the timeline's level is the effect's opacity.
constexpr std::int32_t kTimingModeOpacity = 1;
// The category the constructor passes to MarkTimed.
constexpr std::int32_t kPatternCategory = 6;

} // namespace

// ---- DS_PatternBrush

DS_PatternBrush::DS_PatternBrush()
{
    SetCommonResEffect(kCommonResPatternBrushEffect);
    SetSpeed(0.02f, 50);
    // Set directly, so a new brush starts in the opacity mode and Apply puts the timeline's level
    // into the alpha of "mix_color".
    timing.clockMode.StoreValue(kTimingModeOpacity);
    MarkTimed(kPatternCategory);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrush::Clone() const
{
    return std::make_unique<DS_PatternBrush>(*this);
}

void DS_PatternBrush::Attach(gfx::Ref<gfx::Texture>* holder)
{
    DS_FX_Constructor::Attach(holder);
    LoadPattern();
}

void DS_PatternBrush::LoadPattern()
{
    DS_DocResManager* manager = CurrentDocResManager();
    // Without a current document the pattern keeps whatever it held before.
    if (!manager)
        return;
    const TextureSetEntry& entry =
        patternLink.GetExtension() == u".dll" ? manager->GetTextureSet(patternLink) : manager->GetTexture(patternLink);
    pattern.Init(entry);
}

void DS_PatternBrush::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    // The frames are stepped on the whole clock, in double as the frame
    // start: the brush is not kept within a period.
    const double phase = speed.Total();
    // If the clock has gone back, the frame start is pulled back with it, so the elapsed time
    // below is never negative.
    if (phase < pattern.frameStart)
        pattern.frameStart = phase;
    const std::size_t frames = pattern.FrameCount();
    if (frames == 0)
        return;
    // A frame index left over from a pattern with more frames starts again at 0.
    if (pattern.currentFrame < 0 || static_cast<std::size_t>(pattern.currentFrame) >= frames)
        pattern.currentFrame = 0;
    const auto elapsed = static_cast<float>(phase - pattern.frameStart);
    // At most one frame is advanced per call, and the new frame starts at the current phase, so
    // time beyond the duration is dropped: durations 0.1, start 2.0, phase 2.25 gives the next
    // frame starting at 2.25.
    if (elapsed > pattern.frameDurations[static_cast<std::size_t>(pattern.currentFrame)]) {
        pattern.frameStart = phase;
        // Wraps to frame 0: with 3 frames, frame 2 is followed by frame 0.
        pattern.currentFrame = static_cast<std::int32_t>((static_cast<std::size_t>(pattern.currentFrame) + 1) % frames);
    }
}

void DS_PatternBrush::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    float mix[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (timing.clockMode.value == kTimingModeOpacity)
        mix[3] = TimelineLevel();
    effect->SetFloatArray("mix_color", mix, 4);
    // The tint is already set when the picture is given back unchanged.
    if (pattern.sourceWidth == 0 || pattern.sourceHeight == 0) {
        GivePictureBack(host); // no pattern to paint with
        return;
    }
    const auto frame = static_cast<std::size_t>(pattern.currentFrame);
    // A frame index outside the textures gives the shader no pattern texture.
    effect->SetTexture("Pattern", frame < pattern.frameTextures.size() ? pattern.frameTextures[frame].Get() : nullptr);

    const float patternWidth = static_cast<float>(pattern.sourceWidth);
    const float patternHeight = static_cast<float>(pattern.sourceHeight);
    // A tile size of 0 would divide by zero below.
    const float k = tileSize.Scaled() == 0.0f ? 1.0f : tileSize.Scaled();
    // Tiles across the picture: 800 x 600 with a 200 x 100 pattern at tile size 1 gives 4 x 6, and
    // at 0.5 gives 8 x 12.
    tileCounts = {width / (patternWidth * k), height / (patternHeight * k)};
    const float aspect[2] = {patternWidth / patternHeight, 1.0f};
    effect->SetFloatArray("scale", aspect, 2);
    const float offset[2] = {offsetX.Scaled(), offsetY.Scaled()};
    effect->SetFloatArray("offset", offset, 2);

    float xs = width / (patternWidth * k);
    float ys = height / (patternHeight * k);
    // A negative count mirrors the pattern along that axis.
    if (flipX.value != 0)
        xs = -xs;
    if (flipY.value != 0)
        ys = -ys;
    math::Matrix scaling, rotation, transform;
    math::MatrixScaling(&scaling, xs, ys, 1.0f);
    math::MatrixRotationZ(&rotation, static_cast<float>(angle.value) * floats::kDegreesToRadians);
    math::MatrixMultiply(&transform, scaling, rotation);
    // Only the 2 x 2 part of the scaling and rotation goes to the shader; the shift goes
    // separately as "offset".
    const float coords[4] = {transform.m[0][0], transform.m[0][1], transform.m[1][0], transform.m[1][1]};
    effect->SetFloatArray("coord_transf", coords, 4);
    SetCommonParamsAndDraw(host);
}

void DS_PatternBrush::Load(ArchiveReader ar, DS_PatternBrush& fx)
{
    ar.ReadSectionHeader();
    // The version passed on is ignored, because ReadBody reads a single layout.
    fx.ReadBody(ar, kWrittenVersion);
}

void DS_PatternBrush::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadImageFileLink(ar, patternLink);
    ReadParamValue(ar, flipY);
    ReadParamValue(ar, flipX);
    ReadParamValue(ar, angle);
    // The scaled values go through their setters; the flips and angle above are stored directly.
    ReadChangedParamValue(ar, tileSize);
    ReadChangedParamValue(ar, offsetX);
    ReadChangedParamValue(ar, offsetY);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_PatternBrush::SavePatternLevel(ArchiveWriter ar) const
{
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(patternLink);
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteFileLink(ar, patternLink);
    WriteParamValue(ar, flipY);
    WriteParamValue(ar, flipX);
    WriteParamValue(ar, angle);
    WriteParamValue(ar, tileSize);
    WriteParamValue(ar, offsetX);
    WriteParamValue(ar, offsetY);
    SaveFxLevel(ar);
}

void DS_PatternBrush::Save(ArchiveWriter ar) const
{
    SavePatternLevel(ar);
}

// ---- DS_PatternBrushC

void DS_PatternBrushC::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Save writes this class's header followed by a complete tagged "DS_PatternBrush" level, so
    // reading goes through the brush's tagged reader.
    DS_PatternBrush::Load(ar, *this);
}

void DS_PatternBrushC::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kClassName, kWrittenVersion);
    SavePatternLevel(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrushC::Clone() const
{
    return std::make_unique<DS_PatternBrushC>(*this);
}

// ---- DS_BackgroundCopy

DS_BackgroundCopy::DS_BackgroundCopy()
{
    SetCommonResEffect(kCommonResBackgroundCopyEffect);
}

std::unique_ptr<DS_FX_Constructor> DS_BackgroundCopy::Clone() const
{
    return std::make_unique<DS_BackgroundCopy>(*this);
}

void DS_BackgroundCopy::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    // The centre is a fraction of the picture: a centre x of 400 on an 800-wide picture gives 0.5,
    // or 1.5 with the x flag.
    float x = static_cast<float>(rectangle.centreX.value) / width;
    float y = static_cast<float>(rectangle.centreY.value) / height;
    if (flagX.value != 0)
        x += 1.0f;
    if (flagY.value != 0)
        y += 1.0f;
    const float offset[2] = {x, y};
    effect->SetFloatArray("offset", offset, 2);
    SetCommonParamsAndDraw(host);
}

void DS_BackgroundCopy::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Same order as Save: the rectangle, then y flag, then x flag.
    ReadMediaRectangle(ar, rectangle);
    ReadParamValue(ar, flagY);
    ReadParamValue(ar, flagX);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_BackgroundCopy::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteMediaRectangle(ar, rectangle);
    WriteParamValue(ar, flagY);
    WriteParamValue(ar, flagX);
    SaveFxLevel(ar);
}
