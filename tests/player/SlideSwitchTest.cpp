// Slide switches on the demo scene, played through the player's own frame:
// entering a slide restores only what that slide draws through, and no
// frame shows the difference from restoring the whole document at every
// switch. The demo plays whole: with the shared module the build packs, and
// with the meadow's clock at a fixed time of day, so that two plays of the
// frames compared are the same whenever they run.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objectmodel/SceneDocument.h"
#include "objects/MeshAnimationControllers.h"
#include "platform/crt/Random.h"
#include "platform/crt/WideString.h"
#include "platform/win/ResourceModule.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/DocResManager.h"
#include "render/resources/RenderTargetPair.h"
#include "render/resources/StoredPictures.h"
#include "render/scene/PictureScene.h"
#include "tests/objects/MeshObjectTestSupport.h"
#include "tests/player/DemoWallpaperFixture.h"
#include "tests/render/QuadTestSupport.h"

namespace {

// Small frames: every slide's objects still draw, at a fraction of the cost.
constexpr std::uint32_t kSwitchFrameWidth = 192, kSwitchFrameHeight = 108;

struct SlideFrame {
    int slide = -1;
    double time = 0.0;
    std::vector<std::uint32_t> pixels;
    // Texture storages the device made from the frame before the slide was
    // entered up to this one, but for the pictures that get their storage
    // again when their slide comes.
    std::uint64_t storagesMade = 0;
};

class SlideSwitchTest : public player_test::DemoWallpaperFixture {
protected:
    SlideSwitchTest() : DemoWallpaperFixture(kSwitchFrameWidth, kSwitchFrameHeight) {}

    std::vector<std::uint32_t> BackBufferPixels()
    {
        return quad_test::ReadSurface(*device, quad_test::BackBuffer(*device).Get());
    }

    std::uint64_t StoragesMadeButPictures() const
    {
        return device->TextureStoragesMade() - device->ContentsStoragesMade();
    }

    // Plays `cycles` rounds of the show, two frames a slide: the switch and
    // the middle of the hold, which is kept.
    // `afterSwitch` runs right after each frame that entered a slide.
    std::vector<SlideFrame> PlayCycles(int cycles, const std::function<void(DS_SlideShow_Light&)>& afterSwitch = {})
    {
        std::vector<SlideFrame> kept;
        DS_SlideShow_Light* show = wallpaper.Scene();
        EXPECT_NE(show, nullptr);
        if (!show)
            return kept;
        const auto& slides = show->Slides();
        double start = 0.0;
        Frame(0.0);
        start = -double(slides.front()->fadeIn.value);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            for (std::size_t i = 0; i < slides.size(); ++i) {
                const DS_SlideContainer& slide = *slides[i];
                const double fadeIn = slide.fadeIn.value, hold = slide.hold.value, fadeOut = slide.fadeOut.value;
                const std::uint64_t storagesBefore = StoragesMadeButPictures();
                if (cycle > 0 || i > 0) {
                    Frame(start + 0.001);
                    EXPECT_EQ(show->CurrentIndex(), int(i));
                    if (afterSwitch)
                        afterSwitch(*show);
                    start += 0.001;
                }
                const double middle = start + fadeIn + hold / 2.0;
                Frame(middle);
                kept.push_back({int(i), middle, BackBufferPixels(), StoragesMadeButPictures() - storagesBefore});
                start += fadeIn + hold + fadeOut;
            }
        }
        return kept;
    }

    // The meadow's clock hands otherwise move between two plays.
    const mesh_object_test::FixedClockTime tenPastTen{crt::LocalTimeOfDay{10, 10, 30}};
    const ClockTimeSourceScope fixedClock{tenPastTen};
};

