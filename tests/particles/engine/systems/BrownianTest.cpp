// Wandering particles: the routine's steering home and its changes of
// velocity, the count the animation keeps (capped, cut from the newest,
// refilled after a restart), their colour, the stored record, and the
// squares they are drawn as (headless read-back).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objectmodel/ClassRegistry.h"
#include "objectmodel/DocumentError.h"
#include "particles/engine/systems/BrownAnimation.h"
#include "particles/engine/ParticleEngineClasses.h"
#include "platform/math/MathFunctions.h"
#include "tests/render/PictureSceneTestSupport.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/RecordingArchive.h"
#include "tests/support/WanderWriter.h"

namespace {

// A box from (0, 0) to (100, 100) with drift scale 1 (value 25), turn time
// 1 s (value 49) and a change every 5 to 15 s (value 0).
struct BoxFixture {
    // The rectangle is 100 wide and 100 high around (50, 50), so the box runs from 0 to 100 on
    // each axis, and every test measures "toward the centre" against (50, 50).
    BoxFixture()
    {
        area.SetRectangle(100.0f, 100.0f, {50.0f, 50.0f, 0.0f});
        driftScale.SetValue(25, nullptr);
        turnTime.SetValue(49, nullptr);
    }

    // Each call builds a fresh routine that draws a new own velocity and change timer. The routine
    // is given the fixture's fields by address, so a later SetValue on the fixture, as in the
    // drift test, changes what a routine already built reads.
    IPR_Brownian Routine() { return IPR_Brownian(&area, &driftScale, &changeRate, &turnTime); }

