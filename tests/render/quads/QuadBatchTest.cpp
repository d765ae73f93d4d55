// Quad batches and the quad-batch array on a headless device: the index
// pattern, growth limits, sharing on copy, the lock guards, the split into
// batches of at most 16383 quads, the vertex reset, and a draw read back.

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "render/quads/QuadBatchArray.h"
#include "render/quads/QuadBatchBuffer.h"
#include "tests/render/QuadTestSupport.h"

namespace {

using namespace quad_test;

// Each test builds a QuadBatchBuffer or a QuadBatchArray on the fixture's device, then checks what
// a build, lock or draw left behind by reading the device buffers back with BufferRecords. A
// QuadBatchBuffer pairs a vertex batch with an index batch. BuildQuadIndices sizes both from a
// quad count and switches the vertex batch from a strip to a triangle list. QuadBatchArray spreads
// one quad count over several such batches, and its LockGuard turns a quad number across the whole
// array into a pointer inside the right batch's locked vertices. A batch that is still locked
// refuses a second lock, so several tests lock again to prove that a release really happened.
class QuadBatchTest : public DeviceFixture {};

TEST_F(QuadBatchTest, QuadIndicesFollowTheSixIndexPattern)
{
    QuadBatchBuffer batch;
    EXPECT_EQ(batch.vertices.PrimitiveType(), gfx::PrimitiveType::TriangleStrip) << "a new batch";
    ASSERT_TRUE(batch.BuildQuadIndices(*device, 3));
    // Three quads of four vertices give 12 vertices, and the buffer size shows that each
    // quad-batch vertex takes 24 bytes.
    EXPECT_EQ(batch.vertices.VertexCount(), 12);
    EXPECT_EQ(batch.vertices.Buffer()->Size(), 12u * 24u);
    EXPECT_EQ(batch.vertices.PrimitiveType(), gfx::PrimitiveType::TriangleList);
    // Each quad is drawn as two triangles, so three quads give six primitives.
    EXPECT_EQ(batch.indices.PrimitiveCount(), 6);
    EXPECT_EQ(batch.QuadCapacity(), 3);
    // The index buffer holds more bytes than the 18 two-byte indices need, so only the first 18
    // records are compared.
    EXPECT_EQ(batch.indices.Buffer()->Size(), 6u * 16u) << "16 bytes per primitive";
    const auto indices = BufferRecords<std::uint16_t>(batch.indices.Buffer());
    // Quad q uses vertices 4q to 4q+3 as the triangles (4q, 4q+1, 4q+2) and (4q+2, 4q+1, 4q+3).
    // For q = 2 that gives 8, 9, 10 and 10, 9, 11.
    const std::vector<std::uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 18), expected);
}

