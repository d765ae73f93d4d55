// A slide that stays on screen for weeks, played through the player's frame:
// a show of one slide, and a slide that fades in and then stays for good
// (mode 1) ahead of another. Their clocks start at thirty days of slide
// time; each 10 ms frame must still reach every object, the camera and the
// picture scene as a step of 10 ms, and the lake, the text, the leaves, the
// particles and the camera must still move every frame.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "effects/FakeLake2D.h"
#include "objectmodel/DocResRecord.h"
#include "objects/DriftingObjects.h"
#include "objects/TextDescriptions.h"
#include "particles/engine/core/ParticleSystemCtrl.h"
#include "player/WallpaperPlayer.h"
#include "render/timing/TimingSmart.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LightWriter.h"
#include "tests/support/MeshObjectWriter.h"
#include "tests/support/ParticleSampleDocuments.h"
#include "tests/support/ParticleWriter.h"
#include "tests/support/TextObjectWriter.h"

namespace {

// This is 2,592,000 seconds.
constexpr double kThirtyDays = 30.0 * 24.0 * 3600.0;
constexpr double kFrameStep = 0.010;
// Near 2.6 million, a float can only step by 0.25 s. A clock held as a float could not show a 10
// ms step within this tolerance, while a double easily can.
constexpr double kStepTolerance = 1e-6;
const LinkKey kBackground{u"pictures\\lake.bmp", 62};

// The path size, 200 x 150, matches the background picture stored in `Finish`.
picture_scene_writer::LightFields LakeLight()
{
    picture_scene_writer::LightFields light;
    light.backgroundPath = std::u16string(kBackground.path);
    light.backgroundId = kBackground.id;
    // A camera that travels a path of short moves, so it moves every frame.
    light.camera.mode = 2;
    light.camera.pathWidth = 200;
    light.camera.pathHeight = 150;
    light.camera.points = {{1, 60.0f, 50.0f, 0.0f, 2.0f, 110}, {1, 140.0f, 100.0f, 0.0f, 2.0f, 130}};
    return light;
}

// The lake with a scrolling text, tumbling and drifting leaves, and a
// particle field.
void WriteLakeSlide(DocumentWriter& w, int mode)
{
    // `mode` is written as the first field of the slide. `OneSlideShow` passes 0 and
    // `SlideThatStaysAheadOfAnother` passes 1.
    w.Section(u"DS_SlideContainer", 6).Int(mode).Float(0.5f).Float(0.5f).Float(10.0f).Int(0).WideString(u"Lake");
    light_writer::FakeLakeFields lake;
    lake.light = LakeLight();
    light_writer::WriteFakeLake(w, lake);
    // Three objects follow: the text, the leaves and the sparks.
    w.Count(3);

    text_writer::ScrollingTextDescriptionFields text;
    text.period = 5;
    text.directionMode = 0;
    text.text.text = u"Welcome";
    text.text.keyName = u"welcome";
    text.text.stat.centre = {100.0f, 75.0f, 0.0f};
    text.text.stat.width = 80;
    text.text.stat.height = 20;
    text_writer::WriteScrollingTextDescription(w, text);

    mesh_object_writer::DriftingArrayFields leaves;
    leaves.name = u"Leaves";
    leaves.base.name = u"Leaves";
    leaves.count = 3;
    leaves.mesh = ModuleResourceBlob(u"leaf.x");
    leaves.mesh.SetBytes(mesh_object_writer::LeafMeshBytes());
    leaves.size = 40;
    leaves.speed = 50;
    leaves.drift = 50;
    leaves.spin = 100;
    mesh_object_writer::WriteDriftingArray(w, leaves);

    particle_writer::WriteFieldSystem(w, SampleField(u"Sparks", 3));
    w.Count(0);
}

// Must run after all slides are written. It stores the 200 x 150 background under `kBackground`
// and a 4 x 4 white frame under the sample dot key.
std::vector<std::uint8_t> Finish(DocumentWriter& w)
{
    w.AudioFiles({});
    DocResManagerRecord record;
    ModuleResourceBlob picture(kBackground.path);
    picture.SetBytes(bmp_fixture::BmpPicture(200, 150, [](std::uint32_t, std::uint32_t) { return 0x305070u; }));
    record.textureSetRecords[kBackground] = {picture};
    record.frames[{kSampleDotPicture, kSampleDotId}] = {
        StoredFrame{bmp_fixture::BmpPicture(4, 4, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }), 0.0f}};
    w.DocResManager(record);
    return w.Bytes();
}

