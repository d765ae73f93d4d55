// The picture scene's views: the view stack, the "view pushed" state that
// keeps ApplyView from replacing a pushed view, render-target passes, the
// camera switch and the reaction to a new background link.

#include <gtest/gtest.h>

#include "tests/render/PictureSceneTestSupport.h"

namespace picture_scene_test {
namespace {

// Builds a quad anchored at the origin, so a comparison with a view quad checks only the view's
// width and height.
QuadVertices Rect(float width, float height)
{
    return QuadVertices::FromRect(0, 0, width, height);
}

// Reads the width of the rectangle spanned by the light's current view quad.
float ViewWidthOf(const DS_2D_Light& light)
{
    return ViewRectOfQuad(light.ViewQuad()).width;
}

// Two nested pushes are checked: the top view wins, ApplyView leaves it alone while any view is
// pushed, and popping both restores the window quad and the stack depth recorded when the fixture
// started.
TEST_F(PictureSceneTest, PushedViewsComeBackInOrderAndBlockApplyView)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    const QuadVertices window = light->ViewQuad();

    // The first push switches the render context to render-target mode with width 16, while
    // PushedViewMode reports the mode that was active before the push, kFit.
    light->PushView(16, 8, PicturePosition::kRenderTarget);
    EXPECT_TRUE(light->IsViewPushed());
    EXPECT_EQ(light->ViewQuad(), Rect(16, 8));
    EXPECT_EQ(renderContext->mode, PicturePosition::kRenderTarget);
    EXPECT_FLOAT_EQ(renderContext->viewWidth, 16.0f);
    EXPECT_EQ(light->PushedViewMode(), PicturePosition::kFit);

    light->PushView(4, 4, PicturePosition::kRenderTarget);
    light->ApplyView(Rect(50, 50)); // a view pushed is not replaced
    EXPECT_EQ(light->ViewQuad(), Rect(4, 4));

    light->PopView();
    EXPECT_EQ(light->ViewQuad(), Rect(16, 8));
    EXPECT_TRUE(light->IsViewPushed()) << "one view is still pushed";

    light->PopView();
    EXPECT_EQ(light->ViewQuad(), window);
    EXPECT_FALSE(light->IsViewPushed());
    // ViewStackDepth is static and shared, so it is compared with the fixture's starting depth
    // rather than with zero.
    EXPECT_EQ(DS_2D_Light::ViewStackDepth(), viewStackAtStart);

    // With nothing pushed, ApplyView takes effect again.
    light->ApplyView(Rect(50, 50));
    EXPECT_EQ(light->ViewQuad(), Rect(50, 50));
}

// Pops and pass ends on an empty stack must do nothing: EndRenderTarget and NextPingPongTarget
// return null and the device still draws into its back buffer.
TEST_F(PictureSceneTest, TakingFromAnEmptyViewStackChangesNothing)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    // ASSERT stops the test at once if earlier state left views on the shared stack.
    ASSERT_EQ(DS_2D_Light::ViewStackDepth(), 0u);
    const QuadVertices window = light->ViewQuad();

    light->PopView();
    EXPECT_EQ(light->EndRenderTarget(true), nullptr);
    EXPECT_EQ(light->NextPingPongTarget(), nullptr);

    EXPECT_EQ(light->ViewQuad(), window);
    EXPECT_FALSE(light->IsViewPushed());
    EXPECT_EQ(DS_2D_Light::ViewStackDepth(), 0u);
    EXPECT_EQ(quad_test::CurrentTarget(*device).Get(), quad_test::BackBuffer(*device).Get());
}

TEST_F(PictureSceneTest, AViewPushedInsideARenderTargetPassDoesNotOutliveThePass)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    // Beginning a pass pushes a view of kTargetSize by kTargetSize; a second BeginRenderTarget
    // returns false while that pass is open.
    ASSERT_TRUE(light->BeginRenderTarget());
    EXPECT_FALSE(light->BeginRenderTarget()) << "a pass does not begin twice";
    EXPECT_EQ(light->ViewQuad(), Rect(float(kTargetSize), float(kTargetSize)));
    EXPECT_EQ(renderContext->mode, PicturePosition::kRenderTarget);

    // An object draws into a surface of its own inside the pass.
    light->PushView(8, 8, PicturePosition::kRenderTarget);
    light->PopView();
    // The inner push and pop leave the pass's own view on the stack, so IsViewPushed stays true
    // until the pass ends.
    EXPECT_TRUE(light->IsViewPushed());

    // Ending without a clear returns the finished texture, drops the pass view, restores kFit and
    // rebinds the back buffer.
    ASSERT_NE(light->EndRenderTarget(false), nullptr);
    EXPECT_FALSE(light->IsViewPushed());
    EXPECT_EQ(renderContext->mode, PicturePosition::kFit);
    EXPECT_EQ(quad_test::CurrentTarget(*device).Get(), quad_test::BackBuffer(*device).Get());

    // The next monitor's view applies again.
    light->ApplyView(Rect(32, 64));
    EXPECT_EQ(light->ViewQuad(), Rect(32, 64));
    EXPECT_FLOAT_EQ(renderContext->viewWidth, 32.0f);
}

