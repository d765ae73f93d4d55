// The scene's clocks over a long run, played through the player's frame:
// a slide shown again keeps the random motion of its butterflies and
// drifting leaves, and a player whose clock reads 30 days hands the scene
// frame steps as fine as the timer's, while the lake, a scrolling text and
// tumbling leaves still move every frame. A slide that stays on screen for
// weeks (a show of one slide, or a slide that fades in and stays ahead of
// another) still hands every object, its camera and its picture scene each
// frame's step whole, thirty days into the slide, and sprites whose own
// clocks have run for a month move as they did on the slide's first day.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/FakeLake2D.h"
#include "objectmodel/DocResRecord.h"
#include "objects/DriftingObjects.h"
#include "objects/MeshAnimationControllers.h"
#include "objects/MeshObjectCtrl.h"
#include "objects/TextDescriptions.h"
#include "particles/engine/core/ParticleSystemCtrl.h"
#include "particles/systems/ParticleGeomArray.h"
#include "particles/systems/ParticleSystemCtrl.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Random.h"
#include "player/WallpaperPlayer.h"
#include "render/timing/TimingSmart.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LightWriter.h"
#include "tests/support/MeshObjectWriter.h"
#include "tests/support/ParticleSampleDocuments.h"
#include "tests/support/ParticleWriter.h"
#include "tests/support/EffectObjectSampleDocuments.h"
#include "tests/support/SpriteObjectSampleDocuments.h"
#include "tests/support/TextObjectWriter.h"

namespace {

constexpr double kThirtyDays = 30.0 * 24.0 * 3600.0;
// The shortest frame period the settings offer.
constexpr double kFrameStep = 0.010;
// How far a step may be from the frame step as a clock receives it.
constexpr double kStepTolerance = 1e-6;
const LinkKey kBackground{u"pictures\\meadow.bmp", 61};

template <class T>
std::vector<T*> ObjectsOfType(const DS_SlideContainer& slide)
{
    std::vector<T*> found;
    for (const auto& object : slide.Objects())
        if (auto* typed = dynamic_cast<T*>(object.get()))
            found.push_back(typed);
    return found;
}

template <class T>
T* DescriptionOf(const DS_SlideContainer& slide)
{
    for (const auto& object : slide.Objects())
        if (auto* typed = dynamic_cast<T*>(object->Description()))
            return typed;
    return nullptr;
}

// Leaves that stream, wander and change their wandering often.
mesh_object_writer::DriftingArrayFields WanderingLeaves()
{
    mesh_object_writer::DriftingArrayFields leaves;
    leaves.name = u"Leaves";
    leaves.base.name = u"Leaves";
    leaves.count = 3;
    leaves.mesh = ModuleResourceBlob(u"leaf.x");
    leaves.mesh.SetBytes(mesh_object_writer::LeafMeshBytes());
    leaves.size = 40;
    leaves.speed = 50;
    leaves.drift = 50;
    leaves.driftChange = 100;
    leaves.spin = 100;
    return leaves;
}

mesh_object_writer::ButterflyFields Butterflies()
{
    mesh_object_writer::ButterflyFields butterflies;
    butterflies.object.count = 2;
    butterflies.object.size = 40;
    butterflies.object.view.base.name = u"Butterflies";
    return butterflies;
}

text_writer::ScrollingTextDescriptionFields ScrollingText()
{
    text_writer::ScrollingTextDescriptionFields text;
    text.period = 5;
    text.directionMode = 0;
    text.text.text = u"Welcome";
    text.text.keyName = u"welcome";
    text.text.stat.centre = {100.0f, 75.0f, 0.0f};
    text.text.stat.width = 80;
    text.text.stat.height = 20;
    return text;
}

void WriteSlideHeader(DocumentWriter& w, float fadeIn, float hold, float fadeOut, const std::u16string& name)
{
    w.Section(u"DS_SlideContainer", 6).Int(0).Float(fadeIn).Float(fadeOut).Float(hold).Int(0).WideString(name);
}

picture_scene_writer::LightFields PictureLight()
{
    picture_scene_writer::LightFields light;
    light.backgroundPath = std::u16string(kBackground.path);
    light.backgroundId = kBackground.id;
    return light;
}

std::vector<std::uint8_t> Finish(DocumentWriter& w)
{
    w.AudioFiles({});
    DocResManagerRecord record;
    ModuleResourceBlob picture(kBackground.path);
    picture.SetBytes(bmp_fixture::BmpPicture(200, 150, [](std::uint32_t, std::uint32_t) { return 0x305030u; }));
    record.textureSetRecords[kBackground] = {picture};
    record.frames[{kSampleDotPicture, kSampleDotId}] = {
        StoredFrame{bmp_fixture::BmpPicture(4, 4, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }), 0.0f}};
    w.DocResManager(record);
    return w.Bytes();
}

