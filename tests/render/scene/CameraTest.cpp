// The camera: its clock, its three modes with eased moves, and its stored
// form read from bytes made with the document writer.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objectmodel/DocumentError.h"
#include "platform/crt/Random.h"
#include "render/scene/Camera.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"

namespace {

constexpr float kPi = 3.1415927f;

// Cosine ease used to predict the camera's centre and scale. It maps 0 to 0, 0.5 to 0.5 and 1 to
// 1, while 0.25 gives (1 - cos(pi/4)) / 2, about 0.146, so moves start and end slowly.
float Eased(float progress) { return (1.0f - std::cos(kPi * progress)) / 2.0f; }

// One path point as the tests write it: the position in picture pixels, the seconds of a move
// along it, and the zoom in percent, where 100 is scale 1 and 200 is scale 2.
struct PathPoint {
    float x, y;
    float duration;
    std::uint32_t zoomPercent;
};

// Appends rather than replaces, so callers that reuse a camera clear path.points first. Duration
// and zoom are written with StoreValue on the point that AddPoint returns.
void AddPoints(DSM_Camera& camera, const std::vector<PathPoint>& points)
{
    for (const PathPoint& p : points) {
        DX_CamPathPnt* added = camera.path.AddPoint(DX_SmartPnt(math::Vec3{p.x, p.y, 0}), nullptr);
        added->duration.StoreValue(p.duration);
        added->zoomPercent.StoreValue(p.zoomPercent);
    }
}

// A camera on a 2000 x 1000 picture, animated and restarted in `mode`,
// with the thread's render context installed.
class CameraFixture : public testing::Test {
protected:
    // Restart comes last so it sees the mode, the points and the 2000 x 1000 size, whose centre
    // (1000, 500) is where an empty path stays. Start appends points, so a second call needs
    // path.points cleared first.
    void Start(int mode, const std::vector<PathPoint>& points = {})
    {
        camera.mode.StoreValue(mode);
        AddPoints(camera, points);
        camera.pictureWidth = 2000;
        camera.pictureHeight = 1000;
        camera.animate.StoreValue(1);
        camera.Restart();
    }

    // Runs the clock in steps of 0.1 s up to `time` (steps above 0.2 s
    // would be cut).
    void RunTo(float time)
    {
        // Going from 0 to 0.5 updates at about 0.1, 0.2, 0.3 and 0.4, then exactly at 0.5. A
        // single jump would be cut to 0.2 s, and the camera clock would lag the progress the test
        // expects.
        while (now + 0.1f < time) {
            now += 0.1f;
            camera.Update(now);
        }
        now = time;
        camera.Update(now);
    }

    // Covers everything an update writes: the camera's centre and scale, the translation row of
    // the context's camera matrix, and the parallax offset.
    bool AllFinite() const
    {
        return std::isfinite(camera.centre.x) && std::isfinite(camera.centre.y) && std::isfinite(camera.scale) &&
               std::isfinite(context.camera(3, 0)) && std::isfinite(context.camera(3, 1)) &&
               std::isfinite(context.parallaxOffset.x) && std::isfinite(context.parallaxOffset.y);
    }

