// Resources: lock/unlock persistence, reference counts, refused draws and
// creations, copies between surfaces, and the lost-device cycle.

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "GfxTestSupport.h"
#include "platform/picture/BlockCompression.h"

namespace gfx::test {
namespace {

// Tests for the device's textures, surfaces and buffers, run against the `device` that the
// DeviceTest fixture provides; ResourceTest adds nothing to that fixture. Each test creates
// resources, either directly with the device's Create calls or through the support helpers, and
// fills them by locking or by the WriteLevel calls. It then checks them three ways: by locking
// again, by reading through ReadPixels or ReadTarget after a draw, or by the return code of a call
// that must be refused. Expected pixel vectors are built with the same loops that did the writing,
// so a mismatch points at the resource and not at the test. The two DeviceCreationTest cases at
// the end use no fixture and build their own headless device.
class ResourceTest : public DeviceTest {};

TEST_F(ResourceTest, TextureContentsPersistAcrossLocks)
{
    std::vector<std::uint32_t> picture(kWidth * kHeight, 0xFF0000FF);
    Ref<Texture> texture = MakeTexture(*device, kWidth, kHeight, picture);

    // A second lock sees what the first wrote; writing a sub-rectangle leaves
    // the rest as it was.
    const Rect corner{4, 2, 8, 5};
    LockedRect locked;
    // The locked pointer starts at the rectangle's top-left texel, yet the pitch is a whole row of
    // kWidth texels at 4 bytes each, so row y of the rectangle begins at bits + y * pitch.
    ASSERT_EQ(texture->LockRect(0, &locked, &corner, 0), kOk);
    EXPECT_EQ(locked.pitch, std::int32_t(kWidth * 4));
    EXPECT_EQ(*static_cast<std::uint32_t*>(locked.bits), 0xFF0000FFu);
    // The corner is {left 4, top 2, right 8, bottom 5} with exclusive right and bottom edges, so
    // it is 4 texels wide and 3 tall, which matches the 3 by 4 loop below.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch)[x] = 0xFFFFFF00;
    // A second lock while the level is already locked is refused; the first lock stays in force
    // and the unlock below ends it.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), kInvalidCall) << "already locked";
    ASSERT_EQ(texture->UnlockRect(0), kOk);
    EXPECT_EQ(texture->UnlockRect(0), kInvalidCall) << "not locked";
    // Mirror the same write into `picture`, rows 2..4 and columns 4..7, so it is the expected
    // contents of the whole level.
    for (int y = 2; y < 5; ++y)
        for (int x = 4; x < 8; ++x)
            picture[y * kWidth + x] = 0xFFFFFF00;

    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, Lock::ReadOnly), kOk);
    // Rows are compared one at a time through the lock's pitch, so a pitch wider than kWidth * 4
    // would still compare correctly.
    for (std::uint32_t y = 0; y < kHeight; ++y)
        EXPECT_EQ(0, std::memcmp(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, &picture[y * kWidth], kWidth * 4));
    ASSERT_EQ(texture->UnlockRect(0), kOk);

    device->SetTexture(0, texture.Get());
    // The texture is kWidth by kHeight and is drawn over the same screen area, so the target is
    // expected to equal the picture texel for texel.
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    EXPECT_EQ(ReadTarget(*device), picture);
}