// "Meadow" (5 s: butterflies and wandering leaves) and "Night" (2 s,
// empty), shown in turn.
std::vector<std::uint8_t> MeadowAndNight()
{
    DocumentWriter w;
    w.Header().SlideShowBegin(2);
    WriteSlideHeader(w, 0.5f, 4.0f, 0.5f, u"Meadow");
    picture_scene_writer::WriteLightRecord(w, PictureLight());
    w.Count(2);
    mesh_object_writer::WriteButterfly(w, Butterflies());
    mesh_object_writer::WriteDriftingArray(w, WanderingLeaves());
    w.Count(0);
    WriteSlideHeader(w, 0.5f, 1.0f, 0.5f, u"Night");
    picture_scene_writer::WriteLightRecord(w, PictureLight());
    w.Count(0);
    w.Count(0);
    return Finish(w);
}

// One slide over a lake with a scrolling text and leaves that only tumble.
std::vector<std::uint8_t> LakeWithTextAndLeaves()
{
    DocumentWriter w;
    w.Header().SlideShowBegin(1);
    WriteSlideHeader(w, 0.5f, 10.0f, 0.5f, u"Lake");
    light_writer::FakeLakeFields lake;
    lake.light = PictureLight();
    light_writer::WriteFakeLake(w, lake);
    w.Count(2);
    text_writer::WriteScrollingTextDescription(w, ScrollingText());
    mesh_object_writer::DriftingArrayFields leaves = WanderingLeaves();
    leaves.speed = 0;
    leaves.drift = 0;
    mesh_object_writer::WriteDriftingArray(w, leaves);
    w.Count(0);
    return Finish(w);
}

class SceneClockTest : public player_test::WallpaperFixture {
protected:
    void SetUp() override
    {
        docres_test::TestModuleFolder();
        WallpaperFixture::SetUp();
    }

    void Load(const std::vector<std::uint8_t>& bytes)
    {
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.DeviceReset(*device);
        wallpaper.LoadScene(player_test::DocumentFromBytes(bytes));
        ASSERT_NE(wallpaper.Scene(), nullptr);
    }

    // One frame of the player at `time`.
    void Frame(double time)
    {
        wallpaper.FrameMove(time);
        ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
    }

    DS_SlideContainer& CurrentSlide() const { return *wallpaper.Scene()->CurrentSlide(); }
};

// The random choices one showing of "Meadow" made.
struct RandomMotion {
    int retargets = 0;
    int driftChanges = 0;
};

TEST_F(SceneClockTest, ASlideShownAgainKeepsItsRandomMotion)
{
    Load(MeadowAndNight());
    // 0: the first showing, 1: "Night", 2: the second showing of "Meadow".
    RandomMotion showings[2];
    std::vector<float> retargetTimes, driftTimes;
    int showing = 0;
    int previousIndex = 0;
    for (double time = 0.0; showing < 3; time += 0.030) {
        Frame(time);
        const int index = wallpaper.Scene()->CurrentIndex();
        if (index != previousIndex) {
            ++showing;
            previousIndex = index;
            retargetTimes.clear();
            driftTimes.clear();
        }
        if (index != 0 || showing > 2)
            continue;
        // Every change of a controller's last retarget or drift-change time
        // is one random choice.
        std::size_t b = 0;
        for (DS_3DObjArray* array : ObjectsOfType<DS_3DObjArray>(CurrentSlide()))
            for (const MeshObjectTree& tree : array->Trees()) {
                const float last = static_cast<AC_Butterfly*>(tree.root->Animation())->lastRetargetTime;
                if (b == retargetTimes.size())
                    retargetTimes.push_back(last);
                showings[showing / 2].retargets += last != retargetTimes[b] ? 1 : 0;
                retargetTimes[b++] = last;
            }
        std::size_t l = 0;
        for (DS_3D_in_2D_array* leaves : ObjectsOfType<DS_3D_in_2D_array>(CurrentSlide()))
            for (const TransformNode* copy : leaves->Batch().header.Children()) {
                const float last = static_cast<const DS_SreamAnim*>(copy->Animation())->lastDriftChangeTime;
                if (l == driftTimes.size())
                    driftTimes.push_back(last);
                showings[showing / 2].driftChanges += last != driftTimes[l] ? 1 : 0;
                driftTimes[l++] = last;
            }
    }
    // Retargets come every quarter second of the animation clock (unless a
    // change of flight mode is pending), drift changes about every 0.2 s.
    EXPECT_GT(showings[0].retargets, 10);
    EXPECT_GT(showings[0].driftChanges, 20);
    EXPECT_GT(showings[1].retargets, showings[0].retargets / 2) << "retargets in the second showing";
    EXPECT_GT(showings[1].driftChanges, showings[0].driftChanges / 2) << "drift changes in the second showing";
}