    // Declared before the scope so the scope installs a constructed context and is torn down
    // before it; the camera is destroyed first of the three.
    RenderContext context;
    CurrentRenderContextScope scope{&context};
    DSM_Camera camera;
    float now = 0.0f;
};

TEST(CameraTest, Defaults)
{
    DSM_Camera camera;
    // Zoom and speed store integers. Scaled gives the zoom value times 0.01 (120 → 1.2) and the
    // speed value over 50 (50 → 1.0, 100 → 2.0, 25 → 0.5).
    EXPECT_EQ(camera.mode.value, DSM_Camera::kStatic);
    EXPECT_EQ(camera.zoom.value, 120u);
    EXPECT_FLOAT_EQ(camera.zoom.Scaled(), 1.2f);
    EXPECT_EQ(camera.speed.value, 50u);
    EXPECT_FLOAT_EQ(camera.speed.Scaled(), 1.0f);
    EXPECT_EQ(camera.animate.value, 0);
    EXPECT_EQ(camera.imageLink.Key(), (LinkKey{u"common_res.dll", 6}));
    EXPECT_EQ(camera.pathWidth.value, 0u);
    EXPECT_TRUE(camera.path.points.empty());
}

TEST_F(CameraFixture, ClockCutsLongStepsAbsorbsTimeGoingBackAndScalesBySpeed)
{
    Start(DSM_Camera::kStatic);
    camera.Update(1.0f); // a 1 s frame counts 0.2 s
    EXPECT_FLOAT_EQ(camera.localTime, 0.2f);
    // From 1.0 to 1.1 the step is 0.1, below the cut, so the clock reaches 0.3.
    camera.Update(1.1f);
    EXPECT_FLOAT_EQ(camera.localTime, 0.3f);
    camera.Update(0.5f); // time went back: no step
    EXPECT_FLOAT_EQ(camera.step, 0.0f);
    EXPECT_FLOAT_EQ(camera.localTime, 0.3f);
    camera.speed.SetValue(100, nullptr); // factor 2
    // The 0.5 from the backward update is remembered, so 0.6 gives a 0.1 s step. Doubled by the
    // speed it becomes 0.2, and 0.3 + 0.2 = 0.5.
    camera.Update(0.6f);
    EXPECT_FLOAT_EQ(camera.localTime, 0.5f);
    // Restart leaves the clock running.
    camera.Restart();
    EXPECT_FLOAT_EQ(camera.localTime, 0.5f);
}

TEST_F(CameraFixture, StaticOrNotAnimatedCameraIsInactive)
{
    Start(DSM_Camera::kStatic);
    RunTo(3);
    // In static mode the camera leaves the context inactive and the parallax offset at 0, even
    // after 3 s of updates.
    EXPECT_FALSE(context.cameraActive);
    EXPECT_FLOAT_EQ(context.parallaxOffset.x, 0);

    // A path camera never set to animate nor restarted stays inactive, and its update leaves the
    // context's flag false.
    DSM_Camera idle;
    idle.mode.StoreValue(DSM_Camera::kPath);
    idle.Update(1);
    EXPECT_FALSE(idle.IsActive());
    EXPECT_FALSE(context.cameraActive);
}

TEST_F(CameraFixture, PathModeEasesCentreAndScaleBetweenPoints)
{
    // P0 (0, 0) lasts 2 s at zoom 100 and P1 (100, 50) has zoom 200. startCentre is P0 before any
    // update.
    Start(DSM_Camera::kPath, {{0, 0, 2, 100}, {100, 50, 4, 200}});
    EXPECT_EQ(camera.startCentre, (math::Vec3{0, 0, 0}));

    // The first update starts the move P0 -> P1, which takes P0's 2 s.
    const struct {
        float time;
        float progress;
    } samples[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {1.5f, 0.75f}, {1.9f, 0.95f}};
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << "t = " << s.time);
        RunTo(s.time);
        const float t = Eased(s.progress);
        EXPECT_NEAR(camera.centre.x, 100 * t, 1e-3f);
        EXPECT_NEAR(camera.centre.y, 50 * t, 1e-3f);
        EXPECT_NEAR(camera.scale, 1 + t, 1e-5f);
        EXPECT_TRUE(context.cameraActive);
        EXPECT_NEAR(context.parallaxOffset.x, 1000 - camera.centre.x, 1e-3f);
        EXPECT_NEAR(context.parallaxOffset.y, 500 - camera.centre.y, 1e-3f);
    }
    // At 2 s the move back starts: P1 -> P0 over P0's 2 s again.
    RunTo(3.0f);
    // At 3 s the return move is halfway, so centre x is 100 - 50 = 50 and the scale is 2 - 0.5 =
    // 1.5.
    EXPECT_EQ(camera.startCentre, (math::Vec3{100, 50, 0}));
    EXPECT_EQ(camera.targetCentre, (math::Vec3{0, 0, 0}));
    EXPECT_NEAR(camera.centre.x, 50, 1e-3f);
    EXPECT_NEAR(camera.scale, 1.5f, 1e-5f);
}

