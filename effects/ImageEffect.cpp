/*
 * Keeps the settings of an effect-based object and applies them to a host render: a speed clock, a
 * mode, an effect link, a sampling scale, a four-corner region, a phase offset and a mask texture
 * saved under a guid key. Attach resolves the effect through the document's resource manager and
 * takes the mask; AttachWithGrid also builds a 2 × 2 grid whose texture coordinates follow the
 * region over the picture. DrawWithTechnique uses "MainFX" on the host's background quad for a
 * non-zero mode and "Main" on the grid for mode 0, and draws the picture back when the effect or
 * host size is missing. Load and SaveFxLevel share one field order, with version gates for older
 * sections.
 */
#include "effects/ImageEffect.h"

#include <cmath>

#include "effects/BrushObject.h"
#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "particles/engine/core/PerlinNoise.h"
#include "platform/crt/Guid.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/scene/PictureBack.h"
#include "render/quads/QuadTextured.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/ScreenInfo.h"
#include "render/resources/SharedResource.h"
#include "render/timing/Timing.h"

namespace {

// Sections from these versions on carry the scale, the region and extra
// int, and the phase offset.
constexpr std::int32_t kFirstVersionWithScale = 2;
constexpr std::int32_t kFirstVersionWithRegion = 3;
constexpr std::int32_t kFirstVersionWithPhaseOffset = 4;

// Cells of the grid that AttachWithGrid builds, along each axis.
constexpr std::int32_t kAttachGridCells = 2;

// The waveform's constants. The phase itself is taken in double: a waveform
// has no period in common with every kind (the noise never repeats), so the
// clock keeps growing and each kind reduces it on its own.
constexpr std::int32_t kWaveformNoiseOctaves = 3;
constexpr float kNoiseFrequency = 50.0f;
constexpr double kWaveformNoisePeriod = 75.0;
constexpr double kWaveformNoisePersistence = 0.5;

// Kinds not listed here make Waveform return 0.
enum WaveformKind { kTriangle = 2, kSine = 3, kNoise = 4 };

} // namespace

// This is the layout that ReadSectionHeader takes apart in Load: the name, then the version.
void WriteLevelHeader(ArchiveWriter ar, std::u16string_view name, std::int32_t version)
{
    ar->WriteWideString(kxi_string(name));
    ar->WriteVersion(version);
}

// For example, −0.25 floors to −1, giving 0.75.
float FractionOf(double x)
{
    // A fraction just below 1 can round up to 1 as a float: that is the
    // next cycle's 0.
    const float f = static_cast<float>(x - std::floor(x));
    return f < 1.0f ? f : 0.0f;
}

float WithinPeriod(double value, double period)
{
    // fmod keeps the sign of value, so −1 within period 3 stays −1.
    return static_cast<float>(std::fmod(value, period));
}

// Returns false and leaves width and height untouched when either side is 0, so callers never
// divide by a zero height.
bool HostPictureSize(const DS_ABRender& host, float& width, float& height)
{
    const std::uint32_t w = host.GetWidth();
    const std::uint32_t h = host.GetHeight();
    if (w == 0 || h == 0)
        return false;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

DS_FX_Constructor::DS_FX_Constructor()
{
    // Each new constructor gets its own guid, the key under which its mask is saved.
    key.guid = crt::CreateGuid();
    key.flag = 1;
}

// The key is copied with its guid, so a copy shares the saved mask slot until RenewResourceKey
// gives it its own.
DS_FX_Constructor::DS_FX_Constructor(const DS_FX_Constructor& other)
    : DS_ABObj_Constructor(other), speed(other.speed), mode(other.mode), effectLink(other.effectLink),
      scale(other.scale), region(other.region), extraInt(other.extraInt), phaseOffset(other.phaseOffset),
      key(other.key), mask(other.mask), effect(other.effect), grid(other.grid)
{
}

DS_FX_Constructor::~DS_FX_Constructor() = default;

void DS_FX_Constructor::Restart()
{
    speed.ResetClock();
}

bool DS_FX_Constructor::AddBoundingRect(BoundingRectList& list) const
{
    // Corners 0 and 3 are taken as opposite corners; for example, (10, 20) and (110, 70) give a
    // rect at (10, 20) that is 100 wide and 50 high.
    const math::Vec3& first = region.corners[0].value;
    const math::Vec3& last = region.corners[3].value;
    list.push_back(BoundingRect{first.x, first.y, last.x - first.x, last.y - first.y});
    return false;
}

std::unique_ptr<KXI_RenderObj> DS_FX_Constructor::CreateRenderObject()
{
    return std::make_unique<DS_BrushObj>(Clone());
}

void DS_FX_Constructor::RenewResourceKey()
{
    // Drops the mask along with the old key, so nothing tied to the old guid is kept.
    mask.Reset();
    key.guid = crt::CreateGuid();
    key.name.clear();
    key.flag = 1;
}

void DS_FX_Constructor::Attach(gfx::Ref<gfx::Texture>* holder)
{
    // Without a document resource manager there is no effect, which sends later draws down the
    // picture-back path.
    if (DS_DocResManager* manager = CurrentDocResManager())
        effect = ResolveEffectWithFallback(*manager, effectLink, BuiltinEffectName(),
                                           BuiltinEffectRule::ForUnrunnableBytesOnly)
                     .effect;
    else
        effect.Reset();
    SetTexture(holder);
}

void DS_FX_Constructor::AttachWithGrid(gfx::Ref<gfx::Texture>* holder)
{
    // The call is qualified so that this class's Attach runs even where a subclass overrides it.
    DS_FX_Constructor::Attach(holder);
    BuildRegionGrid();
}

void DS_FX_Constructor::BuildRegionGrid()
{
    // Without a device the grid keeps whatever buffer it had, and RebuildQuadMesh does nothing if
    // there is none.
    if (gfx::Device* device = GetResourceDevice())
        grid.BuildGrid(*device, kAttachGridCells, kAttachGridCells);
    RebuildQuadMesh();
}

void DS_FX_Constructor::RebuildQuadMesh()
{
    if (!grid.vertices.Buffer())
        return;
    const ScreenInfo& screen = GetScreenInfo();
    if (screen.pictureWidth <= 0 || screen.pictureHeight <= 0)
        return;
    const float width = static_cast<float>(screen.pictureWidth);
    const float height = static_cast<float>(screen.pictureHeight);
    TexturedQuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vec3& corner = region.corners[i].value;
        // Texture coordinates are the corner divided by the picture size; for example, (480, 270)
        // on a 1920 × 1080 picture samples at (0.25, 0.25).
        corners[i] = {corner.x, corner.y, corner.z, corner.x / width, corner.y / height};
    }
    FillGridFromCorners(grid, corners[0], corners[1], corners[2], corners[3]);
}

