// Render-target storage: made on first use, taken back from the device's pool
// of released storage (reading as zeros, with the device's state untouched),
// bounded, emptied on device loss and safe after the device is gone.

#include <gtest/gtest.h>

#include <functional>

#include "GfxTestSupport.h"
#include "platform/gfx/RenderTargetPool.h"

namespace gfx::test {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

class RenderTargetPoolTest : public DeviceTest {
protected:
    Ref<Surface> BackBuffer()
    {
        Surface* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(&surface), kOk);
        return Ref<Surface>::Adopt(surface);
    }

    std::vector<std::uint32_t> Read(Texture& texture, std::uint32_t level = 0)
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_EQ(device->ReadPixels(texture.SurfaceLevel(level).Get(), &pixels), kOk);
        return pixels;
    }

    // Fills every level of `texture` with something other than zeros, then
    // draws into the back buffer again.
    void Paint(Texture& texture, std::uint32_t color)
    {
        for (std::uint32_t level = 0; level < texture.GetLevelCount(); ++level) {
            ASSERT_EQ(device->SetRenderTarget(0, texture.SurfaceLevel(level).Get()), kOk);
            ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, color, 1.0f, 0), kOk);
        }
        ASSERT_EQ(device->SetRenderTarget(0, BackBuffer().Get()), kOk);
    }

    Ref<Texture> MakeTarget(const RenderTargetKey& key)
    {
        Texture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(key.width, key.height, key.levels, Usage::RenderTarget, key.format,
                                        Pool::Default, &texture),
                  kOk);
        return Ref<Texture>::Adopt(texture);
    }

    // Makes a target of `key` and gives it storage; true when that storage
    // came from the pool.
    bool TakesPooledStorage(const RenderTargetKey& key)
    {
        Ref<Texture> target = MakeTarget(key);
        const std::uint64_t made = device->TextureStoragesMade();
        Read(*target);
        return device->TextureStoragesMade() == made;
    }

    // Makes and paints `count` targets of `key` at once, then releases them,
    // leaving their storage in the pool.
    void Release(const RenderTargetKey& key, int count = 1)
    {
        std::vector<Ref<Texture>> targets;
        for (int i = 0; i < count; ++i) {
            targets.push_back(MakeTarget(key));
            Paint(*targets.back(), 0xFF336699);
        }
    }
};

