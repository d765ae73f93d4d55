// The demo scene as the player shows it at 1920 x 1080: its pictures are
// painted at that size with smoothed edges, so an edge of a shape follows
// its true curve from column to column instead of climbing in the steps of
// a small picture scaled up. Played again in the same process, after
// another document, it draws the same frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objectmodel/SceneDocument.h"
#include "objects/MeshAnimationControllers.h"
#include "platform/crt/Random.h"
#include "platform/crt/WideString.h"
#include "player/HeadlessRender.h"
#include "player/ResourceAdapters.h"
#include "player/SlideShow.h"
#include "tests/objects/MeshObjectTestSupport.h"
#include "tests/player/HeadlessDocumentFixture.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

int GreenOf(std::uint32_t argb) { return int((argb >> 8) & 0xFF); }
int RedOf(std::uint32_t argb) { return int((argb >> 16) & 0xFF); }

// The demo's green circle: green high, red low.
bool IsCircleGreen(std::uint32_t argb) { return GreenOf(argb) > 150 && RedOf(argb) < 120; }

TEST(DemoScene, EdgesFollowTheirCurveAtFullHd)
{
    InstallPlayerDocumentClasses();
    player::InstallResourceFinders();
    player::HeadlessRenderOptions options;
    options.width = kWidth;
    options.height = kHeight;
    // The slide of shapes, its camera at rest in the middle of the hold, after
    // the 12.5 s of the opening Light Beams slide.
    options.seconds = 24.5;
    options.framePeriodMs = 500;
    player::HeadlessFrame frame;
    std::string error;
    const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
    ASSERT_TRUE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error)) << error;
    ASSERT_EQ(frame.pixels.size(), std::size_t(kWidth) * kHeight);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return frame.pixels[std::size_t(y) * kWidth + x]; };

    // The green circle's extent in the frame.
    std::uint32_t left = kWidth, right = 0, top = kHeight;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            if (IsCircleGreen(at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_LT(left, right) << "the green circle is not in the frame";
    const double centre = (left + right) / 2.0, radius = (right - left) / 2.0;
    ASSERT_GT(radius, 200.0);
    ASSERT_GT(top, 8u) << "the circle's top must be inside the frame";

    // Along the upper edge where it falls 0.25 to 0.6 pixels a column, the
    // height where green crosses half-way from the ground, to a fraction of
    // a pixel, must move on in nearly every column: a picture scaled up
    // keeps it level for several columns and then jumps.
    const int ground = GreenOf(at(std::uint32_t(centre), top - 6));
    const int fill = GreenOf(at(std::uint32_t(centre), top + 20));
    const double half = (ground + fill) / 2.0;
    std::vector<double> crossings;
    for (auto x = std::uint32_t(centre + 0.25 * radius); x <= std::uint32_t(centre + 0.5 * radius); ++x) {
        for (std::uint32_t y = top - 6; y + 1 < kHeight; ++y) {
            const int a = GreenOf(at(x, y)), b = GreenOf(at(x, y + 1));
            if (a < half && b >= half) {
                crossings.push_back(y + (half - a) / double(b - a));
                break;
            }
        }
    }
    ASSERT_GT(crossings.size(), 40u);
    int levelRun = 0, longestLevelRun = 0;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        levelRun = std::fabs(crossings[i] - crossings[i - 1]) < 0.08 ? levelRun + 1 : 0;
        longestLevelRun = std::max(longestLevelRun, levelRun);
    }
    EXPECT_LE(longestLevelRun, 2) << "the edge climbs in steps";
}

// The middle of the hold of the demo's slide `index`, in the show's time
// (which starts as the first slide has faded in).
double DemoSlideMiddle(std::size_t index)
{
    const SceneDocument document = OpenDocumentFile(crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE));
    const auto* show = dynamic_cast<const DS_SlideShow_Light*>(document.SlideShow());
    if (!show || show->Slides().empty() || index >= show->Slides().size())
        return -1.0;
    double start = -double(show->Slides().front()->fadeIn.value);
    for (std::size_t i = 0; i < index; ++i) {
        const DS_SlideContainer& slide = *show->Slides()[i];
        start += double(slide.fadeIn.value) + double(slide.hold.value) + double(slide.fadeOut.value);
    }
    const DS_SlideContainer& slide = *show->Slides()[index];
    return start + double(slide.fadeIn.value) + double(slide.hold.value) / 2.0;
}

// The player loads documents again in the same process (after a device loss,
// on hide and show): nothing that one play leaves behind (caches of effects
// and programs, the render-target pool, shared targets) changes a later
// play's frame. The
// demo plays with its shared module, so the objects that draw from it are
// in the frame; the meadow slide's clock reads a fixed time of day, since
// its hands otherwise move between two plays a few seconds apart.
TEST(DemoScene, PlaysAlikeAgainAfterAnotherDocument)
{
    docres_test::TestModuleFolder();
    InstallPlayerDocumentClasses();
    player::InstallResourceFinders();
    const mesh_object_test::FixedClockTime tenPastTen{crt::LocalTimeOfDay{10, 10, 30}};
    const ClockTimeSourceScope fixedClock(tenPastTen);
    constexpr std::size_t kMeadowSlide = 6; // the clock, the butterflies and the leaves of the shared module
    player::HeadlessRenderOptions options;
    options.width = 192;
    options.height = 108;
    options.seconds = DemoSlideMiddle(kMeadowSlide);
    options.framePeriodMs = 1000;
    ASSERT_GT(options.seconds, 0.0);
    const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
    const auto demo = [path] { return OpenDocumentFile(path); };
    player::HeadlessFrame first, other, again;
    std::string error;
    // The random sequence is the process's own and goes on from one play to
    // the next, as it does in the player: each play starts it alike.
    crt::srand(1);
    ASSERT_TRUE(player::RenderHeadless(demo, options, first, error)) << error;
    ASSERT_FALSE(first.pixels.empty());
    ASSERT_NE(std::count(first.pixels.begin(), first.pixels.end(), first.pixels.front()), std::ptrdiff_t(first.pixels.size()))
        << "the meadow slide is not in the frame";

    player::HeadlessRenderOptions beams = options;
    beams.seconds = 6.0;
    ASSERT_TRUE(player::RenderHeadless(player_test::DocumentFromBytes(player_test::LightBeamsDocument(
                                           LinkKey{u"pictures\\beams.bmp", 31}, 348, 196, 0x202840)),
                                       beams, other, error))
        << error;

    crt::srand(1);
    ASSERT_TRUE(player::RenderHeadless(demo, options, again, error)) << error;
    EXPECT_TRUE(first.pixels == again.pixels);
}

} // namespace
