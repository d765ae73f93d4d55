// Photo shows: documents of slides that each show one stored picture, played
// through the player's own frame. Only the pictures of the slide on screen
// and the next are resident at once, and the picture budget holds for them:
// a show of more pictures than the budget holds in all plays, a slide whose
// own pictures exceed it is refused by name. A picture damaged past its
// header shows as a picture that cannot be made, and the show goes on.
// Frames are those of a play with every picture resident.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "objectmodel/DocumentError.h"
#include "platform/crt/ThreadPriority.h"
#include "platform/gfx/Texture.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/TextureLoader.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/DocResManager.h"
#include "render/resources/PictureBudget.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/StoredPictures.h"
#include "tests/player/PlayerTestSupport.h"
#include "platform/picture/DdsReader.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/GifFixture.h"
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
    // The hold's many frames load the next slide's pictures ahead: after the
    // kept frame what is left of that is finished.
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
        m_nextStart = -kFade;
        for (int cycle = 0; cycle < cycles; ++cycle)
            for (std::size_t i = 0; i < slides; ++i) {
                if (cycle > 0 || i > 0)
                    EnterNextSlide(eachFrame);
                Frame(m_nextStart + kFade + kHold / 2.0);
                CurrentDocResManager()->Pictures().FinishLoadingAhead();
                eachFrame();
                shown.push_back({show->CurrentIndex(), Pixels()});
                m_nextStart += kSlideSeconds;
            }
        return shown;
    }

    // The frame at the switch to the slide after the last one PlayRounds held.
    void EnterNextSlide(const std::function<void()>& eachFrame = [] {})
    {
        Frame(m_nextStart + 0.001);
        eachFrame();
        m_nextStart += 0.001;
    }

    std::uint64_t ResidentBytes() { return CurrentDocResManager()->Pictures().ResidentBytes(); }

    // The slide on screen first takes the third photo, which the budget
    // refuses: it is withheld, and the refusal logged. Its texture.
    gfx::Texture* TakeThirdPictureOverTheBudget(DS_SlideShow_Light& show)
    {
        const LosableOwnerScope owner(show.CurrentSlide());
        testing::internal::CaptureStderr();
        gfx::Texture* third =
            CurrentDocResManager()->GetTexture(DS_FileLink3(LinkKey{u"photos\\photo3.bmp", 3})).GetFirst().texture.Get();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("first taken during play is not shown"), std::string::npos) << log;
        EXPECT_TRUE(third && third->ContentsWithheld());
        return third;
    }

    double m_nextStart = 0.0;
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