// Creation validates and describes; GL storage comes with the first use of
// any kind, once, and a fresh target reads as zeros whichever way it is read.
TEST_F(RenderTargetPoolTest, StorageIsMadeOnFirstUseAndReadsAsZeros)
{
    struct Use {
        const char* name;
        bool readsTarget; // the use itself shows the target's pixels
        std::function<std::vector<std::uint32_t>(Device&, Texture& target)> run;
    };
    // Helpers with storage of their own, made before counting.
    Ref<Texture> other = MakeRenderTarget(*device, 8, 8);
    Read(*other);
    Ref<Texture> lockable;
    {
        Texture* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::SystemMem, &texture), kOk);
        lockable = Ref<Texture>::Adopt(texture);
    }
    const Use uses[] = {
        {"cleared into", false,
         [](Device& d, Texture& target) {
             EXPECT_EQ(d.SetRenderTarget(0, target.SurfaceLevel(0).Get()), kOk);
             EXPECT_EQ(d.Clear(0, nullptr, ClearFlags::Target, 0xFF00FF00, 1.0f, 0), kOk);
             return std::vector<std::uint32_t>{};
         }},
        {"drawn into", false,
         [](Device& d, Texture& target) {
             EXPECT_EQ(d.SetRenderTarget(0, target.SurfaceLevel(0).Get()), kOk);
             UseDiffuseOnly(d);
             EXPECT_EQ(Draw(d, 0x44, ScreenColorRect(0, 0, 2, 2, 0xFFFF0000)), kOk);
             return std::vector<std::uint32_t>{};
         }},
        {"sampled", true,
         [](Device& d, Texture& target) {
             EXPECT_EQ(d.SetTexture(0, &target), kOk);
             d.SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
             d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
             EXPECT_EQ(Draw(d, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
             EXPECT_EQ(d.SetTexture(0, nullptr), kOk);
             // The back buffer has no alpha: the sampled zeros show as opaque black.
             std::vector<std::uint32_t> pixels = ReadTarget(d);
             for (std::uint32_t& pixel : pixels)
                 pixel &= 0x00FFFFFF;
             return pixels;
         }},
        {"read back", true,
         [](Device& d, Texture& target) {
             std::vector<std::uint32_t> pixels;
             EXPECT_EQ(d.ReadPixels(target.SurfaceLevel(0).Get(), &pixels), kOk);
             return pixels;
         }},
        {"copied into", false,
         [&](Device& d, Texture& target) {
             EXPECT_EQ(d.StretchRect(other->SurfaceLevel(0).Get(), nullptr, target.SurfaceLevel(0).Get(), nullptr,
                                     TextureFilter::Point),
                       kOk);
             return std::vector<std::uint32_t>{};
         }},
        {"copied from", true,
         [&](Device& d, Texture& target) {
             EXPECT_EQ(d.StretchRect(target.SurfaceLevel(0).Get(), nullptr, other->SurfaceLevel(0).Get(), nullptr,
                                     TextureFilter::Point),
                       kOk);
             std::vector<std::uint32_t> pixels;
             EXPECT_EQ(d.ReadPixels(other->SurfaceLevel(0).Get(), &pixels), kOk);
             return pixels;
         }},
        {"copied to memory", true,
         [&](Device& d, Texture& target) {
             EXPECT_EQ(d.GetRenderTargetData(target.SurfaceLevel(0).Get(), lockable->SurfaceLevel(0).Get()), kOk);
             std::vector<std::uint32_t> pixels;
             EXPECT_EQ(d.ReadPixels(lockable->SurfaceLevel(0).Get(), &pixels), kOk);
             return pixels;
         }},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        device->TrimRenderTargetPool(0);
        Paint(*other, 0xFF445566);
        ASSERT_EQ(lockable->WriteLevel(0, std::vector<std::uint8_t>(8 * 8 * 4, 0x5A)), kOk);
        const std::uint64_t before = device->TextureStoragesMade();
        Ref<Texture> target = MakeRenderTarget(*device, 8, 8);
        ASSERT_EQ(device->SetRenderTarget(0, target->SurfaceLevel(0).Get()), kOk);
        EXPECT_EQ(device->TextureStoragesMade(), before) << "made before first use";
        ASSERT_EQ(device->SetRenderTarget(0, BackBuffer().Get()), kOk);

        const std::vector<std::uint32_t> seen = use.run(*device, *target);
        EXPECT_EQ(device->TextureStoragesMade(), before + 1);
        if (use.readsTarget) {
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen, std::vector<std::uint32_t>(seen.size(), 0u));
        }
        use.run(*device, *target);
        EXPECT_EQ(device->TextureStoragesMade(), before + 1) << "made twice";
        ASSERT_EQ(device->SetRenderTarget(0, BackBuffer().Get()), kOk);
    }

    // Refused requests stay refused, and make nothing.
    const std::uint64_t before = device->TextureStoragesMade();
    Texture* refused = nullptr;
    EXPECT_EQ(device->CreateTexture(1u << 20, 4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &refused),
              kInvalidCall);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::A8, Pool::Default, &refused), kInvalidCall);
    EXPECT_EQ(device->CreateTexture(4, 4, 4, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &refused),
              kInvalidCall)
        << "more levels than the chain has";
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(device->TextureStoragesMade(), before);
}