// Two rounds of every demo slide, played twice: once as the player plays
// now (entering a slide restores what it draws through, render targets get
// their storage when first drawn, from the pool where it can), once with
// the whole document restored at every switch and every target made fresh.
// A third play keeps every picture resident from the first frame.
// The frames are the same, byte for byte; and once every slide has been
// shown, a switch makes no texture storage but for the pictures that follow
// the slide on screen: no render target, no other texture.
TEST_F(SlideSwitchTest, SwitchesDrawAsAWholeResetWithFreshTargetsAndMakeNoTextures)
{
    StartDemo();
    const std::vector<SlideFrame> pooled = PlayCycles(2);
    wallpaper.StopScene();

    device->SetRenderTargetPooling(false);
    StartDemo();
    // The resource manager's whole reset, as every switch ran it before.
    const std::vector<SlideFrame> whole = PlayCycles(2, [](DS_SlideShow_Light&) {
        ASSERT_NE(CurrentDocResManager(), nullptr);
        CurrentDocResManager()->OnResetDevice();
    });
    device->SetRenderTargetPooling(true);
    wallpaper.StopScene();

    // Every picture resident from the first frame, as when a document's
    // pictures were all loaded with it.
    StoredPictures::KeepEveryPictureResidentForTesting(true);
    StartDemo();
    const std::vector<SlideFrame> resident = PlayCycles(2);
    StoredPictures::KeepEveryPictureResidentForTesting(false);

    ASSERT_EQ(pooled.size(), whole.size());
    ASSERT_EQ(pooled.size(), resident.size());
    ASSERT_GT(pooled.size(), 2u);
    const std::size_t slides = pooled.size() / 2;
    for (std::size_t i = 0; i < pooled.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(pooled[i].slide) + " at " + std::to_string(pooled[i].time) + " s");
        EXPECT_TRUE(pooled[i].pixels == whole[i].pixels);
        EXPECT_TRUE(pooled[i].pixels == resident[i].pixels) << "pictures following the slide draw as all resident";
        if (i >= slides) {
            EXPECT_EQ(pooled[i].storagesMade, 0u);
        }
    }
    EXPECT_GT(whole.back().storagesMade, 0u) << "fresh targets make storage at every switch";
}

// While a slide holds, the gaps between frames make the render targets the
// next slide draws through, its picture scene's pair and its objects'
// targets, the storage of one target a gap: the entered slide's first frame
// finds them all made (the switch keeps the pair made ahead), and no gap
// makes more than one.
TEST_F(SlideSwitchTest, TheHoldBeforeASwitchMakesTheNextSlidesRenderTargetsOneAGap)
{
    StartDemo();
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    DS_DocResManager* manager = CurrentDocResManager();
    ASSERT_NE(manager, nullptr);
    const auto& slides = show->Slides();
    // More gaps than any demo slide has render targets.
    constexpr int kHoldFrames = 40;
    std::uint64_t madeAhead = 0;
    int pairsAhead = 0;
    Frame(0.0);
    double start = -double(slides.front()->fadeIn.value);
    for (std::size_t i = 0; i + 1 < slides.size(); ++i) {
        const DS_SlideContainer& slide = *slides[i];
        const double end = start + slide.fadeIn.value + slide.hold.value + slide.fadeOut.value;
        SCOPED_TRACE("hold of slide " + std::to_string(i));
        const DS_SlideContainer* next = slides[i + 1].get();
        for (int frame = 0; frame < kHoldFrames; ++frame) {
            wallpaper.FrameMove(end - 0.5 + 0.01 * frame);
            ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
            device->Present();
            const std::uint64_t before = StoragesMadeButPictures();
            wallpaper.BetweenFrames(*device);
            const std::uint64_t made = StoragesMadeButPictures() - before;
            EXPECT_LE(made, 1u);
            madeAhead += made;
        }
        EXPECT_TRUE(manager->Losables().RenderTargetsWithoutStorageOf(next).empty());
        DS_2D_Light* light = next->PictureScene();
        ASSERT_NE(light, nullptr);
        const bool drawsThroughPair = light->CountRenderTargetPasses(next->Objects()) > 0;
        gfx::Texture* const pairTexture = light->Pair().TextureAt(0);
        if (drawsThroughPair) {
            ++pairsAhead;
            ASSERT_NE(pairTexture, nullptr);
            EXPECT_TRUE(pairTexture->HasStorage());
            EXPECT_TRUE(light->Pair().TextureAt(1)->HasStorage());
        }
        start = end + 0.001;
        Frame(start);
        ASSERT_EQ(show->CurrentIndex(), int(i + 1));
        if (drawsThroughPair) {
            EXPECT_EQ(light->Pair().TextureAt(0), pairTexture) << "the switch keeps the pair made ahead";
        }
    }
    EXPECT_GT(madeAhead, 0u) << "the demo's slides draw into render targets of their own";
    EXPECT_GT(pairsAhead, 0) << "demo slides draw through their picture scene's pair";
}

} // namespace
