/*
 * Implements three picture-based particle generators: one static picture, a number of copies
 * wandering inside a region, and one picture walking back and forth along a path. When geometry is
 * built, each loads its first picture's frames. On each step it advances a frame-speed value and
 * writes quads into layer 0 of the particles object, which its Render then draws with the current
 * frame's texture. Saving writes a class tag and version, then the generator's own values, then
 * the base section. Reading a body takes the same values in the same order; the wandering and path
 * generators skip the frame speed before kFirstVersionWithFrameSpeed.
 */
#include "objects/ObjectAnimations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "objectmodel/ParamRecords.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/Smoke.h"
#include "particles/generators/TimelineLevel.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoadingFrames.h"
#include "render/resources/SharedResource.h"

namespace {

constexpr float kChannelMax = 255.0f;

std::uint32_t VertexColour(const DS_TexParticleGenerator& generator)
{
    // Packs the colour parameter and its scaled opacity into the one colour word that every vertex
    // of the generator's quads carries.
    return PackVertexColor(generator.colour.colour.value, static_cast<float>(generator.colour.opacity.Scaled()));
}

// Turns the picture over inside its quad: left-right swaps the u of the
// first and third and of the second and fourth vertex, top-bottom the v of
// the first and fourth and of the second and third.
void MirrorQuad(GenQuad& quad, bool leftRight, bool topBottom)
{
    if (leftRight) {
        std::swap(quad[0].u, quad[2].u);
        std::swap(quad[1].u, quad[3].u);
    }
    if (topBottom) {
        std::swap(quad[0].v, quad[3].v);
        std::swap(quad[1].v, quad[2].v);
    }
}

void ReadSpeedValue(ArchiveReader ar, MediaSpeedParam& speed)
{
    // The raw stored value is kept, then the scaled value is recomputed from it, so that Scaled()
    // reflects what was read.
    speed.StoreValue(ar.ReadDword());
    speed.UpdateScaled();
}

} // namespace

SpriteFrameInfo LoadFirstPictureFrames(const DS_TexParticleGenerator& generator)
{
    SpriteFrameInfo frames;
    DS_DocResManager* manager = CurrentDocResManager();
    // With no manager or no picture link, the result holds no texture, and the generators then
    // draw nothing.
    if (!manager || generator.textureLinks.empty())
        return frames;
    const DS_ImageFileLink& link = generator.textureLinks.front();
    // An animated picture keeps its frames only when asked for as one.
    if (generator.textureSets == 0 && GetFileExtension(link.GetPath()) == u".gif") {
        // If the animated load yields no texture, the frames are reset and the code falls back to
        // the first loaded texture as a single frame.
        frames = manager->GetAnimatedTexture(link, kFrameFilterDefault);
        if (frames.HasTexture())
            return frames;
        frames = SpriteFrameInfo{};
    }
    if (generator.LoadedTexture(0))
        frames.Init(*generator.loadedTextures.front());
    return frames;
}

// ---- DS_StaticAnimation ------------------------------------------------------------

DS_StaticAnimation::DS_StaticAnimation()
{
    frameSpeed.Rescale(0.01f, 0.0f);
    effectLink.StorePathAndId(kCommonResModule, kCommonResStaticAnimationEffect);
}

void DS_StaticAnimation::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The body order must match Save's: frame speed, reverse flag, then the rectangle section. The
    // version is not consulted.
    ReadSpeedValue(ar, frameSpeed);
    reverse.StoreValue(ar.ReadInt());
    ReadSingleRectSection(ar);
}

void DS_StaticAnimation::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(frameSpeed.value);
    ar->WriteLong(reverse.value);
    DS_SingleRectGN::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_StaticAnimation::Clone() const
{
    return std::make_unique<DS_StaticAnimation>(*this);
}

void DS_StaticAnimation::BuildGeometry(DS_ParticlesObj& target)
{
    DS_SingleRectGN::BuildGeometry(target);
    frames = LoadFirstPictureFrames(*this);
}

void DS_StaticAnimation::Step(double localTime, DS_ParticlesObj&)
{
    frameSpeed.Advance(localTime);
    // Any non-zero reverse value plays the frames backwards, driven by the speed's accumulated
    // total rather than by this frame's step.
    if (reverse.value != 0)
        frames.StepBackward(frameSpeed.Total());
    else
        frames.StepForward(frameSpeed.Total());
}

