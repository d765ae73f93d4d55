// Descriptions placed in a rectangle of the picture: edges and fractions
// kept in step, copies at another picture size, the view quad, random
// points, the stored section of both versions, and untrusted fractions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/crt/Random.h"
#include "tests/render/RenderObjectTestSupport.h"
#include "tests/support/DescriptionWriter.h"

namespace {

using namespace render_object_test;
using namespace description_writer;

// A view description made for the tests: it copies with the view's own copy rules, makes test
// render objects from a copy of itself and lets a test step the animation clock.
class ViewDescription : public DS_ViewObjCtrl {
public:
    ViewDescription() = default;
    ViewDescription(const ViewDescription&) = default;
    std::unique_ptr<KXI_RenderObj> CreateRenderObject() override
    {
        // The object gets a copy of this description, made with the copy constructor whose rules
        // the copy test below checks.
        return std::make_unique<TestRenderObject>(std::make_unique<ViewDescription>(*this));
    }
    void StepAnimation(float time) { StepAnimationClock(time); }
};

void SetFractions(DS_ViewObjCtrl& view, float left, float right, float top, float bottom)
{
    view.leftFraction = left;
    view.rightFraction = right;
    view.topFraction = top;
    view.bottomFraction = bottom;
}

// Edges in the order left, right, top, bottom; the centre edges are checked apart.
std::array<std::int32_t, 4> Edges(const DS_ViewObjCtrl& view)
{
    return {view.edges.left.value, view.edges.right.value, view.edges.top.value, view.edges.bottom.value};
}

TEST(ViewRectangle, NewDescriptionCoversThePicture)
{
    PictureSizeScope picture(800, 600);
    const ViewDescription view;
    // A new description spans the whole 800 by 600 picture, with right and bottom fractions of 1
    // and an animation rate of 50.
    EXPECT_EQ(Edges(view), (std::array<std::int32_t, 4>{0, 800, 0, 600}));
    EXPECT_FLOAT_EQ(view.rightFraction, 1.0f);
    EXPECT_FLOAT_EQ(view.bottomFraction, 1.0f);
    EXPECT_EQ(view.animationRate.value, 50u);
}

TEST(ViewRectangle, QuadFollowsFractionsAtPictureSize)
{
    PictureSizeScope picture(1000, 600);
    ViewDescription view;
    SetFractions(view, 0.25f, 0.75f, 0.0f, 1.0f);

    QuadVertices quad;
    view.GetViewQuad(quad);
    // The vertices run left-bottom, left-top, right-bottom, right-top: 0.25 * 1000 = 250, 0.75 *
    // 1000 = 750, the bottom at 1.0 * 600 = 600 and the top at 0.
    const float expected[4][2] = {{250, 600}, {250, 0}, {750, 600}, {750, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad.vertices[i].y, expected[i][1]) << i;
    }
    // Texture coordinates and depth as a fresh quad has them.
    EXPECT_FLOAT_EQ(quad.vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].u, 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[2].z, 1.0f);
}

TEST(ViewRectangle, EditedEdgeRewritesItsFraction)
{
    PictureSizeScope picture(1000, 500);
    ViewDescription view;
    // An edge set in pixels rewrites its own fraction: 250 / 1000 = 0.25 and 400 / 500 = 0.8; the
    // right fraction is left at 1.
    view.edges.left.SetValue(250, nullptr);
    view.edges.bottom.SetValue(400, nullptr);
    EXPECT_FLOAT_EQ(view.leftFraction, 0.25f);
    EXPECT_FLOAT_EQ(view.bottomFraction, 0.8f);
    EXPECT_FLOAT_EQ(view.rightFraction, 1.0f);
}

TEST(ViewRectangle, EdgeEditWithoutPictureKeepsFraction)
{
    // No document is current: the picture size is 0 and no fraction may
    // become undefined.
    ViewDescription view;
    view.edges.right.SetValue(300, nullptr);
    EXPECT_FLOAT_EQ(view.rightFraction, 1.0f);
}