// Where a texture's pixels live between locks depends on its pool, usage and
// format; whatever the place, a lock gives the current contents (zeros where
// nothing was written yet), a draw samples them and the device reads them.
TEST_F(ResourceTest, LockedContentsAreCurrentWhereverThePixelsLive)
{
    // keepsCopy is what KeepsMemoryCopy must report for that pool, usage and format; in this table
    // it is true only for system memory, scratch and dynamic.
    struct Case {
        const char* name;
        Pool pool;
        std::uint32_t usage;
        Format format;
        bool keepsCopy;
    };
    const Case cases[] = {
        {"managed picture", Pool::Managed, 0, Format::A8R8G8B8, false},
        {"managed opaque picture", Pool::Managed, 0, Format::X8R8G8B8, false},
        {"default-pool picture", Pool::Default, 0, Format::A8R8G8B8, false},
        {"system memory", Pool::SystemMem, 0, Format::A8R8G8B8, true},
        {"scratch", Pool::Scratch, 0, Format::A8R8G8B8, true},
        {"dynamic", Pool::Default, Usage::Dynamic, Format::A8R8G8B8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* raw = nullptr;
        // Each case gets a fresh 8 by 4 texture with a single level.
        ASSERT_EQ(device->CreateTexture(8, 4, 1, c.usage, c.format, c.pool, &raw), kOk);
        Ref<Texture> texture = Ref<Texture>::Adopt(raw);
        EXPECT_EQ(texture->KeepsMemoryCopy(), c.keepsCopy);

        // Write one corner of a fresh level, then another part of it.
        const Rect first{0, 0, 2, 2}, second{4, 2, 8, 4};
        // Two separate lock and unlock cycles on the same level, so the second must not lose what
        // the first wrote. The value is 0xFF102030 plus the part's left edge, giving 0xFF102030
        // for the first part and 0xFF102034 for the second, so the two parts can be told apart.
        for (const Rect& part : {first, second}) {
            LockedRect locked;
            ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), kOk);
            for (std::int32_t y = 0; y < part.bottom - part.top; ++y)
                for (std::int32_t x = 0; x < part.right - part.left; ++x)
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch)[x] =
                        0xFF102030u + std::uint32_t(part.left);
            ASSERT_EQ(texture->UnlockRect(0), kOk);
        }
        // When a copy is kept it covers the whole level: 8 * 4 texels at 4 bytes each is 128
        // bytes. Otherwise nothing is kept.
        EXPECT_EQ(texture->MemoryCopyBytes(), c.keepsCopy ? 8u * 4u * 4u : 0u);

        // Unwritten texels are expected as zero. For X8R8G8B8 they are expected as 0xFF000000,
        // because that format's top byte is always compared as set.
        std::vector<std::uint32_t> expected(8 * 4, c.format == Format::X8R8G8B8 ? 0xFF000000u : 0u);
        for (const Rect& part : {first, second})
            for (std::int32_t y = part.top; y < part.bottom; ++y)
                for (std::int32_t x = part.left; x < part.right; ++x)
                    expected[std::size_t(y * 8 + x)] = 0xFF102030u + std::uint32_t(part.left);

        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, Lock::ReadOnly), kOk);
        // The lock's top byte is ORed in for X8R8G8B8, so whatever the lock holds there does not
        // matter; ReadPixels below is compared without that mask.
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.bits) +
                                                                 y * locked.pitch)[x] | (c.format == Format::X8R8G8B8 ? 0xFF000000u : 0u),
                          expected[y * 8 + x])
                    << x << "," << y;
        ASSERT_EQ(texture->UnlockRect(0), kOk);
        // A read-only lock must not change the copy size: it neither creates a copy nor drops one.
        EXPECT_EQ(texture->MemoryCopyBytes(), c.keepsCopy ? 8u * 4u * 4u : 0u) << "a read lock leaves no copy behind";

        std::vector<std::uint32_t> read;
        ASSERT_EQ(device->ReadPixels(texture->SurfaceLevel(0).Get(), &read), kOk);
        EXPECT_EQ(read, expected);

        device->SetTexture(0, texture.Get());
        ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, 8, 4)), kOk);
        // The target is kWidth wide, so only its 8 by 4 corner is checked. Each expected value is
        // compared with its top byte set, so an unwritten zero texel of the A8R8G8B8 cases is
        // expected as 0xFF000000 on the target.
        const auto target = ReadTarget(*device);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                EXPECT_EQ(target[y * kWidth + x], expected[y * 8 + x] | 0xFF000000u) << x << "," << y;
        // Unbinding drops the device's reference to the texture before `texture` leaves scope at
        // the end of the case.
        device->SetTexture(0, nullptr);
    }
}

// A level that nothing wrote samples as transparent black, and a whole-level
// discard lock of a picture leaves no memory copy behind its upload.
TEST_F(ResourceTest, UnwrittenLevelsSampleAsZerosAndDiscardedLocksKeepNoCopy)
{
    Texture* raw = nullptr;
    // A level count of 0 asks for the full chain of levels, as the mip-level test below also
    // shows.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, &raw), kOk);
    Ref<Texture> texture = Ref<Texture>::Adopt(raw);
    // Blending is off so the sampled transparent black replaces the white clear instead of being
    // blended into it.
    device->SetRenderState(RenderState::AlphaBlendEnable, kFalse);
    device->SetTexture(0, texture.Get());
    // Clearing to white first means a black pixel afterwards can only have come from the draw.
    device->Clear(0, nullptr, ClearFlags::Target, 0xFFFFFFFF, 1.0f, 0);
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, 4, 4)), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF000000u) << "a fresh texture samples as transparent black";
    // Sampling a level nothing wrote creates no memory copy.
    EXPECT_EQ(texture->MemoryCopyBytes(), 0u) << "the zeros went to GL only";

    LockedRect locked;
    // A Discard lock of the whole level says the old contents are not needed, so after the unlock
    // the texture still keeps no copy.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, Lock::Discard), kOk);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch)[x] = 0xFF00FF00u;
    ASSERT_EQ(texture->UnlockRect(0), kOk);
    EXPECT_EQ(texture->MemoryCopyBytes(), 0u);
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, 4, 4)), kOk);
    // Pixel (1, 1) of the target, at index kWidth + 1, now samples the written green.
    EXPECT_EQ(ReadTarget(*device)[kWidth + 1], 0xFF00FF00u);
    device->SetTexture(0, nullptr);
}

TEST_F(ResourceTest, LockRectRefusesWhatCannotBeLocked)
{
    Ref<Texture> texture = MakeTexture(*device, 8, 8, std::vector<std::uint32_t>(64));
    LockedRect locked;
    // `outside` has right edge 9 on an 8-wide level; `empty` has left equal to right, so it has no
    // width.
    const Rect outside{4, 4, 9, 8}, empty{2, 2, 2, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), kInvalidCall);
    EXPECT_EQ(texture->LockRect(0, &locked, &empty, 0), kInvalidCall);
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), kInvalidCall) << "no such level";
    // Render-target textures refuse LockRect; their contents are read through ReadPixels or
    // GetRenderTargetData instead.
    Ref<Texture> target = MakeRenderTarget(*device, 8, 8);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), kInvalidCall) << "render targets live on the GPU";

    Texture* compressed = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, Format::DXT1, Pool::Managed, &compressed), kOk);
    // DXT1 locks must fall on 4 by 4 block boundaries: a left edge of 2 is refused, while {4, 4,
    // 8, 8} covers exactly one block.
    const Rect unaligned{2, 0, 8, 4}, aligned{4, 4, 8, 8};
    EXPECT_EQ(compressed->LockRect(0, &locked, &unaligned, 0), kInvalidCall);
    ASSERT_EQ(compressed->LockRect(0, &locked, &aligned, 0), kOk);
    EXPECT_EQ(locked.pitch, 16) << "two blocks of 8 bytes per row of blocks";
    compressed->UnlockRect(0);
    // `compressed` is a raw pointer, so it is unlocked and then released by hand.
    compressed->Release();
}

