// Photo shows: documents of slides that each show one stored picture, played
// through the player's own frame. Only the pictures of the slide on screen
// and the next are resident at once, and the picture budget holds for them:
// a show of more pictures than the budget holds in all plays, a slide whose
// own pictures exceed it is refused by name. A picture damaged past its
// header shows as a picture that cannot be made, and the show goes on.
// Frames are those of a play with every picture resident.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objectmodel/DocumentError.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/DocResManager.h"
#include "render/resources/PictureBudget.h"
#include "render/resources/StoredPictures.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/ImageEffectWriter.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PhotoShowWriter.h"
#include "tests/support/PngWriter.h"

namespace {

constexpr float kFade = 0.5f, kHold = 1.0f;
constexpr double kSlideSeconds = kFade + kHold + kFade;

// A picture of its own for slide `i`: bands whose colours differ per slide.
std::vector<std::uint8_t> Photo(std::size_t i, std::uint32_t width = 96, std::uint32_t height = 64)
{
    return bmp_fixture::BmpPicture(width, height, [i](std::uint32_t x, std::uint32_t y) {
        return ((x / 8 + y / 8 + std::uint32_t(i)) % 3 == 0) ? 0x203040u + 0x300000u * std::uint32_t(i % 4)
                                                             : 0xC08040u + 0x000C00u * std::uint32_t(i % 8);
    });
}

std::vector<std::uint8_t> PhotoShow(const std::vector<std::vector<std::uint8_t>>& photos)
{
    return photo_show_writer::PhotoShow(photos, {kFade, kHold, kFade});
}

struct ShownSlide {
    int slide = -1;
    std::vector<std::uint32_t> pixels;
};

class PhotoShowTest : public player_test::WallpaperFixture {
protected:
    void TearDown() override
    {
        StoredPictures::KeepEveryPictureResidentForTesting(false);
        SetDocumentPictureBudgetForTesting(0);
        WallpaperFixture::TearDown();
    }

    void Start(std::vector<std::uint8_t> document)
    {
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.DeviceReset(*device);
        wallpaper.LoadScene(player_test::DocumentFromBytes(std::move(document)));
    }

    void Frame(double time)
    {
        wallpaper.FrameMove(time);
        ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
        device->Present();
        wallpaper.BetweenFrames(*device);
    }

    std::vector<std::uint32_t> Pixels()
    {
        std::vector<std::uint32_t> pixels;
        gfx::Surface* raw = nullptr;
        EXPECT_EQ(device->GetBackBuffer(&raw), gfx::kOk);
        const auto backBuffer = gfx::Ref<gfx::Surface>::Adopt(raw);
        EXPECT_EQ(device->ReadPixels(backBuffer.Get(), &pixels), gfx::kOk);
        for (std::uint32_t& pixel : pixels)
            pixel &= 0xFFFFFFu;
        return pixels;
    }

    // `cycles` rounds of the show, a frame at the switch and one in the
    // middle of each hold, which is kept; `eachFrame` runs after every frame.
    std::vector<ShownSlide> PlayRounds(int cycles, const std::function<void()>& eachFrame = [] {})
    {
        std::vector<ShownSlide> shown;
        const DS_SlideShow_Light* show = wallpaper.Scene();
        EXPECT_NE(show, nullptr);
        if (!show)
            return shown;
        const std::size_t slides = show->Slides().size();
        Frame(0.0);
        eachFrame();
        double start = -kFade;
        for (int cycle = 0; cycle < cycles; ++cycle)
            for (std::size_t i = 0; i < slides; ++i) {
                if (cycle > 0 || i > 0) {
                    Frame(start + 0.001);
                    eachFrame();
                    start += 0.001;
                }
                Frame(start + kFade + kHold / 2.0);
                eachFrame();
                shown.push_back({show->CurrentIndex(), Pixels()});
                start += kSlideSeconds;
            }
        return shown;
    }