TEST_F(CameraFixture, PathModeRunsToTheLastPointAndBack)
{
    Start(DSM_Camera::kPath, {{0, 0, 1, 100}, {10, 0, 2, 100}, {20, 0, 3, 100}});
    const struct {
        float fromX, toX, duration;
    } expectedMoves[] = {{0, 10, 1}, {10, 20, 2}, {20, 10, 2}, {10, 0, 1}, {0, 10, 1}, {10, 20, 2}};
    float time = 0;
    for (const auto& move : expectedMoves) {
        SCOPED_TRACE(testing::Message() << move.fromX << " -> " << move.toX);
        // Calling NextTarget with the previous endTime chains the moves without running the clock.
        camera.NextTarget(time);
        EXPECT_EQ(camera.startCentre.x, move.fromX);
        EXPECT_EQ(camera.targetCentre.x, move.toX);
        EXPECT_FLOAT_EQ(camera.endTime - camera.startTime, move.duration);
        time = camera.endTime;
    }
}

TEST_F(CameraFixture, ShortPathsAndZeroLengthMovesJumpInsteadOfProducingNaN)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> points;
        math::Vec3 expectedCentre;
    };
    // The empty path keeps the picture centre and one point keeps that point. A zero or NaN
    // duration must end at the next point after one 0.05 s update, with every output finite.
    const Case cases[] = {
        {"EmptyPathStaysAtThePictureCentre", {}, {1000, 500, 0}},
        {"OnePointStaysThere", {{300, 200, 5, 150}}, {300, 200, 0}},
        {"ZeroDurationJumpsToTheNextPoint", {{0, 0, 0, 100}, {400, 300, 0, 100}}, {400, 300, 0}},
        {"NaNDurationMovesOn", {{0, 0, std::nanf(""), 100}, {400, 300, 1, 100}}, {400, 300, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.path.points.clear();
        Start(DSM_Camera::kPath, c.points);
        // now carries over between cases, so each case's clock continues in 0.05 s steps from
        // where the previous case ended.
        camera.Update(now += 0.05f);
        EXPECT_TRUE(AllFinite());
        EXPECT_FLOAT_EQ(camera.centre.x, c.expectedCentre.x);
        EXPECT_FLOAT_EQ(camera.centre.y, c.expectedCentre.y);
        camera.Update(now += 0.05f);
        EXPECT_TRUE(AllFinite());
    }
}

TEST_F(CameraFixture, ZeroZoomIsTheSmallestZoom)
{
    Start(DSM_Camera::kRandomDrift);
    // Set after Start, so ZoomFactor and CanvasSize read the zoom of 0 and fall back to kMinZoom.
    camera.zoom.SetValue(0, nullptr);
    EXPECT_FLOAT_EQ(camera.ZoomFactor(), DSM_Camera::kMinZoom);
    const PixelSize canvas = camera.CanvasSize({2000, 1000}, PicturePosition::kFit);
    // The canvas is the picture divided by the zoom, so 2000 → 200000 and 1000 → 100000 only while
    // kMinZoom is 0.01.
    EXPECT_EQ(canvas.width, 200000u);
    EXPECT_EQ(canvas.height, 100000u);
    // A fixed seed makes the 50 drift runs of 3 s each repeatable.
    crt::srand(7);
    for (int i = 0; i < 50; ++i) {
        RunTo(now + 3);
        ASSERT_TRUE(AllFinite());
    }

    // A path point of zoom 0 scales by the smallest zoom, not by 0.
    camera.path.points.clear();
    Start(DSM_Camera::kPath, {{0, 0, 1, 0}, {10, 0, 1, 0}});
    EXPECT_FLOAT_EQ(camera.startScale, DSM_Camera::kMinZoom);
}

TEST_F(CameraFixture, RandomDriftDrawsFromTheSceneSequenceInOrder)
{
    Start(DSM_Camera::kRandomDrift); // zoom 1.2
    const float z = 1.2f;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // What the camera should draw: parity first, then x, y and duration.
        crt::srand(seed);
        // Each draw is divided by 32767 to give a fraction from 0 to 1.
        const int first = crt::rand();
        const float rx = float(crt::rand()) / 32767.0f;
        const float ry = float(crt::rand()) / 32767.0f;
        const float rt = float(crt::rand()) / 32767.0f;

        // Reseeding makes NextTarget draw the same four numbers the test just drew.
        crt::srand(seed);
        const math::Vec3 before = camera.targetCentre;
        camera.NextTarget(10.0f);
        EXPECT_EQ(camera.startCentre, before);
        EXPECT_EQ(camera.startTime, 10.0f);
        if (first % 2 == 0) {
            EXPECT_EQ(camera.endTime, 10.5f); // rests half a second
            EXPECT_EQ(camera.targetCentre, before);
            continue;
        }
        // With z = 1.2, rx = 1 gives (1 - 0.2/1.2) × 1000 ≈ 833.3 and rx = 0 gives ≈ 1166.7. Half
        // the canvas is 2000 / 1.2 / 2 ≈ 833.3, so at the extremes the canvas edge meets the
        // picture edge exactly.
        EXPECT_FLOAT_EQ(camera.targetCentre.x, ((1 - z) * (2 * rx - 1) / z + 1) * 2000 * 0.5f);
        EXPECT_FLOAT_EQ(camera.targetCentre.y, ((2 * ry - 1) * (1 - z) / z + 1) * 1000 * 0.5f);
        // A move lasts 5 s plus up to 2 s taken from rt, counted from the start time of 10.
        EXPECT_FLOAT_EQ(camera.endTime, rt * 2 + 5 + 10.0f);
    }
}

