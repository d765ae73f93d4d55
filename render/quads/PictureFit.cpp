/*
 * Places a picture of one aspect inside a view of another, as a rectangle or as edges, and builds
 * the projection and conversions used around that. FitPictureRect compares height-to-width ratios
 * to decide whether the content spans the container's width or its height, then centres it on the
 * other axis. LetterboxPicture makes the same comparison for the fitting case only and returns
 * edges. Divisions by a size and the float-to-int conversion are guarded, so zero, NaN or infinite
 * sizes give zeros instead.
 */
#include "render/quads/PictureFit.h"

#include <cmath>

#include "platform/math/MathFunctions.h"

namespace {

bool IsPositiveSize(float width, float height)
{
    // Written so that a NaN counts as empty as well.
    return width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height);
}

// The content wider than the container's aspect (r <= c) spans the
// container's width; a taller one spans its height.
FitRect SpanWidth(float ratio, float containerWidth, float containerHeight)
{
    // For example, a ratio of 0.5 (content 200×100) in a 400×400 container gives a height of 200
    // and y = 100, so the result is {0, 100, 400, 200}.
    const float height = ratio * containerWidth;
    return {0.0f, (containerHeight - height) * 0.5f, containerWidth, height};
}

FitRect SpanHeight(float ratio, float containerWidth, float containerHeight)
{
    // For example, a ratio of 2 (content 100×200) in a 400×400 container gives a width of 200 and
    // x = 100.
    const float width = containerHeight / ratio;
    return {(containerWidth - width) * 0.5f, 0.0f, width, containerHeight};
}

} // namespace

float GuardedDivide(float numerator, float denominator)
{
    // A NaN input, or a quotient that overflows to infinity, also gives 0.
    if (denominator == 0.0f)
        return 0.0f;
    const float quotient = numerator / denominator;
    return std::isfinite(quotient) ? quotient : 0.0f;
}

math::Matrix Translation2D(float x, float y)
{
    math::Matrix m;
    math::MatrixTranslation(&m, x, y, 0.0f);
    return m;
}

math::Matrix Scaling2D(float x, float y)
{
    math::Matrix m;
    math::MatrixScaling(&m, x, y, 1.0f);
    return m;
}

math::Matrix OrthoOverTarget(float width, float height)
{
    constexpr float kNear = -5000.0f;
    constexpr float kFar = 5000.0f;
    math::Matrix projection;
    // Zero, NaN or infinite sizes all make 1 / size give 0 here, so the projection is returned as
    // default-constructed.
    if (GuardedDivide(1.0f, width) == 0.0f || GuardedDivide(1.0f, height) == 0.0f)
        return projection;
    // Bottom is set to height and top to 0, which makes y grow downward.
    math::MatrixOrthoOffCenterLH(&projection, 0.0f, width, height, 0.0f, kNear, kFar);
    return projection;
}

FitRect FitPictureRect(float contentWidth, float contentHeight, float containerWidth, float containerHeight,
                       int mode)
{
    // These modes return the container unchecked, even when its sizes are zero or NaN.
    if (mode != PicturePosition::kFit && mode != PicturePosition::kFill)
        return {0.0f, 0.0f, containerWidth, containerHeight};
    if (!IsPositiveSize(contentWidth, contentHeight) || !IsPositiveSize(containerWidth, containerHeight))
        return {};

    const float ratio = contentHeight / contentWidth;
    // Equal aspects count as not taller and span the width, which gives the same rectangle as
    // spanning the height.
    const bool taller = ratio > containerHeight / containerWidth;
    // Fit spans the content's long side, Fill its short side.
    const bool spanHeight = (mode == PicturePosition::kFit) == taller;
    return spanHeight ? SpanHeight(ratio, containerWidth, containerHeight)
                      : SpanWidth(ratio, containerWidth, containerHeight);
}

FitEdges LetterboxPicture(float pictureWidth, float pictureHeight, float viewWidth, float viewHeight)
{
    if (!IsPositiveSize(pictureWidth, pictureHeight) || !IsPositiveSize(viewWidth, viewHeight))
        return {};

    const float ratio = pictureHeight / pictureWidth;
    FitEdges edges;
    // For example, a 1920×1080 picture (ratio 0.5625) in a 1000×1000 view spans the width: the
    // height is 562.5, top is 218.75 and bottom is 781.25.
    if (ratio > viewHeight / viewWidth) {
        const float width = viewHeight / ratio;
        edges.left = (viewWidth - width) * 0.5f;
        edges.top = 0.0f;
        edges.right = edges.left + width;
        edges.bottom = viewHeight;
    } else {
        const float height = viewWidth * ratio;
        edges.left = 0.0f;
        edges.top = (viewHeight - height) * 0.5f;
        edges.right = viewWidth;
        edges.bottom = edges.top + height;
    }
    return edges;
}

int TruncateToInt(float value)
{
    // 2^31 is exactly representable; every float below it converts safely.
    constexpr float kLimit = 2147483648.0f;
    // A NaN fails this test and gives 0. Minus infinity and values at or below −2^31 give INT_MIN,
    // written as a subtraction because 2147483648 is not an int literal.
    if (!(value > -kLimit))
        return value < 0.0f ? -2147483647 - 1 : 0;
    // 2^31 itself and everything above it clamp to INT_MAX.
    if (value >= kLimit)
        return 2147483647;
    return static_cast<int>(value);
}
