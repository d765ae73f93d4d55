// Reading and writing the stored records of the 3D object items.

#include <gtest/gtest.h>

#include "tests/objects/MeshObjectTestSupport.h"
#include "tests/support/RecordingArchive.h"

namespace mesh_object_test {
namespace {

using namespace mesh_object_writer;

// Reads `bytes` as a T, writes it back, and reads what was written: the two
// objects a test checks alike.
template <class T>
std::vector<std::unique_ptr<T>> ReadAndRewrite(const std::vector<std::uint8_t>& bytes)
{
    // `out` holds the first read and then the reread. Either read failing gives an empty vector,
    // which is why callers assert a size of 2 first.
    std::vector<std::unique_ptr<T>> out;
    out.push_back(MeshObjectTest::ReadRecord<T>(bytes));
    if (!out.back())
        return {};
    // Saving into a RecordingArchive and reading its bytes back through ReadRecord also checks
    // that the written record is read to its last byte.
    RecordingArchive recording;
    out.back()->Save(recording.Writer());
    out.push_back(MeshObjectTest::ReadRecord<T>(recording.writer.Bytes()));
    if (!out.back())
        return {};
    return out;
}

// Each field gets a value that differs from the item defaults, so a field that fails to read or
// write shows up as a default. Only `version` varies between cases.
ButterflyFields SampleButterfly(std::int32_t version)
{
    ButterflyFields f;
    f.version = version;
    f.bodyImage = {u"pictures\\body.png", 1234};
    f.bodyMesh = {u"common_res.dll", 68};
    f.firstPercent = 30;
    f.secondPercent = 70;
    f.wingScale = 1.75f;
    f.object.count = 3;
    f.object.size = 80;
    f.object.image = {u"pictures\\wings.png", 99};
    f.object.view.fractions = {0.1f, 0.9f, 0.2f, 0.8f};
    f.object.view.animationRate = 75;
    f.object.view.base.name = u"Butterflies";
    return f;
}

TEST_F(MeshObjectTest, ButterflyRecordsOfBothVersionsReadAndWriteBack)
{
    struct Case {
        std::int32_t version;
        float wingScale;
    };
    // Version 1 stores no wing scale: it stays 1.0.
    for (const Case& c : {Case{1, 1.0f}, Case{2, 1.75f}}) {
        // Trace by version, because both items of the case are checked in one loop.
        SCOPED_TRACE(c.version);
        DocumentWriter w;
        WriteButterfly(w, SampleButterfly(c.version));
        const auto read = ReadAndRewrite<DS_ButterflyConstructor>(w.Bytes());
        ASSERT_EQ(read.size(), 2u);
        for (const auto& b : read) {
            // Version 1 expects 1.0, version 2 the 1.75 it wrote.
            EXPECT_FLOAT_EQ(b->wingScale, c.wingScale);
            EXPECT_EQ(b->bodyImageLink.Key(), (LinkKey{u"pictures\\body.png", 1234}));
            EXPECT_EQ(b->bodyMeshLink.Key(), (LinkKey{u"common_res.dll", 68}));
            EXPECT_EQ(b->firstPercent.value, 30u);
            EXPECT_EQ(b->secondPercent.value, 70u);
            // With a value of 30 the scaled copy is 30. This shows Scaled is refreshed from the
            // value after a read and after a reread.
            EXPECT_FLOAT_EQ(b->firstPercent.Scaled(), 30.0f) << "the scaled copy follows a changed value";
            EXPECT_EQ(b->count.value, 3u);
            EXPECT_EQ(b->size.value, 80u);
            EXPECT_EQ(b->imageLink.Key(), (LinkKey{u"pictures\\wings.png", 99}));
            // The wing mesh is checked against resource 69 in common_res.dll, the key the default
            // butterfly item also carries.
            EXPECT_EQ(b->meshLink.Key(), (LinkKey{u"common_res.dll", 69}));
            // Of the four fractions written {0.1, 0.9, 0.2, 0.8}, the first ends up in
            // leftFraction and the last in bottomFraction.
            EXPECT_FLOAT_EQ(b->leftFraction, 0.1f);
            EXPECT_FLOAT_EQ(b->bottomFraction, 0.8f);
            EXPECT_EQ(b->animationRate.value, 75u);
            EXPECT_EQ(b->name, u"Butterflies");
        }
    }
}

TEST_F(MeshObjectTest, DefaultItemsNameOurSharedResources)
{
    const DS_ButterflyConstructor butterfly;
    // Default butterfly: size 100 and count 1. Its wing picture link is empty, unlike its three
    // resource links.
    EXPECT_EQ(butterfly.size.value, 100u);
    EXPECT_EQ(butterfly.count.value, 1u);
    EXPECT_EQ(butterfly.meshLink.Key(), (LinkKey{u"common_res.dll", 69}));
    EXPECT_EQ(butterfly.imageLink.Key(), LinkKey{}) << "the wing picture is the document's";
    EXPECT_EQ(butterfly.bodyMeshLink.Key(), (LinkKey{u"common_res.dll", 68}));
    EXPECT_EQ(butterfly.bodyImageLink.Key(), (LinkKey{u"common_res.dll", 6}));

    const DS_ClockConstructor clock;
    // The default clock is size 400, and its rectangle centre (400, 300) equals half of the
    // fixture's 800 x 600 picture.
    EXPECT_EQ(clock.size.value, 400u);
    EXPECT_EQ(clock.meshLink.Key(), (LinkKey{u"common_res.dll", 70}));
    EXPECT_EQ(clock.imageLink.Key(), (LinkKey{u"common_res.dll", 71}));
    EXPECT_EQ(clock.handsImageLink.Key(), (LinkKey{u"common_res.dll", 72}));
    EXPECT_EQ(clock.clockRectangle.centreX.value, 400);
    EXPECT_EQ(clock.clockRectangle.centreY.value, 300);
    // Only the clock carries a rectangle.
    EXPECT_TRUE(clock.HasRectangle());
    EXPECT_FALSE(butterfly.HasRectangle());
}

TEST_F(MeshObjectTest, ClockRecordReadsItsRectangleAndHandsAndWritesBack)
{
    ClockFields f;
    // The expectations read these six values as left, right, top, bottom, centreX and centreY.
    f.rectangle = {100, 300, 50, 250, 200, 150};
    f.hands = {u"pictures\\hands.png", 5};
    // The object fields are reset to the clock's own defaults, and only the size and name are then
    // changed.
    f.object = ClockObjectFields();
    f.object.size = 200;
    f.object.view.base.name = u"Clock";
    DocumentWriter w;
    WriteClock(w, f);
    const auto read = ReadAndRewrite<DS_ClockConstructor>(w.Bytes());
    ASSERT_EQ(read.size(), 2u);
    for (const auto& clock : read) {
        const MediaRectangle& r = clock->clockRectangle;
        EXPECT_EQ(r.left.value, 100);
        EXPECT_EQ(r.right.value, 300);
        EXPECT_EQ(r.top.value, 50);
        EXPECT_EQ(r.bottom.value, 250);
        EXPECT_EQ(r.centreX.value, 200);
        EXPECT_EQ(r.centreY.value, 150);
        EXPECT_EQ(clock->handsImageLink.Key(), (LinkKey{u"pictures\\hands.png", 5}));
        EXPECT_EQ(clock->size.value, 200u);
        // The clock face picture link comes back as resource 71 in common_res.dll, the default
        // clock's key.
        EXPECT_EQ(clock->imageLink.Key(), (LinkKey{u"common_res.dll", 71}));
        EXPECT_EQ(clock->name, u"Clock");
    }

    QuadVertices quad;
    // The view quad is built from the rectangle read: vertex 0 is (left, bottom) = (100, 250) and
    // vertex 3 is (right, top) = (300, 50).
    read.front()->GetViewQuad(quad);
    EXPECT_EQ(quad.vertices[0].x, 100.0f);
    EXPECT_EQ(quad.vertices[0].y, 250.0f);
    EXPECT_EQ(quad.vertices[3].x, 300.0f);
    EXPECT_EQ(quad.vertices[3].y, 50.0f);
}

TEST_F(MeshObjectTest, DriftingArrayRecordReadsBothNamesBlobsAndValuesAndWritesBack)
{
    DriftingArrayFields f;
    // Two names are written, the record's own and the base section's. The expectations show only
    // the base name is kept.
    f.name = u"first name";
    f.base.name = u"Leaves";
    f.count = 40;
    // The mesh is a named blob carrying the leaf bytes, while the texture is given as resource 7
    // of a module.
    f.mesh = ModuleResourceBlob(u"leaf.x");
    f.mesh.SetBytes(LeafMeshBytes());
    f.texture = ModuleResourceBlob(7, u"common_res.dll");
    f.size = 64;
    f.speed = 30;
    f.drift = 20;
    f.driftChange = 10;
    f.spin = 90;
    f.angle = 270;
    DocumentWriter w;
    WriteDriftingArray(w, f);
    const auto read = ReadAndRewrite<DS_3D_in_2D_array_Constructor>(w.Bytes());
    ASSERT_EQ(read.size(), 2u);
    for (const auto& array : read) {
        EXPECT_EQ(array->name, u"Leaves") << "the name of the base section is the one kept";
        EXPECT_EQ(array->count.value, 40u);
        EXPECT_EQ(array->mesh.Name(), u"leaf.x");
        // The blob reports its size as a std::int32_t, so the byte count is cast to compare.
        EXPECT_EQ(array->mesh.Size(), static_cast<std::int32_t>(LeafMeshBytes().size()));
        EXPECT_EQ(array->texture.ResourceId(), 7);
        EXPECT_EQ(array->texture.ModuleFile(), u"common_res.dll");
        const StreamAnimParams& p = array->params;
        EXPECT_EQ(p.size.value, 64u);
        EXPECT_EQ(p.speed.value, 30u);
        EXPECT_EQ(p.drift.value, 20u);
        EXPECT_EQ(p.driftChange.value, 10u);
        EXPECT_EQ(p.spin.value, 90u);
        EXPECT_EQ(p.direction.angle, 270u);
        // Angle 270 is expected to give a direction y of 1.0.
        EXPECT_NEAR(p.direction.direction.y, 1.0f, 1e-6f) << "the vectors are recomputed from the angle";
    }
}

TEST_F(MeshObjectTest, TruncatedRecordsAreRefused)
{
    std::vector<std::vector<std::uint8_t>> records;
    {
        DocumentWriter w;
        WriteButterfly(w, SampleButterfly(2));
        records.push_back(w.Bytes());
    }
    {
        DocumentWriter w;
        // A clock record written from all-default fields.
        WriteClock(w, {});
        records.push_back(w.Bytes());
    }
    {
        DocumentWriter w;
        DriftingArrayFields f;
        // The mesh gets bytes so that the drifting record carries a non-empty blob.
        f.mesh.SetBytes(LeafMeshBytes());
        WriteDriftingArray(w, f);
        records.push_back(w.Bytes());
    }
    // The loop variable is a copy, so the resize changes only this pass's bytes and not the stored
    // record.
    for (std::vector<std::uint8_t> bytes : records) {
        // Cutting 3 bytes off a record must make the read throw DS_Error rather than return a
        // partial item. This requires each record to be longer than 3 bytes.
        bytes.resize(bytes.size() - 3);
        MemoryArchive archive(bytes);
        EXPECT_THROW(ReadSceneObject(archive.Reader()), DS_Error);
    }
}

} // namespace
} // namespace mesh_object_test