math::Vec4 DS_StaticAnimation::EffectColour() const
{
    // A COLORREF keeps red in the low byte, then green, then blue. So 0x0000FF gives (1, 0, 0),
    // and with a timeline level of 0.5 and a scaled opacity of 255 the alpha is 0.5.
    const COLORREF c = colour.colour.value;
    const float level = CurrentTimelineLevel(*this);
    return {static_cast<float>(c & 0xFF) / kChannelMax, static_cast<float>((c >> 8) & 0xFF) / kChannelMax,
            static_cast<float>((c >> 16) & 0xFF) / kChannelMax,
            level * static_cast<float>(colour.opacity.Scaled()) / kChannelMax};
}

void DS_StaticAnimation::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    gfx::Texture* texture = frames.CurrentTexture();
    // Nothing is drawn without the effect or without a current frame texture.
    if (!effect || !texture)
        return;
    effect->SetTechnique("Blend_Normal");
    effect->SetTexture("Texture", texture);
    const math::Vec4 c = EffectColour();
    const float components[4] = {c.x, c.y, c.z, c.w};
    effect->SetFloatArray("Color", components, 4);
    target.DrawLayer(renderer, 0, effect.Get());
}

// ---- DS_BrownAnimation -------------------------------------------------------------

DS_BrownAnimation::DS_BrownAnimation()
{
    frameSpeed.Rescale(0.01f, 0.0f);
    frameSpeed.QuietSet(100);
    BindWanderSettings();
}

DS_BrownAnimation::DS_BrownAnimation(const DS_BrownAnimation& other)
    : DS_ParticleRctRgnGenerator(other), count(other.count), size(other.size), motionScale(other.motionScale),
      repickPeriod(other.repickPeriod), steerTime(other.steerTime), frameSpeed(other.frameSpeed),
      frames(other.frames), wanderRect(other.wanderRect)
{
    // The copied members would leave the wander settings pointing at the source object's fields,
    // so they are pointed at this object's own fields again.
    BindWanderSettings();
}

void DS_BrownAnimation::BindWanderSettings()
{
    // The settings hold pointers, not values, so later changes to the rectangle and the scaled
    // speeds reach every wanderer without rebuilding them.
    wanderSettings.rectangle = &wanderRect;
    wanderSettings.speedFactor = &motionScale.Scaled();
    wanderSettings.repickPeriod = &repickPeriod.Scaled();
    wanderSettings.steeringTime = &steerTime.Scaled();
    RepointWanderers();
}

void DS_BrownAnimation::UpdateWanderRect()
{
    const math::Vec3 first = region.corners[0].value;
    const math::Vec3 fourth = region.corners[3].value;
    // Corners 0 and 3 are taken as opposite corners of the rectangle, in the order left, top,
    // right, bottom as they stand.
    wanderRect = {first.x, first.y, fourth.x, fourth.y};
}

void DS_BrownAnimation::ReadBody(ArchiveReader ar, std::int32_t version)
{
    count.StoreValue(ar.ReadDword());
    // Only the count is stored with StoreValue; the other values are set quietly.
    size.QuietSet(ar.ReadDword());
    motionScale.QuietSet(ar.ReadDword());
    repickPeriod.QuietSet(ar.ReadDword());
    steerTime.QuietSet(ar.ReadDword());
    if (version >= kFirstVersionWithFrameSpeed)
        ReadSpeedValue(ar, frameSpeed);
    ReadRegionSection(ar);
}

void DS_BrownAnimation::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(count.value);
    ar->WriteDword(size.value);
    ar->WriteDword(motionScale.value);
    ar->WriteDword(repickPeriod.value);
    ar->WriteDword(steerTime.value);
    ar->WriteDword(frameSpeed.value);
    DS_ParticleRctRgnGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_BrownAnimation::Clone() const
{
    return std::make_unique<DS_BrownAnimation>(*this);
}

void DS_BrownAnimation::BuildGeometry(DS_ParticlesObj& target)
{
    DS_ParticleRctRgnGenerator::BuildGeometry(target);
    frames = LoadFirstPictureFrames(*this);
    // Clearing the copies makes the next step re-create them at new random positions, and the
    // layer starts empty.
    emitters.clear();
    target.SetLayerCount(1);
    target.ResizeLayer(0, 0);
}

void DS_BrownAnimation::Step(double localTime, DS_ParticlesObj& target)
{
    frameSpeed.Advance(localTime);
    frames.StepForward(frameSpeed.Total());
    // The rectangle is refreshed from the region before the base step. Missing or surplus copies
    // are then settled, and only after that are the quads written, so the layer matches this
    // frame's count.
    UpdateWanderRect();
    DS_ParticleRctRgnGenerator::Step(localTime, target);
    SyncCount();
    BuildCopies(target);
}

std::size_t DS_BrownAnimation::WantedCopies() const
{
    // A layer draws at most this many quads; a larger stored count would
    // otherwise never be reached.
    return std::min<std::size_t>(count.value, kMaxGenParticles);
}