TEST_F(ResourceTest, MipLevelsHaveTheirOwnSizesAndPitches)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, Format::A8, Pool::Managed, &texture), kOk);
    // Each level halves both sides, with a floor of 1, until both are 1: 16x4, 8x2, 4x1, 2x1, 1x1,
    // which makes 5 levels.
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    const std::uint32_t widths[] = {16, 8, 4, 2, 1}, heights[] = {4, 2, 1, 1, 1};
    for (std::uint32_t level = 0; level < 5; ++level) {
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), kOk);
        EXPECT_EQ(desc.width, widths[level]);
        EXPECT_EQ(desc.height, heights[level]);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), kOk);
        // A8 has one byte per texel, so each level's pitch equals its width.
        EXPECT_EQ(locked.pitch, std::int32_t(widths[level]));
        texture->UnlockRect(level);
    }
    Texture* tooMany = nullptr;
    // Asking for 6 levels, one more than this size allows, is refused.
    EXPECT_EQ(device->CreateTexture(16, 4, 6, 0, Format::A8, Pool::Managed, &tooMany), kInvalidCall);
    texture->Release();
}

TEST_F(ResourceTest, BufferContentsPersistAndPartialLocksUpdateOnlyTheirRange)
{
    UseDiffuseOnly(*device);
    // Two quads of 4 vertices each: red over x 0..8 and green over x 8..16.
    std::vector<XyzRhwDiffuse> quads = ScreenColorRect(0, 0, 8, 16, 0xFFFF0000);
    const auto right = ScreenColorRect(8, 0, 16, 16, 0xFF00FF00);
    quads.insert(quads.end(), right.begin(), right.end());
    Ref<VertexBuffer> buffer = MakeVertexBuffer(*device, quads, 0x44);
    device->SetFVF(0x44);
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(XyzRhwDiffuse));

    // Recolour the second quad only.
    void* data = nullptr;
    // Offset and length are in bytes. This lock covers vertices 4..7, and `data` points at vertex
    // 4, so indices 0..3 below are the second quad.
    ASSERT_EQ(buffer->Lock(4 * sizeof(XyzRhwDiffuse), 4 * sizeof(XyzRhwDiffuse), &data, 0), kOk);
    for (int i = 0; i < 4; ++i)
        static_cast<XyzRhwDiffuse*>(data)[i].color = 0xFF0000FF;
    ASSERT_EQ(buffer->Unlock(), kOk);
    // Unlocking a buffer that is not locked is refused.
    EXPECT_EQ(buffer->Unlock(), kInvalidCall);

    // Each strip draws two triangles from 4 vertices, starting at vertex 0 and then at vertex 4.
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kOk);
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 4, 2), kOk);
    auto pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 12, 2), 0xFF0000FFu);

    // A length of 0 locks the whole buffer, so vertex 7 can be read through `data` as well.
    ASSERT_EQ(buffer->Lock(0, 0, &data, Lock::ReadOnly), kOk);
    EXPECT_EQ(static_cast<XyzRhwDiffuse*>(data)[0].color, 0xFFFF0000u);
    EXPECT_EQ(static_cast<XyzRhwDiffuse*>(data)[7].color, 0xFF0000FFu);
    buffer->Unlock();
    // One byte past the buffer's size is refused.
    EXPECT_EQ(buffer->Lock(0, std::uint32_t(quads.size() * sizeof(XyzRhwDiffuse)) + 1, &data, 0), kInvalidCall);
}

// Quads drawn as indexed triangle lists (0, 1, 2, 2, 1, 3 per quad), with a
// start index and a base vertex.
TEST_F(ResourceTest, IndexedDrawsUseStartIndexAndBaseVertex)
{
    UseDiffuseOnly(*device);
    std::vector<XyzRhwDiffuse> vertices;
    const std::uint32_t colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int q = 0; q < 3; ++q) {
        // Three quads, each 5 pixels wide, at x 0, 5 and 10, in red, green and blue.
        const auto quad = ScreenColorRect(float(q * 5), 0, float(q * 5 + 5), 16, colors[q]);
        vertices.insert(vertices.end(), quad.begin(), quad.end());
    }
    Ref<VertexBuffer> vb = MakeVertexBuffer(*device, vertices, 0x44);
    // Indices 0..5 draw the quad made of vertices 0..3; indices 6..11 draw the quad made of
    // vertices 4..7.
    Ref<IndexBuffer> ib = MakeIndexBuffer(*device, {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7});
    device->SetFVF(0x44);
    device->SetStreamSource(0, vb.Get(), 0, sizeof(XyzRhwDiffuse));
    device->SetIndices(ib.Get());
    // The second quad's indices with base vertex 4: vertices 8..11, the third quad.
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 6, 2), kOk);
    auto pixels = ReadTarget(*device);
    // x 12 lies in the third quad (x 10..15), so it is blue. The first quad was not drawn, so x 2
    // stays 0xFF000000.
    EXPECT_EQ(Pixel(pixels, 12, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(pixels, 2, 4), 0xFF000000u);
    // Base vertex 0, 8 vertices, start index 0 and 4 triangles read all 12 indices and draw the
    // first two quads: x 2 is red and x 7 is green.
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 4), kOk);
    pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 2, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 7, 4), 0xFF00FF00u);
}