TEST_F(CameraFixture, RandomDriftKeepsTheCanvasInsideThePicture)
{
    Start(DSM_Camera::kRandomDrift); // the canvas is the picture / 1.2
    crt::srand(12345);
    int moves = 0;
    for (int i = 0; i < 300; ++i) {
        const float start = camera.endTime;
        camera.NextTarget(start);
        const float duration = camera.endTime - start;
        // A rest is recognised by its exact 0.5 s length and has no new target to check.
        if (duration == 0.5f)
            continue;
        ++moves;
        EXPECT_GE(duration, 5.0f);
        EXPECT_LE(duration, 7.0f);
        const float halfW = 2000 / 1.2f / 2;
        const float halfH = 1000 / 1.2f / 2;
        // The 0.01 margin allows for float rounding at the extremes, where the canvas edge meets
        // the picture edge.
        EXPECT_GE(camera.targetCentre.x - halfW, -0.01f);
        EXPECT_LE(camera.targetCentre.x + halfW, 2000.01f);
        EXPECT_GE(camera.targetCentre.y - halfH, -0.01f);
        EXPECT_LE(camera.targetCentre.y + halfH, 1000.01f);
    }
    // At least 100 of the 300 draws must be moves, so the bounds are checked on enough targets.
    EXPECT_GT(moves, 100);

    // Zoom 1: the band has no width, every target is the picture centre.
    camera.zoom.SetValue(100, nullptr);
    for (int i = 0; i < 20; ++i) {
        camera.NextTarget(camera.endTime);
        EXPECT_FLOAT_EQ(camera.targetCentre.x, 1000);
        EXPECT_FLOAT_EQ(camera.targetCentre.y, 500);
    }
}

TEST_F(CameraFixture, RandomDriftEasesOverTime)
{
    Start(DSM_Camera::kRandomDrift);
    crt::srand(1); // the first draw (41) is odd: a move, not a rest
    // The update at 0.05 s makes the first draw, so start, end and both centres are fixed from
    // here on.
    RunTo(0.05f);
    const math::Vec3 from = camera.startCentre;
    const math::Vec3 to = camera.targetCentre;
    const float start = camera.startTime;
    const float end = camera.endTime;
    ASSERT_GE(end - start, 5.0f);
    // Samples every 0.7 s from 0.3 s and stops before the end, so each sample lies inside the
    // move.
    for (float time = 0.3f; time < end - 0.1f; time += 0.7f) {
        RunTo(time);
        // Progress is measured on the camera's localTime. With speed 1 and steps under 0.2 s, it
        // matches the test clock.
        const float t = Eased((camera.localTime - start) / (end - start));
        EXPECT_NEAR(camera.centre.x, from.x + (to.x - from.x) * t, 1e-2f);
        EXPECT_NEAR(camera.centre.y, from.y + (to.y - from.y) * t, 1e-2f);
        EXPECT_FLOAT_EQ(camera.scale, 1.0f); // drift never scales
        EXPECT_TRUE(context.cameraActive);
    }
}

