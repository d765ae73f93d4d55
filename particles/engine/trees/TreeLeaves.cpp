/*
 * Implements the drawing leaves of a particle tree: a plain leaf turns each particle of its
 * geometry into one textured quad, and a trace leaf keeps a trail of free point particles per
 * parent and turns each consecutive pair of points into a ribbon segment. Each frame, Update
 * advances the texture clock and the particles, BuildQuads takes one batch through LockBatch and
 * fills it, and Render draws the optional glow and then that batch. PrepareResources loads the
 * textures and the blur effect. ReloadTextures also reruns through the callback registered on the
 * texture links. Reading mirrors writing field for field.
 */
#include "particles/engine/trees/TreeLeaves.h"

#include <algorithm>

#include "particles/engine/trees/TreeRendering.h"
#include "platform/gfx/Device.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/scene/PictureBack.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/ResourceLoadingFrames.h"
#include "render/resources/SharedResource.h"

namespace {

// The version written into every leaf-level section header; the readers ignore it.
constexpr std::int32_t kVersion = 1;

void WriteLeafSectionStart(ArchiveWriter ar, std::u16string_view className)
{
    ar->WriteWideString(kxi_string(className));
    ar->WriteLong(kVersion);
}

// A channel on the 0..255 scale, clamped before it is truncated: a factor
// above 1 or below 0 must not wrap around.
std::uint32_t ColourByte(float value)
{
    // The negated test also sends NaN to 0, which a plain cast could not handle. For example, -3
    // gives 0, 300 gives 255 and 127.9 gives 127.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::uint32_t PackTreeColour(float alpha, const math::Vec3& rgb)
{
    // For example, alpha 255 and rgb (255, 128, 0) pack to 0xFFFF8000.
    return (ColourByte(alpha) << 24) | (ColourByte(rgb.x) << 16) | (ColourByte(rgb.y) << 8) | ColourByte(rgb.z);
}

// ---- leaf -------------------------------------------------------------------------

KXI_PSTree_Leaf::KXI_PSTree_Leaf() : KXI_PSTree_Leaf(DS_SafePtr<KXI_PtclSys_Geometry>()) {}

KXI_PSTree_Leaf::KXI_PSTree_Leaf(DS_SafePtr<KXI_PtclSys_Geometry> nodeGeometry)
    : KXI_PSTree_Node(std::move(nodeGeometry)), effectLink(kCommonResBlurEffect, kxi_string(kCommonResModule))
{
    speed.Rescale(kSpeedScale, 0.0f);
    speed.QuietSet(1);
    // Changing the texture links reruns ReloadTextures, which keeps animatedTextures and the
    // geometry's grid in step with them.
    WatchTextures();
}

KXI_PSTree_Leaf::~KXI_PSTree_Leaf()
{
    // Clearing the list first drops the member callback before the leaf's members are destroyed.
    m_callbacks.Clear();
}

void KXI_PSTree_Leaf::WatchTextures()
{
    m_callbacks.AddMemberCallback(&KXI_PSTree_Leaf::ReloadTextures, &textures);
}

int KXI_PSTree_Leaf::CountScreenPasses() const
{
    // Only mode 2 reads the target texture as its Background, so only mode 2 costs a screen pass.
    return EffectiveGlowMode() == 2 ? 1 : 0;
}

std::int32_t KXI_PSTree_Leaf::EffectiveGlowMode() const
{
    const std::int32_t mode = glowMode.value;
    // For example, a stored mode of 3 or -1 means no glow.
    return mode == 1 || mode == 2 ? mode : 0;
}

const char* KXI_PSTree_Leaf::BlendTechnique() const
{
    // Any blend value other than 1, including unknown ones, selects the normal blend.
    return blend.value == 1 ? "BlendSum" : "BlendNormal";
}

float KXI_PSTree_Leaf::AlphaByte() const
{
    return static_cast<float>(colours.transparency.Scaled());
}

const SpriteFrameInfo* KXI_PSTree_Leaf::FirstTexture() const
{
    // An entry without a frame counts as no texture. Callers then skip drawing, or fall back to
    // ratio and extents of 1.
    if (animatedTextures.empty() || !animatedTextures.front().HasTexture())
        return nullptr;
    return &animatedTextures.front();
}

void KXI_PSTree_Leaf::SpawnFrom(const TreeParticleHandle& parentParticle)
{
    if (!geometry)
        return;
    TreeParticleList born;
    geometry->SpawnParticles(born, parentParticle);
    // Null handles from the geometry are skipped. Every newborn gets its own colour transform
    // built from the leaf's colour sequence.
    for (const TreeParticleHandle& p : born)
        if (p)
            p->AddTransform(PtclTransformHandle(new PtclTr_Color(colours)));
}

void KXI_PSTree_Leaf::AdvanceTextureClock(float dt)
{
    // The raw total collects unscaled steps. The speed parameter derives the scaled total from it,
    // and every texture's frame is stepped to that total, backwards when reverse is nonzero.
    m_rawTextureTime += dt;
    speed.Advance(m_rawTextureTime);
    StepFrames(animatedTextures, speed.Total(), reverse.value != 0);
}

int KXI_PSTree_Leaf::Update(float dt, const TreeParticleList&)
{
    AdvanceTextureClock(dt);
    // The geometry gets dt as passed. The return value of 1 is the single batch the leaf uses.
    if (geometry)
        geometry->UpdateParticles(dt);
    return 1;
}

void KXI_PSTree_Leaf::ReloadTextures()
{
    // The list is rebuilt from scratch, one entry per link in link order. Without a resource
    // manager the leaf ends up with no textures.
    animatedTextures.clear();
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        for (const DS_ImageFileLink& link : textures.value.pictures)
            animatedTextures.push_back(manager->GetAnimatedTexture(link, kFrameFilterNone));
    }
    // Columns and rows are capped at INT_MAX before the cast, so a huge stored uint32 cannot turn
    // negative.
    if (geometry)
        geometry->SetFrameLayout(static_cast<int>(std::min<std::uint32_t>(textures.value.columns, 0x7FFFFFFF)),
                                 static_cast<int>(std::min<std::uint32_t>(textures.value.rows, 0x7FFFFFFF)));
}

void KXI_PSTree_Leaf::PrepareResources()
{
    ReloadTextures();
    // The glow surface is resized even when there is no resource manager.
    glowSurface.OnViewResize();
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    // The leaf's own effect link is tried first; if it resolves to nothing, the shared blur effect
    // of the common module is used.
    effect = ResolveEffectLink(*manager, effectLink).effect;
    if (!effect)
        effect = manager->GetEffect(DS_FileLink3(kCommonResBlurEffect, kxi_string(kCommonResModule)));
    // Both lookups can fail and leave a null effect. RenderGlow then sees no surface effect and
    // skips the capture.
    glowSurface.SetEffect(effect.Get());
}

// ---- quads ------------------------------------------------------------------------

QuadBatchBuffer::QuadLock KXI_PSTree_Leaf::LockBatch(KXI_PtclSys_Mesh& mesh, int& batchIndex, std::size_t quads,
                                                     TreeBatch*& batch)
{
    // The index advances before any early return, so every leaf consumes exactly one batch per
    // frame, matching the one batch that Render takes.
    batch = mesh.Batch(batchIndex++);
    if (!batch)
        return {};
    // The count is capped at the geometry's particle limit; items beyond the cap are not written.
    const auto n = static_cast<std::int32_t>(std::min(quads, KXI_PtclSys_Geometry::kMaxParticles));
    // The count is reset before any possible failure, so a batch never draws last frame's stale
    // quads.
    batch->quadCount = 0;
    if (n == 0)
        return {};
    // The index buffer is regrown only when the batch is too small. With no device, or a failed
    // build, the batch keeps a count of 0.
    if (n > batch->QuadCapacity()) {
        gfx::Device* device = GetResourceDevice();
        if (!device || !batch->BuildQuadIndices(*device, n))
            return {};
    }
    QuadBatchBuffer::QuadLock lock = batch->LockQuads();
    // The quad count is set only when the lock succeeds, so a failed lock leaves the batch empty.
    if (lock)
        batch->quadCount = n;
    return lock;
}

void KXI_PSTree_Leaf::BuildQuads(KXI_PtclSys_Mesh& mesh, int& batchIndex)
{
    // The static empty list lets a leaf without geometry still pass through LockBatch with 0
    // quads, which resets its batch.
    static const TreeParticleList kNone;
    const TreeParticleList& list = geometry ? geometry->particles : kNone;
    TreeBatch* batch = nullptr;
    const QuadBatchBuffer::QuadLock lock = LockBatch(mesh, batchIndex, list.size(), batch);
    QuadBatchVertex* vertices = lock.Get();
    if (!vertices)
        return;

    const SpriteFrameInfo* texture = FirstTexture();
    const float ratio = texture ? texture->ratio : 1.0f;
    const float uExtent = texture ? texture->uScale : 1.0f;
    const float vExtent = texture ? texture->vScale : 1.0f;
    // A flip swaps the ends of the texture range. For example, flipU gives left = uExtent and
    // right = 0.
    float left = 0.0f, right = uExtent, top = 0.0f, bottom = vExtent;
    if (flipU.value != 0)
        std::swap(left, right);
    if (flipV.value != 0)
        std::swap(top, bottom);
    // Entry k pairs with corners[k]: the -u side takes `left` and the +v side takes `bottom`.
    const float uv[4][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
    const float pixelSize = static_cast<float>(size.value);
    const float alphaByte = AlphaByte();

    // The loop runs to the batch's count, not the list size, because LockBatch may have capped it.
    const std::int32_t quads = batch->quadCount;
    std::int32_t i = 0;
    for (auto it = list.begin(); it != list.end() && i < quads; ++it, ++i) {
        QuadBatchVertex* quad = vertices + 4 * i;
        const TreeParticle& p = **it;
        // The v side is multiplied by the picture ratio so the quad keeps the picture's aspect.
        // For example, size 20, size factor 0.5 and ratio 2 give u = 10 and v = 20.
        const float s = pixelSize * p.ScaledParam(TreeParticle::kSize);
        math::Vec3 u{s, 0.0f, 0.0f};
        math::Vec3 v{0.0f, ratio * s, 0.0f};
        math::Vec3TransformCoord(&u, u, p.orientation);
        math::Vec3TransformCoord(&v, v, p.orientation);
        // The orientation turns both axes; the corners are the world centre plus or minus half of
        // each axis.
        const math::Vec3 c = p.WorldPosition();
        const math::Vec3 hu = u * 0.5f;
        const math::Vec3 hv = v * 0.5f;
        const math::Vec3 corners[4] = {c - hu + hv, c - hu - hv, c + hu + hv, c + hu - hv};
        // The alpha is the leaf's byte times the particle's opacity factor, for example 200 × 0.5
        // = 100, and is then clamped by PackTreeColour.
        const std::uint32_t colour =
            PackTreeColour(alphaByte * p.ScaledParam(TreeParticle::kOpacity), p.vectors[TreeParticle::kColor]);
        for (int k = 0; k < 4; ++k) {
            quad[k].x = corners[k].x;
            quad[k].y = corners[k].y;
            quad[k].z = corners[k].z;
            quad[k].colour = colour;
            // The cell offsets are fractions of the picture: scaled by the
            // extents so that padded textures show their own cells.
            quad[k].u = uv[k][0] * p.spriteCell.x + p.spriteCell.z * uExtent;
            quad[k].v = uv[k][1] * p.spriteCell.y + p.spriteCell.w * vExtent;
        }
    }
}

// ---- drawing ----------------------------------------------------------------------

void KXI_PSTree_Leaf::RenderGlow(TreeBatch& batch, gfx::Effect& treeEffect, DS_ABRender& renderer)
{
    const std::int32_t mode = EffectiveGlowMode();
    const SpriteFrameInfo* texture = FirstTexture();
    gfx::Texture* blurred = nullptr;
    // A capture needs a picture, at least one quad and a blur effect. Without all three, `blurred`
    // stays null.
    if (texture && batch.quadCount > 0 && glowSurface.Effect()) {
        treeEffect.SetTexture("Texture0", texture->CurrentTexture());
        if (glowSurface.BeginCapture(renderer)) {
            // The capture always uses the normal blend, whatever the leaf's blend mode. The result
            // is then blurred glowPasses times.
            DrawTreeBatch(renderer, batch, &treeEffect, "BlendNormal");
            blurred = glowSurface.Blur(renderer, glowPasses.value);
        }
    }
    // Glow mode 2 took the picture drawn so far away from the target: it is
    // drawn back even when there is no glow to lay over it.
    if (!blurred && mode == 1)
        return;
    // Past the return above, a null `blurred` is possible only in mode 2; GlowBrightness is then
    // 0, so the draw only brings the background back.
    treeEffect.SetTexture("Texture0", blurred);
    const COLORREF colour = glowColour.value;
    // COLORREF keeps red in the low byte. The default 0x0000FFFF gives (1, 1, 0).
    const float rgb[3] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
    treeEffect.SetFloatArray("GlowColor", rgb, 3);
    treeEffect.SetFloat("GlowBrightness", blurred ? glowBrightness.Scaled() : 0.0f);
    if (mode == 2) {
        // Mode 2 hands the current target's texture to the effect as its Background for the screen
        // blend.
        treeEffect.SetTexture("Background", renderer.GetTargetTexture());
        treeEffect.SetTechnique("DrawGlowScreen");
    } else {
        treeEffect.SetTechnique("DrawGlowNormal");
    }
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), treeEffect);
    // Background is unbound so the effect does not keep holding the target texture after this
    // draw.
    treeEffect.SetTexture("Background", nullptr);
}