// Pictures whose headers state what their decoders refuse can never show:
// they count nothing, against a document's budget or a slide's. A show of
// four slides, three of them over such pictures, loads under a budget that
// holds two pictures of the fourth's size (a 12000 x 9000 JPEG would be
// 256 MB), each picture refused is reported once as the show loads, and the
// show plays, those slides drawn as over a missing picture.
TEST_F(PhotoShowTest, PicturesTheirDecodersRefuseCountNothingAndDrawAsMissing)
{
    const auto jpeg = jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, 16, 16,
                                             [](std::uint32_t x, std::uint32_t y) { return x * 0x0F0000u + y * 0x0F00u; });
    const std::uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto gif = gfx::testing::WriteGif(4, 2, palette, {{{0, 1, 2, 3, 3, 2, 1, 0}, 0}});
    struct Header {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* refusal; // nullptr: a picture that shows
    };
    const Header headers[] = {
        {"a JPEG of 12000 x 9000", jpeg_writer::StatingSize(jpeg, 12000, 9000),
         "picture size 12000x9000 is not supported"},
        {"a GIF of 9000 x 10", gfx::testing::StatingScreen(gif, 9000, 10), "picture size 9000x10 is not supported"},
        {"a BMP of 96 x 64", Photo(2), nullptr},
    };
    const std::uint64_t onePicture = StoredPictureTextureBytes(headers[2].bytes);
    for (const Header& header : headers) {
        SCOPED_TRACE(header.what);
        PictureBudget budget(onePicture);
        EXPECT_TRUE(budget.TryCharge(header.bytes));
        EXPECT_EQ(budget.Used(), header.refusal ? 0u : onePicture);
    }
    SetDocumentPictureBudgetForTesting(onePicture * 5 / 2);

    Start(PhotoShow({{}, {}, headers[2].bytes, {}}));
    const std::vector<ShownSlide> absent = PlayRounds(1);
    wallpaper.StopScene();

    testing::internal::CaptureStderr();
    Start(PhotoShow({headers[0].bytes, headers[1].bytes, headers[2].bytes, headers[0].bytes}));
    const std::string loadLog = testing::internal::GetCapturedStderr();
    ASSERT_NE(wallpaper.Scene(), nullptr);
    testing::internal::CaptureStderr();
    const std::vector<ShownSlide> shown = PlayRounds(2);
    const std::string playLog = testing::internal::GetCapturedStderr();

    ASSERT_EQ(absent.size(), 4u);
    ASSERT_EQ(shown.size(), 8u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(i % 4 + 1) + ", round " + std::to_string(i / 4 + 1));
        EXPECT_EQ(shown[i].slide, int(i % 4));
        EXPECT_TRUE(shown[i].pixels == absent[i % 4].pixels);
    }
    const auto times = [&loadLog](const std::string& line) {
        std::size_t count = 0;
        for (std::size_t at = loadLog.find(line); at != std::string::npos; at = loadLog.find(line, at + 1))
            ++count;
        return count;
    };
    const std::string refused = "orvanta: a stored picture cannot be shown: ";
    EXPECT_EQ(times(refused), 3u) << loadLog;
    EXPECT_EQ(times(refused + headers[0].refusal + "\n"), 2u) << loadLog;
    EXPECT_EQ(times(refused + headers[1].refusal + "\n"), 1u) << loadLog;
    EXPECT_EQ(playLog.find(refused), std::string::npos) << playLog;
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

// A DXT1 picture of its own for slide `i`: blocks of two colours in patterns
// that differ per slide.
std::vector<std::uint8_t> BlockCompressedPhoto(std::size_t i, std::uint32_t width, std::uint32_t height)
{
    gfx::Image level = gfx::Image::ForOverwrite(width, height, gfx::Format::DXT1);
    std::span<std::uint8_t> bytes = level.Bytes();
    for (std::size_t b = 0; b < bytes.size(); ++b)
        bytes[b] = std::uint8_t(b % 8 < 4 ? (b * 7 + i * 29) >> 2 : b * 13 + i);
    return gfx::WriteDds({std::move(level)});
}

// Two rounds of a photo show whose pictures follow the slide give the
// frames of two rounds with every picture resident, byte for byte, in every
// kind of picture: a block-compressed one loaded ahead is uploaded from the
// pixels a worker decoded, a resident one from those its texture decodes.
TEST_F(PhotoShowTest, PicturesFollowingTheSlideDrawAsEveryPictureResident)
{
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>(std::size_t i, std::uint32_t width, std::uint32_t height)> photo;
        const char16_t* extension;
    };
    const Case cases[] = {
        {"JPEG", [](std::size_t i, std::uint32_t width, std::uint32_t height) { return Photo(i, width, height); },
         u".jpg"},
        {"DXT1", &BlockCompressedPhoto, u".dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint8_t>> photos;
        for (std::size_t i = 0; i < 6; ++i)
            photos.push_back(c.photo(i, 96 + 32 * std::uint32_t(i % 3), 64 + 16 * std::uint32_t(i % 2)));
        const auto show = photo_show_writer::PhotoShow(photos, {kFade, kHold, kFade}, c.extension);
        Start(show);
        const std::vector<ShownSlide> following = PlayRounds(2);
        const std::uint64_t residentAfter = ResidentBytes();
        wallpaper.StopScene();

        StoredPictures::KeepEveryPictureResidentForTesting(true);
        Start(show);
        const std::vector<ShownSlide> resident = PlayRounds(2);
        EXPECT_GT(ResidentBytes(), residentAfter) << "every picture stayed resident";
        StoredPictures::KeepEveryPictureResidentForTesting(false);
        wallpaper.StopScene();

        ASSERT_EQ(following.size(), resident.size());
        ASSERT_EQ(following.size(), 12u);
        for (std::size_t i = 0; i < following.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(following[i].slide, resident[i].slide);
            EXPECT_TRUE(following[i].pixels == resident[i].pixels);
        }
    }
}

