// Fireflies: screen passes and render-target switches of the two blocks,
// the version 1 record's migration of the trail's look, and what a firefly
// with its trail draws through the picture scene (headless read-back).

#include <gtest/gtest.h>

#include <memory>

#include "objectmodel/ClassRegistry.h"
#include "particles/engine/systems/Firefly.h"
#include "particles/engine/ParticleEngineClasses.h"
#include "tests/render/PictureSceneTestSupport.h"
#include "tests/render/RenderObjectTestSupport.h"
#include "tests/support/RecordingArchive.h"
#include "tests/support/WanderWriter.h"

namespace {

using wander_writer::FireflyFields;

// The test stores a red trail picture under id 1 and a white firefly picture under id 2.
constexpr char16_t kTrailPicture[] = u"pictures\\trail.bmp";
constexpr char16_t kFireflyPicture[] = u"pictures\\firefly.bmp";

// Writes the fields as a stored record, reads them back through the class registry and checks that
// no bytes are left. A record that reads as another class gives a null pointer.
std::unique_ptr<KXI_Firefly> ReadFirefly(const FireflyFields& fields)
{
    RegisterParticleEngineClasses();
    DocumentWriter w;
    wander_writer::WriteFirefly(w, fields);
    MemoryArchive archive(w.Bytes());
    std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);
    return std::unique_ptr<KXI_Firefly>(dynamic_cast<KXI_Firefly*>(item.release()));
}

// Casts the new render object to the mech and hands ownership to the returned pointer. The caller
// then drives Animate and RenderTo on it.
std::unique_ptr<KXI_ParticleSystemMech> StartRunning(KXI_ParticleSystemCtrl& description)
{
    std::unique_ptr<KXI_RenderObj> object = description.CreateRenderObject();
    auto* mech = dynamic_cast<KXI_ParticleSystemMech*>(object.get());
    EXPECT_NE(mech, nullptr);
    object.release();
    return std::unique_ptr<KXI_ParticleSystemMech>(mech);
}

TEST(FireflyTest, EachBlockGlowingOverTheScreenIsOnePass)
{
    struct Case {
        std::int32_t trailGlow;
        std::int32_t ownGlow;
        int passes;
    };
    // Glow mode 2 is the one that works over the screen. The expected passes count the blocks set
    // to 2, so trail 1 with own 2 still needs just one pass.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 1}, Case{0, 2, 1}, Case{1, 2, 1}, Case{2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "trail " << c.trailGlow << ", own " << c.ownGlow);
        KXI_Firefly description;
        description.trail.params.glowMode.value = c.trailGlow;
        description.params.glowMode.value = c.ownGlow;
        description.count.value = 3;
        const auto mech = StartRunning(description);
        // The trail and the firefly are drawn from two separate batches.
        ASSERT_EQ(mech->BatchCount(), 2u);
        EXPECT_EQ(mech->NeedsRenderTarget(), c.passes);

        render_object_test::RecordingRenderer renderer;
        // RenderTo makes one render-target switch per screen-glow block, and each switch lowers
        // the counter. The counter ends at 0 only when the passes were predicted right.
        int counter = c.passes;
        mech->RenderTo(renderer, counter);
        EXPECT_EQ(renderer.switches, c.passes);
        EXPECT_EQ(counter, 0);
    }
}

// Builds a record of the given version whose own block carries the colours, colour mode,
// transparency, effect and pictures. The trail record, at version 1, sets only its particle size
// of 6.
FireflyFields FireflyWithPictures(std::int32_t version, std::initializer_list<std::int64_t> ids)
{
    FireflyFields fields;
    fields.version = version;
    fields.trail.version = 1;
    fields.trail.particleSize = 6;
    particle_writer::BlockFields& own = fields.brown.controller.block;
    for (const std::int64_t id : ids)
        own.pictures.push_back({u"common_res.dll", id});
    own.colours = {0x00102030, 0x00405060, 0x00708090};
    own.colourMode = 2;
    own.transparency = 25;
    own.effect = {u"effects.dll", 77};
    return fields;
}

