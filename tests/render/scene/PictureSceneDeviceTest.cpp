// A lost device takes the picture scene's render targets; the reset brings
// back every losable object of the document, the render-target pair and the
// device states the scene draws with.

#include <gtest/gtest.h>

#include "render/objects/PrerenderSurface.h"
#include "tests/render/PictureSceneTestSupport.h"

namespace picture_scene_test {
namespace {

// The value starts as all ones rather than zero, so a query that writes nothing does not read as a
// zero state such as kFalse.
std::uint32_t PictureSceneDeviceRenderStateOf(gfx::Device& device, gfx::RenderState state)
{
    std::uint32_t value = 0xFFFFFFFFu;
    device.GetRenderState(state, &value);
    return value;
}

// Sampler states are always read from sampler 0, the one the scene's picture is sampled through.
std::uint32_t SamplerStateOf(gfx::Device& device, gfx::SamplerState state)
{
    std::uint32_t value = 0xFFFFFFFFu;
    device.GetSamplerState(0, state, &value);
    return value;
}

// Unlike the sampler helper, the stage is the caller's choice, so both texture stages can be
// checked.
std::uint32_t StageStateOf(gfx::Device& device, std::uint32_t stage, gfx::TextureStageState state)
{
    std::uint32_t value = 0xFFFFFFFFu;
    device.GetTextureStageState(stage, state, &value);
    return value;
}

TEST_F(PictureSceneTest, LostAndResetRestoreLosableObjectsAndThePair)
{
    auto light = MakeStripesLight(PicturePosition::kStretch);
    auto effect = LoadTestEffect();
    ProbeLog log;
    const RenderObjectList objects = {ReaderProbe("reader", log, *effect)};
    // A first frame with a reader opens a render-target pass, so the pair and the light's target
    // texture exist before the loss and there is something to release.
    light->RenderFrame(objects, false);
    ASSERT_NE(light->GetTargetTexture(), nullptr);

    // The surface registers itself on SetSize, which is what lets manager->OnLostDevice release it
    // and the restore bring it back.
    KXI_PrerenderSurface surface;
    ASSERT_TRUE(surface.SetSize(16, 8));
    ASSERT_TRUE(surface.IsRegistered());
    ASSERT_TRUE(light->Pair().IsValid());

    // The order matters: the device goes lost, then the manager and the light each drop their
    // default-pool textures; Reset below fails while any of them is still held.
    device->ForceDeviceLost();
    manager->OnLostDevice();
    light->OnLostDevice();
    EXPECT_EQ(surface.Texture(), nullptr);
    EXPECT_FALSE(light->Pair().HasTextures());
    EXPECT_EQ(light->Pair().CurrentTexture(), nullptr);
    EXPECT_EQ(light->GetTargetTexture(), nullptr);

    device->AllowReset();
    ASSERT_EQ(device->Reset(parameters), gfx::kOk) << "a default-pool resource outlived the loss";

    // No separate manager reset is called, yet the surface's texture must be back after this call,
    // along with the pair.
    light->OnResetDevice();
    ASSERT_NE(surface.Texture(), nullptr) << "the resource manager did not restore its losable objects";
    // The surface comes back at the 16 x 8 size set before the loss, not at a default size.
    EXPECT_EQ(LevelZeroSize(surface.Texture()).width, 16u);
    ASSERT_TRUE(light->Pair().IsValid());
    // The pair is rebuilt at kTargetSize square, whatever the surface beside it holds.
    EXPECT_EQ(light->Pair().Width(), std::int32_t(kTargetSize));
    EXPECT_EQ(light->Pair().Height(), std::int32_t(kTargetSize));

    // The states the scene draws with.
    EXPECT_EQ(PictureSceneDeviceRenderStateOf(*device, gfx::RenderState::ZEnable), gfx::kFalse);
    // These are read after the reset and before any frame is drawn, so the reset path itself has
    // to set them again.
    EXPECT_EQ(PictureSceneDeviceRenderStateOf(*device, gfx::RenderState::Lighting), gfx::kFalse);
    EXPECT_EQ(PictureSceneDeviceRenderStateOf(*device, gfx::RenderState::SrcBlend), std::uint32_t(gfx::Blend::SrcAlpha));
    EXPECT_EQ(PictureSceneDeviceRenderStateOf(*device, gfx::RenderState::DestBlend), std::uint32_t(gfx::Blend::InvSrcAlpha));
    EXPECT_EQ(SamplerStateOf(*device, gfx::SamplerState::AddressU), std::uint32_t(gfx::TextureAddress::Mirror));
    EXPECT_EQ(SamplerStateOf(*device, gfx::SamplerState::MinFilter), std::uint32_t(gfx::TextureFilter::Linear));
    // Stage 0 selects its first argument, with diffuse as the second, and stage 1 is disabled with
    // texture coordinate set 1.
    EXPECT_EQ(StageStateOf(*device, 0, gfx::TextureStageState::ColorOp), std::uint32_t(gfx::TextureOp::SelectArg1));
    EXPECT_EQ(StageStateOf(*device, 0, gfx::TextureStageState::ColorArg2), gfx::TextureArg::Diffuse);
    EXPECT_EQ(StageStateOf(*device, 1, gfx::TextureStageState::ColorOp), std::uint32_t(gfx::TextureOp::Disable));
    EXPECT_EQ(StageStateOf(*device, 1, gfx::TextureStageState::TexCoordIndex), 1u);

    // The next frame runs its pass again.
    device->SetRenderState(gfx::RenderState::CullMode, std::uint32_t(gfx::Cull::None));
    // Clearing the log means the single entry below comes from this frame alone.
    log.entries.clear();
    // The back buffer is cleared to opaque black, so the blue checked below can only come from
    // this frame's draw.
    device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
    light->RenderFrame(objects, false);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].target, light->Pair().CurrentTexture());
    // Stretched, the 32 x 16 picture maps x 40 to picture x 20, inside the blue stripe (x 16..24),
    // both in the pass target and on the back buffer.
    EXPECT_TRUE(ShowsRgb(At(log.entries[0].targetPixels, 40, 8), kBlueRgb));
    EXPECT_TRUE(ShowsRgb(At(BackBufferPixels(), 40, 8), kBlueRgb));
}

} // namespace
} // namespace picture_scene_test