void KXI_PSTree_Leaf::Render(KXI_PtclSys_Mesh& mesh, int& batchIndex, gfx::Effect* treeEffect, DS_ABRender& renderer,
                             int& counter)
{
    // The target switch comes before the batch check, so the early return below must restore the
    // picture for mode 2.
    if (CountScreenPasses() != 0)
        renderer.SwitchRenderTarget(counter);
    // The index advances even when nothing is drawn, matching the one batch per leaf that
    // LockBatch takes.
    TreeBatch* batch = mesh.Batch(batchIndex++);
    if (!batch || !treeEffect) {
        // Glow mode 2 took the picture drawn so far; without the tree's
        // effect (or a batch) it comes back plain.
        if (CountScreenPasses() != 0)
            DrawPictureBack(renderer);
        return;
    }
    // The glow is drawn before the quads, so the quads lie on top of it.
    if (EffectiveGlowMode() > 0)
        RenderGlow(*batch, *treeEffect, renderer);
    const SpriteFrameInfo* texture = FirstTexture();
    // Without a picture no quads are drawn, though in mode 2 the glow step has already drawn the
    // background back.
    if (!texture)
        return;
    treeEffect->SetTexture("Texture0", texture->CurrentTexture());
    DrawTreeBatch(renderer, *batch, treeEffect, BlendTechnique());
}