std::vector<std::int64_t> PictureIds(const ParticleSystemParams& block)
{
    std::vector<std::int64_t> ids;
    for (const DS_ImageFileLink& link : block.textureLink.value.pictures)
        ids.push_back(link.Id());
    return ids;
}

TEST(FireflyTest, VersionOneMovesTheTrailsLookOutOfTheOwnBlock)
{
    struct Case {
        std::initializer_list<std::int64_t> stored;
        std::vector<std::int64_t> trail;
        std::vector<std::int64_t> own;
    };
    // A version 1 record is split this way: the first picture goes to the trail and the second
    // stays with the firefly. A third picture is dropped, a lone picture serves both blocks, and
    // no pictures leave both blocks empty.
    const Case cases[] = {
        {{901, 902}, {901}, {902}},
        {{901, 902, 903}, {901}, {902}},
        {{901}, {901}, {901}}, // both draw the one picture
        {{}, {}, {}},          // neither draws
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.size());
        const auto firefly = ReadFirefly(FireflyWithPictures(1, c.stored));
        ASSERT_NE(firefly, nullptr);
        EXPECT_EQ(PictureIds(firefly->trail.params), c.trail);
        EXPECT_EQ(PictureIds(firefly->params), c.own);
        // The own block's colours, colour mode, transparency and effect all end up on the trail,
        // while the trail keeps its own particle size of 6.
        const ColorSequenceParams& colours = firefly->trail.params.colours;
        EXPECT_EQ(colours.colors.value, (std::vector<COLORREF>{0x00102030, 0x00405060, 0x00708090}));
        EXPECT_EQ(colours.colorMode.value, 2);
        EXPECT_EQ(colours.transparency.value, 25u);
        EXPECT_EQ(firefly->trail.params.effectLink.Id(), 77);
        EXPECT_EQ(firefly->trail.params.effectLink.Path(), u"effects.dll");
        EXPECT_EQ(firefly->trail.params.particleSize.value, 6u);
    }

    // Version 2 keeps both blocks as stored.
    FireflyFields current = FireflyWithPictures(2, {901, 902});
    // Version 2 with a version 4 trail record that holds its own picture: nothing moves between
    // the blocks.
    current.trail.version = 4;
    current.trail.block.pictures = {{u"common_res.dll", 905}};
    const auto firefly = ReadFirefly(current);
    ASSERT_NE(firefly, nullptr);
    EXPECT_EQ(PictureIds(firefly->trail.params), std::vector<std::int64_t>{905});
    EXPECT_EQ(PictureIds(firefly->params), (std::vector<std::int64_t>{901, 902}));
    // The trail keeps its own two colours, not the three of the own block.
    EXPECT_EQ(firefly->trail.params.colours.colors.value.size(), 2u);
}

TEST(FireflyTest, SavesWhatTheWriterWrites)
{
    FireflyFields fields = FireflyWithPictures(2, {901});
    // Lifetime 70, count 9 and a 64 x 32 box differ from the defaults, so losing any of them on
    // save or clone would show.
    fields.trail.version = 4;
    fields.trail.lifetime = 70;
    fields.brown.count = 9;
    fields.brown.area = wander_writer::BoxCorners(0.0f, 0.0f, 64.0f, 32.0f);
    const auto firefly = ReadFirefly(fields);
    ASSERT_NE(firefly, nullptr);
    RecordingArchive saved;
    firefly->Save(saved.Writer());
    DocumentWriter expected;
    wander_writer::WriteFirefly(expected, fields);
    // Byte equality with a fresh write of the same fields checks that both blocks and the trail
    // record are saved in the writer's layout.
    EXPECT_EQ(saved.writer.Bytes(), expected.Bytes());
    // A copy takes the trail along.
    const auto clone = firefly->Clone();
    const auto* copy = dynamic_cast<const KXI_Firefly*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->trail.lifetime.value, 70u);
    EXPECT_EQ(copy->count.value, 9u);
}

// ---- drawing ----------------------------------------------------------------------