// Draws that would read past a buffer are refused, not sent to GL.
TEST_F(ResourceTest, DrawsOutsideTheBuffersAreRefused)
{
    UseDiffuseOnly(*device);
    // A single quad, so the buffer holds 4 vertices.
    Ref<VertexBuffer> vb = MakeVertexBuffer(*device, ScreenColorRect(0, 0, 16, 16, 0xFFFFFFFF), 0x44);
    // The third triangle (0, 1, 9) names vertex 9, well past the 4 that exist.
    Ref<IndexBuffer> ib = MakeIndexBuffer(*device, {0, 1, 2, 2, 1, 3, 0, 1, 9});
    // Until a vertex format and stream are set, any draw is refused.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kInvalidCall) << "no vertex format or stream";
    device->SetFVF(0x44);
    device->SetStreamSource(0, vb.Get(), 0, sizeof(XyzRhwDiffuse));
    device->SetIndices(ib.Get());

    struct Case {
        const char* name;
        HRESULT expected;
        // Each draw is a lambda over `device`, so the cases run in table order against the same
        // bindings, and a refused case must leave nothing that breaks the next one.
        std::function<HRESULT()> draw;
    };
    // Worked ranges for the cases: a strip from 1 needs vertices 1..4 of 0..3; a 2-triangle list
    // needs 6 vertices; start index 6 reads 0, 1, 9; base vertex 1 shifts index 3 to vertex 4;
    // base -1 shifts index 0 to -1; 3 triangles from index 3 need indices 3..11 of 9; and 0
    // primitives is accepted even from vertex 100.
    const Case cases[] = {
        {"whole buffer", kOk, [&] { return device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2); }},
        {"one vertex too many", kInvalidCall, [&] { return device->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2); }},
        {"list longer than the buffer", kInvalidCall,
         [&] { return device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2); }},
        {"unknown primitive type", kInvalidCall, [&] { return device->DrawPrimitive(PrimitiveType(6), 0, 1); }},
        {"indices in range", kOk, [&] { return device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2); }},
        {"index 9 past the vertices", kInvalidCall,
         [&] { return device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 6, 1); }},
        {"base vertex pushes past the end", kInvalidCall,
         [&] { return device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 2); }},
        {"negative base vertex below zero", kInvalidCall,
         [&] { return device->DrawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 4, 0, 2); }},
        {"more indices than the buffer holds", kInvalidCall,
         [&] { return device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 3); }},
        {"zero primitives draw nothing", kOk, [&] { return device->DrawPrimitive(PrimitiveType::TriangleList, 100, 0); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.draw(), c.expected) << c.name;

    // A stride of 16 bytes is below the vertex size, so strips that would read overlapping
    // vertices are refused.
    device->SetStreamSource(0, vb.Get(), 0, 16);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 1), kInvalidCall) << "stride below the vertex size";
    EXPECT_EQ(device->SetFVF(0x44 | 0x20), kInvalidCall) << "point sizes are not drawn";
    EXPECT_EQ(device->SetFVF(0x300), kInvalidCall) << "no position";
}

TEST_F(ResourceTest, CreationRefusesUnusableRequests)
{
    Texture* texture = nullptr;
    // The refused texture requests are: zero width; width 1 << 20; an index format; a render
    // target in the managed pool; and a render target in V8U8.
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kInvalidCall);
    EXPECT_EQ(device->CreateTexture(1u << 20, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kInvalidCall);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, Format::Index16, Pool::Managed, &texture), kInvalidCall);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Managed, &texture), kInvalidCall);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::V8U8, Pool::Default, &texture), kInvalidCall);
    // After every refusal the out pointer is still null.
    EXPECT_EQ(texture, nullptr);
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0x42, Pool::Managed, &vb), kInvalidCall);
    // A length of 0xFFFFFFFF bytes is reported as out of video memory, not as an invalid call; a
    // length of 0 is an invalid call.
    EXPECT_EQ(device->CreateVertexBuffer(0xFFFFFFFFu, 0, 0x42, Pool::Managed, &vb), kOutOfVideoMemory);
    IndexBuffer* ib = nullptr;
    // A colour format is refused as an index buffer format.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, Format::A8R8G8B8, Pool::Managed, &ib), kInvalidCall);
}

TEST_F(ResourceTest, SurfacesShareTheirTexturesReferenceCount)
{
    Ref<Texture> texture = MakeRenderTarget(*device, 8, 8);
    EXPECT_EQ(texture->ReferenceCount(), 1u);
    {
        // A surface level holds its texture's reference count, not a count of its own, so taking
        // it raises the texture to 2.
        Ref<Surface> level = texture->SurfaceLevel(0);
        EXPECT_EQ(texture->ReferenceCount(), 2u);
        EXPECT_EQ(level->Container(), texture.Get());
        ASSERT_EQ(device->SetRenderTarget(0, level.Get()), kOk);
        // Binding the level as render target adds one more, and binding the texture at stage 2
        // adds another, giving 4.
        EXPECT_EQ(texture->ReferenceCount(), 3u) << "the device holds its render target";
        ASSERT_EQ(device->SetTexture(2, texture.Get()), kOk);
        EXPECT_EQ(texture->ReferenceCount(), 4u);
    }
    Surface* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&backBuffer), kOk);
    device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    device->SetTexture(2, nullptr);
    // With the level out of scope, the back buffer restored and stage 2 cleared, only `texture`
    // itself holds a reference.
    EXPECT_EQ(texture->ReferenceCount(), 1u);

    Surface* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), kOk);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), kOk);
    // A non-null value placed in advance shows that GetDepthStencilSurface writes null when it
    // reports kNotFound.
    Surface* none = reinterpret_cast<Surface*>(1);
    EXPECT_EQ(device->GetDepthStencilSurface(&none), kNotFound);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(device->SetDepthStencilSurface(depth), kOk);
    // The local reference from GetDepthStencilSurface is dropped only after the surface has been
    // set back on the device.
    depth->Release();
    // Render target 0 cannot be null, and slot 1 is refused even with a valid surface.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), kInvalidCall);
    EXPECT_EQ(device->SetRenderTarget(1, texture->SurfaceLevel(0).Get()), kInvalidCall);
}