    std::uint64_t ResidentBytes() { return CurrentDocResManager()->Pictures().ResidentBytes(); }
};

// Eight slides of one picture each, with a budget that holds two pictures
// and a half: the document's pictures take four times that in all, yet it
// reads and plays, holding at most the slide on screen's and the next's.
// A slide whose own pictures take more than the budget refuses the
// document by its number and name, before any picture is made.
TEST_F(PhotoShowTest, TheBudgetHoldsForThePicturesOnScreenAndNext)
{
    std::vector<std::vector<std::uint8_t>> photos;
    for (std::size_t i = 0; i < 8; ++i)
        photos.push_back(Photo(i));
    const std::uint64_t onePicture = StoredPictureTextureBytes(photos[0]);
    ASSERT_GT(onePicture, 0u);
    const std::uint64_t budget = onePicture * 5 / 2;
    SetDocumentPictureBudgetForTesting(budget);

    Start(PhotoShow(photos));
    ASSERT_NE(wallpaper.Scene(), nullptr);
    std::uint64_t mostResident = 0;
    const std::vector<ShownSlide> shown = PlayRounds(2, [&] { mostResident = std::max(mostResident, ResidentBytes()); });
    ASSERT_EQ(shown.size(), 16u);
    EXPECT_LE(mostResident, budget);
    EXPECT_EQ(mostResident, 2 * onePicture) << "the next slide's picture is loaded ahead";
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].slide, int(i % 8));
    EXPECT_TRUE(shown[0].pixels != shown[1].pixels) << "each slide shows its own picture";
    EXPECT_TRUE(shown[1].pixels == shown[9].pixels) << "and shows it again in the next round";
    wallpaper.StopScene();

    // Slide 3's picture alone is four times the others.
    photos[2] = Photo(2, 192, 128);
    const std::uint64_t storagesBefore = device->TextureStoragesMade();
    try {
        Start(PhotoShow(photos));
        ADD_FAILURE() << "a slide over the budget was shown";
    } catch (const DS_Error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("slide 3 (\"photo 3\")"), std::string::npos) << what;
        EXPECT_NE(what.find("more than the " + PictureBudgetText(budget)), std::string::npos) << what;
    }
    EXPECT_EQ(wallpaper.Scene(), nullptr);
    EXPECT_EQ(device->TextureStoragesMade(), storagesBefore) << "a picture was made for a refused document";
}

// Slide 3's picture is damaged after its header: slide 3 comes as it would
// were its picture missing, the same in both rounds, the failure is logged once, and the
// slides after it show their pictures as in a show without the damage.
TEST_F(PhotoShowTest, APictureDamagedAfterItsHeaderIsLoggedOnceAndTheShowGoesOn)
{
    std::vector<std::vector<std::uint8_t>> photos;
    for (std::size_t i = 0; i < 5; ++i)
        photos.push_back(Photo(i));
    Start(PhotoShow(photos));
    const std::vector<ShownSlide> whole = PlayRounds(1);
    wallpaper.StopScene();

    std::vector<std::vector<std::uint8_t>> withoutThird = photos;
    withoutThird[2].clear();
    Start(PhotoShow(withoutThird));
    const std::vector<ShownSlide> absent = PlayRounds(1);
    wallpaper.StopScene();

    photos[2] = png_writer::WritePng({"rgb", 2, 8, false, false}, 96, 64);
    photos[2].resize(photos[2].size() * 2 / 3);
    testing::internal::CaptureStderr();
    Start(PhotoShow(photos));
    const std::vector<ShownSlide> damaged = PlayRounds(2);
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_EQ(whole.size(), 5u);
    ASSERT_EQ(damaged.size(), 10u);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(i % 5 + 1) + ", round " + std::to_string(i / 5 + 1));
        EXPECT_EQ(damaged[i].slide, int(i % 5));
        EXPECT_EQ(damaged[i].pixels == whole[i % 5].pixels, i % 5 != 2);
    }
    EXPECT_TRUE(damaged[2].pixels == damaged[7].pixels);
    ASSERT_EQ(absent.size(), 5u);
    EXPECT_TRUE(damaged[2].pixels == absent[2].pixels) << "slide 3 draws as over a missing picture";
    const std::string logged = "a stored picture cannot be shown";
    const std::size_t first = log.find(logged);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(logged, first + 1), std::string::npos) << "logged more than once:\n" << log;
}