void DS_BrownAnimation::SyncCount()
{
    const std::size_t wanted = WantedCopies();
    const math::Vec3 first = region.corners[0].value;
    const math::Vec3 fourth = region.corners[3].value;
    while (emitters.size() < wanted) {
        // The y coordinate is drawn before x, so changing this order moves every copy under a
        // seeded random sequence. With corners (0,0) and (100,50) and a draw of 0.5, y is 25.
        const float y = crt::RandomUnit() * (fourth.y - first.y) + first.y;
        const float x = crt::RandomUnit() * (fourth.x - first.x) + first.x;
        GenParticle& copy = emitters.emplace_back();
        copy.Init(x, y, 0.0f);
        // Each copy gets its own Brownian process, and all of them share the one settings record.
        copy.AddProcess(std::make_unique<PBrownian>(&wanderSettings));
    }
    // Surplus copies are removed from the back, newest first.
    while (emitters.size() > wanted)
        emitters.pop_back();
}

void DS_BrownAnimation::BuildCopies(DS_ParticlesObj& target)
{
    // The layer is resized even when empty, so that no quads are left from a larger count.
    target.ResizeLayer(0, static_cast<std::int32_t>(emitters.size()));
    if (emitters.empty())
        return;
    const DS_ParticlesObj::LayerLock lock = target.LockLayer(0);
    if (!lock)
        return;
    // A 64x32 source frame at a scaled size of 0.5 gives a 32x16 quad.
    const float width = static_cast<float>(frames.sourceWidth) * size.Scaled();
    const float height = static_cast<float>(frames.sourceHeight) * size.Scaled();
    const std::uint32_t argb = VertexColour(*this);
    std::int32_t index = 0;
    for (const GenParticle& copy : emitters) {
        GenQuad quad = BuildQuadCorners(copy.position, width, height);
        for (QuadBatchVertex& vertex : quad)
            vertex.colour = argb;
        target.SetQuad(0, index++, quad);
    }
}

void DS_BrownAnimation::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawTextureLayer(*this, renderer, target, frames.CurrentTexture());
}

// ---- DS_PathAnimtion ---------------------------------------------------------------

DS_PathAnimtion::DS_PathAnimtion()
{
    moveSpeed.Rescale(3.0f, 0.0f);
    frameSpeed.Rescale(0.01f, 0.0f);
    frameSpeed.QuietSet(100);
}

void DS_PathAnimtion::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadSpeedValue(ar, moveSpeed);
    size.QuietSet(ar.ReadDword());
    facing.StoreValue(ar.ReadInt());
    mirrorTopBottom.StoreValue(ar.ReadInt());
    mirrorLeftRight.StoreValue(ar.ReadInt());
    if (version >= kFirstVersionWithFrameSpeed)
        ReadSpeedValue(ar, frameSpeed);
    ReadPathGeneratorSection(ar);
}

void DS_PathAnimtion::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(moveSpeed.value);
    ar->WriteDword(size.value);
    ar->WriteLong(facing.value);
    ar->WriteLong(mirrorTopBottom.value);
    ar->WriteLong(mirrorLeftRight.value);
    ar->WriteDword(frameSpeed.value);
    DS_PathGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_PathAnimtion::Clone() const
{
    return std::make_unique<DS_PathAnimtion>(*this);
}

math::Vec3 DS_PathAnimtion::PointAt(std::size_t index) const
{
    // There is no bounds check, so callers keep `index` below the point count.
    return path.points[index]->value;
}

void DS_PathAnimtion::BuildGeometry(DS_ParticlesObj& target)
{
    const RenderContext* context = g_RenderContextTls;
    // A generator with keepId 0 gets a fresh two-point path whenever a render context exists. In a
    // 300x200 picture the points are (100,100) and (200,100). Old points are removed from the last
    // one down.
    if (keepId == 0 && context) {
        while (path.GetPointCount() > 0)
            path.RemovePoint(path.GetPointCount() - 1, nullptr);
        const float w = context->pictureWidth;
        const float h = context->pictureHeight;
        path.AddPoint(DX_SmartPnt(math::Vec3{w / 3.0f, h / 2.0f, 0.0f}), nullptr);
        path.AddPoint(DX_SmartPnt(math::Vec3{2.0f * w / 3.0f, h / 2.0f, 0.0f}), nullptr);
    }
    DS_PathGenerator::BuildGeometry(target);
    frames = LoadFirstPictureFrames(*this);
    emitters.clear();
    target.SetLayerCount(1);
    // Both positions start on the first point, so the first frame has no motion and no facing
    // direction.
    state = PathState{};
    if (!path.points.empty())
        state.current = state.previous = PointAt(0);
}