// The scene's render-target routine: keep the target and depth surface, draw
// into a texture without depth, put them back.
TEST_F(ResourceTest, SavedRenderTargetAndDepthSurfaceRestore)
{
    Surface* savedTarget = nullptr;
    Surface* savedDepth = nullptr;
    // Both Get calls hand back references, which are released only after the surfaces have been
    // restored.
    ASSERT_EQ(device->GetRenderTarget(0, &savedTarget), kOk);
    ASSERT_EQ(device->GetDepthStencilSurface(&savedDepth), kOk);
    Ref<Texture> texture = MakeRenderTarget(*device, 4, 4);
    ASSERT_EQ(device->SetRenderTarget(0, texture->SurfaceLevel(0).Get()), kOk);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), kOk);
    ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFF123456, 1.0f, 0), kOk);
    // With the depth surface unset, clearing the Z buffer is refused.
    EXPECT_EQ(device->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 1.0f, 0), kInvalidCall) << "no depth surface";
    ASSERT_EQ(device->SetRenderTarget(0, savedTarget), kOk);
    ASSERT_EQ(device->SetDepthStencilSurface(savedDepth), kOk);
    savedTarget->Release();
    savedDepth->Release();
    SurfaceDesc desc;
    Surface* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &current), kOk);
    current->GetDesc(&desc);
    current->Release();
    EXPECT_EQ(desc.width, kWidth);
    // The back buffer at pixel 0 is still 0xFF000000, so the texture's clear never reached it.
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF000000u);
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(device->ReadPixels(texture->SurfaceLevel(0).Get(), &pixels), kOk);
    // The 4 by 4 texture holds 16 pixels, each of the cleared colour.
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0xFF123456));
}

TEST_F(ResourceTest, ReadBackSeesEveryDrawIntoATextureThatWasSampledBefore)
{
    // Two targets taking turns, as a render-target pair does: each is shown
    // (sampled), then drawn into, then read back right after the device has
    // moved on to the other one. The read must see the new drawing even when
    // the draws are still under way; llvmpipe does not wait for them by
    // itself once the texture was last sampled rather than drawn into.
    constexpr std::uint32_t kSide = 64;
    const Ref<Texture> targets[2] = {MakeRenderTarget(*device, kSide, kSide), MakeRenderTarget(*device, kSide, kSide)};
    const Ref<Texture> white = MakeTexture(*device, 1, 1, {0xFFFFFFFFu});
    Surface* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), kOk);
    const Ref<Surface> screen = Ref<Surface>::Adopt(backBuffer);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), kOk);
    device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
    // A target's colour changes every time it is drawn into.
    const std::uint32_t colours[2] = {0xFF00FF00u, 0xFFFF0000u};
    int staleReads = 0;
    for (std::uint32_t round = 0; round < 40; ++round) {
        // Even rounds draw into target 0 and odd rounds into target 1; `other` is the one that is
        // not drawn this round.
        Texture& drawn = *targets[round % 2];
        Texture& other = *targets[(round + 1) % 2];
        // round % 4 / 2 runs 0, 0, 1, 1, 0, … For target 0, drawn in rounds 0, 2 and 4, that gives
        // green, red, green, so each target's colour differs from the one it held before.
        const std::uint32_t colour = colours[round % 4 / 2];
        // Sampling `drawn` onto the screen first makes a sample, not a draw, its most recent use
        // before it becomes the target.
        ASSERT_EQ(device->SetRenderTarget(0, screen.Get()), kOk);
        ASSERT_EQ(device->SetTexture(0, &drawn), kOk);
        ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);

        ASSERT_EQ(device->SetRenderTarget(0, drawn.SurfaceLevel(0).Get()), kOk);
        ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0), kOk);
        ASSERT_EQ(device->SetTexture(0, white.Get()), kOk);
        // The white texel modulated by the vertex colour fills the target with `colour`.
        ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kSide, kSide, colour)), kOk);
        // Moving to the other target and clearing it means the device has left `drawn` before the
        // read.
        ASSERT_EQ(device->SetRenderTarget(0, other.SurfaceLevel(0).Get()), kOk);
        ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0), kOk);

        std::vector<std::uint32_t> pixels;
        ASSERT_EQ(device->ReadPixels(drawn.SurfaceLevel(0).Get(), &pixels), kOk);
        // Stale reads are counted, not asserted, so all 40 rounds run. The last pixel is the
        // bottom-right corner, which the draw covers.
        staleReads += pixels.back() != colour ? 1 : 0;
    }
    EXPECT_EQ(staleReads, 0) << "reads that missed the drawing before them";
}