// A picture counts against the budget what its texture holds, whatever its
// format: a block-compressed picture is held decoded, 32 bits a pixel, and
// keeps its compressed copy beside it. A show of one 1024 x 1024 DXT1 slide
// after another is refused under a 1 MB budget as the same show of PNGs is,
// though its pictures store a quarter of that; smaller DXT1 pictures play.
TEST_F(PhotoShowTest, ABlockCompressedShowIsRefusedAsThePngShowIs)
{
    const auto dxt1 = [](std::uint32_t side) { return gfx::WriteDds({gfx::Image(side, side, gfx::Format::DXT1)}); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> picture;
        bool refused;
    };
    const Case cases[] = {
        {"PNG 1024", png_writer::WritePng({"rgb", 2, 8, false, false}, 1024, 1024), true},
        {"DXT1 1024", dxt1(1024), true},
        {"DXT1 256", dxt1(256), false},
    };
    SetDocumentPictureBudgetForTesting(std::uint64_t(1) << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool refused = false;
        try {
            Start(photo_show_writer::PhotoShow({c.picture, c.picture, c.picture}, {kFade, kHold, kFade}, u".dds"));
        } catch (const DS_Error& error) {
            refused = true;
            EXPECT_NE(std::string(error.what()).find("slide 1 (\"photo 1\")"), std::string::npos) << error.what();
        }
        EXPECT_EQ(refused, c.refused);
        if (!refused) {
            std::uint64_t mostResident = 0;
            PlayRounds(1, [&] { mostResident = std::max(mostResident, ResidentBytes()); });
            EXPECT_EQ(mostResident, 2 * StoredPictureTextureBytes(c.picture)) << "the slide on screen and the next";
            wallpaper.StopScene();
        }
    }
}

// A switch keeps what the entered slide and the one after it show, so a
// picture is decoded once each time it becomes resident. Two slides: each
// picture once, however many rounds. Six slides over pictures 0 1 0 2 1 1:
// picture 0 goes while slides 4 and 5 hold (pictures 2 and 1) and comes back
// ahead of slide 1, picture 1 goes while slide 3 holds, picture 2 while
// slides 5 to 2 do: three, three and two decodes in two rounds (eleven when
// a switch gave back the next slide's pictures too). The frames are those of
// the show with every picture resident.
TEST_F(PhotoShowTest, ASwitchKeepsThePicturesOfTheSlideAfterIt)
{
    const auto jpeg = [](std::uint32_t seed) {
        return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, 96, 64, [seed](std::uint32_t x, std::uint32_t y) {
            return ((x / 8 + y / 8 + seed) % 3 == 0) ? 0x203040u : 0xC08040u + 0x000C00u * seed;
        });
    };
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> pictures;
        std::vector<std::size_t> shown;
        int rounds;
        std::uint64_t decodes;
    };
    const Case cases[] = {
        {"two JPEG slides", {jpeg(0), jpeg(1)}, {0, 1}, 5, 2},
        {"shared pictures", {Photo(0), Photo(1), Photo(2)}, {0, 1, 0, 2, 1, 1}, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = photo_show_writer::SharedPhotoShow(c.pictures, c.shown, {kFade, kHold, kFade});
        Start(document);
        const std::vector<ShownSlide> following = PlayRounds(c.rounds);
        // The pictures loaded ahead of this slide are finished at its switch,
        // and it needs none the last round did not load.
        EnterNextSlide();
        EXPECT_EQ(CurrentDocResManager()->Pictures().DecodeCount(), c.decodes);
        wallpaper.StopScene();

        StoredPictures::KeepEveryPictureResidentForTesting(true);
        Start(document);
        const std::vector<ShownSlide> resident = PlayRounds(c.rounds);
        wallpaper.StopScene();
        StoredPictures::KeepEveryPictureResidentForTesting(false);
        ASSERT_EQ(following.size(), resident.size());
        for (std::size_t i = 0; i < following.size(); ++i)
            EXPECT_TRUE(following[i].pixels == resident[i].pixels) << "frame " << i;
    }
}