class FireflyRenderTest : public picture_scene_test::PictureSceneTest {
protected:
    void StorePictures()
    {
        DocResManagerRecord record;
        // Two 4 x 4 solid pictures, red for the trail and white for the firefly, so the firefly's
        // colour comes from its particle list alone.
        record.frames[{kTrailPicture, 1}] = {StoredFrame{docres_test::SolidBmp(4, 4, 0xFF0000), 0.0f}};
        record.frames[{kFireflyPicture, 2}] = {StoredFrame{docres_test::SolidBmp(4, 4, 0xFFFFFF), 0.0f}};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), *manager);
    }

    // One green firefly standing at canvas (16, 8), 2 units wide, with a
    // still trail 8 units wide in the red trail picture around it.
    static FireflyFields StandingFirefly(std::int32_t glowMode)
    {
        FireflyFields fields;
        particle_writer::BlockFields& trail = fields.trail.block;
        trail.pictures = {{kTrailPicture, 1}};
        trail.particleSize = 8;
        trail.flags = 0x2;
        trail.glowMode = glowMode;
        fields.trail.lifetime = 1000;
        fields.trail.velocityFactor = 50;
        fields.brown.count = 1;
        // The one-point box pins the firefly at (16, 8).
        fields.brown.area = wander_writer::BoxCorners(16.0f, 8.0f, 16.0f, 8.0f);
        particle_writer::BlockFields& own = fields.brown.controller.block;
        own.pictures = {{kFireflyPicture, 2}};
        own.particleSize = 2;
        // Green, the first colour, is what the firefly shows.
        own.colours = {0x0000FF00, 0x00000000};
        own.flags = 0x2;
        own.glowMode = glowMode;
        return fields;
    }
};

TEST_F(FireflyRenderTest, TrailUnderTheFireflyInItsOwnPicture)
{
    using namespace picture_scene_test;
    for (const std::int32_t glow : {0, 2}) {
        SCOPED_TRACE(glow);
        // Pictures are stored afresh on each pass of the loop, before the scene for that glow mode
        // is built.
        StorePictures();
        auto light = MakeStripesLight(PicturePosition::kStretch);
        const auto description = ReadFirefly(StandingFirefly(glow));
        ASSERT_NE(description, nullptr);
        auto mech = StartRunning(*description);
        // Two animations are run: the first starts the clock, and after the second the trail holds
        // two particles. Each trail particle has one quad in the trail batch, beside the firefly's
        // single quad.
        mech->Animate(0.0f);
        mech->Animate(0.1f);
        const auto& firefly = dynamic_cast<const KXI_Firefly&>(mech->Controller());
        EXPECT_EQ(firefly.trail.particles.Size(), 2u);
        EXPECT_EQ(mech->QuadCount(KXI_Firefly::kTrailBatch), 2);
        EXPECT_EQ(mech->QuadCount(KXI_Firefly::kFireflyBatch), 1);

        const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(mech.release())};
        // With glow 2 on both blocks the scene counts one render-target pass per block; glow 0
        // needs none.
        EXPECT_EQ(light->CountRenderTargetPasses(objects), glow == 2 ? 2 : 0);
        light->RenderFrame(objects, false);
        const auto pixels = BackBufferPixels();
        // A canvas unit is 2 x 4 pixels. A particle at rest is drawn one unit
        // along its direction (0, 1) and one along its perpendicular (-1, 0):
        // the firefly at (15, 9), its trail, born there, at (14, 10).
        struct Probe {
            std::uint32_t x, y, rgb;
        };
        // The 2-unit firefly at (15, 9) covers pixels 28..32 by 32..40, and the 8-unit trail at
        // (14, 10) covers 20..36 by 24..56. Pixel (30, 36) lies in both and shows green on top.
        // Pixels (34, 36), (22, 28) and (35, 52) lie only in the trail, (40, 36) lies in neither,
        // and two picture stripes stay untouched.
        for (const Probe& p : {Probe{30, 36, kGreenRgb}, Probe{34, 36, kRedRgb}, Probe{22, 28, kRedRgb},
                               Probe{35, 52, kRedRgb}, Probe{40, 36, kGrey}, Probe{56, 20, kStripes[3]},
                               Probe{4, 4, kStripes[0]}})
            EXPECT_TRUE(ShowsRgb(At(pixels, p.x, p.y), p.rgb)) << p.x << ", " << p.y << ": " << Hex(At(pixels, p.x, p.y));
    }
}

} // namespace