TEST_F(PictureSceneTest, EndingAPassWithClearClearsTheRestoredTargetToOpaqueBlack)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    // The back buffer is first cleared to a colour other than black, so the final check proves
    // that EndRenderTarget(true) cleared it.
    device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFF00FFu, 1.0f, 0);
    ASSERT_TRUE(light->BeginRenderTarget());
    light->DrawBackground(false);
    gfx::Texture* finished = light->EndRenderTarget(true);
    ASSERT_NE(finished, nullptr);
    // The returned texture is the pair's current texture, and it holds the background drawn during
    // the pass.
    EXPECT_EQ(finished, light->Pair().CurrentTexture());
    // A tolerance of 0 demands exact black.
    EXPECT_TRUE(ShowsRgb(At(BackBufferPixels(), 8, 8), kBlackRgb, 0));
    EXPECT_TRUE(ShowsRgb(At(quad_test::ReadTexture(*device, finished), 8, 8), kRedRgb));
}

TEST_F(PictureSceneTest, CameraAnimationSwitchReportsThePreviousState)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    // StoreValue sets the mode without turning animation on, so IsCameraAnimated starts out false.
    light->Camera().mode.StoreValue(DSM_Camera::kRandomDrift);
    EXPECT_FALSE(light->IsCameraAnimated());

    // SetCameraAnimated returns the state from before the call: false here, and true when it is
    // switched off below.
    EXPECT_FALSE(light->SetCameraAnimated(true));
    EXPECT_TRUE(light->IsCameraAnimated());
    // Animated in drift mode, the canvas is the picture divided by the zoom.
    EXPECT_FLOAT_EQ(renderContext->canvasWidth, float(std::uint32_t(kPictureWidth / 1.2f)));
    EXPECT_EQ(light->Camera().endTime, 0.0f) << "restarted: a move is due at once";

    EXPECT_TRUE(light->SetCameraAnimated(false));
    EXPECT_FALSE(light->IsCameraAnimated());
    // Switching animation off restores the full picture width as the canvas width.
    EXPECT_FLOAT_EQ(renderContext->canvasWidth, float(kPictureWidth));
}

TEST_F(PictureSceneTest, ANewBackgroundLinkReloadsThePictureAndSizesTheCamera)
{
    StoreStripesPicture();
    // The light starts with a link to a missing file, so its width is 0 until the link changes.
    auto light = MakeLight({u"pictures\\missing.bmp", 3}, PicturePosition::kFit);
    ASSERT_EQ(light->GetWidth(), 0u);

    // StorePathAndId changes the link quietly; only the NotifyObservers call that follows makes
    // the light reload.
    light->BackgroundLink().StorePathAndId(kPictureLink.path, kPictureLink.id);
    light->BackgroundLink().NotifyObservers(nullptr);

    EXPECT_EQ(light->GetWidth(), kPictureWidth);
    EXPECT_EQ(light->GetHeight(), kPictureHeight);
    EXPECT_EQ(light->Camera().pathWidth.value, 25u); // 80 percent, truncated
    // The path height follows the same 80 percent rule.
    EXPECT_EQ(light->Camera().pathHeight.value, 12u);
    EXPECT_EQ(GetScreenInfo().pictureWidth, std::int32_t(kPictureWidth));
    EXPECT_FLOAT_EQ(ViewWidthOf(*light), float(kTargetSize));

    // Rendering a frame draws the reloaded picture, and a red sample at (8, 24) in the back buffer
    // shows that it arrived.
    light->RenderFrame({}, false);
    EXPECT_TRUE(ShowsRgb(At(BackBufferPixels(), 8, 24), kRedRgb));
}

} // namespace
} // namespace picture_scene_test
