// Placing a canvas of one aspect in a view of another for Stretch, Fit and
// Fill, and the letterbox of the view state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/quads/PictureFit.h"

namespace {

// A 16:9 view; each expected rectangle below is x, y, width, height within it.
constexpr float kViewW = 1920.0f;
constexpr float kViewH = 1080.0f;

struct FitCase {
    const char* name;
    float contentW, contentH;
    int mode;
    FitRect expected;
};

// A 2:1 picture is wider than the 16:9 view, a square one taller.
const FitCase kFitCases[] = {
    {"FitWider", 2000, 1000, PicturePosition::kFit, {0, 60, 1920, 960}},
    {"FitTaller", 1000, 1000, PicturePosition::kFit, {420, 0, 1080, 1080}},
    {"FillWider", 2000, 1000, PicturePosition::kFill, {-120, 0, 2160, 1080}},
    {"FillTaller", 1000, 1000, PicturePosition::kFill, {0, -420, 1920, 1920}},
    {"FitSameAspect", 3840, 2160, PicturePosition::kFit, {0, 0, 1920, 1080}},
    {"FillSameAspect", 3840, 2160, PicturePosition::kFill, {0, 0, 1920, 1080}},
    {"StretchWider", 2000, 1000, PicturePosition::kStretch, {0, 0, 1920, 1080}},
    {"StretchTaller", 1000, 1000, PicturePosition::kStretch, {0, 0, 1920, 1080}},
    {"RenderTarget", 1000, 1000, PicturePosition::kRenderTarget, {0, 0, 1920, 1080}},
    {"UnknownModeStretches", 1000, 1000, 7, {0, 0, 1920, 1080}},
};

TEST(PictureFitTest, PlacesContentForEachMode)
{
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        // For example, FitWider scales 2000 by 1000 by 1920 / 2000 = 0.96 to 1920 by 960 and
        // centres it at y = (1080 - 960) / 2 = 60. FillWider scales by 1080 / 1000 = 1.08 to 2160
        // by 1080 and centres it at x = (1920 - 2160) / 2 = -120.
        const FitRect fit = FitPictureRect(c.contentW, c.contentH, kViewW, kViewH, c.mode);
        EXPECT_FLOAT_EQ(fit.x, c.expected.x);
        EXPECT_FLOAT_EQ(fit.y, c.expected.y);
        EXPECT_FLOAT_EQ(fit.width, c.expected.width);
        EXPECT_FLOAT_EQ(fit.height, c.expected.height);
    }
}

TEST(PictureFitTest, FitKeepsContentInsideAndFillCoversTheView)
{
    // The sizes include very wide (5000 by 10) and very tall (300 by 2000) content, to check the
    // limits for both axes.
    const float sizes[][2] = {{2000, 1000}, {1000, 1000}, {640, 480}, {300, 2000}, {5000, 10}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        const FitRect fit = FitPictureRect(size[0], size[1], kViewW, kViewH, PicturePosition::kFit);
        const FitRect fill = FitPictureRect(size[0], size[1], kViewW, kViewH, PicturePosition::kFill);
        // Both keep the content's aspect.
        EXPECT_NEAR(fit.height / fit.width, size[1] / size[0], 1e-4f);
        EXPECT_NEAR(fill.height / fill.width, size[1] / size[0], 1e-4f);
        // Fit: inside, touching two opposite edges. Fill: covering, cropped.
        EXPECT_GE(fit.x, 0.0f);
        EXPECT_GE(fit.y, 0.0f);
        // One offset is exactly zero: on that axis the content meets the view's edges.
        EXPECT_TRUE(fit.x == 0.0f || fit.y == 0.0f);
        EXPECT_LE(fit.x + fit.width, kViewW + 1e-3f);
        EXPECT_LE(fit.y + fit.height, kViewH + 1e-3f);
        EXPECT_LE(fill.x, 0.0f);
        EXPECT_LE(fill.y, 0.0f);
        EXPECT_TRUE(fill.x == 0.0f || fill.y == 0.0f);
        EXPECT_GE(fill.x + fill.width, kViewW - 1e-3f);
        EXPECT_GE(fill.y + fill.height, kViewH - 1e-3f);
    }
}

TEST(PictureFitTest, EmptyContentOrViewGivesAnEmptyRectangle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero or NaN content size and a zero view size must each give an empty rectangle in Fit and
    // in Fill.
    const float sizes[][4] = {
        {0, 0, kViewW, kViewH}, {0, 500, kViewW, kViewH}, {500, 0, kViewW, kViewH},
        {500, 500, 0, 0},       {500, 500, 0, kViewH},    {nan, 500, kViewW, kViewH},
    };
    for (const auto& s : sizes) {
        for (int mode : {PicturePosition::kFit, PicturePosition::kFill}) {
            SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " in " << s[2] << "x" << s[3] << " mode "
                                            << mode);
            EXPECT_EQ(FitPictureRect(s[0], s[1], s[2], s[3], mode), FitRect{});
        }
    }
    // Stretch never looks at the content.
    EXPECT_EQ(FitPictureRect(0, 0, kViewW, kViewH, PicturePosition::kStretch), (FitRect{0, 0, kViewW, kViewH}));
}

TEST(PictureFitTest, LetterboxCentresThePictureWhateverItsAspect)
{
    // Unlike FitRect, the letterbox gives right and bottom edges: 0 + 1920 = 1920 and 60 + 960 =
    // 1020 for the wider picture, and 420 + 1080 = 1500 for the square one.
    const FitEdges wider = LetterboxPicture(2000, 1000, kViewW, kViewH);
    EXPECT_EQ(wider, (FitEdges{0, 60, 1920, 1020}));
    const FitEdges taller = LetterboxPicture(1000, 1000, kViewW, kViewH);
    EXPECT_EQ(taller, (FitEdges{420, 0, 1500, 1080}));
    EXPECT_EQ(LetterboxPicture(0, 0, kViewW, kViewH), FitEdges{});
    EXPECT_EQ(LetterboxPicture(2000, 1000, 0, 0), FitEdges{});
}

TEST(PictureFitTest, GuardedArithmetic)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ(GuardedDivide(3.0f, 2.0f), 1.5f);
    EXPECT_EQ(GuardedDivide(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(GuardedDivide(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(GuardedDivide(inf, 2.0f), 0.0f);
    // A quotient that is not finite, here 3e76, gives 0, just as a zero divisor does.
    EXPECT_EQ(GuardedDivide(3e38f, 1e-38f), 0.0f); // overflows to infinity

    // Truncation goes toward zero; NaN gives 0, and values out of range are held at the int
    // limits.
    EXPECT_EQ(TruncateToInt(12.9f), 12);
    EXPECT_EQ(TruncateToInt(-12.9f), -12);
    EXPECT_EQ(TruncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(TruncateToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncateToInt(-1e20f), std::numeric_limits<int>::min());

    // A target with no area gets the identity rather than infinities.
    EXPECT_EQ(OrthoOverTarget(0, 1080), math::Matrix{});
    // The matrix scales x by 2 / width and y by -2 / height, and its last row moves (0, 0) to (-1,
    // 1), so the target's top-left pixel lands on the top-left corner of clip space.
    const math::Matrix ortho = OrthoOverTarget(1920, 1080);
    EXPECT_FLOAT_EQ(ortho(0, 0), 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(ortho(1, 1), -2.0f / 1080.0f); // y grows downward
    EXPECT_FLOAT_EQ(ortho(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(ortho(3, 1), 1.0f);
}

} // namespace