std::vector<std::uint8_t> OneSlideShow()
{
    DocumentWriter w;
    // The slide count must match the single `WriteLakeSlide` call.
    w.Header().SlideShowBegin(1);
    WriteLakeSlide(w, 0);
    return Finish(w);
}

// The lake slide stays for good once it has faded in; the empty slide after
// it never comes.
std::vector<std::uint8_t> SlideThatStaysAheadOfAnother()
{
    DocumentWriter w;
    w.Header().SlideShowBegin(2);
    WriteLakeSlide(w, 1);
    // The second slide gets mode 0 and a lake but no objects.
    w.Section(u"DS_SlideContainer", 6).Int(0).Float(0.5f).Float(0.5f).Float(1.0f).Int(0).WideString(u"Never");
    light_writer::FakeLakeFields empty;
    empty.light = LakeLight();
    light_writer::WriteFakeLake(w, empty);
    w.Count(0);
    w.Count(0);
    return Finish(w);
}

// Returns the first object whose description is a `T`, or null when none is. The test asserts that
// all lookups succeeded.
template <class T>
T* DescriptionOf(const DS_SlideContainer& slide)
{
    for (const auto& object : slide.Objects())
        if (auto* typed = dynamic_cast<T*>(object->Description()))
            return typed;
    return nullptr;
}

// Same search as `DescriptionOf`, but casting the object itself instead of its description.
template <class T>
T* ObjectOf(const DS_SlideContainer& slide)
{
    for (const auto& object : slide.Objects())
        if (auto* typed = dynamic_cast<T*>(object.get()))
            return typed;
    return nullptr;
}

// One clock of the scene: the time it last took, as it holds it.
struct Clock {
    std::string name;
    std::function<double()> lastTime;
};

// What moves on screen: a fingerprint that changes whenever it moves.
struct Motion {
    std::string name;
    std::function<std::vector<float>()> state;
};

class LongStayClockTest : public player_test::WallpaperFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        docres_test::TestModuleFolder();
        WallpaperFixture::SetUp();
    }

    void Load(const std::vector<std::uint8_t>& bytes)
    {
        // One monitor covering the device size. Monitors, window size and device reset are all set
        // before the scene loads.
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.DeviceReset(*device);
        wallpaper.LoadScene(player_test::DocumentFromBytes(bytes));
        ASSERT_NE(wallpaper.Scene(), nullptr);
    }

    void Frame(double time)
    {
        // Each step moves the scene to `time` and then renders it. A render that doesn't return
        // S_OK stops the test.
        wallpaper.FrameMove(time);
        ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
    }
};