// Thirty days of running, in a few large steps: each clock is stepped
// through its own code with its rate raised, so that it holds what weeks
// of frames leave in it.
void AgeByThirtyDays(FakeLake2D& lake, float lakeTime, DS_ScrollingTextConstructor& text, DS_3D_in_2D_array& leaves)
{
    constexpr float kMaxStep = 0.2f;
    constexpr int kSteps = 100;
    const float factor = float(kThirtyDays) / (kSteps * kMaxStep);

    const std::uint32_t lakeSpeed = lake.speed.value;
    lake.speed.QuietSet(std::uint32_t(float(lakeSpeed) * factor));
    for (int i = kSteps; i >= 0; --i)
        lake.UpdateCamera(lakeTime - float(i) * kMaxStep);
    lake.speed.QuietSet(lakeSpeed);

    for (int i = 0; i < kSteps; ++i)
        text.StepScroll(false, float(kThirtyDays / kSteps));

    StreamAnimParams& params = leaves.Description().params;
    const std::uint32_t spin = params.spin.value;
    params.spin.value = std::uint32_t(float(spin) * factor);
    const float time = g_SceneTime3D;
    for (TransformNode* copy : leaves.Batch().header.Children()) {
        auto& leaf = static_cast<DS_LeafFallAnim&>(*copy->Animation());
        for (int i = kSteps; i >= 0; --i) {
            g_SceneTime3D = time - float(i) * kMaxStep;
            leaf.Apply(*copy);
        }
    }
    params.spin.value = spin;
}

TEST_F(SceneClockTest, AfterThirtyDaysFrameStepsStayFineAndEverythingStillMoves)
{
    Load(LakeWithTextAndLeaves());
    Frame(kThirtyDays);
    DS_SlideContainer& slide = CurrentSlide();
    auto* lake = dynamic_cast<FakeLake2D*>(slide.PictureScene());
    auto* text = DescriptionOf<DS_ScrollingTextConstructor>(slide);
    const std::vector<DS_3D_in_2D_array*> leafArrays = ObjectsOfType<DS_3D_in_2D_array>(slide);
    ASSERT_TRUE(lake && text && leafArrays.size() == 1);
    DS_3D_in_2D_array& leaves = *leafArrays.front();
    const TransformNode& leaf = *leaves.Batch().header.Children().front();
    const KXI_SmartTiming& timing = slide.Objects().front()->Description()->timing;
    AgeByThirtyDays(*lake, timing.lastGlobalTime, *text, leaves);

    float sceneTime = timing.lastGlobalTime;
    math::Matrix bump = lake->BumpMatrix();
    std::array<float, 2> shift = text->Shift();
    math::Matrix leafWorld = leaf.world;
    for (int frame = 1; frame <= 50; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Frame(kThirtyDays + frame * kFrameStep);
        EXPECT_NEAR(timing.lastGlobalTime - sceneTime, kFrameStep, 1e-4) << "the step the scene receives";
        sceneTime = timing.lastGlobalTime;
        EXPECT_NE(lake->BumpMatrix(), bump) << "the lake's ripples turn";
        EXPECT_NE(text->Shift(), shift) << "the text scrolls";
        EXPECT_NE(leaf.world, leafWorld) << "the leaf tumbles";
        bump = lake->BumpMatrix();
        shift = text->Shift();
        leafWorld = leaf.world;
    }
}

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
    w.Section(u"DS_SlideContainer", 6).Int(mode).Float(0.5f).Float(0.5f).Float(10.0f).Int(0).WideString(u"Lake");
    light_writer::FakeLakeFields lake;
    lake.light = LakeLight();
    light_writer::WriteFakeLake(w, lake);
    w.Count(3);

    text_writer::WriteScrollingTextDescription(w, ScrollingText());
    mesh_object_writer::WriteDriftingArray(w, WanderingLeaves());
    particle_writer::WriteFieldSystem(w, SampleField(u"Sparks", 3));
    w.Count(0);
}

