// The picture scene draws its background picture placed for the picture
// position (Stretch, Fit with bars, Fill cropped), and publishes where it
// lands as the document's ScreenInfo.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/PictureSceneTestSupport.h"

namespace picture_scene_test {
namespace {

// One probe pixel: a back-buffer position and the RGB colour expected there.
struct Sample {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t rgb;
};

struct PlacementCase {
    const char* name;
    // One of the PicturePosition values, given to MakeStripesLight.
    int mode;
    std::vector<Sample> samples;
};

// The 32 x 16 picture on the 64 x 64 back buffer: stripes of red, green,
// blue and white over its top half, grey below.
const PlacementCase kPlacementCases[] = {
    {"Stretch: the picture covers the whole view",
     PicturePosition::kStretch,
     {{8, 16, kRedRgb}, {24, 16, kGreenRgb}, {40, 16, kBlueRgb}, {56, 16, 0xFFFFFF}, {8, 48, kGrey}, {56, 48, kGrey}}},
    {"Fit: the whole picture, bars above and below",
     PicturePosition::kFit,
     {{8, 8, kBlackRgb},
      {56, 8, kBlackRgb},
      {8, 24, kRedRgb},
      {24, 24, kGreenRgb},
      {40, 24, kBlueRgb},
      {56, 24, 0xFFFFFF},
      {8, 40, kGrey},
      {8, 56, kBlackRgb},
      {56, 60, kBlackRgb}}},
    {"Fill: the view covered, the outer stripes cropped",
     PicturePosition::kFill,
     {{4, 16, kGreenRgb}, {16, 16, kGreenRgb}, {48, 16, kBlueRgb}, {60, 16, kBlueRgb}, {16, 48, kGrey}}},
};

// Fit scales the 2:1 picture to 64 x 32 at y 16..48, so y 8 and 56 are bars and y 24 is the
// stripes; Fill scales by 4 to 128 x 64 and crops 32 each side, so back-buffer x 4 is picture x 9
// (green) and x 48 is picture x 20 (blue).
TEST_F(PictureSceneTest, DrawsThePicturePlacedForEachPicturePosition)
{
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.name);
        // The magenta clear shows through wherever neither the picture nor the bars were drawn.
        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFF00FFu, 1.0f, 0);
        // Each case builds its own light, so no placement carries over between modes.
        auto light = MakeStripesLight(c.mode);
        ASSERT_EQ(light->GetWidth(), kPictureWidth);
        ASSERT_EQ(light->GetHeight(), kPictureHeight);

        // With no objects, only the picture is drawn; the bars are drawn afterwards, and this is
        // where Fit's black bands come from.
        light->RenderFrame({}, false);
        light->DrawBorderBars(false);

        const auto pixels = BackBufferPixels();
        for (const Sample& s : c.samples)
            EXPECT_TRUE(ShowsRgb(At(pixels, s.x, s.y), s.rgb))
                << "(" << s.x << ", " << s.y << ") shows " << Hex(At(pixels, s.x, s.y)) << ", expected " << Hex(s.rgb);
    }
}

TEST_F(PictureSceneTest, NoClearKeepsWhatTheTargetHeldAroundThePicture)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFF00FFu, 1.0f, 0);
    // Passing true skips the clear and no bars are drawn here, so Fit's empty band at y 0..16
    // keeps the magenta.
    light->RenderFrame({}, true);
    const auto pixels = BackBufferPixels();
    EXPECT_TRUE(ShowsRgb(At(pixels, 8, 8), kMagentaRgb)) << Hex(At(pixels, 8, 8));
    EXPECT_TRUE(ShowsRgb(At(pixels, 8, 24), kRedRgb)) << Hex(At(pixels, 8, 24));
}

// ---- ScreenInfo ------------------------------------------------------------------

struct ScreenInfoCase {
    const char* name;
    float viewWidth;
    float viewHeight;
    FitRect quad; // the letterboxed picture on the back buffer
};

// A 64 x 16 view is 4:1, wider than the picture's 2:1, so the picture fills its height at 32 wide
// from view x 16; scaled by 1 across and 4 down, it lands at x 16, y 0, 32 x 64.
const ScreenInfoCase kScreenInfoCases[] = {
    {"a view of the back buffer's size", 64, 64, {0, 16, 64, 32}},
    {"a view of half its size is scaled up", 32, 32, {0, 16, 64, 32}},
    {"a view wider than the picture's aspect has bars at its sides", 64, 16, {16, 0, 32, 64}},
};