TEST_F(QuadBatchTest, BatchesBeyondSixteenBitIndicesOrEmptyHoldNoBuffers)
{
    struct Case {
        const char* name;
        std::int32_t quads;
        bool built;
        bool buffers;
    };
    // Every case rebuilds a batch that already holds buffers from a two-quad build. So "buffers"
    // being false shows that the old buffers were dropped, not just never made. A build of zero
    // quads succeeds without buffers, while counts above kMaxQuadsPerBatch or below zero fail.
    const Case cases[] = {
        {"Largest", kMaxQuadsPerBatch, true, true},
        {"Empty", 0, true, false},
        {"TooMany", kMaxQuadsPerBatch + 1, false, false},
        {"Negative", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadBatchBuffer batch;
        ASSERT_TRUE(batch.BuildQuadIndices(*device, 2));
        EXPECT_EQ(batch.BuildQuadIndices(*device, c.quads), c.built);
        EXPECT_EQ(batch.HasBuffers(), c.buffers);
        EXPECT_EQ(bool(batch.LockQuads()), c.buffers) << "a batch without buffers yields no vertices";
        if (c.buffers) {
            const auto indices = BufferRecords<std::uint16_t>(batch.indices.Buffer());
            // The last index is 4 × quads − 1, the fourth vertex of the last quad. At the largest
            // count it must still be read back correctly as a 16-bit value.
            EXPECT_EQ(indices[6 * std::size_t(c.quads) - 1], std::uint16_t(4 * c.quads - 1)) << "last index";
        }
    }
}

TEST_F(QuadBatchTest, CopiesShareTheBuffers)
{
    QuadBatchBuffer batch;
    ASSERT_TRUE(batch.BuildQuadIndices(*device, 2));
    batch.header.local.m[3][0] = 7.0f;
    // The count is taken before the copy, so the inner block can check that exactly one reference
    // was added and the end of the block can check that it was released.
    const std::uint32_t references = batch.vertices.Buffer()->ReferenceCount();
    {
        const QuadBatchBuffer copy = batch;
        EXPECT_EQ(copy.vertices.Buffer(), batch.vertices.Buffer());
        EXPECT_EQ(copy.indices.Buffer(), batch.indices.Buffer());
        EXPECT_EQ(batch.vertices.Buffer()->ReferenceCount(), references + 1);
        EXPECT_EQ(copy.indices.PrimitiveCount(), 4);
        // The header's local matrix carries over into the copy along with the shared buffers.
        EXPECT_EQ(copy.header.local.m[3][0], 7.0f);
    }
    EXPECT_EQ(batch.vertices.Buffer()->ReferenceCount(), references);
}

TEST_F(QuadBatchTest, GridBatchesKeepTheirCellCounts)
{
    QuadBatchBuffer grid;
    ASSERT_TRUE(grid.BuildGrid(*device, 2, 2));
    // A 2 × 2 cell grid has 3 × 3 = 9 vertices and 2 × 2 × 2 = 8 triangles, and its 20-byte stride
    // differs from a quad batch's 24.
    EXPECT_EQ(grid.vertices.VertexCount(), 9);
    EXPECT_EQ(grid.vertices.Stride(), 20u);
    EXPECT_EQ(grid.indices.PrimitiveCount(), 8);
    // The corners are filled as x, y, z, u, v, with x and y running from 0 to 8 and u and v from 0
    // to 1.
    FillGridFromCorners(grid, {0, 0, 0, 0, 0}, {8, 0, 0, 1, 0}, {0, 8, 0, 0, 1}, {8, 8, 0, 1, 1});
    const auto vertices = BufferRecords<TexturedQuadVertex>(grid.vertices.Buffer());
    // Vertex 4 is the middle of the 3 × 3 vertex grid, halfway between corner x values 0 and 8 and
    // halfway between v values 0 and 1.
    EXPECT_FLOAT_EQ(vertices[4].x, 4.0f) << "the centre vertex";
    EXPECT_FLOAT_EQ(vertices[4].v, 0.5f);
    // LockQuads returns an empty lock for a batch built as a grid.
    EXPECT_FALSE(grid.LockQuads()) << "a grid is no quad batch";
}

TEST_F(QuadBatchTest, EveryWayOutOfALockUnlocksTheBatchOnce)
{
    QuadBatchBuffer batch;
    ASSERT_TRUE(batch.BuildQuadIndices(*device, 1));
    gfx::VertexBuffer& buffer = *batch.vertices.Buffer();
    // This checks both the device buffer's lock state and the batch's own Locked pointer, then
    // proves a fresh lock is possible. That fresh lock is a temporary and is released at the end
    // of the statement.
    const auto expectUnlocked = [&](const char* how) {
        EXPECT_FALSE(buffer.IsLocked()) << how;
        EXPECT_EQ(batch.vertices.Locked(), nullptr) << how;
        EXPECT_TRUE(batch.LockQuads()) << how << ": the batch locks again";
    };
    const auto writeUnlessStopped = [&](bool stop) {
        // Only the guard's destruction unlocks here, so the early return must still leave the
        // batch unlocked.
        const QuadBatchBuffer::QuadLock lock = batch.LockQuads();
        if (stop)
            return;
        lock.Get()->x = 5.0f;
    };
    writeUnlessStopped(true);
    expectUnlocked("an early return");
    try {
        const QuadBatchBuffer::QuadLock lock = batch.LockQuads();
        ASSERT_TRUE(lock);
        // While the first guard holds the batch, a second LockQuads returns an empty lock instead
        // of locking twice.
        EXPECT_FALSE(batch.LockQuads()) << "a locked batch gives no second lock";
        // The throw unwinds the guard inside the try block, and that unwinding is what must
        // release the lock.
        throw std::runtime_error("a write failed");
    } catch (const std::runtime_error&) {
    }
    expectUnlocked("an exception");

    // A lock taken on the device beside the guard's: the guard's moves must
    // unlock once, or the device would report this one gone too.
    void* outside = nullptr;
    ASSERT_EQ(buffer.Lock(0, 0, &outside, 0), gfx::kOk);
    {
        QuadBatchBuffer::QuadLock first = batch.LockQuads();
        QuadBatchVertex* vertices = first.Get();
        ASSERT_NE(vertices, nullptr);
        // Moving hands the pointer over and leaves the source empty. Resetting the emptied guards
        // below must therefore not unlock anything.
        QuadBatchBuffer::QuadLock moved = std::move(first);
        QuadBatchBuffer::QuadLock assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.Get(), vertices);
        assigned.Get()->x = 7.0f;
        first = QuadBatchBuffer::QuadLock();
        moved = QuadBatchBuffer::QuadLock();
        EXPECT_EQ(batch.vertices.Locked(), vertices) << "the moved-from guards held nothing";
        // An explicit Unlock releases the lock early and clears the guard's pointer, so the
        // guard's destruction at the end of the block has nothing left to release.
        assigned.Unlock();
        EXPECT_EQ(assigned.Get(), nullptr);
        EXPECT_EQ(batch.vertices.Locked(), nullptr) << "released before the scope ends";
    }
    // The device still reports the outside lock, which shows that the moves, resets and explicit
    // unlock together took away only the guard's own lock.
    EXPECT_TRUE(buffer.IsLocked()) << "the outside lock is still held";
    ASSERT_EQ(buffer.Unlock(), gfx::kOk);
    expectUnlocked("a moved guard");
    // The value written through the moved guard reaches the buffer and is still there after every
    // lock is gone.
    EXPECT_EQ(BufferRecords<QuadBatchVertex>(&buffer)[0].x, 7.0f) << "the write through the moved guard stays";
}