TEST_F(ResourceTest, StretchRectResizesIntoARenderTarget)
{
    // 2 x 2 picture into an 8 x 8 target: each texel becomes a 4 x 4 block.
    Ref<Texture> picture = MakeTexture(*device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    Ref<Texture> target = MakeRenderTarget(*device, 8, 8);
    // Blending on and colour writes off would change or blank a draw; StretchRect must copy
    // regardless of them.
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue); // must not affect the copy
    device->SetRenderState(RenderState::ColorWriteEnable, 0);
    ASSERT_EQ(device->StretchRect(picture->SurfaceLevel(0).Get(), nullptr, target->SurfaceLevel(0).Get(), nullptr,
                                  TextureFilter::Point),
              kOk);
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(device->ReadPixels(target->SurfaceLevel(0).Get(), &pixels), kOk);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[7], 0xFF00FF00u);
    EXPECT_EQ(pixels[7 * 8], 0xFF0000FFu);
    EXPECT_EQ(pixels[63], 0xFFFFFFFFu);

    // A part of the source into a part of the target.
    const Rect from{1, 1, 2, 2}, to{2, 0, 4, 2};
    ASSERT_EQ(device->StretchRect(picture->SurfaceLevel(0).Get(), &from, target->SurfaceLevel(0).Get(), &to,
                                  TextureFilter::Point),
              kOk);
    ASSERT_EQ(device->ReadPixels(target->SurfaceLevel(0).Get(), &pixels), kOk);
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[1 * 8 + 3], 0xFFFFFFFFu);
    // Column 4 of row 1 lies in the top-right block that the first copy made green.
    EXPECT_EQ(pixels[1 * 8 + 4], 0xFF00FF00u) << "outside the destination rectangle";
    EXPECT_EQ(pixels[1 * 8 + 1], 0xFFFF0000u);

    // A right edge of 3 lies outside the 2-wide source.
    const Rect outside{0, 0, 3, 2};
    EXPECT_EQ(device->StretchRect(picture->SurfaceLevel(0).Get(), &outside, target->SurfaceLevel(0).Get(), nullptr,
                                  TextureFilter::Point),
              kInvalidCall);
    // Swapping source and destination is refused, because the picture texture is not a render
    // target.
    EXPECT_EQ(device->StretchRect(target->SurfaceLevel(0).Get(), nullptr, picture->SurfaceLevel(0).Get(), nullptr,
                                  TextureFilter::Point),
              kInvalidCall)
        << "the destination must be a render target";

    // The device's own state is untouched: a draw still uses the write mask.
    device->SetRenderState(RenderState::ColorWriteEnable, ColorWrite::All);
    device->SetRenderState(RenderState::AlphaBlendEnable, kFalse);
    UseDiffuseOnly(*device);
    // With colour writes back to all, a draw must land; this shows StretchRect left the device's
    // state unchanged.
    ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, 16, 16, 0xFF00FFFF)), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF00FFFFu);
}

TEST_F(ResourceTest, RenderTargetDataCopiesIntoALockableTexture)
{
    Ref<Texture> target = MakeRenderTarget(*device, 4, 2);
    device->SetRenderTarget(0, target->SurfaceLevel(0).Get());
    // The whole 4 by 2 target is cleared to a colour whose alpha is not full, then pixel (0, 0)
    // alone is cleared to white through a one-rectangle Clear.
    device->Clear(0, nullptr, ClearFlags::Target, 0x80402010, 1.0f, 0);
    const Rect topLeft{0, 0, 1, 1};
    device->Clear(1, &topLeft, ClearFlags::Target, 0xFFFFFFFF, 1.0f, 0);
    Texture* copy = nullptr;
    // The destination is a system-memory texture of the same size and format, which can be locked
    // after the copy.
    ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, Format::A8R8G8B8, Pool::SystemMem, &copy), kOk);
    ASSERT_EQ(device->GetRenderTargetData(target->SurfaceLevel(0).Get(), copy->SurfaceLevel(0).Get()), kOk);
    LockedRect locked;
    ASSERT_EQ(copy->LockRect(0, &locked, nullptr, Lock::ReadOnly), kOk);
    const auto* row = static_cast<const std::uint32_t*>(locked.bits);
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    // Pixel 1 keeps 0x80402010, alpha included, so the copy does not force alpha to full.
    EXPECT_EQ(row[1], 0x80402010u);
    copy->UnlockRect(0);
    copy->Release();
}

TEST_F(ResourceTest, BlockCompressedTextureDrawsDecoded)
{
    Texture* texture = nullptr;
    // A 4 by 4 DXT1 level is a single 8-byte block.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, Format::DXT1, Pool::Managed, &texture), kOk);
    Ref<Texture> ref = Ref<Texture>::Adopt(texture);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
    // Colour 0 pure red, colour 1 pure blue; row 0 uses colour 0, the rest colour 1.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    // The whole level is those 8 bytes, copied in at the lock's start.
    std::memcpy(locked.bits, block, 8);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    const auto pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 5, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 5, 9), 0xFF0000FFu);
}