// Slide 2 stores its JPEG under the link that slide 1's background copy
// names for its effect. Taking the effect gives the link's record the
// module's effect bytes while slide 2's picture waits for its slide: the
// picture keeps its own bytes and slide 2 shows it as it does under a link
// of its own.
TEST_F(PhotoShowTest, APictureSharingItsLinkWithAnEffectKeepsItsBytes)
{
    const auto jpeg = jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, 96, 64, [](std::uint32_t x, std::uint32_t y) {
        return (x / 16 + y / 16) % 2 ? 0x30A050u : 0xE0C020u;
    });
    const LinkKey effectLink{u"common_res.dll", 75};
    const auto show = [&](const LinkKey& pictureLink) {
        photo_show_writer::PhotoSlide first{Photo(0), {u"photos\\photo1.bmp", 1}, u"photo1.bmp", 1, {}};
        first.writeObjects = [&](DocumentWriter& w, DocResManagerRecord&) {
            image_effect_writer::BackgroundCopyFields copy;
            copy.rectangle = {2, 14, 2, 10, 6, 3};
            copy.fx.effectLink = {effectLink.path, effectLink.id};
            image_effect_writer::WriteBackgroundCopy(w, copy);
        };
        const photo_show_writer::PhotoSlide second{jpeg, pictureLink, u"photo2.jpg", 0, {}};
        return photo_show_writer::PhotoShow({first, second}, {kFade, kHold, kFade});
    };

    Start(show({u"photos\\photo2.jpg", 2}));
    const std::vector<ShownSlide> ownLink = PlayRounds(1);
    wallpaper.StopScene();
    testing::internal::CaptureStderr();
    Start(show(effectLink));
    const std::vector<ShownSlide> shared = PlayRounds(1);
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_EQ(ownLink.size(), 2u);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[1].slide, 1);
    EXPECT_TRUE(shared[1].pixels == ownLink[1].pixels) << "slide 2 shows its picture";
    EXPECT_EQ(log.find("cannot be shown"), std::string::npos) << log;
}

// Two rounds of a photo show whose pictures follow the slide give the
// frames of two rounds with every picture resident, byte for byte.
TEST_F(PhotoShowTest, PicturesFollowingTheSlideDrawAsEveryPictureResident)
{
    std::vector<std::vector<std::uint8_t>> photos;
    for (std::size_t i = 0; i < 6; ++i)
        photos.push_back(Photo(i, 96 + 32 * std::uint32_t(i % 3), 64 + 16 * std::uint32_t(i % 2)));
    Start(PhotoShow(photos));
    const std::vector<ShownSlide> following = PlayRounds(2);
    const std::uint64_t residentAfter = ResidentBytes();
    wallpaper.StopScene();

    StoredPictures::KeepEveryPictureResidentForTesting(true);
    Start(PhotoShow(photos));
    const std::vector<ShownSlide> resident = PlayRounds(2);
    EXPECT_GT(ResidentBytes(), residentAfter) << "every picture stayed resident";
    StoredPictures::KeepEveryPictureResidentForTesting(false);

    ASSERT_EQ(following.size(), resident.size());
    ASSERT_EQ(following.size(), 12u);
    for (std::size_t i = 0; i < following.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(following[i].slide, resident[i].slide);
        EXPECT_TRUE(following[i].pixels == resident[i].pixels);
    }
}

} // namespace