// The next slide's pictures stay across a switch only where they fit beside
// the entered slide's: two slides of a picture each under a budget of one
// and a half never hold both, and each switch makes the entered one again.
TEST_F(PhotoShowTest, ASwitchKeepsTheNextSlidesPicturesOnlyWithinTheBudget)
{
    const std::vector<std::vector<std::uint8_t>> photos = {Photo(0), Photo(1)};
    SetDocumentPictureBudgetForTesting(StoredPictureTextureBytes(photos[0]) * 3 / 2);
    Start(PhotoShow(photos));
    std::uint64_t mostResident = 0;
    const std::vector<ShownSlide> shown =
        PlayRounds(2, [&] { mostResident = std::max(mostResident, ResidentBytes()); });
    EXPECT_EQ(mostResident, StoredPictureTextureBytes(photos[0]));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].pixels != shown[1].pixels);
    EXPECT_TRUE(shown[1].pixels == shown[3].pixels);
}

// During play a slide that first takes a picture which would take the
// resident pictures over the budget gets it as a missing picture: it stays
// without storage, the slide's count does not grow, and it comes when the
// slide that shows it does. Slide 1 holds its picture and slide 2's, loaded
// ahead, under a budget of two pictures and a half.
TEST_F(PhotoShowTest, APictureFirstTakenDuringPlayOverTheBudgetStaysMissing)
{
    const std::vector<std::vector<std::uint8_t>> photos = {Photo(0), Photo(1), Photo(2)};
    const std::uint64_t onePicture = StoredPictureTextureBytes(photos[0]);
    SetDocumentPictureBudgetForTesting(onePicture * 5 / 2);
    Start(PhotoShow(photos));
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    Frame(0.0);
    Frame(kHold / 2.0);
    StoredPictures& pictures = CurrentDocResManager()->Pictures();
    // However far the hold's gaps have uploaded it, slide 2's picture is
    // resident before the third is taken.
    pictures.FinishLoadingAhead();
    const std::uint64_t slideBytes = pictures.BytesUsedBy(show->CurrentSlide());
    gfx::Texture* third = TakeThirdPictureOverTheBudget(*show);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->FillFromContents());
    EXPECT_FALSE(third->HasStorage());
    EXPECT_EQ(pictures.BytesUsedBy(show->CurrentSlide()), slideBytes);
    EXPECT_EQ(ResidentBytes(), 2 * onePicture);

    const std::vector<ShownSlide> shown = PlayRounds(1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].slide, 2);
    EXPECT_TRUE(third->HasStorage()) << "slide 3 shows its picture";
    EXPECT_TRUE(shown[2].pixels != shown[1].pixels);
}

int NicenessOfThisThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

// The threads started as picture workers (the release queue's too), and the
// priority each ended its work at. A thread may outlive the record: what it
// writes to is shared with it.
class WorkerRecord {
public:
    WorkerRecord()
    {
        SetPictureWorkerStarterForTesting([state = m_state](std::function<void()> work) {
            std::size_t index = 0;
            {
                std::lock_guard lock(state->mutex);
                index = state->niceness.size();
                state->niceness.emplace_back();
            }
            return std::jthread([state, index, work = std::move(work)] {
                work();
                std::lock_guard lock(state->mutex);
                state->niceness[index] = NicenessOfThisThread();
                state->ended.notify_all();
            });
        });
    }
    ~WorkerRecord() { SetPictureWorkerStarterForTesting({}); }
    WorkerRecord(const WorkerRecord&) = delete;
    WorkerRecord& operator=(const WorkerRecord&) = delete;