TEST_F(PictureSceneTest, ApplyViewPublishesWhereThePictureLandsOnTheBackBuffer)
{
    auto light = MakeStripesLight(PicturePosition::kFit);
    for (const ScreenInfoCase& c : kScreenInfoCases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the view on the same light, so ScreenInfo must follow the latest
        // ApplyView.
        light->ApplyView(QuadVertices::FromRect(0, 0, c.viewWidth, c.viewHeight));
        const ScreenInfo& info = GetScreenInfo();
        // The scale maps view units to back-buffer pixels: for a 32-unit view, 64 / 32 = 2.
        EXPECT_FLOAT_EQ(info.scaleX, 64.0f / c.viewWidth);
        EXPECT_FLOAT_EQ(info.scaleY, 64.0f / c.viewHeight);
        EXPECT_EQ(info.pictureWidth, std::int32_t(kPictureWidth));
        EXPECT_EQ(info.pictureHeight, std::int32_t(kPictureHeight));
        // The quad is turned back into a rectangle so position and size can be compared directly.
        const FitRect landed = ViewRectOfQuad(info.quad);
        EXPECT_FLOAT_EQ(landed.x, c.quad.x);
        EXPECT_FLOAT_EQ(landed.y, c.quad.y);
        EXPECT_FLOAT_EQ(landed.width, c.quad.width);
        EXPECT_FLOAT_EQ(landed.height, c.quad.height);
        EXPECT_EQ(info.quad.vertices[0].u, 0.0f);
        EXPECT_EQ(info.quad.vertices[0].v, 1.0f);
    }
}

// ---- a picture that could not be loaded --------------------------------------

bool PictureScenePlacementAllFinite(const math::Matrix& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// A drifting camera is updated over a picture of zero size, which exercises every division by
// picture size; the checks below require that every matrix and screen value stays finite.
TEST_F(PictureSceneTest, AMissingPictureDrawsNothingAndLeavesNoNonFiniteValue)
{
    ProbeLog log;
    const RenderObjectList objects = {RectProbe("rect", log, 50, 0, 0, 8, 8, kRedRgb)};
    for (int mode : {PicturePosition::kStretch, PicturePosition::kFit, PicturePosition::kFill}) {
        SCOPED_TRACE(mode);
        // The link names a picture that is not stored, so the light ends up with a zero width and
        // height.
        auto light = MakeLight({u"pictures\\missing.bmp", 3}, mode);
        EXPECT_EQ(light->GetWidth(), 0u);
        EXPECT_EQ(light->GetHeight(), 0u);
        light->Camera().mode.StoreValue(DSM_Camera::kRandomDrift);
        light->SetCameraAnimated(true);
        light->UpdateCamera(1.0f);

        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFF00FFu, 1.0f, 0);
        // The object is given depth 50 so that a non-zero parallax is computed as well.
        light->RenderFrame(objects, false);
        light->DrawBorderBars(false);
        const auto pixels = BackBufferPixels();
        // A grid of every 9th pixel, 0 to 63 on each axis (8 x 8 samples), must all be black: the
        // magenta clear cannot survive anywhere.
        for (std::uint32_t y = 0; y < kTargetSize; y += 9)
            for (std::uint32_t x = 0; x < kTargetSize; x += 9)
                ASSERT_TRUE(ShowsRgb(At(pixels, x, y), kBlackRgb, 0))
                    << x << ", " << y << ": " << Hex(At(pixels, x, y));

        const ScreenInfo& info = GetScreenInfo();
        // ScreenInfo reports the missing picture as width 0, rather than keeping a size from
        // elsewhere.
        EXPECT_EQ(info.pictureWidth, 0);
        EXPECT_TRUE(std::isfinite(info.scaleX) && std::isfinite(info.scaleY));
        for (const QuadVertex& v : info.quad.vertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << ", " << v.y;
        for (const math::Matrix* m : {&renderContext->view, &renderContext->projection, &renderContext->camera,
                                      &renderContext->parallax, &renderContext->inverseView})
            EXPECT_TRUE(PictureScenePlacementAllFinite(*m));
        EXPECT_TRUE(std::isfinite(renderContext->parallaxOffset.x) && std::isfinite(renderContext->parallaxOffset.y));
    }
}

} // namespace
} // namespace picture_scene_test