// ---- QuadBatchArray ------------------------------------------------------------

TEST_F(QuadBatchTest, ArraySplitsIntoBatchesOfAtMost16383Quads)
{
    struct Case {
        const char* name;
        std::int32_t count;
        std::vector<std::int32_t> batchQuads;
        std::int32_t storedCount;
    };
    // A count that fills a batch exactly still gets a trailing empty batch. The batch counts here
    // agree with count / 16383 + 1, so 20000 gives two batches holding 16383 and 3617 quads.
    const Case cases[] = {
        {"None", 0, {0}, 0},
        {"Some", 5, {5}, 5},
        {"ExactlyOneBatchGetsAnEmptyOne", 16383, {16383, 0}, 16383},
        {"TwoBatches", 20000, {16383, 3617}, 20000},
        {"NegativeIsNone", -7, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadBatchArray array;
        EXPECT_TRUE(array.Resize(*device, c.count));
        EXPECT_EQ(array.QuadCount(), c.storedCount);
        ASSERT_EQ(array.BatchCount(), c.batchQuads.size());
        for (std::size_t i = 0; i < c.batchQuads.size(); ++i) {
            EXPECT_EQ(array.Batch(i).QuadCapacity(), c.batchQuads[i]) << "batch " << i;
            // Only batches with quads get buffers, so the trailing empty batch has none.
            EXPECT_EQ(array.Batch(i).HasBuffers(), c.batchQuads[i] > 0) << "batch " << i;
        }
    }
}

TEST_F(QuadBatchTest, ArrayQuadsAddressTheirBatchAndStartReset)
{
    QuadBatchArray array;
    ASSERT_TRUE(array.Resize(*device, 20000));
    // A default LockGuard holds no batches and returns null even for quad 0.
    EXPECT_EQ(QuadBatchArray::LockGuard().QuadVerticesAt(0), nullptr) << "an empty guard hands out nothing";
    const QuadBatchArray::LockGuard lock = array.LockAll();
    // Quad 16383 is the first one past batch 0, so it maps to quad 0 of batch 1.
    QuadBatchVertex* first = lock.QuadVerticesAt(16383);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, static_cast<QuadBatchVertex*>(array.Batch(1).vertices.Locked())) << "quad 0 of batch 1";
    // Quad 19999 is quad 19999 − 16383 = 3616 of batch 1. At four vertices per quad, that is 4 ×
    // 3616 vertices past the start of batch 1.
    EXPECT_EQ(lock.QuadVerticesAt(19999), first + 4 * 3616);
    // Quad numbers from QuadCount() upward, and negative ones, give null.
    EXPECT_EQ(lock.QuadVerticesAt(20000), nullptr);
    EXPECT_EQ(lock.QuadVerticesAt(-1), nullptr);
    // Resize resets every quad to a zero position and colour. Its corners get the texture
    // coordinates (0,1), (0,0), (1,1) and (1,0) in vertex order.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(first[corner].x, 0.0f);
        EXPECT_EQ(first[corner].colour, 0u);
        EXPECT_EQ(first[corner].u, uv[corner][0]) << corner;
        EXPECT_EQ(first[corner].v, uv[corner][1]) << corner;
    }
}