void DS_FX_Constructor::Update(double localTime)
{
    speed.Advance(localTime);
    speed.WrapTotal(PhasePeriod());
}

int DS_FX_Constructor::NeedsRenderTarget() const
{
    // A non-zero mode draws through the host's render target with "MainFX" on the background quad;
    // mode 0 draws the grid with "Main".
    return mode.value;
}

void DS_FX_Constructor::SetTexture(gfx::Ref<gfx::Texture>* holder)
{
    // Passing the member's own address does nothing, and a null holder clears the mask.
    if (holder == &mask)
        return;
    mask = holder ? *holder : gfx::Ref<gfx::Texture>();
}

bool DS_FX_Constructor::CanApply(const DS_ABRender& host) const
{
    float width = 0.0f, height = 0.0f;
    return effect && HostPictureSize(host, width, height);
}

bool DS_FX_Constructor::ReadyToApply(DS_ABRender& host)
{
    if (CanApply(host))
        return true;
    // When the effect cannot be applied, the picture is drawn back, but only if there is an effect
    // and a non-zero mode; otherwise nothing is drawn.
    GivePictureBack(host);
    return false;
}

void DS_FX_Constructor::GivePictureBack(DS_ABRender& host)
{
    if (effect && NeedsRenderTarget() != 0)
        DrawPictureBack(host);
}

float DS_FX_Constructor::SamplingScale() const
{
    const float factor = scale.Scaled();
    // A scale of 0 counts as 1 so the 1/s terms stay finite.
    return factor == 0.0f ? 1.0f : factor;
}

std::string_view DS_FX_Constructor::TechniqueName() const
{
    return mode.value != 0 ? "MainFX" : "Main";
}

void DS_FX_Constructor::SetCommonParams(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!effect || !HostPictureSize(host, width, height))
        return;
    const float aspect = width / height;
    const float s = SamplingScale();
    // For example, 1920 × 1080 with s = 2 gives an aspect of 1.778 and Scale = {0.889, 0.5, 1.125,
    // 2}.
    const float values[4] = {aspect / s, 1.0f / s, s / aspect, s};
    effect->SetFloatArray("Scale", values, 4);
    effect->SetTexture("Mask", GetTextureHolder()->Get());
    effect->SetTexture("Background", host.GetTargetTexture());
    effect->SetTechnique(TechniqueName());
}

void DS_FX_Constructor::DrawWithTechnique(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    // Only the technique is set here, not Scale, Mask or Background.
    if (mode.value != 0) {
        effect->SetTechnique("MainFX");
        host.DrawWithEffect(host.GetBackgroundQuad(), *effect);
        return;
    }
    effect->SetTechnique("Main");
    host.DrawIndexedWithEffect(grid, *effect);
}