    std::size_t Started()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->niceness.size();
    }
    // The niceness of threads started `first` to `end`, once they finished
    // (workers let go end by themselves, after the caller goes on),
    // or as far as they did within a long wait.
    std::vector<std::optional<int>> Niceness(std::size_t first, std::size_t end)
    {
        std::unique_lock lock(m_state->mutex);
        const auto begin = m_state->niceness.begin() + std::ptrdiff_t(first);
        const auto last = m_state->niceness.begin() + std::ptrdiff_t(end);
        m_state->ended.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::all_of(begin, last, [](const std::optional<int>& niceness) { return niceness.has_value(); });
        });
        return {begin, last};
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<std::optional<int>> niceness;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The frame that enters a slide draws it alone: the pictures of the slide
// after it begin loading ahead in the gap after that frame is presented, not
// in the switch. Their workers run below the drawing thread, whose own
// priority stays.
TEST_F(PhotoShowTest, LoadingAheadStartsAfterTheEnteredSlidesFirstFrameBelowTheDrawingThread)
{
    const int drawing = NicenessOfThisThread();
    WorkerRecord workers;
    Start(PhotoShow({Photo(0), Photo(1), Photo(2)}));
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    StoredPictures& pictures = CurrentDocResManager()->Pictures();
    const std::vector<ShownSlide> shown = PlayRounds(1);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(show->CurrentIndex(), 2);
    // Slide 1's picture went when slide 2 was entered; it loads ahead of
    // slide 1 while slide 0 holds.
    const DS_SlideContainer* next = show->Slides()[1].get();
    ASSERT_GT(pictures.MissingBytesFor(next), 0u);

    const std::size_t workersBefore = workers.Started();
    wallpaper.FrameMove(m_nextStart + 0.001);
    ASSERT_EQ(show->CurrentIndex(), 0);
    ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
    device->Present();
    EXPECT_EQ(workers.Started(), workersBefore) << "the switch and its frame start no worker";
    wallpaper.BetweenFrames(*device);
    const std::size_t workersAfter = workers.Started();
    EXPECT_GT(workersAfter, workersBefore) << "the gap after the first frame starts loading ahead";
    // Finished, the workers are done with.
    pictures.FinishLoadingAhead();
    EXPECT_EQ(pictures.MissingBytesFor(next), 0u);

    for (const std::optional<int>& niceness : workers.Niceness(workersBefore, workersAfter)) {
        ASSERT_TRUE(niceness.has_value());
        EXPECT_EQ(*niceness, std::min(drawing + crt::kBackgroundNiceness, 19));
    }
    EXPECT_EQ(NicenessOfThisThread(), drawing);
}

// Holds each picture worker at the picture it is about to prepare until it
// is opened; opens by itself after a long wait, so that a frame that waits
// for a held worker fails the test instead of hanging it.
class PictureWorkerGate {
public:
    PictureWorkerGate()
        : m_watchdog([this] {
              std::unique_lock lock(m_state->mutex);
              if (!m_state->changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_state->open; })) {
                  m_state->openedByWatchdog = true;
                  m_state->open = true;
                  m_state->changed.notify_all();
              }
          })
    {
        SetPictureWorkerHookForTesting([state = m_state](std::span<const std::uint8_t>) {
            std::unique_lock lock(state->mutex);
            ++state->arrivals;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->open; });
        });
    }
    ~PictureWorkerGate()
    {
        Open();
        m_watchdog.join();
        SetPictureWorkerHookForTesting({});
    }
    PictureWorkerGate(const PictureWorkerGate&) = delete;
    PictureWorkerGate& operator=(const PictureWorkerGate&) = delete;

    bool WaitForArrival()
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_state->arrivals > 0; });
    }
    void Open()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }
    bool OpenedByWatchdog()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->openedByWatchdog;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int arrivals = 0;
        bool open = false;
        bool openedByWatchdog = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_watchdog;
};

// A player that answers between frames (a hide, a display change, an exit)
// starts its show once the first slide's pictures are in place: while a
// worker still decodes them, no frame step waits for it and the frames are
// black; then the first slide plays from its start, its pictures resident.
TEST_F(PhotoShowTest, AShowStartsOnceItsFirstSlidesPicturesAreInWithoutAFrameWaitingForThem)
{
    wallpaper.StartScenesOnceFirstSlideIsLoaded();
    PictureWorkerGate gate;
    Start(PhotoShow({Photo(0), Photo(1)}));
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    const DS_SlideContainer* first = show->Slides()[0].get();
    double time = 0.0;
    Frame(time);
    ASSERT_TRUE(gate.WaitForArrival()) << "no worker began the first slide's picture";
    for (int frame = 0; frame < 3; ++frame) {
        time += 0.03;
        Frame(time);
    }
    EXPECT_EQ(show->CurrentSlide(), nullptr);
    const std::vector<std::uint32_t> black(std::size_t(width) * height, 0u);
    EXPECT_EQ(Pixels(), black) << "the frames before the start are black";
    EXPECT_GT(CurrentDocResManager()->Pictures().MissingBytesFor(first), 0u);

    gate.Open();
    for (int frame = 0; frame < 1000 && !show->CurrentSlide(); ++frame) {
        time += 0.03;
        Frame(time);
    }
    EXPECT_FALSE(gate.OpenedByWatchdog()) << "a frame waited for the first slide's worker";
    ASSERT_EQ(show->CurrentIndex(), 0);
    EXPECT_EQ(CurrentDocResManager()->Pictures().MissingBytesFor(first), 0u);
    // Its time begins with its first frame, past its fade-in.
    EXPECT_DOUBLE_EQ(show->SlideStart(), time - kFade);
    EXPECT_NE(Pixels(), black);
}

