/*
 * Letterboxes a picture into a view and derives from that fit what the player and effects read:
 * the picture-to-target matrix, the mode scale for Stretch, RenderTarget or Fill, the back-buffer
 * scale and the zoom. Fit chooses the target size, runs FitToTarget, then hands world, view and
 * projection to the device. ApplyZoom uses the picture size stored by the last fit, so a fit
 * should come first.
 */
#include "render/view/ViewState.h"

#include "platform/gfx/Device.h"
#include "platform/math/MathFunctions.h"
#include "render/quads/PictureFit.h"

namespace {

math::Matrix LookAtFromFront()
{
    math::Matrix m;
    math::MatrixLookAtLH(&m, math::Vec3{0.0f, 0.0f, -1.0f}, math::Vec3{0.0f, 0.0f, 0.0f}, math::Vec3{0.0f, 1.0f, 0.0f});
    return m;
}

// The factor that widens an extent starting at `offset` to the whole span
// around it: (2 offset + extent) / extent. An empty extent widens nothing.
float WideningFactor(float offset, float extent)
{
    if (extent == 0.0f)
        return 1.0f;
    // For an 800-wide span letterboxed at left 100 with width 600: (200 + 600) / 600 = 1.333,
    // which stretches the 600 across all 800.
    const float factor = GuardedDivide(2.0f * offset + extent, extent);
    // A zero quotient (an offset of minus half the extent) falls back to 1, leaving that axis
    // unscaled.
    return factor == 0.0f ? 1.0f : factor;
}

struct ModeFactors {
    float x = 1.0f;
    float y = 1.0f;
};

ModeFactors ModeScaleFactors(int mode, const FitEdges& fitted)
{
    const float sx = WideningFactor(fitted.left, fitted.Width());
    const float sy = WideningFactor(fitted.top, fitted.Height());
    // Stretch and RenderTarget widen each axis by its own factor, so bars on both axes are filled
    // and the aspect is not kept; any other mode than these three keeps the plain letterbox.
    switch (mode) {
    case PicturePosition::kStretch:
    case PicturePosition::kRenderTarget:
        return {sx, sy};
    case PicturePosition::kFill: {
        // One factor for both axes: the one of the axis with bars.
        const float s = fitted.left != 0.0f ? sx : sy;
        return {s, s};
    }
    default:
        return {};
    }
}

} // namespace

ViewState::ViewState() : view(LookAtFromFront()) {}

void ViewState::Fit(gfx::Device& device, int viewWidth, int viewHeight, std::uint32_t pictureWidthPixels,
                    std::uint32_t pictureHeightPixels, int pictureMode, bool viewPushed)
{
    float targetWidth = static_cast<float>(viewWidth);
    float targetHeight = static_cast<float>(viewHeight);
    gfx::SurfaceDesc backBuffer;
    // If the back-buffer query returns a negative result, the view size stays the target, just as
    // it does for a pushed view.
    if (!viewPushed && device.GetBackBufferDesc(&backBuffer) >= 0) {
        targetWidth = static_cast<float>(backBuffer.width);
        targetHeight = static_cast<float>(backBuffer.height);
    }
    // FitToTarget has to run before the transforms are handed over, because it sets the projection
    // passed below.
    FitToTarget(viewWidth, viewHeight, pictureWidthPixels, pictureHeightPixels, pictureMode, targetWidth,
                targetHeight);
    device.SetTransform(gfx::TransformState::World, world);
    device.SetTransform(gfx::TransformState::View, view);
    device.SetTransform(gfx::TransformState::Projection, projection);
}