TEST_F(CameraFixture, MissingPictureStoresNoNaN)
{
    for (int mode : {DSM_Camera::kStatic, DSM_Camera::kRandomDrift, DSM_Camera::kPath}) {
        SCOPED_TRACE(mode);
        // This camera is never given a picture size. Drift and path run on it for 12 s of updates
        // and must still keep the centre finite.
        DSM_Camera fresh;
        fresh.mode.StoreValue(mode);
        fresh.animate.StoreValue(1);
        fresh.Restart();
        for (float time = 0; time < 12; time += 0.1f)
            fresh.Update(time);
        EXPECT_TRUE(std::isfinite(fresh.centre.x) && std::isfinite(fresh.centre.y));
        const PixelSize canvas = fresh.CanvasSize({0, 0}, PicturePosition::kFit);
        EXPECT_EQ(canvas.width, 0u);
        EXPECT_EQ(canvas.height, 0u);
    }
}

TEST(CameraTest, CanvasSizeByModeAndAnimation)
{
    DSM_Camera camera;
    // Zoom 125 gives 1.25. The 1536 x 864 path size differs from the 1000 x 500 picture, so each
    // case shows which one was used.
    camera.zoom.SetValue(125, nullptr);
    camera.pathWidth.StoreValue(1536);
    camera.pathHeight.StoreValue(864);
    const PixelSize picture{1000, 500};

    struct Case {
        const char* name;
        int mode;
        int animate;
        int pictureMode;
        PixelSize expected;
    };
    // Drift divides the picture by 1.25 (1000 → 800, 500 → 400), and path mode uses the path size.
    // A camera that doesn't animate, the static mode, and the render-target position all keep the
    // picture.
    const Case cases[] = {
        {"NotAnimatedKeepsThePicture", DSM_Camera::kPath, 0, PicturePosition::kFit, {1000, 500}},
        {"StaticKeepsThePicture", DSM_Camera::kStatic, 1, PicturePosition::kFit, {1000, 500}},
        {"DriftDividesByTheZoom", DSM_Camera::kRandomDrift, 1, PicturePosition::kFill, {800, 400}},
        {"PathUsesThePathSize", DSM_Camera::kPath, 1, PicturePosition::kStretch, {1536, 864}},
        {"RenderTargetKeepsThePicture", DSM_Camera::kPath, 1, PicturePosition::kRenderTarget, {1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.mode.StoreValue(c.mode);
        camera.animate.StoreValue(c.animate);
        const PixelSize canvas = camera.CanvasSize(picture, c.pictureMode);
        EXPECT_EQ(canvas.width, c.expected.width);
        EXPECT_EQ(canvas.height, c.expected.height);
    }
}

TEST(CameraTest, SetSizeTakesFourFifthsAndTellsOnlyOnChange)
{
    struct Counter : MediaControl {
        void OnParamChanged(MediaControl*) override { ++calls; }
        int calls = 0;
    } counter;
    DSM_Camera camera;
    // Only pathWidth is watched, so the count tells whether the width changed.
    camera.pathWidth.AddControl(&counter);
    // Four fifths: 1920 × 0.8 = 1536 and 1080 × 0.8 = 864.
    camera.SetSize(1920, 1080);
    EXPECT_EQ(camera.pathWidth.value, 1536u);
    EXPECT_EQ(camera.pathHeight.value, 864u);
    EXPECT_EQ(counter.calls, 1);
    // The width stays 1536, so the watcher is not called again, while the height becomes 1000 ×
    // 0.8 = 800.
    camera.SetSize(1920, 1000);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(camera.pathHeight.value, 800u);
    camera.pathWidth.RemoveControl(&counter);
}

// ---- Stored form ------------------------------------------------------------

DocumentWriter& CameraPoint(DocumentWriter& w, std::int32_t version, float x, float y, float duration,
                            std::uint32_t zoom)
{
    // A point record holds its version, x, y, a zero z and the duration, then the zoom only from
    // version 1 on.
    w.Int(version).Float(x).Float(y).Float(0).Float(duration);
    if (version >= 1)
        w.Dword(zoom);
    return w;
}

TEST(CameraStoredFormTest, ReadsVersion3WithPathAndLink)
{
    DocumentWriter w;
    // The version 3 body holds mode 2 (read as kPath), the path size, a point count and the
    // points. Zoom 140, speed 100 and the image link follow, the link as a wide path plus a 64-bit
    // id.
    w.Section(u"DSM_Camera", 3).Int(2).Dword(1536).Dword(864).Count(2);
    CameraPoint(w, 1, 10, 20, 3.5f, 150);
    CameraPoint(w, 0, 30, 40, 2.0f, 0); // a version-0 point has no zoom
    w.Dword(140).Dword(100).WideString(u"pictures\\sky.png").Int64(1234567890123);
    w.Int(0x5A5A5A5A); // what follows the record stays unread

    MemoryArchive archive(w.Bytes());
    const auto camera = DSM_Camera::Load(archive.Reader());
    // Only the four bytes written after the record remain, so Load reads exactly the record.
    EXPECT_EQ(archive.Remaining(), 4u);
    EXPECT_EQ(camera->mode.value, DSM_Camera::kPath);
    EXPECT_EQ(camera->pathWidth.value, 1536u);
    EXPECT_EQ(camera->pathHeight.value, 864u);
    ASSERT_EQ(camera->path.points.size(), 2u);
    EXPECT_EQ(camera->path.points[0]->value, (math::Vec3{10, 20, 0}));
    EXPECT_FLOAT_EQ(camera->path.points[0]->duration.value, 3.5f);
    EXPECT_EQ(camera->path.points[0]->zoomPercent.value, 150u);
    // The version-0 point gets zoom 100 in place of the 0 written for it.
    EXPECT_EQ(camera->path.points[1]->zoomPercent.value, 100u);
    EXPECT_FLOAT_EQ(camera->zoom.Scaled(), 1.4f);
    EXPECT_EQ(camera->speed.value, 100u);
    EXPECT_FLOAT_EQ(camera->speed.Scaled(), 2.0f);
    EXPECT_EQ(camera->imageLink.Key(), (LinkKey{u"pictures\\sky.png", 1234567890123}));
}

TEST(CameraStoredFormTest, OlderVersions)
{
    struct Case {
        const char* name;
        std::int32_t version;
        std::int32_t movingFlag;
        int expectedMode;
        bool hasLink;
    };
    const Case cases[] = {
        {"Version2Moving", 2, 5, DSM_Camera::kRandomDrift, true},
        {"Version2Still", 2, 0, DSM_Camera::kStatic, true},
        {"Version1KeepsTheDefaultLink", 1, -1, DSM_Camera::kRandomDrift, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentWriter w;
        // Before version 3 there is no path: a moving flag, zoom and speed, then the link only in
        // version 2. Any nonzero flag, 5 or -1, gives kRandomDrift, and 0 gives kStatic.
        w.Section(u"DSM_Camera", c.version).Int(c.movingFlag).Dword(120).Dword(25);
        if (c.hasLink)
            w.WideString(u"common_res.dll").Int64(9);
        MemoryArchive archive(w.Bytes());
        const auto camera = DSM_Camera::Load(archive.Reader());
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_EQ(camera->mode.value, c.expectedMode);
        EXPECT_TRUE(camera->path.points.empty());
        // The stored speed of 25 scales to 0.5.
        EXPECT_FLOAT_EQ(camera->speed.Scaled(), 0.5f);
        // Without a stored link, version 1 keeps the default id 6.
        EXPECT_EQ(camera->imageLink.Key(), (LinkKey{u"common_res.dll", c.hasLink ? 9 : 6}));
    }
}

TEST(CameraStoredFormTest, ZoomNotifiesOnlyWhenItChangesAndSpeedIsStoredQuietly)
{
    struct Counter : MediaControl {
        void OnParamChanged(MediaControl*) override { ++calls; }
        int calls = 0;
    };
    for (std::uint32_t storedZoom : {120u, 150u}) {
        Counter zoomCounter;
        Counter speedCounter;
        DSM_Camera camera;
        camera.zoom.AddControl(&zoomCounter);
        camera.speed.AddControl(&speedCounter);
        DocumentWriter w;
        // ReadBody gets the body without a section header and is told version 2: flag 1, the zoom,
        // speed 75 and the link.
        w.Int(1).Dword(storedZoom).Dword(75).WideString(u"a.png").Int64(1);
        MemoryArchive archive(w.Bytes());
        camera.ReadBody(archive.Reader(), 2);
        // 120 equals the default zoom, so only 150 changes the value and notifies once.
        EXPECT_EQ(zoomCounter.calls, storedZoom == 120u ? 0 : 1);
        EXPECT_FLOAT_EQ(camera.zoom.Scaled(), float(storedZoom) * 0.01f);
        // Speed 75 is stored without notifying and scales to 1.5.
        EXPECT_EQ(speedCounter.calls, 0);
        EXPECT_FLOAT_EQ(camera.speed.Scaled(), 1.5f);
        camera.zoom.RemoveControl(&zoomCounter);
        camera.speed.RemoveControl(&speedCounter);
    }
}

TEST(CameraStoredFormTest, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each record stops short of what it promises. The truncated one ends after the zoom, the
    // count cases claim 0x7FFFFFFF or -3 points with none following, and the link length announces
    // 0xFFFFFFF0 characters that are not there.
    DocumentWriter truncated;
    truncated.Section(u"DSM_Camera", 3).Int(2).Dword(1).Dword(1).Count(1);
    CameraPoint(truncated, 1, 1, 2, 3, 100);
    truncated.Dword(120); // the speed and the link are missing

    DocumentWriter hugeCount;
    hugeCount.Section(u"DSM_Camera", 3).Int(2).Dword(1).Dword(1).Int(0x7FFFFFFF).Dword(120).Dword(50);

    DocumentWriter negativeCount;
    negativeCount.Section(u"DSM_Camera", 3).Int(2).Dword(1).Dword(1).Int(-3).Dword(120).Dword(50);

    DocumentWriter hugeLinkPath;
    hugeLinkPath.Section(u"DSM_Camera", 2).Int(1).Dword(120).Dword(50).WideStringLength(0xFFFFFFF0u);

    const Case cases[] = {
        {"Truncated", truncated.Bytes()},
        {"HugeCount", hugeCount.Bytes()},
        {"NegativeCount", negativeCount.Bytes()},
        {"HugeLinkPath", hugeLinkPath.Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryArchive archive(c.bytes);
        // Load must report each of these cases by throwing DS_Error.
        EXPECT_THROW(DSM_Camera::Load(archive.Reader()), DS_Error);
    }
}

TEST(CameraTest, CopyFromTakesValuesPathAndRuntimeState)
{
    DSM_Camera read;
    // Every kind of state, runtime fields included, is set away from its default so the copy can
    // be checked field by field.
    read.mode.StoreValue(DSM_Camera::kPath);
    read.zoom.SetValue(180, nullptr);
    read.speed.SetValue(100, nullptr);
    read.imageLink.StorePathAndId(u"x.png", 3);
    read.pathWidth.StoreValue(800);
    AddPoints(read, {{1, 2, 3, 100}, {4, 5, 6, 200}});
    read.localTime = 4;
    read.currentPoint = 1;

    DSM_Camera own;
    own.CopyFrom(read);
    EXPECT_EQ(own.mode.value, DSM_Camera::kPath);
    EXPECT_FLOAT_EQ(own.zoom.Scaled(), 1.8f);
    EXPECT_FLOAT_EQ(own.speed.Scaled(), 2.0f);
    EXPECT_EQ(own.imageLink.Key(), (LinkKey{u"x.png", 3}));
    EXPECT_EQ(own.pathWidth.value, 800u);
    EXPECT_FLOAT_EQ(own.localTime, 4);
    EXPECT_EQ(own.currentPoint, 1u);
    ASSERT_EQ(own.path.points.size(), 2u);
    // CopyFrom shares the point objects rather than cloning them, and the path's undo snapshot
    // records both points.
    EXPECT_EQ(own.path.points[1].get(), read.path.points[1].get()); // the points are shared
    EXPECT_EQ(own.path.undo.Snapshot().size(), 2u);
}

} // namespace
