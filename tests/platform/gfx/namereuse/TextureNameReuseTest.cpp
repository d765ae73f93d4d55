// A driver may give a deleted texture's GL name to the next texture made.
// The device remembers which name each unit has bound so that a draw binds
// only what changed; GL unbinds a texture it deletes, so a name deleted while
// a unit had it must no longer count as bound there, or a new texture that
// gets the name is never bound and its draws sample nothing (black).
//
// Mesa gives names back only when asked: driconf's force_gl_names_reuse,
// which it takes from the environment when the process's first context is
// made. This program asks for it before its first device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/gfx/Device.h"
#include "tests/platform/gfx/GfxTestSupport.h"

namespace gfx::test {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class TextureNameReuseTest : public DeviceTest {
protected:
    void SetUp() override
    {
        setenv("force_gl_names_reuse", "true", 1);
        DeviceTest::SetUp();
    }

    // A render target of the device's size cleared to `color`.
    Ref<Texture> FilledRenderTarget(std::uint32_t color)
    {
        Ref<Texture> target = MakeRenderTarget(*device, kWidth, kHeight);
        Ref<Surface> backBuffer;
        Surface* current = nullptr;
        EXPECT_EQ(device->GetRenderTarget(0, &current), kOk);
        backBuffer = Ref<Surface>::Adopt(current);
        EXPECT_EQ(device->SetRenderTarget(0, target->SurfaceLevel(0).Get()), kOk);
        EXPECT_EQ(device->Clear(0, nullptr, ClearFlags::Target, color, 1.0f, 0), kOk);
        EXPECT_EQ(device->SetRenderTarget(0, backBuffer.Get()), kOk);
        return target;
    }

    // The middle pixel after a quad over the whole back buffer that samples
    // `texture` on unit 0.
    std::uint32_t DrawWith(Texture* texture)
    {
        EXPECT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000u, 1.0f, 0), kOk);
        EXPECT_EQ(device->SetTexture(0, texture), kOk);
        EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, float(kWidth), float(kHeight))), kOk);
        return Pixel(ReadTarget(*device), kWidth / 2, kHeight / 2);
    }
};

// Each way a texture's GL name is deleted: the texture itself, a render
// target whose storage the pool does not keep, and storage the pool held
// and then trimmed away.
TEST_F(TextureNameReuseTest, ANewTextureWithADeletedTexturesNameDrawsOnTheUnitThatHadIt)
{
    struct Case {
        const char* what;
        std::function<Ref<Texture>()> make;
        std::function<void()> afterRelease;
    };
    const Case cases[] = {
        {"a loaded picture", [&] { return MakeTexture(*device, 1, 1, {kRed}); }, [] {}},
        {"a render target without pooling",
         [&] {
             device->SetRenderTargetPooling(false);
             return FilledRenderTarget(kRed);
         },
         [&] { device->SetRenderTargetPooling(true); }},
        {"a render target whose pooled storage is trimmed", [&] { return FilledRenderTarget(kRed); },
         [&] { device->TrimRenderTargetPool(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Texture> first = c.make();
        ASSERT_EQ(DrawWith(first.Get()), kRed);
        const unsigned name = first->GlName();
        ASSERT_EQ(device->SetTexture(0, nullptr), kOk);
        first.Reset();
        c.afterRelease();

        const Ref<Texture> second = MakeTexture(*device, 1, 1, {kGreen});
        ASSERT_EQ(second->GlName(), name) << "the driver gives the deleted name to the next texture";
        EXPECT_EQ(DrawWith(second.Get()), kGreen);
        ASSERT_EQ(device->SetTexture(0, nullptr), kOk);
    }
}

} // namespace
} // namespace gfx::test
