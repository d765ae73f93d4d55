/*
 * Render object that owns a generator copy and keeps that generator's geometry in three parallel
 * per-layer vectors: vertex batch, bounding rectangles and quads in use. The generator fills the
 * layers once through BuildGeometry at construction, then each frame through Step and Render. It
 * locks a layer, writes quads with SetQuad or the particle helpers, and draws them with DrawLayer.
 * Every access checks the layer against m_layers, which also covers the other two vectors because
 * SetLayerCount resizes all three together.
 */
#include "particles/generators/ParticlesObj.h"

#include <algorithm>

#include "particles/generators/ParticleGenerator.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/ResourceLoading.h"

DS_ParticlesObj::DS_ParticlesObj(std::unique_ptr<DS_ParticleGenerator> clone)
    : DS_ABObj(std::move(clone)), m_generator(static_cast<DS_ParticleGenerator*>(OwnedDescription()))
{
    if (m_generator)
        m_generator->BuildGeometry(*this);
}

DS_ParticlesObj::~DS_ParticlesObj() = default;

void DS_ParticlesObj::Render(DS_ABRender& renderer)
{
    if (m_generator)
        m_generator->Render(renderer, *this);
}

int DS_ParticlesObj::NeedsRenderTarget() const
{
    return IsEnabled() && m_generator && m_generator->NeedsBackground() ? 1 : 0;
}

void DS_ParticlesObj::Animate(double localTime)
{
    if (m_generator)
        m_generator->Step(localTime, *this);
}

bool DS_ParticlesObj::AddBoundingRect(BoundingRectList& list) const
{
    for (const std::vector<BoundingRect>& rects : m_rects)
        list.insert(list.end(), rects.begin(), rects.end());
    // The rectangles cover every quad up to each layer's count, including entries that SetQuad has
    // not written since the last resize.
    return false;
}

void DS_ParticlesObj::SetLayerCount(std::size_t count)
{
    m_layers.resize(count);
    m_rects.resize(count);
    m_counts.resize(count, 0);
}

void DS_ParticlesObj::ResizeLayer(std::size_t layer, std::int32_t count)
{
    if (layer >= m_layers.size())
        return;
    // For example, 20000 becomes 16383 and -5 becomes 0.
    const std::int32_t n = std::clamp(count, 0, kMaxLayerQuads);
    QuadBatchBuffer& batch = m_layers[layer];
    // Only growth rebuilds the buffers: shrinking keeps the larger buffer and just lowers the
    // count. If there is no device, SetQuad still checks capacity before any write.
    if (n > batch.QuadCapacity()) {
        batch.Release();
        if (gfx::Device* device = GetResourceDevice())
            batch.BuildQuadIndices(*device, n);
    }
    m_rects[layer].resize(static_cast<std::size_t>(n));
    m_counts[layer] = n;
}

DS_ParticlesObj::LayerLock DS_ParticlesObj::LockLayer(std::size_t layer)
{
    if (layer >= m_layers.size())
        return {};
    return m_layers[layer].LockQuads();
}

std::vector<DS_ParticlesObj::LayerLock> DS_ParticlesObj::LockLayers(std::initializer_list<std::size_t> layers)
{
    std::vector<LayerLock> locks;
    locks.reserve(layers.size());
    for (std::size_t layer : layers) {
        locks.push_back(LockLayer(layer));
        if (!locks.back())
            return {};
    }
    return locks;
}

void DS_ParticlesObj::SetQuad(std::size_t layer, std::int32_t index, const GenQuad& quad)
{
    // Both the quad count here and the buffer capacity below must allow the index, and an unlocked
    // buffer also stops the write.
    if (layer >= m_layers.size() || index < 0 || index >= m_counts[layer])
        return;
    QuadBatchBuffer& batch = m_layers[layer];
    auto* vertices = static_cast<QuadBatchVertex*>(batch.vertices.Locked());
    if (!vertices || index >= batch.QuadCapacity())
        return;
    // Four vertices per quad: quad 3 fills vertices 12 to 15, and its rectangle goes to slot 3.
    std::copy(quad.begin(), quad.end(), vertices + static_cast<std::size_t>(index) * 4);
    m_rects[layer][static_cast<std::size_t>(index)] = QuadBounds(quad);
}

std::uint32_t ParticleQuadColour(const GenParticle& particle, float opacityFactor, const ColorAndOpacity& colour)
{
    const float alpha =
        particle.channels[GenParticle::kOpacity] * opacityFactor * static_cast<float>(colour.opacity.Scaled());
    return PackVertexColor(colour.colour.value, alpha);
}

void DS_ParticlesObj::SetParticleQuad(std::size_t layer, std::int32_t index, const GenParticle& particle, float size,
                                      float opacityFactor, const ColorAndOpacity& colour)
{
    // Size 10 at scale 0.5 gives a 5 x 5 square centred on the particle.
    const float side = size * particle.channels[GenParticle::kScale];
    SetQuad(layer, index,
            Coloured(BuildQuadCorners(particle.position, side, side), ParticleQuadColour(particle, opacityFactor, colour)));
}

void DS_ParticlesObj::SetRotatedParticleQuad(std::int32_t index, const GenParticle& particle, float width, float height,
                                             float opacityFactor, const ColorAndOpacity& colour)
{
    const float scale = particle.channels[GenParticle::kScale];
    math::Matrix rotation;
    math::MatrixRotationZ(&rotation, particle.channels[GenParticle::kAngle]);
    math::Vec3 u, v;
    // u and v are the width and height edges turned by the angle. With s = 1 the quad spans half
    // of each on either side of the position, so width 8 at angle 0 runs from x - 4 to x + 4.
    math::Vec3TransformCoord(&u, {width * scale, 0.0f, 0.0f}, rotation);
    math::Vec3TransformCoord(&v, {0.0f, height * scale, 0.0f}, rotation);
    SetQuad(0, index,
            Coloured(BuildAnchoredQuadCorners(particle.position, u, v, 1.0f),
                     ParticleQuadColour(particle, opacityFactor, colour)));
}

void DS_ParticlesObj::DrawLayer(DS_ABRender& renderer, std::size_t layer, gfx::Effect* effect)
{
    // A layer with no quads in use skips the draw call; otherwise the range always starts at quad
    // 0.
    if (layer >= m_layers.size() || m_counts[layer] <= 0)
        return;
    renderer.DrawIndexedOptionalEffect(m_layers[layer], effect, 0, static_cast<std::uint32_t>(m_counts[layer]));
}

QuadBatchBuffer* DS_ParticlesObj::Layer(std::size_t layer)
{
    // For an out-of-range layer this gives nullptr, QuadCount gives 0 and QuadRects gives nullptr.
    return layer < m_layers.size() ? &m_layers[layer] : nullptr;
}

std::int32_t DS_ParticlesObj::QuadCount(std::size_t layer) const
{
    return layer < m_counts.size() ? m_counts[layer] : 0;
}

const std::vector<BoundingRect>* DS_ParticlesObj::QuadRects(std::size_t layer) const
{
    return layer < m_rects.size() ? &m_rects[layer] : nullptr;
}