// Released storage comes back for the next target of its kind, every level
// reading as fresh storage does, as a read-back and when sampled.
TEST_F(RenderTargetPoolTest, ReleasedStorageIsReusedAndReadsAsZeros)
{
    struct Case {
        const char* name;
        RenderTargetKey key;
        std::uint32_t fresh; // what a fresh pixel reads as
    };
    const Case cases[] = {
        {"with alpha", {32, 16, 1, Format::A8R8G8B8}, 0u},
        {"opaque", {32, 16, 1, Format::X8R8G8B8}, kOpaqueBlack},
        {"mip chain", {32, 16, 0, Format::A8R8G8B8}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->TrimRenderTargetPool(0);
        Release(c.key);
        Ref<Texture> probe = MakeTarget(c.key);
        const RenderTargetKey key{c.key.width, c.key.height, probe->GetLevelCount(), c.key.format};
        probe.Reset();
        EXPECT_EQ(device->RenderTargetPoolBytes(), RenderTargetBytes(key));

        const std::uint64_t made = device->TextureStoragesMade();
        Ref<Texture> reused = MakeTarget(c.key);
        for (std::uint32_t level = 0; level < reused->GetLevelCount(); ++level) {
            const std::vector<std::uint32_t> pixels = Read(*reused, level);
            EXPECT_EQ(pixels, std::vector<std::uint32_t>(pixels.size(), c.fresh)) << "level " << level;
        }
        EXPECT_EQ(device->TextureStoragesMade(), made) << "not taken from the pool";
        EXPECT_EQ(device->RenderTargetPoolBytes(), 0u);
        Paint(*reused, 0xFFABCDEF);
        reused.Reset();

        // Sampled before anything reads or draws it.
        reused = MakeTarget(c.key);
        device->SetTexture(0, reused.Get());
        ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
        device->SetTexture(0, nullptr);
        EXPECT_EQ(ReadTarget(*device), std::vector<std::uint32_t>(kWidth * kHeight, kOpaqueBlack));
        EXPECT_EQ(device->TextureStoragesMade(), made);
    }
}

// The clear of reused storage happens wherever the target is first used, in
// the middle of a draw included; what the device has set (scissor, write
// mask, render target, bound textures) must hold on as if the storage were new.
TEST_F(RenderTargetPoolTest, ReusedStorageLeavesTheDeviceStateAlone)
{
    const RenderTargetKey key{8, 8, 1, Format::A8R8G8B8};
    const auto render = [&](bool pooled) {
        device->SetRenderTargetPooling(pooled);
        Ref<Surface> backBuffer = BackBuffer();
        Release(key, 2);
        Ref<Texture> picture = MakeTexture(*device, 1, 1, {0xFFFFFFFF});
        const std::uint64_t made = device->TextureStoragesMade();

        device->SetRenderTarget(0, backBuffer.Get());
        device->Clear(0, nullptr, ClearFlags::Target, 0xFF102030, 1.0f, 0);
        device->SetRenderState(RenderState::ScissorTestEnable, kTrue);
        device->SetScissorRect({2, 2, 12, 12});
        device->SetRenderState(RenderState::ColorWriteEnable, ColorWrite::Red | ColorWrite::Green);
        // First use while sampled: the clear runs inside the draw, after the
        // target, scissor and write mask were given to GL.
        Ref<Texture> sampled = MakeTarget(key);
        device->SetTexture(0, sampled.Get());
        device->SetTexture(1, picture.Get());
        EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
        // First use as the target, then back to the back buffer with the
        // same states: the draw must land on the back buffer again.
        Ref<Texture> target = MakeTarget(key);
        device->SetRenderTarget(0, target->SurfaceLevel(0).Get());
        UseDiffuseOnly(*device);
        EXPECT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, 8, 8, 0xFFFFFFFF)), kOk);
        device->SetRenderTarget(0, backBuffer.Get());
        device->SetScissorRect({0, 0, 4, 4});
        device->SetTexture(0, target.Get());
        device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
        device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
        EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);

        EXPECT_EQ(device->TextureStoragesMade() == made, pooled) << "pooled storage taken only when pooling";
        std::vector<std::uint32_t> pixels = ReadTarget(*device);
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
        device->SetRenderState(RenderState::ScissorTestEnable, kFalse);
        device->SetRenderState(RenderState::ColorWriteEnable, 0xF);
        return pixels;
    };
    const std::vector<std::uint32_t> fresh = render(false);
    const std::vector<std::uint32_t> pooled = render(true);
    EXPECT_EQ(pooled, fresh);
    // Red and green only, inside the scissor: zeros sampled, then white from the target.
    EXPECT_EQ(Pixel(fresh, 0, 0), 0xFFFFFF30u);
    EXPECT_EQ(Pixel(fresh, 5, 5), 0xFF000030u);
    EXPECT_EQ(Pixel(fresh, 14, 14), 0xFF102030u);
}

// Storage is shared only between targets of the same size, level count and format.
TEST_F(RenderTargetPoolTest, DifferentKindsDoNotShareStorage)
{
    const RenderTargetKey released{16, 8, 1, Format::A8R8G8B8};
    const RenderTargetKey others[] = {
        {8, 16, 1, Format::A8R8G8B8},
        {16, 4, 1, Format::A8R8G8B8},
        {16, 8, 2, Format::A8R8G8B8},
        {16, 8, 1, Format::X8R8G8B8},
    };
    for (const RenderTargetKey& key : others) {
        SCOPED_TRACE(::testing::Message() << key.width << "x" << key.height << " levels " << key.levels << " format "
                                          << int(key.format));
        device->TrimRenderTargetPool(0);
        Release(released);
        EXPECT_FALSE(TakesPooledStorage(key));
        EXPECT_EQ(device->RenderTargetPoolBytes(), RenderTargetBytes(released) + RenderTargetBytes(key))
            << "the other kind's storage is still held, and this one joined it";
        EXPECT_TRUE(TakesPooledStorage(released));
    }
}