// ---- stored form ------------------------------------------------------------------

void KXI_PSTree_Leaf::ReadLeafFields(ArchiveReader ar)
{
    // These reads must follow WriteLeafFields field for field; changing one side means changing
    // the other in the same place.
    ReadFileLink(ar, effectLink);
    DS_NamedFileLinkData link;
    ReadResourceRecord(ar, link);
    textures.StoreValue(std::move(link));
    speed.StoreValue(ar.ReadDword());
    speed.UpdateScaled();
    reverse.StoreValue(ar.ReadInt());
    flipV.StoreValue(ar.ReadInt());
    flipU.StoreValue(ar.ReadInt());
    size.StoreValue(ar.ReadDword());
    ReadColorSequenceParams(ar, colours);
    blend.StoreValue(ar.ReadInt());
    glowMode.StoreValue(ar.ReadInt());
    glowSurface.strength.StoreValue(ar.ReadDword());
    // The COLORREF is stored as a signed int32 and cast back, so the bits round-trip unchanged.
    glowColour.StoreValue(static_cast<COLORREF>(ar.ReadInt()));
    glowBrightness.SetChangedValue(ar.ReadDword(), nullptr);
    glowPasses.StoreValue(ar.ReadInt());
}

void KXI_PSTree_Leaf::WriteLeafFields(ArchiveWriter ar) const
{
    WriteFileLink(ar, effectLink);
    WriteResourceRecord(ar, textures.value);
    ar->WriteDword(speed.value);
    ar->WriteLong(reverse.value);
    ar->WriteLong(flipV.value);
    ar->WriteLong(flipU.value);
    ar->WriteDword(size.value);
    WriteColorSequenceParams(ar, colours);
    ar->WriteLong(blend.value);
    ar->WriteLong(glowMode.value);
    ar->WriteDword(glowSurface.strength.value);
    ar->WriteLong(static_cast<std::int32_t>(glowColour.value));
    ar->WriteDword(glowBrightness.value);
    ar->WriteLong(glowPasses.value);
}

