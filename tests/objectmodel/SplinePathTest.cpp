// Spline paths: handle shaping when points are added, Bezier sampling of the
// path into PathSample records, copies, and cursors across rebuilds.

#include <gtest/gtest.h>

#include <vector>

#include "objectmodel/SplinePath.h"
#include "platform/math/MathFunctions.h"
#include "tests/objectmodel/PathTestSupport.h"
#include "tests/support/DocumentWriter.h"

namespace {

// Records the source of each OnParamChanged call in order, so tests can check both how many
// notifications arrived and which control caused each one.
class SplinePathCountingControl : public MediaControl {
public:
    void OnParamChanged(MediaControl* source) override { sources.push_back(source); }
    std::vector<MediaControl*> sources;
};

// Wraps the position in a DX_SmartPnt and returns the point that AddPoint creates; source is the
// control credited with the change.
DX_BSplinePnt* SplinePathAdd(SplinePath& path, math::Vec3 position, MediaControl* source = nullptr)
{
    return path.AddPoint(DX_SmartPnt(position), source);
}

// A path of the given points, each with explicit handles.
struct HandledPoint {
    // The handles are stored exactly as given; Fill derives nothing from the neighbouring points.
    math::Vec3 position, outgoing, incoming;
};

// Each point is set with QuietSet and pushed straight onto points, so no notifications fire and
// AddPoint's handle shaping is bypassed; the samples stay stale until something resamples the
// path.
void Fill(SplinePath& path, const std::vector<HandledPoint>& points)
{
    for (const HandledPoint& p : points) {
        auto point = MakeSafePtr<DX_BSplinePnt>();
        point->QuietSet(p.position);
        point->outgoing.QuietSet(p.outgoing);
        point->incoming.QuietSet(p.incoming);
        path.points.push_back(point);
    }
}

// Three points with hand-set handles; the first point's incoming handle and the last point's
// outgoing handle are zero.
const std::vector<HandledPoint> kThreePoints{
    {{0, 0, 0}, {10, 20, 0}, {0, 0, 0}},
    {{50, 0, 0}, {10, -10, 0}, {-10, 10, 0}},
    {{80, 40, 0}, {0, 0, 0}, {-5, -15, 0}},
};

TEST(SplinePath, AddingPointsShapesTheHandles)
{
    // Declared before path, so both controls are destroyed after the path they watch.
    SplinePathCountingControl observer, handleWatcher; // outlive the path they watch
    SplinePath path;
    path.AddControl(&observer);

    // The first point has no neighbour to shape against, so both of its handles stay zero.
    DX_BSplinePnt* first = SplinePathAdd(path, {0, 0, 0}, &observer);
    EXPECT_EQ(first->outgoing.value, (math::Vec3{}));
    EXPECT_EQ(first->incoming.value, (math::Vec3{}));
    EXPECT_TRUE(observer.sources.empty()); // the causing control is not told

    first->outgoing.AddControl(&handleWatcher);
    DX_BSplinePnt* second = SplinePathAdd(path, {3, 0, 0});
    // The chord to the first point has length 3, and each handle gets 0.99 = 0.33 × 3 along it:
    // the new point's incoming handle points back and the first point's outgoing handle points
    // forward.
    ExpectVecNear(second->incoming.value, {-0.99f, 0, 0});
    ExpectVecNear(first->outgoing.value, {0.99f, 0, 0});
    EXPECT_EQ(second->outgoing.value, (math::Vec3{}));
    // The handle change is announced with no causing control.
    EXPECT_EQ(handleWatcher.sources, std::vector<MediaControl*>{nullptr});
    // The path's observer is also told, this time with no source, unlike the first add for which
    // it was the cause.
    EXPECT_EQ(observer.sources, std::vector<MediaControl*>{nullptr});

    // A third point mirrors the second point's incoming handle into its
    // outgoing one.
    DX_BSplinePnt* third = SplinePathAdd(path, {3, 6, 0});
    // The second point's outgoing handle keeps 0.99 along +x, and the chord of 6 along +y gives
    // the third point an incoming handle of 0.33 × 6 = 1.98 pointing back along it.
    ExpectVecNear(second->outgoing.value, {0.99f, 0, 0});
    ExpectVecNear(third->incoming.value, {0, -1.98f, 0});
    EXPECT_EQ(path.GetPointCount(), 3);
}

TEST(SplinePath, SampleCountsAndLengths)
{
    // steps is the number of samples per Bezier segment between consecutive points; expected is
    // the sample count the test requires.
    struct Case {
        std::vector<HandledPoint> points;
        int steps;
        std::size_t expected;
    };
    // With n points and s steps the count is (n - 1) × s + 1, for example 3 points at 20 steps
    // give 41; fewer than two points or zero steps give no samples.
    const Case cases[] = {
        {{}, 20, 0},
        {{kThreePoints[0]}, 20, 0},
        {{kThreePoints[0], kThreePoints[1]}, 20, 21},
        {kThreePoints, 20, 41},
        {kThreePoints, 100, 201},
        {kThreePoints, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points.size() << " points, " << c.steps << " steps");
        SplinePath path;
        Fill(path, c.points);
        // Seeds length with an unrelated value so the test can see sampling overwrite it: with 0
        // for no samples, otherwise with the sum of the segment lengths.
        path.length = 123.0f;
        const PathSampleList samples = SampleBSplinePath(path, c.steps, false);
        ASSERT_EQ(samples.size(), c.expected);
        if (samples.empty()) {
            EXPECT_EQ(path.length, 0.0f);
            continue;
        }
        ExpectVecNear(samples.front().Position(), c.points.front().position);
        ExpectVecNear(samples.back().Position(), c.points.back().position);
        float sum = 0.0f;
        // Each sample's length is the distance to the next sample, and each sample's direction has
        // unit length.
        for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
            sum += samples[i].length;
            EXPECT_NEAR(samples[i].length, math::Vec3Length(samples[i + 1].Position() - samples[i].Position()), 1e-5f);
            EXPECT_NEAR(math::Vec3Length(samples[i].Direction()), 1.0f, 1e-5f);
        }
        // Exact equality holds because the summation here runs in sample order, which the
        // expectation takes to be the order sampling uses.
        EXPECT_EQ(path.length, sum);
        // The next-to-last sample's cumulative equals the full length, so cumulative includes a
        // sample's own segment; the last sample holds 0 in both length and cumulative.
        EXPECT_EQ(samples[samples.size() - 2].cumulative, path.length);
        EXPECT_EQ(samples.back().length, 0.0f);
        EXPECT_EQ(samples.back().cumulative, 0.0f);
    }
}