void DS_PathAnimtion::Step(double localTime, DS_ParticlesObj& target)
{
    moveSpeed.Advance(localTime);
    frameSpeed.Advance(localTime);
    frames.StepForward(frameSpeed.Total());
    // The walk advances by this frame's move distance, not by the accumulated total.
    BuildPathQuad(target, moveSpeed.Step());
}

// The walk goes back and forth along the polyline: `point` is the vertex last passed, `direction`
// 0 walks towards higher indices, and `covered` is the distance beyond that vertex. For points
// (0,0), (10,0), (10,5) the length is 15 and the cycle 30, so a step of 40 is reduced to 10.
void DS_PathAnimtion::WalkPath(float step)
{
    state.previous = state.current;
    const std::size_t n = path.points.size();
    if (n == 0)
        return;
    float length = 0.0f;
    for (std::size_t i = 1; i < n; ++i)
        length += math::Vec3Length(PointAt(i) - PointAt(i - 1));
    // The negated comparison also catches a NaN length.
    if (!(length > 0.0f) || !std::isfinite(step)) {
        // One point, or all on one spot: the picture stays at the first.
        state = PathState{state.previous, PointAt(0)};
        return;
    }
    // A full way there and back leaves the walk where it was: a longer step
    // is first reduced to what it adds to whole cycles.
    const float cycle = 2.0f * length;
    if (step > cycle)
        step = std::fmod(step, cycle);
    // A stored index past the end, left after points were removed, restarts the walk at the first
    // point going forwards.
    if (state.point >= n) {
        state.point = 0;
        state.direction = 0;
    }
    // Negative steps add nothing, so the walk never goes back on its own.
    state.covered += std::max(step, 0.0f);
    for (;;) {
        // At either end the direction turns, which makes the walk bounce.
        if (state.point == n - 1)
            state.direction = 1;
        else if (state.point == 0)
            state.direction = 0;
        const std::size_t next = state.direction == 0 ? state.point + 1 : state.point - 1;
        const math::Vec3 p = PointAt(state.point);
        const math::Vec3 q = PointAt(next);
        const float segment = math::Vec3Length(q - p);
        // Walking forwards from point 0 with 12 covered: the first segment is 10 long, so the walk
        // moves to point 1 with 2 left. The next segment is 5 long, which places the picture at
        // (10,2).
        if (state.covered > segment) {
            // Zero-length segments are passed over without dividing.
            state.point = next;
            state.covered -= segment;
            continue;
        }
        state.current = segment > 0.0f ? p + (q - p) * (state.covered / segment) : p;
        return;
    }
}

GenQuad DS_PathAnimtion::FacingQuad(float width, float height) const
{
    // A turned quad takes its width along the unit motion direction d and its height along the
    // perpendicular (d.y, -d.x).
    if (facing.value == kFacingTurned) {
        math::Vec3 d;
        math::Vec3Normalize(&d, state.current - state.previous);
        // Without motion there is no way to face: the quad stays unturned.
        if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
            return BuildAnchoredQuadCorners(state.current, d * width, math::Vec3{d.y, -d.x, 0.0f} * height, 1.0f);
    }
    return BuildQuadCorners(state.current, width, height);
}

void DS_PathAnimtion::BuildPathQuad(DS_ParticlesObj& target, float step)
{
    WalkPath(step);
    // A path without points draws nothing.
    target.ResizeLayer(0, path.points.empty() ? 0 : 1);
    if (path.points.empty())
        return;
    const DS_ParticlesObj::LayerLock lock = target.LockLayer(0);
    if (!lock)
        return;
    const float width = static_cast<float>(frames.sourceWidth) * size.Scaled();
    const float height = static_cast<float>(frames.sourceHeight) * size.Scaled();
    GenQuad quad = FacingQuad(width, height);
    bool leftRight = mirrorLeftRight.value != 0;
    // Under kFacingMirrorX the left-right setting is inverted unless the picture moved right;
    // standing still counts as not moving right.
    if (facing.value == kFacingMirrorX && !(state.current.x > state.previous.x))
        leftRight = !leftRight;
    bool topBottom = mirrorTopBottom.value != 0;
    // Under kFacingMirrorY the top-bottom setting is inverted while the picture moves down, since
    // the y axis points down.
    if (facing.value == kFacingMirrorY && state.current.y > state.previous.y)
        topBottom = !topBottom;
    MirrorQuad(quad, leftRight, topBottom);
    const std::uint32_t argb = VertexColour(*this);
    for (QuadBatchVertex& vertex : quad)
        vertex.colour = argb;
    target.SetQuad(0, 0, quad);
}

void DS_PathAnimtion::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawTextureLayer(*this, renderer, target, frames.CurrentTexture());
}