    MediaQuad area;
    // Each scale reads as the stored value times the first number plus the second. Drift is 25 x
    // 0.04 = 1, the change rate F is 0 x 0.02 + 0.1 = 0.1, and the turn time is 49 x 0.02 + 0.02 =
    // 1 s. The record test checks the same rule with 30, 45 and 15.
    UINTSclaleTo<float> driftScale{0.04f, 0.0f};
    UINTSclaleTo<float> changeRate{0.02f, 0.1f};
    UINTSclaleTo<float> turnTime{0.02f, 0.02f};
};

// Compares each component within the tolerance, so a tolerance of 0 demands that the vectors match
// exactly.
void ExpectVec(const math::Vec3& actual, const math::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BrownianTest, NewRoutineDraws)
{
    BoxFixture box;
    // Velocity and timer are drawn at random, so fifty draws test the ranges rather than one
    // value: speed 75 to 100, flat in z, and the particle counted inside from the start.
    for (int i = 0; i < 50; ++i) {
        const IPR_Brownian routine = box.Routine();
        const float speed = math::Vec3Length(routine.ownVelocity);
        EXPECT_GE(speed, 75.0f - 1e-3f);
        EXPECT_LE(speed, 100.0f + 1e-3f);
        EXPECT_EQ(routine.ownVelocity.z, 0.0f);
        EXPECT_GE(routine.changeTimer, 5.0f - 1e-4f); // 0.5 / F .. 1.5 / F with F = 0.1
        EXPECT_LE(routine.changeTimer, 15.0f + 1e-4f);
        EXPECT_EQ(routine.inside, 1);
    }
}

TEST(BrownianTest, InsideTheBoxItDriftsByTheScale)
{
    BoxFixture box;
    IPR_Brownian routine = box.Routine();
    const math::Vec3 velocity = routine.ownVelocity;
    InnerParticle particle({50.0f, 50.0f, 0.0f});
    // Step returns true and moves the particle by own velocity x drift scale x step, here one
    // tenth of the velocity. No steering acceleration is set while the particle is inside.
    EXPECT_TRUE(routine.Step(0.1f, particle));
    ExpectVec(particle.position, math::Vec3{50.0f, 50.0f, 0.0f} + velocity * 0.1f);
    EXPECT_EQ(routine.acceleration.x, 0.0f);
    // The particle's own velocity is not the routine's business.
    EXPECT_EQ(particle.velocity.x, 0.0f);

    box.driftScale.SetValue(0, nullptr); // the default: nothing moves
    const math::Vec3 before = particle.position;
    routine.Step(0.1f, particle);
    ExpectVec(particle.position, before, 0.0f);

    // A particle on an edge is inside.
    InnerParticle edge({100.0f, 0.0f, 0.0f});
    // (100, 0) lies on two edges at once. The bounds are inclusive, so no steering starts.
    routine.Step(0.1f, edge);
    EXPECT_EQ(routine.inside, 1);
    EXPECT_EQ(routine.acceleration.x, 0.0f);
}

TEST(BrownianTest, LeavingTheBoxSteersHomeOnce)
{
    BoxFixture box;
    IPR_Brownian routine = box.Routine();
    routine.ownVelocity = {80.0f, 0.0f, 0.0f};
    InnerParticle particle({120.0f, 50.0f, 0.0f});

    // At (120, 50) the home direction is (-1, 0), so the acceleration is (-100 - 80) / 1 = -180.
    // The same step spends 0.01 s of the 1 s turn, leaving 0.99, and applies the acceleration: 80
    // - 180 x 0.01 = 78.2.
    routine.Step(0.01f, particle);
    EXPECT_EQ(routine.inside, 0);
    // (100 x toward the centre - own velocity) / A, A = 1 s.
    ExpectVec(routine.acceleration, {-180.0f, 0.0f, 0.0f});
    EXPECT_NEAR(routine.turnTimer, 0.99f, 1e-6f);
    EXPECT_NEAR(routine.ownVelocity.x, 80.0f - 1.8f, 1e-4f);

    // Still outside and turning: not steered again (the acceleration would
    // otherwise be recomputed from the changed own velocity).
    const math::Vec3 turning = routine.acceleration;
    // Over ten more steps the velocity falls by 1.8 per step, from 78.2 to about 60, so it stays
    // positive and the particle keeps moving further beyond x = 100.
    for (int i = 0; i < 10; ++i)
        routine.Step(0.01f, particle);
    ExpectVec(routine.acceleration, turning, 0.0f);
    EXPECT_GT(particle.position.x, 100.0f);

    // The turn ends outside: steered home afresh from the new velocity.
    routine.turnTimer = 0.005f;
    routine.Step(0.01f, particle);
    EXPECT_EQ(routine.acceleration.x, 0.0f);
    const float velocity = routine.ownVelocity.x;
    routine.Step(0.01f, particle);
    EXPECT_NEAR(routine.acceleration.x, -100.0f - velocity, 1e-3f);
}

TEST(BrownianTest, OutsideTheChangeTimerRunsButPicksNoVelocity)
{
    BoxFixture box;
    IPR_Brownian routine = box.Routine();
    routine.ownVelocity = {0.0f, 90.0f, 0.0f};
    InnerParticle outside({50.0f, 130.0f, 0.0f});
    // From (50, 130) home is straight down, so the acceleration is (-100 - 90) / 1 = -190 in y.
    routine.Step(0.01f, outside);
    const math::Vec3 home = routine.acceleration;
    ExpectVec(home, {0.0f, -190.0f, 0.0f});

    // The change timer runs out during this step and is drawn again from 5 to 15 s. Outside the
    // box, the home acceleration is left untouched.
    routine.changeTimer = 0.005f;
    routine.Step(0.01f, outside);
    EXPECT_GE(routine.changeTimer, 5.0f - 1e-4f); // drawn anew
    ExpectVec(routine.acceleration, home, 0.0f);  // but no new wander velocity

    // Inside, the same expiry turns the particle to a new velocity over A.
    IPR_Brownian wandering = box.Routine();
    InnerParticle inside({50.0f, 50.0f, 0.0f});
    // Inside, the same expiry starts a turn of A = 1 s toward a freshly drawn velocity. One 0.01 s
    // step leaves 0.99 of the turn and a non-zero acceleration.
    wandering.changeTimer = 0.005f;
    wandering.Step(0.01f, inside);
    EXPECT_NEAR(wandering.turnTimer, 0.99f, 1e-6f);
    EXPECT_GT(math::Vec3Length(wandering.acceleration), 0.0f);
}

// ---- the animation ----------------------------------------------------------------

std::vector<InnerParticle*> Held(const KXI_BrownAnimation& brown)
{
    // Copies the raw pointers in list order, so the results of two calls can be compared to see
    // which particles survived a refill.
    std::vector<InnerParticle*> held;
    for (const ParticleHandle& p : brown.particles.Particles())
        held.push_back(p.get());
    return held;
}

TEST(BrownAnimationTest, FillKeepsTheOldestAndColoursTheNew)
{
    KXI_BrownAnimation brown;
    // A 40 x 20 box around (100, 100), so positions must fall within 80..120 by 90..110.
    brown.area.area.SetRectangle(40.0f, 20.0f, {100.0f, 100.0f, 0.0f});
    // COLORREF values. New particles take the first entry of the list.
    brown.params.colours.colors.SetValue({0x0000FF00, 0x00FF0000}, nullptr);
    brown.count.SetValue(5, nullptr);
    brown.FillBrownParticles();
    const std::vector<InnerParticle*> first = Held(brown);
    ASSERT_EQ(first.size(), 5u);
    for (InnerParticle* p : first) {
        EXPECT_GE(p->position.x, 80.0f);
        EXPECT_LE(p->position.x, 120.0f);
        EXPECT_GE(p->position.y, 90.0f);
        EXPECT_LE(p->position.y, 110.0f);
        EXPECT_EQ(p->colour, 0x0000FF00u);
        EXPECT_FALSE(p->MainRoutine()); // never ages, never dies
        ASSERT_EQ(p->Routines().size(), 1u);
        EXPECT_NE(dynamic_cast<IPR_Brownian*>(p->Routines().front().get()), nullptr);
    }

    // Shrinking from 5 to 3 removes the newest two; the survivors are the same objects in the same
    // order.
    brown.count.SetValue(3, nullptr);
    brown.FillBrownParticles();
    EXPECT_EQ(Held(brown), std::vector<InnerParticle*>(first.begin(), first.begin() + 3));

    // Growing to 4 keeps the three particles held and adds one. Only the added particle takes its
    // colour from the now empty list.
    brown.count.SetValue(4, nullptr);
    brown.params.colours.colors.SetValue({}, nullptr);
    brown.FillBrownParticles();
    const std::vector<InnerParticle*> grown = Held(brown);
    ASSERT_EQ(grown.size(), 4u);
    EXPECT_EQ(grown[2], first[2]);
    EXPECT_EQ(grown[3]->colour, 0x00FFFFFFu); // an empty list draws white
}

TEST(BrownAnimationTest, CountIsCappedAtOneList)
{
    KXI_BrownAnimation brown;
    // Four billion cannot fit in one list, so the fill stops at kMaxParticles instead of creating
    // them all.
    brown.count.SetValue(4000000000u, nullptr);
    brown.FillBrownParticles();
    EXPECT_EQ(brown.particles.Size(), static_cast<std::size_t>(InnerParticleList::kMaxParticles));
}

TEST(BrownAnimationTest, RestartKeepsTheCountOnEveryTimeline)
{
    for (const int timeline : {KXI_SmartTiming::kContinuous, KXI_SmartTiming::kRandom}) {
        SCOPED_TRACE(timeline);
        KXI_BrownAnimation brown;
        // Both KXI_SmartTiming timelines must leave the count at 7 after a restart.
        brown.timing.SetValue(timeline, nullptr);
        brown.area.area.SetRectangle(100.0f, 100.0f, {50.0f, 50.0f, 0.0f});
        brown.driftScale.SetValue(25, nullptr);
        brown.count.SetValue(7, nullptr);
        // Attaching with no render object still fills the particles up to the count, which the
        // assertion below relies on.
        brown.AttachRenderObject(nullptr);
        ASSERT_EQ(brown.particles.Size(), 7u);
        const math::Vec3 before = brown.particles.Particles().front()->position;
        brown.Restart();
        EXPECT_EQ(brown.particles.Size(), 7u);
        if (timeline == KXI_SmartTiming::kContinuous) {
            // The same particles, wandered for 5 s.
            const math::Vec3 after = brown.particles.Particles().front()->position;
            EXPECT_NE(after.x, before.x);
        }
        // A second restart is checked too, so the refill is shown to happen on every restart and
        // not just the first.
        brown.Restart();
        EXPECT_EQ(brown.particles.Size(), 7u);
    }
}

TEST(BrownAnimationTest, OwnClockAndSpeed)
{
    KXI_BrownAnimation brown;
    brown.area.area.SetRectangle(1000.0f, 1000.0f, {0.0f, 0.0f, 0.0f});
    brown.driftScale.SetValue(25, nullptr);
    brown.count.SetValue(1, nullptr);
    brown.speed.SetValue(0, nullptr); // the base's speed is not used
    brown.FillBrownParticles();
    InnerParticle& p = *brown.particles.Particles().front();
    const auto& routine = dynamic_cast<const IPR_Brownian&>(*p.Routines().front());
    const math::Vec3 velocity = routine.ownVelocity;
    const math::Vec3 start = p.position;
    // The first update only sets the clock. The second, 5 s later, is counted as 0.2 s, so the
    // particle moves by 0.2 x its own velocity at drift scale 1.
    brown.Update(0.0f);
    brown.Update(5.0f); // a gap counts as 0.2 s
    EXPECT_FLOAT_EQ(brown.wanderSpeed.Step(), 0.2f);
    ExpectVec(p.position, start + velocity * 0.2f);
    // A time earlier than the last update gives no step, so the position stays where the 0.2 s
    // step left it.
    brown.Update(4.0f); // back in time: no step
    ExpectVec(p.position, start + velocity * 0.2f);
}

// ---- stored form ------------------------------------------------------------------

wander_writer::BrownFields SampleBrown()
{
    // Stored values are chosen so that each scale has a distinct result: 30 x 0.04 = 1.2, 45 x
    // 0.02 + 0.1 = 1.0 and 15 x 0.02 + 0.02 = 0.32.
    wander_writer::BrownFields fields;
    fields.count = 12;
    fields.driftScale = 30;
    fields.changeRate = 45;
    fields.turnTime = 15;
    // BoxCorners(10, 20, 300, 200): the checks below read x = 300 from corner 3 and y = 20 from
    // corner 0.
    fields.area = wander_writer::BoxCorners(10.0f, 20.0f, 300.0f, 200.0f);
    fields.controller.block.particleSize = 50;
    fields.controller.base.name = u"Wanderers";
    return fields;
}

TEST(BrownAnimationTest, ReadsAndWritesItsRecord)
{
    RegisterParticleEngineClasses();
    DocumentWriter w;
    wander_writer::WriteBrownAnimation(w, SampleBrown());
    MemoryArchive archive(w.Bytes());
    // The read must consume every written byte. Leftover bytes would mean that the reader and the
    // writer disagree on the layout.
    const std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);
    const auto* brown = dynamic_cast<const KXI_BrownAnimation*>(item.get());
    ASSERT_NE(brown, nullptr);
    EXPECT_EQ(brown->count.value, 12u);
    EXPECT_FLOAT_EQ(brown->driftScale.Scaled(), 1.2f);
    EXPECT_FLOAT_EQ(brown->changeRate.Scaled(), 1.0f);
    EXPECT_FLOAT_EQ(brown->turnTime.Scaled(), 0.32f);
    EXPECT_EQ(brown->area.area.corners[3].value.x, 300.0f);
    EXPECT_EQ(brown->area.area.corners[0].value.y, 20.0f);
    EXPECT_EQ(brown->name, u"Wanderers");
    // The wander speed is not among the written fields, and it reads as 1.
    EXPECT_FLOAT_EQ(brown->wanderSpeed.Scaled(), 1.0f);