void KXI_PSTree_Leaf::ReadLeafSection(ArchiveReader ar)
{
    // This consumes the "KXI_PSTree_Leaf" header that WriteLeafSection writes. ReadBody starts
    // right after that header.
    ar.ReadSectionHeader();
    ReadLeafFields(ar);
    ReadNodeSection(ar);
}

void KXI_PSTree_Leaf::WriteLeafSection(ArchiveWriter ar) const
{
    WriteLeafSectionStart(ar, kClassName);
    WriteLeafFields(ar);
    // The node section is written through the node's Save and read back by ReadNodeSection.
    KXI_PSTree_Node::Save(ar);
}

void KXI_PSTree_Leaf::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadLeafFields(ar);
    ReadNodeSection(ar);
}

void KXI_PSTree_Leaf::Save(ArchiveWriter ar) const
{
    WriteLeafSection(ar);
}

// ---- trace leaf -------------------------------------------------------------------

KXI_PSTree_Trace::KXI_PSTree_Trace() = default;

KXI_PSTree_Trace::KXI_PSTree_Trace(DS_SafePtr<KXI_PtclSys_Geometry> nodeGeometry)
    : KXI_PSTree_Leaf(std::move(nodeGeometry))
{
}

void KXI_PSTree_Trace::Save(ArchiveWriter ar) const
{
    // A trace writes its own header and fields, and then a complete leaf section with its own
    // header, so the stored form nests two sections.
    WriteLeafSectionStart(ar, kClassName);
    ar->WriteFloat(lifetime.value);
    WritePercentParamGroup(ar, sizeEnvelope);
    WritePercentParamGroup(ar, opacityEnvelope);
    WriteLeafSection(ar);
}