void ViewState::FitToTarget(int viewWidth, int viewHeight, std::uint32_t pictureWidthPixels,
                            std::uint32_t pictureHeightPixels, int pictureMode, float targetWidth,
                            float targetHeight)
{
    mode = pictureMode;
    pictureWidth = pictureWidthPixels;
    pictureHeight = pictureHeightPixels;

    const float vw = static_cast<float>(viewWidth);
    const float vh = static_cast<float>(viewHeight);
    const float pw = static_cast<float>(pictureWidthPixels);
    const float ph = static_cast<float>(pictureHeightPixels);

    const FitEdges letterbox = LetterboxPicture(pw, ph, vw, vh);
    // The whole-pixel record truncates toward zero, while the ratio below uses the unrounded
    // edges: a 1200 x 1200 picture fitted 600 wide in an 800 x 600 view fails the width test,
    // giving 1200 / 600 = 2.
    fitted = {TruncateToInt(letterbox.left), TruncateToInt(letterbox.top), TruncateToInt(letterbox.right),
              TruncateToInt(letterbox.bottom)};

    // The picture spans the view's width exactly or its height.
    picturePixelsPerViewPixel = letterbox.right - letterbox.left == vw ? GuardedDivide(pw, vw)
                                                                       : GuardedDivide(ph, vh);

    // View-to-target ratios: both 1 for a pushed view, 2 for an 800 x 600 view on a 1600 x 1200
    // back buffer.
    const float toTargetX = GuardedDivide(targetWidth, vw);
    const float toTargetY = GuardedDivide(targetHeight, vh);
    const FitEdges scaled{letterbox.left * toTargetX, letterbox.top * toTargetY, letterbox.right * toTargetX,
                          letterbox.bottom * toTargetY};

    projection = OrthoOverTarget(vw, vh);

    backBufferScaleX = GuardedDivide(targetWidth, scaled.Width());
    backBufferScaleY = GuardedDivide(targetHeight, scaled.Height());

    const float pictureToView = GuardedDivide(1.0f, picturePixelsPerViewPixel);
    // Scale first (row vectors), by 1 / ratio from picture to view pixels, then shift by the
    // letterbox's top-left; dividing the scaled edges by the ratios brings them back to view
    // pixels.
    pictureFit = Scaling2D(pictureToView, pictureToView) *
                 Translation2D(GuardedDivide(scaled.left, toTargetX), GuardedDivide(scaled.top, toTargetY));

    // Target-pixel edges give the same factors as view-pixel ones, because (2 left + width) /
    // width does not change when both are multiplied by one ratio.
    const ModeFactors factors = ModeScaleFactors(pictureMode, scaled);
    // Keeps the picture's centre fixed under Translate then Scale: with pw 600 and factor 1.333,
    // tx = -75, and (300 - 75) x 1.333 = 300.
    const float tx = GuardedDivide((1.0f - factors.x) * 0.5f * pw, factors.x);
    const float ty = GuardedDivide((1.0f - factors.y) * 0.5f * ph, factors.y);
    SetModeScale(tx, ty, factors.x, factors.y);
}

void ViewState::SetModeScale(float tx, float ty, float sx, float sy)
{
    modeTranslationX = tx;
    modeTranslationY = ty;
    inverseModeScaleX = GuardedDivide(1.0f, sx);
    inverseModeScaleY = GuardedDivide(1.0f, sy);
    modeScale = Translation2D(tx, ty) * Scaling2D(sx, sy);
}

void ViewState::ApplyZoom(float zoomFactor, float panX, float panY)
{
    const float pw = static_cast<float>(pictureWidth);
    const float ph = static_cast<float>(pictureHeight);
    // Centred the same way as the mode scale, plus the pan in picture sizes: panX 0.1 on a
    // 600-wide picture adds 60 before the zoom scales.
    const float x = GuardedDivide((1.0f - zoomFactor) * 0.5f * pw, zoomFactor) + pw * panX;
    const float y = GuardedDivide((1.0f - zoomFactor) * 0.5f * ph, zoomFactor) + ph * panY;
    zoom = zoomFactor;
    zoomOffsetY = y;
    zoomOffsetX = x;
    zoomMatrix = Translation2D(x, y) * Scaling2D(zoomFactor, zoomFactor);
}
