/*
 * Splits a large count of textured quads across TexturedBatch records and builds each batch's quad
 * indices once, in Resize. LockAll fills m_locks with one lock per batch, and the private
 * QuadVerticesAt maps a global quad index to a batch and a slot inside those locks. DrawAll issues
 * one indexed draw per batch that has primitives.
 */
#include "render/quads/QuadBatchArray.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/resources/QuadVertices.h"

namespace {

// Position 0, colour 0 and the default texture coordinates for every quad.
void ResetQuads(QuadBatchVertex* vertices, std::int32_t quads)
{
    const QuadVertices defaults;
    for (std::int32_t quad = 0; quad < quads; ++quad) {
        for (const QuadVertex& corner : defaults.vertices)
            *vertices++ = {0.0f, 0.0f, 0.0f, 0u, corner.u, corner.v};
    }
}

} // namespace

bool QuadBatchArray::Resize(gfx::Device& device, std::int32_t count)
{
    // Dropping the locks first unlocks every batch before BuildQuadIndices releases buffers and
    // before resizing the vector may move the batches those locks point at; a live LockGuard then
    // hands out only null.
    m_locks.clear();
    count = std::clamp(count, 0, kMaxQuads);
    m_batches.resize(static_cast<std::size_t>(count / kQuadsPerBatch + 1));
    bool built = true;
    for (std::size_t i = 0; i < m_batches.size(); ++i) {
        TexturedBatch& batch = m_batches[i];
        // For count 20000 there are two batches, of 16383 and 20000 - 16383 = 3617 quads; for
        // count 16383 the second batch gets 0 quads and stays without buffers, so LockQuads yields
        // nothing for it.
        const std::int32_t quads = std::min(count - static_cast<std::int32_t>(i) * kQuadsPerBatch, kQuadsPerBatch);
        if (!batch.BuildQuadIndices(device, quads)) {
            built = false;
            continue;
        }
        // The lock lives only for this statement, so each batch is unlocked again before the next
        // one is built.
        if (const TexturedBatch::QuadLock lock = batch.LockQuads())
            ResetQuads(lock.Get(), quads);
    }
    for (std::size_t i = 1; i < m_batches.size(); ++i)
        m_batches[i].texture = m_batches.front().texture;
    m_quadCount = count;
    return built;
}

QuadBatchArray::LockGuard& QuadBatchArray::LockGuard::operator=(LockGuard&& other) noexcept
{
    if (this != &other) {
        Unlock();
        m_array = std::exchange(other.m_array, nullptr);
    }
    return *this;
}

QuadBatchVertex* QuadBatchArray::LockGuard::QuadVerticesAt(std::int32_t index) const
{
    return m_array ? m_array->QuadVerticesAt(index) : nullptr;
}

void QuadBatchArray::LockGuard::Unlock()
{
    // The exchange makes a second Unlock a no-op; clearing m_locks destroys each batch lock, which
    // unlocks that batch.
    if (QuadBatchArray* array = std::exchange(m_array, nullptr)) {
        array->m_locks.clear();
        array->m_locked = false;
    }
}

QuadBatchArray::LockGuard QuadBatchArray::LockAll()
{
    if (m_locked)
        return {};
    m_locks.reserve(m_batches.size());
    for (TexturedBatch& batch : m_batches)
        m_locks.push_back(batch.LockQuads());
    m_locked = true;
    return LockGuard(this);
}

QuadBatchVertex* QuadBatchArray::QuadVerticesAt(std::int32_t index) const
{
    if (index < 0 || index >= m_quadCount)
        return nullptr;
    const auto batchIndex = static_cast<std::size_t>(index / kQuadsPerBatch);
    // Quad 17000 is batch 1, slot 617, whose vertices start 4 x 617 = 2468 records into that
    // batch's locked data.
    const std::int32_t slot = index % kQuadsPerBatch;
    if (batchIndex >= m_locks.size() || slot >= m_batches[batchIndex].QuadCapacity())
        return nullptr;
    QuadBatchVertex* vertices = m_locks[batchIndex].Get();
    return vertices ? vertices + 4 * slot : nullptr;
}

void QuadBatchArray::SetTexture(gfx::Texture* texture)
{
    for (TexturedBatch& batch : m_batches)
        batch.texture = gfx::Ref<gfx::Texture>(texture);
}

void QuadBatchArray::DrawAll(gfx::Device& device) const
{
    for (const TexturedBatch& batch : m_batches) {
        if (!batch.HasBuffers() || batch.indices.PrimitiveCount() <= 0)
            continue;
        device.SetTexture(0, batch.texture.Get());
        device.SetIndices(batch.indices.Buffer());
        device.SetFVF(QuadBatchVertex::kFvf);
        device.SetStreamSource(0, batch.vertices.Buffer(), 0, sizeof(QuadBatchVertex));
        device.DrawIndexedPrimitive(batch.vertices.PrimitiveType(), 0, 0,
                                    static_cast<std::uint32_t>(batch.vertices.VertexCount()), 0,
                                    static_cast<std::uint32_t>(batch.indices.PrimitiveCount()));
    }
}
