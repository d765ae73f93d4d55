/*
 * Implements the 16-bit index batch, grid index and vertex generation, and the vertex-buffer
 * creators the batch types share. IndexBatch pairs a buffer reference with a primitive count and
 * one lock, opened by BeginLock and closed by EndLock through its guard. CreateGridIndexBuffer
 * writes through that guard, while FillGridFromCorners locks the vertex buffer directly through
 * BufferLock.
 */
#include "render/quads/QuadGrid.h"

#include <limits>

#include "platform/gfx/Device.h"
#include "render/quads/ScreenQuad.h"

// ---- IndexBatch ----------------------------------------------------------------

std::uint16_t* IndexBatch::BeginLock()
{
    void* data = nullptr;
    if (!m_buffer || m_locked || m_buffer->Lock(0, 0, &data, 0) != gfx::kOk)
        return nullptr;
    // A lock that yields no data is undone at once, so the buffer is never left locked without a
    // guard.
    if (!data) {
        m_buffer->Unlock();
        return nullptr;
    }
    m_locked = static_cast<std::uint16_t*>(data);
    return m_locked;
}

void IndexBatch::EndLock()
{
    if (!m_locked)
        return;
    m_locked = nullptr;
    if (m_buffer)
        m_buffer->Unlock();
}

IndexBatch& IndexBatch::operator=(const IndexBatch& other)
{
    if (this != &other) {
        // The old buffer's lock ends before the buffer is replaced; the copy does not take over
        // the other batch's lock.
        EndLock();
        m_buffer = other.m_buffer;
        m_primitiveCount = other.m_primitiveCount;
    }
    return *this;
}

bool IndexBatch::Create(gfx::Device& device, std::uint32_t bytes, std::int32_t primitiveCount)
{
    Release();
    gfx::IndexBuffer* raw = nullptr;
    // A null buffer returned with a success code still counts as a failure, leaving the batch
    // empty after the Release above.
    if (device.CreateIndexBuffer(bytes, gfx::Usage::WriteOnly, gfx::Format::Index16, gfx::Pool::Managed, &raw) !=
            gfx::kOk ||
        !raw)
        return false;
    m_buffer = gfx::Ref<gfx::IndexBuffer>::Adopt(raw);
    m_primitiveCount = primitiveCount;
    return true;
}

void IndexBatch::ShareBuffer(const gfx::Ref<gfx::IndexBuffer>& buffer, std::int32_t primitiveCount)
{
    Release();
    if (!buffer || primitiveCount < 1)
        return;
    m_buffer = buffer;
    m_primitiveCount = primitiveCount;
}

void IndexBatch::Release()
{
    EndLock();
    m_buffer.Reset();
    m_primitiveCount = 0;
}

// ---- Grids ---------------------------------------------------------------------

bool CreateGridIndexBuffer(gfx::Device& device, IndexBatch& batch, std::int32_t columns, std::int32_t rows)
{
    batch.Release();
    if (columns < 2 || rows < 2)
        return false;
    // Grids above 65536 vertices are refused because their indices would not fit in 16 bits; 256 x
    // 256 is the largest square grid that passes.
    if (std::int64_t(columns) * rows > kMaxIndexedVertices)
        return false;
    const std::int32_t primitives = 2 * (columns - 1) * (rows - 1);
    if (!batch.Create(device, std::uint32_t(primitives) * kIndexBytesPerPrimitive, primitives))
        return false;
    IndexBatch::LockGuard lock = batch.Lock();
    std::uint16_t* out = lock.Get();
    if (!out)
        return true;
    for (std::int32_t r = 0; r < rows - 1; ++r) {
        for (std::int32_t c = 0; c < columns - 1; ++c) {
            // For 3 x 2 vertices this makes 4 triangles in 64 bytes; cell (0, 1) has i = 1 and
            // below = 4, and writes 1, 2, 4, 4, 2, 5.
            const auto i = static_cast<std::uint16_t>(r * columns + c);
            const auto below = static_cast<std::uint16_t>(i + columns);
            const std::uint16_t cell[6] = {i, std::uint16_t(i + 1), below, below, std::uint16_t(i + 1),
                                           std::uint16_t(below + 1)};
            for (std::uint16_t index : cell)
                *out++ = index;
        }
    }
    return true;
}