// Where the system gives no picture worker, such a show starts on its first
// frame, the drawing thread making the first slide's pictures, as it does
// whenever no worker can be had.
TEST_F(PhotoShowTest, WithoutPictureWorkersAShowWaitingForItsFirstSlideStartsAtOnce)
{
    wallpaper.StartScenesOnceFirstSlideIsLoaded();
    SetPictureWorkerStarterForTesting([](std::function<void()>) -> std::jthread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    struct StarterPutBack {
        ~StarterPutBack() { SetPictureWorkerStarterForTesting({}); }
    } putBack;
    Start(PhotoShow({Photo(0), Photo(1)}));
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    Frame(0.0);
    ASSERT_EQ(show->CurrentIndex(), 0);
    EXPECT_EQ(CurrentDocResManager()->Pictures().MissingBytesFor(show->Slides()[0].get()), 0u);
    EXPECT_DOUBLE_EQ(show->SlideStart(), -kFade);
}

// Puts back what a case broke (a hook, a starter), however the case ends.
struct PutBack {
    std::function<void()> undo;
    ~PutBack() { undo(); }
};

// How a show waiting for its first slide went: whether it started, the
// first slide in the middle of its hold, the slides it showed from then on
// (each change once) and what it reported.
struct FirstSlideStart {
    bool started = false;
    std::vector<std::uint32_t> firstSlide;
    std::vector<int> slides;
    std::string log;
};

// A show waiting for its first slide's picture starts whatever becomes of
// it. A picture its workers give up (memory runs out on every worker, or
// the workers are gone) is decoded on the drawing thread and shows as it
// would have; one that is damaged or whose texture can get no storage draws
// as a missing picture, and its failure is reported once. Either way the
// show goes on to its second slide and back to the first, and nothing more
// is reported.
TEST_F(PhotoShowTest, AShowWaitingForItsFirstSlideStartsWhateverBecomesOfItsPicture)
{
    wallpaper.StartScenesOnceFirstSlideIsLoaded();
    // The first photo alone is of its size, so that refusing its storage
    // refuses no other.
    const std::vector<std::uint8_t> first = Photo(0, 40, 20);
    std::vector<std::uint8_t> damaged = png_writer::WritePng({"rgb", 2, 8, false, false}, 40, 20);
    damaged.resize(damaged.size() * 2 / 3);
    ASSERT_TRUE(gfx::ReadPictureInfo(damaged).has_value());
    const std::optional<gfx::ImageInfo> info = gfx::ReadPictureInfo(first);
    ASSERT_TRUE(info.has_value());
    const gfx::TextureExtent extent = gfx::TextureExtentFor({info->width, info->height}, StandardTextureOptions());
    const gfx::RenderTargetKey firstKey{extent.width, extent.height, extent.levels, info->format};

    using Breaking = std::function<std::function<void()>()>;
    const Breaking nothing = [] { return [] {}; };
    const auto play = [&](const std::vector<std::uint8_t>& firstPhoto, const Breaking& breakIt) {
        FirstSlideStart result;
        Start(PhotoShow({firstPhoto, Photo(1)}));
        DS_SlideShow_Light* show = wallpaper.Scene();
        if (!show)
            return result;
        // Broken once the scene is read: its release queue keeps the
        // ordinary starter.
        const PutBack putBack{breakIt()};
        testing::internal::CaptureStderr();
        double time = 0.0;
        for (int frame = 0; frame < 1000 && !show->CurrentSlide(); ++frame, time += 0.03)
            Frame(time);
        result.started = show->CurrentSlide() != nullptr;
        if (result.started) {
            // The first slide's hold, then on into the second slide and
            // back to the first.
            const double hold = show->SlideStart() + kFade + kHold / 2.0;
            Frame(hold);
            result.firstSlide = Pixels();
            for (double at = hold; at < hold + 2 * kSlideSeconds; at += 0.1) {
                Frame(at);
                if (result.slides.empty() || result.slides.back() != show->CurrentIndex())
                    result.slides.push_back(show->CurrentIndex());
            }
        }
        result.log = testing::internal::GetCapturedStderr();
        wallpaper.StopScene();
        return result;
    };
    const FirstSlideStart whole = play(first, nothing);
    const FirstSlideStart missing = play({}, nothing);
    ASSERT_TRUE(whole.started && missing.started);
    ASSERT_NE(whole.firstSlide, missing.firstSlide);

    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& picture;
        Breaking breakIt;
        bool shown;           // false: drawn as missing, and reported
        const char* reason;   // what the report says, where it says something known
    };
    const Case cases[] = {
        {"memory runs out on every worker", first,
         [] {
             SetPictureWorkerHookForTesting([](std::span<const std::uint8_t>) { throw std::bad_alloc(); });
             return [] { SetPictureWorkerHookForTesting({}); };
         },
         true, nullptr},
        {"the workers are gone", first,
         [] {
             // The thread ends at once: the work handed to it never runs.
             SetPictureWorkerStarterForTesting([](std::function<void()>) { return std::jthread([] {}); });
             return [] { SetPictureWorkerStarterForTesting({}); };
         },
         true, nullptr},
        {"the picture is damaged", damaged, nothing, false, nullptr},
        {"its storage is refused", first,
         [&] {
             gfx::SetTextureStorageRefusalForTesting([&](const gfx::RenderTargetKey& key) { return key == firstKey; });
             return [] { gfx::SetTextureStorageRefusalForTesting({}); };
         },
         false, "its texture took none of its rows"},
    };
    const std::string reported = "orvanta: a stored picture cannot be shown: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirstSlideStart start = play(c.picture, c.breakIt);
        EXPECT_TRUE(start.started) << "the show never started:\n" << start.log;
        if (!start.started)
            continue;
        EXPECT_EQ(start.slides, (std::vector<int>{0, 1, 0}));
        EXPECT_TRUE(start.firstSlide == (c.shown ? whole : missing).firstSlide);
        const std::size_t at = start.log.find(reported);
        EXPECT_EQ(at != std::string::npos, !c.shown) << start.log;
        if (at == std::string::npos)
            continue;
        EXPECT_EQ(start.log.find(reported, at + 1), std::string::npos) << "reported more than once:\n" << start.log;
        if (c.reason) {
            EXPECT_NE(start.log.find(c.reason, at), std::string::npos) << start.log;
        }
    }
}