TEST_P(LongStayClockTest, ThirtyDaysIntoTheSlideEveryFrameStepArrivesWhole)
{
    const bool staysAheadOfAnother = GetParam();
    Load(staysAheadOfAnother ? SlideThatStaysAheadOfAnother() : OneSlideShow());
    // The show starts, then the machine comes back thirty days later: every
    // clock of the slide now holds a time thirty days from its start.
    Frame(0.0);
    // A single jump from 0 to thirty days stands in for the machine coming back.
    Frame(kThirtyDays);
    // In both variants the first slide must still be current. With mode 1 it never gives way to
    // the second.
    ASSERT_EQ(wallpaper.Scene()->CurrentIndex(), 0);
    DS_SlideContainer& slide = *wallpaper.Scene()->CurrentSlide();
    auto* lake = dynamic_cast<FakeLake2D*>(slide.PictureScene());
    auto* text = DescriptionOf<DS_ScrollingTextConstructor>(slide);
    auto* leaves = ObjectOf<DS_3D_in_2D_array>(slide);
    auto* sparks = DescriptionOf<KXI_ParticleSystemCtrl>(slide);
    ASSERT_TRUE(lake && text && leaves && sparks);
    // This proves the jump reached the objects' clocks before stepping begins.
    ASSERT_GE(double(slide.Objects().front()->Description()->timing.lastGlobalTime), kThirtyDays);

    std::vector<Clock> clocks = {
        {"camera", [lake] { return double(lake->Camera().lastTime); }},
        {"lake", [lake] { return double(lake->speed.Last()); }},
        {"text", [text] { return double(text->lastAnimationTime); }},
        {"text object clock", [text] { return double(text->lastObjectTime); }},
        {"sparks", [sparks] { return double(sparks->speed.Last()); }},
    };
    // Every object adds three clocks: its object clock, its last global time and its current
    // timeline's last time.
    for (const auto& object : slide.Objects()) {
        const KXI_SmartTiming* timing = &object->Description()->timing;
        clocks.push_back({"object clock", [timing] { return double(timing->objectClock); }});
        clocks.push_back({"timing", [timing] { return double(timing->lastGlobalTime); }});
        clocks.push_back({"timeline", [timing] { return double(timing->CurrentTimeline()->LastTime()); }});
    }
    for (const TransformNode* copy : leaves->Batch().header.Children()) {
        // Each leaf copy's animation is cast without a check, assuming it is a `DS_SreamAnim`.
        const auto* leaf = static_cast<const DS_SreamAnim*>(copy->Animation());
        clocks.push_back({"leaf", [leaf] { return double(leaf->lastTime); }});
    }

    const TransformNode* leaf = leaves->Batch().header.Children().front();
    const std::vector<Motion> motions = {
        {"the lake's ripples turn",
         [lake] {
             const math::Matrix m = lake->BumpMatrix();
             return std::vector<float>{m.m[0][0], m.m[1][0]};
         }},
        {"the text scrolls",
         [text] {
             const std::array<float, 2> shift = text->Shift();
             return std::vector<float>(shift.begin(), shift.end());
         }},
        {"the leaf tumbles",
         [leaf] { return std::vector<float>{leaf->world.m[0][0], leaf->world.m[0][1], leaf->world.m[3][0]}; }},
        {"the sparks fly",
         [sparks] {
             std::vector<float> positions;
             for (const ParticleHandle& particle : sparks->particles.Particles())
                 positions.insert(positions.end(), {particle->position.x, particle->position.y});
             return positions;
         }},
        {"the camera travels",
         [lake] {
             const math::Vec3 centre = lake->Camera().centre;
             return std::vector<float>{centre.x, centre.y};
         }},
    };

    // Baselines are taken right after the thirty-day frame, so the first delta measured is frame
    // 1's own 10 ms.
    std::vector<double> last;
    for (const Clock& clock : clocks)
        last.push_back(clock.lastTime());
    std::vector<std::vector<float>> seen;
    for (const Motion& motion : motions)
        seen.push_back(motion.state());
    for (int frame = 1; frame <= 25; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Frame n lands at thirty days plus n × 0.010 s. Each clock's change from the previous
        // frame must be 0.010 within the tolerance.
        Frame(kThirtyDays + frame * kFrameStep);
        for (std::size_t i = 0; i < clocks.size(); ++i) {
            const double now = clocks[i].lastTime();
            EXPECT_NEAR(now - last[i], kFrameStep, kStepTolerance) << "the step the " << clocks[i].name << " receives";
            last[i] = now;
        }
        for (std::size_t i = 0; i < motions.size(); ++i) {
            std::vector<float> state = motions[i].state();
            // Every fingerprint must differ from the previous frame's, so nothing may stand still
            // even for one frame.
            EXPECT_NE(state, seen[i]) << motions[i].name;
            seen[i] = std::move(state);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LongStays, LongStayClockTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SlideThatStaysAheadOfAnother")
                                               : std::string("ShowOfOneSlide");
                         });

} // namespace