namespace {

TexturedQuadVertex Blend(const TexturedQuadVertex& a, const TexturedQuadVertex& b, float t)
{
    // Linear in all five floats: t = 0 gives a, t = 1 gives b and t = 0.5 their midpoint.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t,
            a.v + (b.v - a.v) * t};
}

// step / steps, or 0 for an axis without cells.
float Fraction(std::int32_t step, std::int32_t steps)
{
    return steps > 0 ? static_cast<float>(step) / static_cast<float>(steps) : 0.0f;
}

} // namespace

void FillGridFromCorners(gfx::VertexBuffer* buffer, std::int32_t cellsAcross, std::int32_t cellsDown,
                         const TexturedQuadVertex& c0, const TexturedQuadVertex& c1, const TexturedQuadVertex& c2,
                         const TexturedQuadVertex& c3)
{
    if (cellsAcross < 0 || cellsDown < 0)
        return;
    // The counts plus one are multiplied in 64 bits so the size check cannot overflow.
    const std::int64_t across = std::int64_t(cellsAcross) + 1;
    const std::int64_t down = std::int64_t(cellsDown) + 1;
    BufferLock<TexturedQuadVertex> lock(buffer);
    // Holds compares against the buffer size divided by the vertex size, so a smaller buffer, or
    // one that did not lock, gets nothing written.
    if (!lock.Holds(static_cast<std::size_t>(across * down)))
        return;
    TexturedQuadVertex* out = lock.Data();
    // For 2 x 1 cells, row 0 is c0, the midpoint of c0 and c1, then c1; row 1 is c2, the midpoint
    // of c2 and c3, then c3.
    for (std::int32_t r = 0; r <= cellsDown; ++r) {
        const float t = Fraction(r, cellsDown);
        const TexturedQuadVertex left = Blend(c0, c2, t);
        const TexturedQuadVertex right = Blend(c1, c3, t);
        for (std::int32_t c = 0; c <= cellsAcross; ++c)
            *out++ = Blend(left, right, Fraction(c, cellsAcross));
    }
}

// ---- Vertex-buffer holders -----------------------------------------------------

bool CreateVertexBufferOf(gfx::Device& device, gfx::Ref<gfx::VertexBuffer>& holder, std::int64_t n,
                          std::uint32_t stride, std::uint32_t fvf, std::uint32_t usage, gfx::Pool pool)
{
    holder.Reset();
    // The byte count is computed in 64 bits and must fit the 32-bit length the device takes; 1000
    // vertices of 20 bytes ask for 20000 bytes.
    if (n <= 0 || n * stride > std::numeric_limits<std::uint32_t>::max())
        return false;
    gfx::VertexBuffer* raw = nullptr;
    if (device.CreateVertexBuffer(std::uint32_t(n * stride), usage, fvf, pool, &raw) != gfx::kOk || !raw)
        return false;
    holder = gfx::Ref<gfx::VertexBuffer>::Adopt(raw);
    return true;
}

namespace {

bool CreateHolderBuffer(gfx::Device& device, VertexBufferRef& holder, std::int32_t n, std::uint32_t stride,
                        std::uint32_t fvf, std::uint32_t usage, gfx::Pool pool)
{
    // Any old lock pointer is dropped and n is stored before creation; on failure the count goes
    // back to 0.
    holder.locked = nullptr;
    holder.vertexCount = n;
    if (CreateVertexBufferOf(device, holder.buffer, n, stride, fvf, usage, pool))
        return true;
    holder.vertexCount = 0;
    return false;
}

} // namespace

bool CreateQuadVertexBuffer(gfx::Device& device, VertexBufferRef& holder, std::int32_t n, std::uint32_t usage,
                            gfx::Pool pool)
{
    return CreateHolderBuffer(device, holder, n, sizeof(TexturedQuadVertex), TexturedQuadVertex::kFvf, usage, pool);
}

bool CreateColorVertexBuffer(gfx::Device& device, VertexBufferRef& holder, std::int32_t n, std::uint32_t usage,
                             gfx::Pool pool)
{
    return CreateHolderBuffer(device, holder, n, sizeof(ColorQuadVertex), ColorQuadVertex::kFvf, usage, pool);
}