    RecordingArchive saved;
    brown->Save(saved.Writer());
    // Saving must reproduce the writer's bytes exactly, so the record round-trips.
    EXPECT_EQ(saved.writer.Bytes(), w.Bytes());

    const std::vector<std::uint8_t>& bytes = w.Bytes();
    // The record is cut after all but one byte, at half its length and after 60 bytes. Each short
    // read must throw DS_Error instead of returning a partial object.
    for (const std::size_t keep : {bytes.size() - 1, bytes.size() / 2, std::size_t{60}}) {
        MemoryArchive truncated(std::span(bytes.data(), keep));
        EXPECT_THROW(ReadSceneObject(truncated.Reader()), DS_Error) << keep;
    }
}

// ---- drawing ----------------------------------------------------------------------

class BrownAnimationRenderTest : public picture_scene_test::PictureSceneTest {};

TEST_F(BrownAnimationRenderTest, DrawsSquaresOfThePictureInTheFirstColour)
{
    using namespace picture_scene_test;
    const LinkKey dot{u"pictures\\dot.bmp", 3};
    DocResManagerRecord record;
    // A 4 x 4 white picture, so the square drawn takes its colour from the particle alone.
    record.frames[dot] = {StoredFrame{docres_test::SolidBmp(4, 4, 0xFFFFFF), 0.0f}};
    DocumentWriter resources;
    resources.DocResManager(record);
    MemoryArchive stored(resources.Bytes());
    ReadDocResManagerRecord(stored.Reader(), *manager);
    auto light = MakeStripesLight(PicturePosition::kStretch);

    // One particle standing at canvas (16, 8): a box of one point, no drift.
    wander_writer::BrownFields fields;
    fields.count = 1;
    // Both corners are at (16, 8), so the single particle can only stand there.
    fields.area = wander_writer::BoxCorners(16.0f, 8.0f, 16.0f, 8.0f);
    particle_writer::BlockFields& block = fields.controller.block;
    block.pictures = {{dot.path, dot.id}};
    // A size of 200 against the picture's 4 units gives an 8-unit square centred on (16, 8).
    block.particleSize = 200; // twice the picture's 4 units
    // 0x00FF0000 is blue in COLORREF byte order. Only this first colour is drawn.
    block.colours = {0x00FF0000, 0x000000FF};
    block.flags = 0x2;
    RegisterParticleEngineClasses();
    DocumentWriter w;
    wander_writer::WriteBrownAnimation(w, fields);
    MemoryArchive archive(w.Bytes());
    const std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    auto* description = dynamic_cast<KXI_BrownAnimation*>(item.get());
    ASSERT_NE(description, nullptr);
    std::unique_ptr<KXI_RenderObj> object = description->CreateRenderObject();
    // One animation at time 0 builds the quad before the frame is rendered.
    object->Animate(0.0f);
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(object.release())};
    light->RenderFrame(objects, false);

    // The square spans canvas 12..20 x 4..12; a canvas unit is 2 x 4 pixels.
    const auto pixels = BackBufferPixels();
    struct Probe {
        std::uint32_t x, y, rgb;
    };
    // At 2 x 4 pixels per unit the square covers pixels 24..40 by 16..48. Pixel (32, 32) is its
    // centre, and (26, 20) and (38, 44) lie near two of its corners. Pixels (44, 40) and (20, 40)
    // are canvas x 22 and 10, outside the square.
    for (const Probe& p : {Probe{32, 32, kBlueRgb}, Probe{26, 20, kBlueRgb}, Probe{38, 44, kBlueRgb},
                           Probe{44, 40, kGrey}, Probe{20, 40, kGrey}})
        EXPECT_TRUE(ShowsRgb(At(pixels, p.x, p.y), p.rgb)) << p.x << ", " << p.y << ": " << Hex(At(pixels, p.x, p.y));
}

} // namespace