void KXI_PSTree_Trace::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Same order as Save: lifetime, the two envelopes, then the leaf section including its header.
    lifetime.value = ar.ReadFloat();
    ReadPercentParamGroup(ar, sizeEnvelope);
    ReadPercentParamGroup(ar, opacityEnvelope);
    ReadLeafSection(ar);
}

KXI_PSTree_Trace::Trail& KXI_PSTree_Trace::TrailOf(const TreeParticleHandle& parentParticle)
{
    // Trails are keyed by the parent's raw pointer and mapped to an index into m_trails. Any erase
    // from m_trails shifts those indexes, so the map must be rebuilt.
    const auto found = m_trailIndex.find(parentParticle.get());
    if (found != m_trailIndex.end())
        return m_trails[found->second];
    // The index is recorded before push_back and equals the new element's position.
    m_trailIndex.emplace(parentParticle.get(), m_trails.size());
    m_trails.push_back(Trail{parentParticle, {}});
    return m_trails.back();
}

void KXI_PSTree_Trace::SpawnFrom(const TreeParticleHandle& parentParticle)
{
    if (!parentParticle)
        return;
    AddTracePoint(parentParticle, TrailOf(parentParticle));
}

namespace {
math::Vec3 Heading(const TreeParticle& particle)
{
    math::Vec3 heading;
    math::Vec3Normalize(&heading, particle.vectors[TreeParticle::kVelocity]);
    return heading;
}
} // namespace