TEST(SplinePath, ReverseSamplingRunsBackwards)
{
    SplinePath path;
    Fill(path, kThreePoints);
    // Each sampling call rewrites path.length, so the forward value is saved before the reverse
    // pass.
    const PathSampleList forward = SampleBSplinePath(path, 20, false);
    const float forwardLength = path.length;
    const PathSampleList reverse = SampleBSplinePath(path, 20, true);
    ASSERT_EQ(reverse.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i)
        ExpectVecNear(reverse[i].Position(), forward[forward.size() - 1 - i].Position(), 1e-3f);
    // The reverse pass visits the same positions in the opposite order, and its length matches the
    // forward length within 1e-2.
    EXPECT_NEAR(path.length, forwardLength, 1e-2f);
}

TEST(SplinePath, RebuildKeepsTheSampleListForItsCursors)
{
    SplinePath path;
    Fill(path, kThreePoints);
    path.RebuildCurve();
    // The list's address is kept so the test can check that a later rebuild refills the same list
    // in place.
    const PathSampleList* list = &path.SplineSamples();
    ASSERT_EQ(list->size(), 41u);

    DS_SafePtr<PathCursor> cursor = NewPathCursor(path);
    math::Vec3 position, direction;
    // StepAcrossPoint is called until it returns false, starting at 90% of the length, which lies
    // past the 20-sample first segment.
    float distance = path.length * 0.9f;
    while (cursor->StepAcrossPoint(distance, position, direction)) {
    }
    EXPECT_GT(cursor->segment, 20); // into the second Bezier segment

    // Fewer points: the same list, shorter; the cursor clamps to its end.
    path.RemovePoint(2, nullptr);
    // With two points left, the rebuild writes 21 samples into the same list the cursor still
    // refers to.
    path.RebuildCurve();
    EXPECT_EQ(&path.SplineSamples(), list);
    ASSERT_EQ(list->size(), 21u);
    // Advance past the new end returns false and leaves position on the last remaining point,
    // kThreePoints[1].
    EXPECT_FALSE(cursor->Advance(1.0f, position, direction));
    ExpectVecNear(position, kThreePoints[1].position);
    // Seeking back to distance 0 still succeeds on the shortened list.
    EXPECT_TRUE(cursor->SeekDistance(0.0f, 0.0f, position, direction));

    // The cursor keeps the samples alive after the path is gone.
    auto owned = std::make_unique<SplinePath>();
    Fill(*owned, kThreePoints);
    owned->RebuildCurve();
    // The cursor is created before the path is destroyed, and the test then uses it after the
    // destruction.
    DS_SafePtr<PathCursor> survivor = NewPathCursor(*owned);
    owned.reset();
    EXPECT_TRUE(survivor->SeekDistance(1.0f, 0.0f, position, direction));
}