// The limit and a trim free the storage held longest first; storage larger
// than the limit is not kept at all; pooling off keeps nothing.
TEST_F(RenderTargetPoolTest, LimitAndTrimFreeTheLongestHeldFirst)
{
    // Three kinds of the same size in bytes.
    const RenderTargetKey a{16, 16, 1, Format::A8R8G8B8}, b{32, 8, 1, Format::A8R8G8B8}, c{8, 32, 1, Format::A8R8G8B8};
    const std::size_t one = RenderTargetBytes(a);
    ASSERT_EQ(one, 1024u);

    device->TrimRenderTargetPool(0);
    device->SetRenderTargetPoolLimit(2 * one + one / 2);
    Release(a);
    Release(b);
    Release(c);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 2 * one);
    EXPECT_FALSE(TakesPooledStorage(a)) << "a went when c came";
    EXPECT_EQ(device->RenderTargetPoolBytes(), 2 * one);
    EXPECT_FALSE(TakesPooledStorage(b)) << "b went when a came back";

    device->TrimRenderTargetPool(one + one / 2);
    EXPECT_EQ(device->RenderTargetPoolBytes(), one);
    EXPECT_FALSE(TakesPooledStorage(a)) << "a was held longest";
    EXPECT_TRUE(TakesPooledStorage(b));

    device->SetRenderTargetPoolLimit(one / 2);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u) << "a lower limit frees at once";
    Release(a);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u) << "larger than the limit";

    device->SetRenderTargetPoolLimit(RenderTargetPool::kDefaultLimit);
    Release(a);
    device->SetRenderTargetPooling(false);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u) << "pooling off drops what was held";
    Release(a);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u);
    EXPECT_FALSE(TakesPooledStorage(a));
    device->SetRenderTargetPooling(true);
    Release(a);
    EXPECT_TRUE(TakesPooledStorage(a));
}

// Nothing is kept across a lost device: neither what was pooled before the
// loss nor what the owners release before the reset.
TEST_F(RenderTargetPoolTest, DeviceLossAndResetEmptyThePool)
{
    const RenderTargetKey key{8, 8, 1, Format::A8R8G8B8};
    Ref<Texture> held = MakeTarget(key);
    Paint(*held, 0xFFFFFFFF);
    Release(key);
    ASSERT_GT(device->RenderTargetPoolBytes(), 0u);

    device->ForceDeviceLost();
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u);
    held.Reset(); // as the owners do before the reset; the pool may keep it till then
    device->AllowReset();
    ASSERT_EQ(device->Reset(PresentParameters{kWidth, kHeight}), kOk);
    EXPECT_EQ(device->RenderTargetPoolBytes(), 0u);

    EXPECT_FALSE(TakesPooledStorage(key));
    Ref<Texture> again = MakeTarget(key);
    EXPECT_EQ(Read(*again), std::vector<std::uint32_t>(64, 0u));
}

// Render targets may outlive the device whatever their storage's state:
// never used, used, or given back to a pool that is gone.
TEST(RenderTargetStorageTest, TargetsOutliveTheirDevice)
{
    std::string error;
    std::unique_ptr<Device> device = MakeDevice(8, 8, &error);
    ASSERT_NE(device, nullptr) << "no headless GL device: " << error;
    Ref<Texture> unused = MakeRenderTarget(*device, 4, 4);
    Ref<Texture> used = MakeRenderTarget(*device, 4, 4);
    Ref<Surface> level = used->SurfaceLevel(0);
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(device->ReadPixels(level.Get(), &pixels), kOk);
    {
        Ref<Texture> pooled = MakeRenderTarget(*device, 4, 4);
        ASSERT_EQ(device->ReadPixels(pooled->SurfaceLevel(0).Get(), &pixels), kOk);
    }
    ASSERT_GT(device->RenderTargetPoolBytes(), 0u);
    device.reset();
    EXPECT_EQ(unused->GetDevice(), nullptr);
    unused.Reset();
    level.Reset();
    used.Reset();
}

} // namespace
} // namespace gfx::test