TreeParticleHandle KXI_PSTree_Trace::CreateTracePoint(float d, const TreeParticle& parentParticle)
{
    TreeParticleHandle point = MakeSafePtr<TreeParticle>();
    // Each point dies after `lifetime` and follows the trace's own size and opacity envelopes over
    // its age. These are multiplied by the factors that the geometry's envelopes give at the
    // parent's current life fraction.
    point->AddTransform(PtclTransformHandle(new PtclTr_MaxAge(lifetime.value)));
    point->AddTransform(PtclTransformHandle(new PtclTr_Color(colours)));
    point->AddTransform(PtclTransformHandle(new PtclTr_AgeTransform(TreeParticle::kSize, sizeEnvelope)));
    point->AddTransform(PtclTransformHandle(new PtclTr_AgeTransform(TreeParticle::kOpacity, opacityEnvelope)));
    const float lifeFraction = parentParticle.values[TreeParticle::kLifeFraction];
    const float f1 = geometry ? KXI_PSGeometry_Emitter::BirthFactor(geometry->sizeEnvelope, lifeFraction) : 1.0f;
    const float f2 = geometry ? KXI_PSGeometry_Emitter::BirthFactor(geometry->opacityEnvelope, lifeFraction) : 1.0f;
    point->AddTransform(PtclTransformHandle(new PtclTr_PrmMultiplicator(TreeParticle::kSize, f1)));
    point->AddTransform(PtclTransformHandle(new PtclTr_PrmMultiplicator(TreeParticle::kOpacity, f2)));
    point->Position() = parentParticle.WorldPosition();
    point->Direction() = Heading(parentParticle);
    // spriteCell.x carries the length of the segment ending at this point; BuildQuads turns it
    // into v coordinates.
    point->spriteCell.x = d;
    return point;
}

void KXI_PSTree_Trace::AddTracePoint(const TreeParticleHandle& parentParticle, Trail& trail)
{
    const math::Vec3 at = parentParticle->WorldPosition();
    float d = 0.0f;
    // With fewer than two points, d stays 0 and a point is always added if the cap allows.
    // Otherwise the distance is measured from the second-newest point, so the newest point slides
    // with the parent. For example, with points at x = 0 and x = 3 and the parent at 4, the
    // distance 4 is below 5, so the newest point moves to 4 with d = 4.
    if (trail.points.size() >= 2) {
        const math::Vec3 delta = at - trail.points[trail.points.size() - 2]->Position();
        d = math::Vec3Length(delta);
        if (d < kPointSpacing) {
            TreeParticle& newest = *trail.points.back();
            newest.Position() = at;
            newest.Direction() = Heading(*parentParticle);
            newest.spriteCell.x = d;
            return;
        }
    }
    // The cap counts points across all trails. At the cap no point is added, but the sliding
    // update above still works.
    if (m_pointCount >= kMaxPoints)
        return;
    trail.points.push_back(CreateTracePoint(d, *parentParticle));
    ++m_pointCount;
}

void KXI_PSTree_Trace::StepTrails(float dt)
{
    bool removed = false;
    for (Trail& trail : m_trails) {
        const std::size_t before = trail.points.size();
        // A point is erased when Step returns false, and the shared count drops by the number
        // erased.
        std::erase_if(trail.points, [dt](TreeParticleHandle& p) { return !p->Step(dt); });
        m_pointCount -= before - trail.points.size();
        // A trail is removed only when it is empty and its parent is dead; a living parent keeps
        // its empty trail.
        removed = removed || (trail.points.empty() && trail.parent->IsDead());
    }
    if (!removed)
        return;
    // Indexes are rebuilt only when a trail was actually erased, since only that shifts positions.
    std::erase_if(m_trails, [](const Trail& trail) { return trail.points.empty() && trail.parent->IsDead(); });
    ReindexTrails();
}

void KXI_PSTree_Trace::ReindexTrails()
{
    m_trailIndex.clear();
    for (std::size_t i = 0; i < m_trails.size(); ++i)
        m_trailIndex.emplace(m_trails[i].parent.get(), i);
}

int KXI_PSTree_Trace::Update(float dt, const TreeParticleList& parentParticles)
{
    AdvanceTextureClock(dt);
    // Each parent gets its point before the step, so a new point already ages in the same frame.
    for (const TreeParticleHandle& p : parentParticles)
        if (p)
            AddTracePoint(p, TrailOf(p));
    StepTrails(dt);
    return 1;
}