// A level written a band of rows at a time holds, samples and reads what a
// whole write gives it, in every format: block-compressed bands are whole
// rows of blocks (the last may end at the level's height), and a texture
// that keeps a memory copy keeps the bands there. Block-compressed bands
// handed with their pixels already decoded hold the same. Bands that cut a
// block row, or whose bytes or pixels do not match their rows, are refused.
TEST_F(ResourceTest, LevelsWrittenInBandsHoldWhatAWholeWriteGives)
{
    // `bands` holds [first, end) pixel-row ranges, in order, that together cover the full height.
    struct Case {
        const char* name;
        Format format;
        std::uint32_t height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> bands;
    };
    const Case cases[] = {
        {"A8R8G8B8", Format::A8R8G8B8, 16, {{0, 5}, {5, 6}, {6, 16}}},
        {"V8U8", Format::V8U8, 16, {{0, 3}, {3, 16}}},
        {"V16U16", Format::V16U16, 16, {{0, 8}, {8, 16}}},
        {"DXT1", Format::DXT1, 16, {{0, 4}, {4, 12}, {12, 16}}},
        {"DXT5 of a height that ends inside a block row", Format::DXT5, 14, {{0, 8}, {8, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto make = [&] {
            Texture* texture = nullptr;
            EXPECT_EQ(device->CreateTexture(kWidth, c.height, 1, 0, c.format, Pool::Managed, &texture), kOk);
            return Ref<Texture>::Adopt(texture);
        };
        Ref<Texture> whole = make();
        Ref<Texture> banded = make();
        ASSERT_TRUE(whole && banded);
        // Byte i is i * 37 + 11 truncated to 8 bits, so neighbouring bytes differ, and a band
        // written at the wrong offset shows up in the comparison.
        std::vector<std::uint8_t> bytes(whole->LevelByteSize(0));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 37 + 11);
        ASSERT_EQ(whole->WriteLevel(0, bytes), kOk);

        const std::size_t pitch = RowPitch(c.format, kWidth);
        // A band's bytes run from RowCount(format, first) to RowCount(format, end) stored rows of
        // `pitch` bytes each, which is the slice a write of just those rows must be given.
        const auto rows = [&](std::uint32_t first, std::uint32_t end) {
            const std::size_t begin = RowCount(c.format, first) * pitch;
            return std::span<const std::uint8_t>(bytes).subspan(begin, RowCount(c.format, end) * pitch - begin);
        };
        if (IsBlockCompressed(c.format)) {
            // A band must start and end on a multiple of 4 rows; a band starting at 2 or ending at
            // 6 is refused.
            EXPECT_EQ(banded->WriteLevelRows(0, 2, 8, rows(0, 8)), kInvalidCall) << "starts inside a block row";
            EXPECT_EQ(banded->WriteLevelRows(0, 0, 6, rows(0, 8)), kInvalidCall) << "ends inside a block row";
        }
        // Rows 0..4 handed the bytes for rows 0..8 are refused, because the length does not match
        // the rows.
        EXPECT_EQ(banded->WriteLevelRows(0, 0, 4, rows(0, 8)), kInvalidCall) << "bytes of other rows";
        for (const auto& [first, end] : c.bands)
            ASSERT_EQ(banded->WriteLevelRows(0, first, end, rows(first, end)), kOk) << first << ".." << end;

        std::vector<std::uint8_t> read(bytes.size());
        ASSERT_EQ(banded->ReadLevel(0, read), kOk);
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(banded->KeepsMemoryCopy(), whole->KeepsMemoryCopy());
        // Writing in bands must leave the same copy setting and copy size as a whole write.
        EXPECT_EQ(banded->MemoryCopyBytes(), whole->MemoryCopyBytes());
        // `drawn` clears to grey, draws the texture over the screen, unbinds it, and returns the
        // target, so two textures can be compared by their drawn result.
        const auto drawn = [&](Texture* texture) {
            device->Clear(0, nullptr, ClearFlags::Target, 0xFF808080, 1.0f, 0);
            device->SetTexture(0, texture);
            EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
            device->SetTexture(0, nullptr);
            return ReadTarget(*device);
        };
        EXPECT_EQ(drawn(banded.Get()), drawn(whole.Get()));

        // The same bands with the pixels GL stores for them.
        Ref<Texture> decoded = make();
        ASSERT_TRUE(decoded);
        // Decoded pixels are 4 bytes each over the full width and height, including the rows of a
        // partial last block row.
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * c.height * 4);
        const std::size_t pixelPitch = std::size_t(kWidth) * 4;
        if (!IsBlockCompressed(c.format)) {
            EXPECT_EQ(decoded->WriteLevelRows(0, 0, c.height, rows(0, c.height), pixels), kInvalidCall)
                << "pixels for a format GL takes as it is";
            // Uncompressed formats refuse decoded pixels, so those cases stop here.
            continue;
        }
        ASSERT_TRUE(DecodeBlockCompressed(c.format, bytes.data(), kWidth, c.height, pixels.data()));
        const auto pixelRows = [&](std::uint32_t first, std::uint32_t end) {
            return std::span<const std::uint8_t>(pixels).subspan(first * pixelPitch, (end - first) * pixelPitch);
        };
        // Pixel rows must cover the same rows as the bytes; pixels for rows 0..8 with bytes for
        // rows 0..4 are refused.
        EXPECT_EQ(decoded->WriteLevelRows(0, 0, 4, rows(0, 4), pixelRows(0, 8)), kInvalidCall)
            << "pixels of other rows";
        for (const auto& [first, end] : c.bands)
            ASSERT_EQ(decoded->WriteLevelRows(0, first, end, rows(first, end), pixelRows(first, end)), kOk)
                << first << ".." << end;
        ASSERT_EQ(decoded->ReadLevel(0, read), kOk);
        EXPECT_EQ(read, bytes);
        // Bands with decoded pixels must end up with the same memory copy as the whole write.
        EXPECT_EQ(decoded->MemoryCopyBytes(), whole->MemoryCopyBytes());
        EXPECT_EQ(drawn(decoded.Get()), drawn(whole.Get()));
    }
}

// The lost-device cycle as the player drives it: lost, owners release their
// default-pool resources, reset, owners recreate; managed resources survive
// and every state is back at its default.
TEST_F(ResourceTest, LostDeviceResetsOnlyAfterDefaultPoolResourcesAreReleased)
{
    Ref<Texture> managed = MakeTexture(*device, 1, 1, {0xFF336699});
    Ref<Texture> target = MakeRenderTarget(*device, 8, 8);
    VertexBuffer* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, Usage::Dynamic, 0x42, Pool::Default, &dynamic), kOk);
    // Only the render target and the dynamic vertex buffer count; the managed texture is not in
    // the default pool.
    EXPECT_EQ(device->DefaultPoolResourceCount(), 2u);
    // A cull mode other than the default, so the reset can be seen to restore CounterClockwise.
    device->SetRenderState(RenderState::CullMode, std::uint32_t(Cull::Clockwise));
    device->SetTexture(0, managed.Get());

    device->ForceDeviceLost();
    EXPECT_EQ(device->TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device->Present(), kDeviceLost);
    // While lost, Clear still returns kOk but does nothing.
    EXPECT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFFFFFFFF, 1.0f, 0), kOk) << "draws do nothing";
    // Reset is refused with kDeviceLost until AllowReset, after which the level reports
    // kDeviceNotReset.
    EXPECT_EQ(device->Reset(PresentParameters{kWidth, kHeight}), kDeviceLost);
    device->AllowReset();
    EXPECT_EQ(device->TestCooperativeLevel(), kDeviceNotReset);
    EXPECT_EQ(device->Reset(PresentParameters{kWidth, kHeight}), kInvalidCall) << "default-pool resources alive";

    // Ref::Reset drops the only reference to the render target; the raw vertex buffer is released
    // by hand.
    target.Reset();
    dynamic->Release();
    EXPECT_EQ(device->DefaultPoolResourceCount(), 0u);
    Surface* heldBackBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&heldBackBuffer), kOk);
    // Even with no default-pool resources left, a back-buffer reference still held blocks the
    // reset.
    EXPECT_EQ(device->Reset(PresentParameters{kWidth, kHeight}), kInvalidCall) << "the back buffer is still held";
    heldBackBuffer->Release();
    // The reset takes a new 32 by 8 back buffer, which GetBackBufferDesc reports below.
    ASSERT_EQ(device->Reset(PresentParameters{32, 8}), kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), kOk);

    std::uint32_t value = 0;
    device->GetRenderState(RenderState::CullMode, &value);
    EXPECT_EQ(value, std::uint32_t(Cull::CounterClockwise));
    // A non-null value placed in advance shows that GetTexture writes null for the now-unbound
    // stage 0.
    Texture* bound = reinterpret_cast<Texture*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    SurfaceDesc desc;
    ASSERT_EQ(device->GetBackBufferDesc(&desc), kOk);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 8u);

    // The render target is made again only after the reset, as the owners of default-pool
    // resources must do.
    target = MakeRenderTarget(*device, 8, 8); // owners recreate after the reset
    // Lighting and Z are turned off again, because the reset returned every state to its default.
    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetRenderState(RenderState::ZEnable, kFalse);
    device->SetTexture(0, managed.Get());
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, 32, 8)), kOk);
    // A draw over the new 32 by 8 back buffer samples the managed texel, which survived the reset.
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF336699u) << "managed contents survive";

    // The managed picture keeps no copy in memory; a lock after the reset
    // still gives its contents.
    EXPECT_EQ(managed->MemoryCopyBytes(), 0u);
    LockedRect locked;
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, Lock::ReadOnly), kOk);
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.bits), 0xFF336699u);
    ASSERT_EQ(managed->UnlockRect(0), kOk);
}