std::vector<std::uint8_t> OneSlideShow()
{
    DocumentWriter w;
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
    w.Section(u"DS_SlideContainer", 6).Int(0).Float(0.5f).Float(0.5f).Float(1.0f).Int(0).WideString(u"Never");
    light_writer::FakeLakeFields empty;
    empty.light = LakeLight();
    light_writer::WriteFakeLake(w, empty);
    w.Count(0);
    w.Count(0);
    return Finish(w);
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

class LongStayTest : public SceneClockTest, public testing::WithParamInterface<bool> {};

TEST_P(LongStayTest, ThirtyDaysIntoTheSlideEveryFrameStepArrivesWhole)
{
    const bool staysAheadOfAnother = GetParam();
    Load(staysAheadOfAnother ? SlideThatStaysAheadOfAnother() : OneSlideShow());
    // The show starts, then the machine comes back thirty days later: every
    // clock of the slide now holds a time thirty days from its start.
    Frame(0.0);
    Frame(kThirtyDays);
    ASSERT_EQ(wallpaper.Scene()->CurrentIndex(), 0);
    DS_SlideContainer& slide = *wallpaper.Scene()->CurrentSlide();
    auto* lake = dynamic_cast<FakeLake2D*>(slide.PictureScene());
    auto* text = DescriptionOf<DS_ScrollingTextConstructor>(slide);
    const std::vector<DS_3D_in_2D_array*> leafArrays = ObjectsOfType<DS_3D_in_2D_array>(slide);
    auto* sparks = DescriptionOf<KXI_ParticleSystemCtrl>(slide);
    ASSERT_TRUE(lake && text && sparks && leafArrays.size() == 1);
    DS_3D_in_2D_array* leaves = leafArrays.front();
    ASSERT_GE(double(slide.Objects().front()->Description()->timing.lastGlobalTime), kThirtyDays);

    std::vector<Clock> clocks = {
        {"camera", [lake] { return double(lake->Camera().lastTime); }},
        {"lake", [lake] { return double(lake->speed.Last()); }},
        {"text", [text] { return double(text->lastAnimationTime); }},
        {"text object clock", [text] { return double(text->lastObjectTime); }},
        {"sparks", [sparks] { return double(sparks->speed.Last()); }},
    };
    for (const auto& object : slide.Objects()) {
        const KXI_SmartTiming* timing = &object->Description()->timing;
        clocks.push_back({"object clock", [timing] { return double(timing->objectClock); }});
        clocks.push_back({"timing", [timing] { return double(timing->lastGlobalTime); }});
        clocks.push_back({"timeline", [timing] { return double(timing->CurrentTimeline()->LastTime()); }});
    }
    for (const TransformNode* copy : leaves->Batch().header.Children()) {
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

    std::vector<double> last;
    for (const Clock& clock : clocks)
        last.push_back(clock.lastTime());
    std::vector<std::vector<float>> seen;
    for (const Motion& motion : motions)
        seen.push_back(motion.state());
    for (int frame = 1; frame <= 25; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Frame(kThirtyDays + frame * kFrameStep);
        for (std::size_t i = 0; i < clocks.size(); ++i) {
            const double now = clocks[i].lastTime();
            EXPECT_NEAR(now - last[i], kFrameStep, kStepTolerance) << "the step the " << clocks[i].name << " receives";
            last[i] = now;
        }
        for (std::size_t i = 0; i < motions.size(); ++i) {
            std::vector<float> state = motions[i].state();
            EXPECT_NE(state, seen[i]) << motions[i].name;
            seen[i] = std::move(state);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LongStays, LongStayTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SlideThatStaysAheadOfAnother")
                                               : std::string("ShowOfOneSlide");
                         });

// One slide of the sprite objects of every family (as the latest version
// stores them) and the glowing discharge, with the names they are told
// apart by.
struct SpriteObjectsSlide {
    std::vector<std::string> names;
    std::vector<std::uint8_t> bytes;
};

SpriteObjectsSlide EverySpriteFamily()
{
    SpriteObjectsSlide slide;
    std::vector<std::vector<std::uint8_t>> objects;
    for (SpriteObjectRecord& record : SpriteObjectRecords()) {
        if (!record.latestVersion)
            continue;
        slide.names.push_back(record.label);
        objects.push_back(std::move(record.bytes));
    }
    for (EffectObjectRecord& record : EffectObjectRecords()) {
        if (record.label != "discharge")
            continue;
        slide.names.push_back("glowing discharge");
        objects.push_back(std::move(record.bytes));
    }
    slide.bytes = ParticleSlideDocument(objects.size(), [&objects](DocumentWriter& w) {
        for (const std::vector<std::uint8_t>& bytes : objects)
            w.Raw(bytes);
    });
    return slide;
}

// Where an array's sprites stand and how they look.
std::vector<float> SpriteState(const ParticleGeomArray& array)
{
    std::vector<float> state;
    for (const auto& sprite : array.Sprites())
        state.insert(state.end(), {sprite->position.x, sprite->position.y, sprite->axisX.x, sprite->axisX.y,
                                   sprite->axisY.x, sprite->axisY.y, sprite->alpha, sprite->halfWidth,
                                   sprite->halfHeight});
    return state;
}

class SpriteClockTest : public SceneClockTest {
protected:
    // Plays the slide until it has faded in, puts every sprite object's
    // animation and object clocks `age` seconds on (what that long on
    // screen leaves them at), then plays frames at the shortest frame
    // period: for each object in slide order, the frames in which its
    // sprites moved.
    std::vector<int> FramesWithMotion(const std::vector<std::uint8_t>& bytes, double age)
    {
        crt::srand(1);
        Load(bytes);
        double time = 0.0;
        for (; time < 2.0; time += 0.05)
            Frame(time);
        std::vector<ParticleGeomArray*> arrays;
        for (const auto& object : CurrentSlide().Objects()) {
            auto* array = dynamic_cast<ParticleGeomArray*>(object.get());
            EXPECT_NE(array, nullptr);
            if (!array)
                return {};
            array->Controller().animationClock += age;
            array->Controller().objectClock += age;
            arrays.push_back(array);
        }
        std::vector<std::vector<float>> seen;
        for (const ParticleGeomArray* array : arrays)
            seen.push_back(SpriteState(*array));
        std::vector<int> moved(arrays.size(), 0);
        for (int frame = 1; frame <= kFrames; ++frame) {
            Frame(time + frame * kFrameStep);
            for (std::size_t i = 0; i < arrays.size(); ++i) {
                std::vector<float> state = SpriteState(*arrays[i]);
                moved[i] += state != seen[i] ? 1 : 0;
                seen[i] = std::move(state);
            }
        }
        return moved;
    }

    static constexpr int kFrames = 25;
};

TEST_F(SpriteClockTest, SpritesMoveAMonthIntoTheirClocksAsOnTheFirstDay)
{
    const SpriteObjectsSlide slide = EverySpriteFamily();
    const std::vector<int> firstDay = FramesWithMotion(slide.bytes, 0.0);
    const std::vector<int> aMonthOn = FramesWithMotion(slide.bytes, kThirtyDays);
    ASSERT_EQ(firstDay.size(), slide.names.size());
    ASSERT_EQ(aMonthOn.size(), slide.names.size());
    for (std::size_t i = 0; i < slide.names.size(); ++i) {
        SCOPED_TRACE(slide.names[i]);
        // What moved every frame on the first day still does; what moved
        // now and then still moves.
        if (firstDay[i] == kFrames) {
            EXPECT_EQ(aMonthOn[i], kFrames);
        } else if (firstDay[i] > 0) {
            EXPECT_GT(aMonthOn[i], 0);
        }
    }
}

} // namespace