void DS_FX_Constructor::SetCommonParamsAndDraw(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    effect->SetTechnique(TechniqueName());
    const float aspect = width / height;
    const float s = SamplingScale();
    // Only the first two Scale values are set, and this path draws the background quad whatever
    // the mode.
    const float values[2] = {aspect / s, 1.0f / s};
    effect->SetFloatArray("Scale", values, 2);
    effect->SetTexture("Mask", GetTextureHolder()->Get());
    effect->SetTexture("Background", host.GetTargetTexture());
    host.DrawWithEffect(host.GetBackgroundQuad(), *effect);
}

void DS_FX_Constructor::RestoreComposite(DS_ABRender& host)
{
    // Unlike GivePictureBack, this draws without checking the effect or the mode.
    DrawPictureBack(host);
}

float DS_FX_Constructor::Waveform(int kind) const
{
    const double p = ExactPhase();
    const float o = phaseOffset.Scaled();
    switch (kind) {
    case kTriangle: {
        // One cycle per 2 pi of phase: its fraction is the same after any
        // whole number of cycles.
        float f = FractionOf(p / static_cast<double>(floats::kTwoPi) + o);
        // Folding makes f rise from 0 to 0.5 and fall back, so f = 0 gives −1, 0.25 gives 0 and
        // 0.5 gives 1; for example, p = pi with o = 0 gives 1.
        if (f > 0.5f)
            f = 1.0f - f;
        return (f - 0.25f) * 4.0f;
    }
    case kSine:
        return std::sin(math::AngleWithinTurn(o + p));
    case kNoise:
        // The noise reads its lattice at this position in double, as it
        // stands; it repeats only after 2^32 cells, so nothing is taken off.
        return static_cast<float>(SumPerlinOctaves(kWaveformNoiseOctaves, (o + p) * kNoiseFrequency,
                                                   kWaveformNoisePeriod, kWaveformNoisePersistence));
    default:
        return 0.0f;
    }
}

void DS_FX_Constructor::SetCommonResEffect(std::int32_t id)
{
    effectLink.StorePathAndId(kxi_string(kCommonResModule), id);
}

void DS_FX_Constructor::MarkTimed(std::int32_t categoryValue)
{
    // Sets bit 0 of the timing flags.
    timing.flags |= 1;
    category = categoryValue;
}

void DS_FX_Constructor::SetSpeed(float scaleFactor, std::uint32_t value)
{
    speed.Rescale(scaleFactor, 0.0f);
    speed.SetValue(value, nullptr);
}

float DS_FX_Constructor::TimelineLevel() const
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    // Without a current timeline the level is 0.
    return timeline ? timeline->GetValue() : 0.0f;
}

// ---- stored form

void DS_FX_Constructor::Load(ArchiveReader ar, DS_FX_Constructor& fx)
{
    // Fields are read in the order SaveFxLevel writes them; sections older than a gate keep the
    // current scale or region.
    const std::int32_t version = ar.ReadSectionHeader().version;
    ReadParamValue(ar, fx.speed);
    ReadParamValue(ar, fx.mode);
    ReadGuid(ar, &fx.key.guid);
    fx.key.name = ar.ReadWideString();
    fx.key.flag = ar.ReadByte();
    ReadFileLink(ar, fx.effectLink);
    if (version >= kFirstVersionWithScale)
        ReadChangedParamValue(ar, fx.scale);
    if (version >= kFirstVersionWithRegion) {
        for (auto& corner : fx.region.corners)
            ReadParamValue(ar, corner);
        ReadParamValue(ar, fx.extraInt);
    }
    // Older sections set the phase offset to 0 explicitly rather than keep its current value.
    if (version >= kFirstVersionWithPhaseOffset)
        ReadChangedParamValue(ar, fx.phaseOffset);
    else
        fx.phaseOffset.SetChangedValue(0, nullptr);
    // The base constructor's level comes after this class's fields.
    ReadABObjConstructor(ar, fx);
}

void DS_FX_Constructor::SaveFxLevel(ArchiveWriter ar) const
{
    // Before writing, a copy of the mask resized to kSavedMaskSize square is stored under the key
    // and the effect link is registered. Without a device the mask is not stored, and without a
    // manager neither step happens.
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        if (gfx::Device* device = GetResourceDevice())
            manager->GetGuidTexture(key) =
                CopyTextureResized(*device, mask.Get(), kSavedMaskSize, kSavedMaskSize, gfx::Format::Unknown);
        manager->RegisterLink(effectLink);
    }
    // Always writes the newest version with every field, so reading it back passes all the version
    // gates in Load.
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, speed);
    WriteParamValue(ar, mode);
    WriteGuid(ar, key.guid);
    ar->WriteWideString(key.name);
    ar->WriteByte(key.flag);
    WriteFileLink(ar, effectLink);
    WriteParamValue(ar, scale);
    for (const auto& corner : region.corners)
        WriteParamValue(ar, corner);
    WriteParamValue(ar, extraInt);
    WriteParamValue(ar, phaseOffset);
    WriteABObjConstructor(ar, *this);
}