// A picture first taken during play is held to the budget with the
// pictures still loading ahead counted: they take their storage before
// long. Slide 1 takes a third picture while slide 2's, under a budget of two
// pictures and a half, has begun loading ahead and has no storage yet.
TEST_F(PhotoShowTest, APictureFirstTakenWhileTheNextSlideLoadsAheadCountsIt)
{
    const std::vector<std::vector<std::uint8_t>> photos = {Photo(0), Photo(1), Photo(2)};
    const std::uint64_t onePicture = StoredPictureTextureBytes(photos[0]);
    const std::uint64_t budget = onePicture * 5 / 2;
    SetDocumentPictureBudgetForTesting(budget);
    Start(PhotoShow(photos));
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    Frame(0.0);
    StoredPictures& pictures = CurrentDocResManager()->Pictures();
    ASSERT_EQ(ResidentBytes(), onePicture);
    ASSERT_EQ(pictures.MissingBytesFor(show->Slides()[1].get()), onePicture);
    gfx::Texture* third = TakeThirdPictureOverTheBudget(*show);
    ASSERT_NE(third, nullptr);
    pictures.FinishLoadingAhead();
    EXPECT_EQ(ResidentBytes(), 2 * onePicture);
    std::uint64_t mostResident = 0;
    PlayRounds(1, [&] { mostResident = std::max(mostResident, ResidentBytes()); });
    EXPECT_LE(mostResident, budget);
}

} // namespace