TEST(DeviceCreationTest, HeadlessDeviceNeedsABackBufferSize)
{
    std::string error;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::Create(&error);
    ASSERT_NE(context, nullptr) << "no headless GL context: " << error;
    // Parameters with no back-buffer size make Create return null and put the reason into `error`.
    EXPECT_EQ(Device::Create(std::move(context), PresentParameters{}, &error), nullptr);
    EXPECT_NE(error.find("back-buffer size"), std::string::npos) << error;
}

// Resources may outlive the device (a scene released after it); releasing
// them then must not touch GL.
TEST(DeviceCreationTest, ResourcesOutliveTheirDevice)
{
    std::string error;
    // An 8 by 8 headless device owned by this test alone, so the test can destroy it early.
    std::unique_ptr<Device> device = MakeDevice(8, 8, &error);
    ASSERT_NE(device, nullptr) << "no headless GL device: " << error;
    Ref<Texture> texture = MakeRenderTarget(*device, 4, 4);
    Ref<Surface> level = texture->SurfaceLevel(0);
    Ref<IndexBuffer> indices = MakeIndexBuffer(*device, {0, 1, 2});
    // Destroying the device while the texture, its level and the index buffer are still referenced
    // leaves them alive, and they report no device.
    device.reset();
    EXPECT_EQ(texture->GetDevice(), nullptr);
    LockedRect locked;
    void* data = nullptr;
    // Locking and unlocking the index buffer still succeed with the device gone; the Ref
    // destructors at the end then release all three.
    EXPECT_EQ(indices->Lock(0, 0, &data, 0), kOk);
    EXPECT_EQ(indices->Unlock(), kOk);
    (void)locked;
}

} // namespace
} // namespace gfx::test