std::size_t KXI_PSTree_Trace::SegmentCount() const
{
    // A trail of n points needs n - 1 quads; a single point needs none.
    std::size_t segments = 0;
    for (const Trail& trail : m_trails)
        if (trail.points.size() >= 2)
            segments += trail.points.size() - 1;
    return segments;
}

void KXI_PSTree_Trace::BuildQuads(KXI_PtclSys_Mesh& mesh, int& batchIndex)
{
    TreeBatch* batch = nullptr;
    const QuadBatchBuffer::QuadLock lock = LockBatch(mesh, batchIndex, SegmentCount(), batch);
    QuadBatchVertex* vertices = lock.Get();
    if (!vertices)
        return;
    const SpriteFrameInfo* texture = FirstTexture();
    const float ratio = texture ? texture->ratio : 1.0f;
    const float pixelSize = static_cast<float>(size.value);
    // A segment's v span is its length divided by ratio × size. For example, with ratio 1 and size
    // 10, a 5 px segment spans 0.5, so the picture repeats every 10 px along the trail.
    const float lengthUnit = ratio * pixelSize;
    const float alphaByte = AlphaByte();
    const std::int32_t quads = batch->quadCount;
    std::int32_t i = 0;
    for (const Trail& trail : m_trails) {
        // The parent's current size and opacity scale the whole trail.
        const float parentSize = trail.parent->ScaledParam(TreeParticle::kSize);
        const float parentOpacity = trail.parent->ScaledParam(TreeParticle::kOpacity);
        // The running v restarts at 0 for each trail.
        float c = 0.0f;
        // The loop also stops at the capped batch count, so segments beyond the cap are dropped.
        for (std::size_t k = 1; k < trail.points.size() && i < quads; ++k, ++i) {
            const TreeParticle& a = *trail.points[k - 1];
            const TreeParticle& b = *trail.points[k];
            const float wa = pixelSize * a.ScaledParam(TreeParticle::kSize) * parentSize;
            const float wb = pixelSize * b.ScaledParam(TreeParticle::kSize) * parentSize;
            const float alphaA = alphaByte * a.ScaledParam(TreeParticle::kOpacity) * parentOpacity;
            const float alphaB = alphaByte * b.ScaledParam(TreeParticle::kOpacity) * parentOpacity;
            // A zero-width ribbon has no picture length: segments of length 0.
            const float length = lengthUnit != 0.0f ? b.spriteCell.x / lengthUnit : 0.0f;
            const math::Vec3 pa = a.WorldPosition();
            const math::Vec3 pb = b.WorldPosition();
            // The perpendicular lies in the xy plane, since z is ignored. Each width is an offset
            // to either side, so the ribbon is 2w across where the direction is unit length.
            const math::Vec3 perpA{-a.vectors[TreeParticle::kDirection].y, a.vectors[TreeParticle::kDirection].x, 0.0f};
            const math::Vec3 perpB{-b.vectors[TreeParticle::kDirection].y, b.vectors[TreeParticle::kDirection].x, 0.0f};
            // All four corners take the older point's colour; only alpha differs between the two
            // ends.
            const math::Vec3& rgb = a.vectors[TreeParticle::kColor];
            QuadBatchVertex* quad = vertices + 4 * i;
            // Corners pair with `us` and `vs` by index: u = 1 on the +perp side, u = 0 on the
            // -perp side, and end b gets v = c + length.
            const math::Vec3 corners[4] = {pb + perpB * wb, pa + perpA * wa, pb - perpB * wb, pa - perpA * wa};
            const float alphas[4] = {alphaB, alphaA, alphaB, alphaA};
            const float us[4] = {1.0f, 1.0f, 0.0f, 0.0f};
            const float vs[4] = {c + length, c, c + length, c};
            for (int n = 0; n < 4; ++n) {
                quad[n].x = corners[n].x;
                quad[n].y = corners[n].y;
                quad[n].z = corners[n].z;
                quad[n].colour = PackTreeColour(alphas[n], rgb);
                quad[n].u = us[n];
                quad[n].v = vs[n];
            }
            c += length;
        }
    }
}