TEST(ViewRectangle, UpdatePixelParamsSnapsFractionsToPixels)
{
    PictureSizeScope picture(1000, 600);
    ViewDescription view;
    SetFractions(view, 0.3337f, 0.9f, 0.5f, 1.0f);
    // 0.3337 * 1000 = 333.7 is truncated to 333, and the fraction is rewritten to 333 / 1000 =
    // 0.333; 0.9 * 1000 = 900 and 0.5 * 600 = 300 come out whole.
    view.UpdatePixelParams();
    EXPECT_EQ(Edges(view), (std::array<std::int32_t, 4>{333, 900, 300, 600}));
    EXPECT_FLOAT_EQ(view.leftFraction, 0.333f);
    EXPECT_FLOAT_EQ(view.topFraction, 0.5f);
}

TEST(ViewRectangle, CopyRebuildsEdgesAtTheCurrentSize)
{
    PictureSizeScope picture(1000, 600);
    ViewDescription original;
    SetFractions(original, 0.25f, 0.75f, 0.5f, 1.0f);
    original.UpdatePixelParams();
    original.viewFlag = 1;
    original.animationRate.QuietSet(80);
    original.animationClock = 3.0f;

    // The copy is made after the resize, so its edges are its fractions times the new size: 0.25 *
    // 2000 = 500, 0.75 * 2000 = 1500, 0.5 * 1000 = 500, 1.0 * 1000 = 1000. The original keeps its
    // edges.
    picture.Resize(2000, 1000);
    ViewDescription copy(original);
    EXPECT_EQ(Edges(copy), (std::array<std::int32_t, 4>{500, 1500, 500, 1000}));
    EXPECT_EQ(Edges(original), (std::array<std::int32_t, 4>{250, 750, 300, 600}));
    EXPECT_EQ(copy.viewFlag, 1);
    EXPECT_EQ(copy.animationRate.value, 80u);
    // The flag and the rate are copied, but the animation clock starts again at 0.
    EXPECT_FLOAT_EQ(copy.animationClock, 0.0f);

    // The copy's edges are observed by the copy, not by the original.
    copy.edges.left.SetValue(1000, nullptr);
    // 1000 / 2000 = 0.5 on the copy, while the original's fraction stays at 0.25.
    EXPECT_FLOAT_EQ(copy.leftFraction, 0.5f);
    EXPECT_FLOAT_EQ(original.leftFraction, 0.25f);
}

TEST(ViewRectangle, UntrustedFractionsGiveBoundedEdges)
{
    PictureSizeScope picture(1000, 600);
    ViewDescription view;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SetFractions(view, nan, inf, -2.0f, 1e30f);
    view.UpdatePixelParams();
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    // NaN and -2 give 0, while infinity and 1e30 give the largest int32 rather than an overflowed
    // edge.
    EXPECT_EQ(Edges(view), (std::array<std::int32_t, 4>{0, largest, 0, largest}));
}

TEST(ViewRandomPoints, DrawXThenYInsideTheRectangle)
{
    PictureSizeScope picture(1000, 600);
    ViewDescription view;
    SetFractions(view, 0.1f, 0.5f, 0.25f, 0.75f);

    crt::srand(11);
    // Reseeding with 11 replays the two draws RandomPointInView makes, x first and then y, each
    // scaled by 32767 into 0..1. The rectangle is 100..500 across and 150..450 down.
    const float rx = static_cast<float>(crt::rand()) / 32767.0f;
    const float ry = static_cast<float>(crt::rand()) / 32767.0f;
    crt::srand(11);
    math::Vec3 point{1, 1, 1};
    view.RandomPointInView(point);
    EXPECT_FLOAT_EQ(point.x, rx * (500.0f - 100.0f) + 100.0f);
    EXPECT_FLOAT_EQ(point.y, ry * (450.0f - 150.0f) + 150.0f);
    // z is set to 0 even though the point came in with z at 1.
    EXPECT_FLOAT_EQ(point.z, 0.0f);

    crt::srand(5);
    for (int i = 0; i < 200; ++i) {
        // The insets of 20 across and 10 down narrow the range to 120..480 and 160..440.
        view.RandomPointInViewInset(point, 20.0f, 10.0f);
        EXPECT_GE(point.x, 120.0f);
        EXPECT_LE(point.x, 480.0f);
        EXPECT_GE(point.y, 160.0f);
        EXPECT_LE(point.y, 440.0f);
    }
}