TEST_F(QuadBatchTest, ArrayLockUnlocksEveryBatchOnceOnEveryWayOut)
{
    QuadBatchArray array;
    ASSERT_TRUE(array.Resize(*device, 20000));
    // LockAll locks every batch, so each batch's device buffer is checked on its own.
    const auto expectUnlocked = [&](const char* how) {
        for (std::size_t i = 0; i < array.BatchCount(); ++i)
            EXPECT_FALSE(array.Batch(i).vertices.Buffer()->IsLocked()) << how << ", batch " << i;
    };
    const auto fillUnlessStopped = [&](bool stop) {
        const QuadBatchArray::LockGuard lock = array.LockAll();
        if (stop)
            return;
        lock.QuadVerticesAt(0)->x = 1.0f;
    };
    fillUnlessStopped(true);
    expectUnlocked("an early return");

    QuadBatchArray::LockGuard moved;
    {
        QuadBatchArray::LockGuard lock = array.LockAll();
        ASSERT_TRUE(lock);
        // LockAll on an array that is already locked returns an empty guard.
        EXPECT_FALSE(array.LockAll()) << "a locked array gives no second lock";
        // After the move, lock is empty. Its destruction at the end of the block leaves every
        // batch locked for moved, which the next line shows by reaching the last quad.
        moved = std::move(lock);
    }
    EXPECT_NE(moved.QuadVerticesAt(19999), nullptr) << "the moved-from guard's end left the lock alone";
    moved.Unlock();
    expectUnlocked("a moved guard");
    // The guard returned here is a temporary that unlocks at the end of the statement.
    EXPECT_TRUE(array.LockAll()) << "the array locks again";
}

TEST_F(QuadBatchTest, ArrayLimitsItsQuadCount)
{
    QuadBatchArray array;
    // Resize caps the count at kMaxQuads and still reports success.
    ASSERT_TRUE(array.Resize(*device, QuadBatchArray::kMaxQuads + 100000));
    EXPECT_EQ(array.QuadCount(), QuadBatchArray::kMaxQuads);
    // At the cap there is one batch more than kMaxBatches.
    EXPECT_EQ(array.BatchCount(), std::size_t(QuadBatchArray::kMaxBatches + 1));
}

TEST_F(QuadBatchTest, ArrayBatchesKeepTheFirstBatchsTexture)
{
    const auto texture = MakeTexture(*device, 1, 1, {kGreen});
    QuadBatchArray array;
    ASSERT_TRUE(array.Resize(*device, 10));
    // The texture is set while the array has only one batch.
    array.SetTexture(texture.Get());
    // Growing to 40000 quads gives 40000 / 16383 + 1 = 3 batches. The new batches take their
    // texture from batch 0.
    ASSERT_TRUE(array.Resize(*device, 40000));
    ASSERT_EQ(array.BatchCount(), 3u);
    for (std::size_t i = 0; i < array.BatchCount(); ++i)
        EXPECT_EQ(array.Batch(i).texture.Get(), texture.Get()) << "batch " << i;
}

TEST_F(QuadBatchTest, ArrayDrawsEveryBatchWhereItsQuadsAre)
{
    // Quads on both sides of a batch boundary: the last of batch 0 and the
    // first of batch 1.
    const auto texture = MakeTexture(*device, 1, 1, {kWhite});
    QuadBatchArray array;
    // 16384 quads split into 16383 in batch 0 and one in batch 1, so quads 16382 and 16383 sit on
    // either side of the boundary.
    ASSERT_TRUE(array.Resize(*device, 16384));
    array.SetTexture(texture.Get());
    // The guard is not const because it is unlocked explicitly before drawing.
    QuadBatchArray::LockGuard lock = array.LockAll();
    const auto place = [](QuadBatchVertex* quad, float left, float top, std::uint32_t colour) {
        // The corners are written in strip order as (left, bottom), (left, top), (right, bottom),
        // (right, top) for a 4 × 4 square.
        const float corners[4][2] = {{left, top + 4}, {left, top}, {left + 4, top + 4}, {left + 4, top}};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = corners[i][0];
            quad[i].y = corners[i][1];
            quad[i].colour = colour;
        }
    };
    place(lock.QuadVerticesAt(16382), 2, 2, kRed);
    place(lock.QuadVerticesAt(16383), 20, 8, kBlue);
    // The vertices are released before DrawAll draws from the buffers.
    lock.Unlock();

    device->SetTransform(gfx::TransformState::Projection, OrthoOverTarget(float(kWidth), float(kHeight)));
    // Modulating the texture with the diffuse colour over a single white texel makes each pixel
    // take its vertex colour.
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, std::uint32_t(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
    array.DrawAll(*device);

    const auto pixels = BackBufferPixels();
    // The red quad spans x and y from 2 to 6, which puts pixel (3, 3) inside it. The blue one
    // spans x 20 to 24 and y 8 to 12, which puts (21, 10) inside it.
    EXPECT_EQ(pixels[3 * kWidth + 3] & 0xFFFFFFu, kRed & 0xFFFFFFu) << "last quad of batch 0";
    EXPECT_EQ(pixels[10 * kWidth + 21] & 0xFFFFFFu, kBlue & 0xFFFFFFu) << "first quad of batch 1";
    EXPECT_EQ(pixels[10 * kWidth + 10] & 0xFFFFFFu, 0u) << "between them";
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0u) << "the reset quads at the origin are empty";
}

} // namespace