TEST(SplinePath, CopySharesPointsButOwnsItsSamples)
{
    SplinePath source;
    Fill(source, kThreePoints);
    source.RebuildCurve();
    // The copy shares point objects with the source, as the pointer comparison below shows, but
    // holds its own sample list.
    SplinePath copy(source);
    EXPECT_EQ(copy.length, source.length);
    EXPECT_EQ(copy.SplineSamples().size(), source.SplineSamples().size());
    EXPECT_NE(&copy.SplineSamples(), &source.SplineSamples());
    EXPECT_EQ(copy.GetPoint(1), source.GetPoint(1));

    // Because points are shared, moving a point through the copy also moves the source's point.
    copy.GetPoint(2)->QuietSet({500, 500, 0});
    copy.RemovePoint(0, nullptr);
    copy.RebuildCurve();
    EXPECT_EQ(source.GetPoint(2)->Position(), (math::Vec3{500, 500, 0}));
    // The source keeps its 41 stale samples because only the copy was rebuilt; the copy, with two
    // points left, has 21.
    EXPECT_EQ(source.SplineSamples().size(), 41u);
    EXPECT_EQ(copy.SplineSamples().size(), 21u);
}

TEST(SplinePath, ForEachSegmentVisitsTheSplineSamples)
{
    SplinePath path;
    Fill(path, {kThreePoints[0], kThreePoints[1]});
    int calls = 0;
    // ForEachSegment walks consecutive pairs of spline samples, and before RebuildCurve there are
    // none.
    path.ForEachSegment([&](math::Vec3, math::Vec3) { ++calls; });
    EXPECT_EQ(calls, 0); // not sampled yet

    path.RebuildCurve();
    math::Vec3 last = path.SplineSamples().front().Position();
    path.ForEachSegment([&](math::Vec3 a, math::Vec3 b) {
        EXPECT_EQ(a, last);
        last = b;
        ++calls;
    });
    // 21 samples give 20 chained pairs, each starting where the previous pair ended.
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(last, path.SplineSamples().back().Position());
}

TEST(SplinePath, ReadsStoredSplinePoints)
{
    DocumentWriter writer;
    // Each point's record is an int followed by nine floats, read as position, outgoing handle and
    // incoming handle.
    writer.Count(2);
    writer.Int(1).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6).Float(7).Float(8).Float(9);
    writer.Int(0).Float(-1).Float(-2).Float(-3).Float(0).Float(0).Float(0).Float(0.5f).Float(0).Float(0);
    // A sentinel after the list, which must still be readable once ReadPoints has finished.
    writer.Int(77); // what follows the list
    ByteArchive archive(writer.Bytes());

    SplinePath path;
    path.ReadPoints(archive.Reader());
    ASSERT_EQ(path.GetPointCount(), 2);
    EXPECT_EQ(path.GetPoint(0)->Position(), (math::Vec3{1, 2, 3}));
    EXPECT_EQ(path.GetPoint(0)->outgoing.value, (math::Vec3{4, 5, 6}));
    EXPECT_EQ(path.GetPoint(0)->incoming.value, (math::Vec3{7, 8, 9}));
    EXPECT_EQ(path.GetPoint(1)->Position(), (math::Vec3{-1, -2, -3}));
    EXPECT_EQ(path.GetPoint(1)->incoming.value, (math::Vec3{0.5f, 0, 0}));
    // Reading also fills the path's undo snapshot, with one entry for each point read.
    EXPECT_EQ(path.undo.Snapshot().size(), 2u);
    EXPECT_EQ(archive.Reader().ReadInt(), 77);
}

} // namespace