TEST(ViewClock, AnimationClockRunsAtRateAndRestarts)
{
    ViewDescription view;
    view.animationRate.QuietSet(100); // twice real time
    view.StepAnimation(0.1f);
    // A rate of 100 against the default of 50 doubles each step: 0.1 * 2 = 0.2.
    EXPECT_FLOAT_EQ(view.animationStep, 0.2f);
    // A stall counts as 0.2 s; a jump back counts forward.
    view.StepAnimation(5.0f);
    EXPECT_FLOAT_EQ(view.animationStep, 0.4f);
    view.StepAnimation(4.9f);
    EXPECT_NEAR(view.animationStep, 0.2f, 1e-5f);
    // The jump from 5.0 back to 4.9 counts as 0.1, which doubles to 0.2; the clock holds 0.2 + 0.4
    // + 0.2 = 0.8.
    EXPECT_NEAR(view.animationClock, 0.8f, 1e-5f);

    view.Restart();
    EXPECT_FLOAT_EQ(view.animationClock, 0.0f);
    EXPECT_FLOAT_EQ(view.animationStep, 0.0f);
    EXPECT_FLOAT_EQ(view.lastAnimationTime, 0.0f);
    EXPECT_FALSE(view.HitTest(1.0f, 1.0f));
}

struct ViewVersionCase {
    std::int32_t version;
    std::uint32_t expectedRate;
};

class ViewSectionTest : public testing::TestWithParam<ViewVersionCase> {};

TEST_P(ViewSectionTest, ReadsEdgesFractionsFlagAndRate)
{
    ViewFields fields;
    fields.version = GetParam().version;
    // Six edge values: left, right, top, bottom, then centre x and centre y.
    fields.edges = {10, 20, 30, 40, 15, 35};
    fields.fractions = {0.125f, 0.5f, 0.25f, 0.75f};
    fields.viewFlag = 1;
    fields.animationRate = 75;
    fields.base.name = u"Rain";
    fields.base.guid = TestGuid(12);
    DocumentWriter w;
    WriteView(w, fields);

    ViewDescription view;
    MemoryArchive archive(w.Bytes());
    // The qualified call runs the view's own Load; nothing left in the archive shows that it read
    // every byte the writer wrote for that version.
    view.DS_ViewObjCtrl::Load(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);

    EXPECT_EQ(Edges(view), (std::array<std::int32_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(view.edges.centreX.value, 15);
    EXPECT_EQ(view.edges.centreY.value, 35);
    EXPECT_FLOAT_EQ(view.leftFraction, 0.125f);
    EXPECT_FLOAT_EQ(view.rightFraction, 0.5f);
    EXPECT_FLOAT_EQ(view.topFraction, 0.25f);
    EXPECT_FLOAT_EQ(view.bottomFraction, 0.75f);
    EXPECT_EQ(view.viewFlag, 1);
    EXPECT_EQ(view.animationRate.value, GetParam().expectedRate);
    // The name and the GUID come from the base description's part of the section, which WriteView
    // writes as well.
    EXPECT_EQ(view.name, u"Rain");
    EXPECT_EQ(view.guid, TestGuid(12));
}

INSTANTIATE_TEST_SUITE_P(BothVersions, ViewSectionTest,
                         testing::Values(ViewVersionCase{1, 50}, // no rate stored: the default stays
                                         ViewVersionCase{2, 75}),
                         [](const testing::TestParamInfo<ViewVersionCase>& info) {
                             // The test names become v1 and v2.
                             std::string name = "v";
                             return name += std::to_string(info.param.version);
                         });

TEST(ViewSection, WrittenSectionReadsBack)
{
    PictureSizeScope picture(640, 480);
    ViewDescription original;
    SetFractions(original, 0.25f, 0.5f, 0.125f, 0.625f);
    // On 640 by 480, all the edges are whole numbers (160, 320, 60, 300), so the fractions survive
    // the round trip exactly.
    original.UpdatePixelParams();
    original.viewFlag = 1;
    original.animationRate.QuietSet(20);
    original.name = u"Flow";

    RecordingArchive recording;
    // Save writes through a recording archive, whose bytes are then read back with Load.
    original.Save(recording.Writer());
    ViewDescription copy;
    MemoryArchive archive(recording.writer.Bytes());
    copy.DS_ViewObjCtrl::Load(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(Edges(copy), Edges(original));
    EXPECT_FLOAT_EQ(copy.rightFraction, 0.5f);
    EXPECT_FLOAT_EQ(copy.bottomFraction, 0.625f);
    EXPECT_EQ(copy.animationRate.value, 20u);
    EXPECT_EQ(copy.name, u"Flow");
}

} // namespace
