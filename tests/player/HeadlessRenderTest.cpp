// The headless renderer behind "orvanta-scene render": a document made by
// the writer, played through the player and written as PNG, shows its
// slide's picture where each picture position puts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

extern "C" {
#include <stb/stb_image_write.h>
}

#include "objectmodel/SceneDocument.h"
#include "platform/crt/FileBytes.h"
#include "platform/picture/ImagePng.h"
#include "player/HeadlessRender.h"
#include "render/resources/PreparedPictures.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/RgbCompare.h"

namespace {

constexpr std::uint32_t kLeftRgb = 0xE02020;  // left half of the picture
constexpr std::uint32_t kRightRgb = 0x2020E0; // right half
const LinkKey kPictureLink{u"pictures\\wide.bmp", 21};

// One slide of default timings that shows the picture of kPictureLink, with
// the pictures `record` stores.
std::vector<std::uint8_t> PictureSlideDocument(const DocResManagerRecord& record)
{
    player_test::SlideFields slide;
    slide.light.backgroundPath = std::u16string(kPictureLink.path);
    slide.light.backgroundId = kPictureLink.id;
    DocumentWriter w;
    w.Header().SlideShowBegin(1);
    player_test::WriteSlide(w, slide);
    w.AudioFiles({});
    w.DocResManager(record);
    return w.Bytes();
}

// A 32 x 16 picture, red on the left half and blue on the right.
std::vector<std::uint8_t> WidePictureDocument()
{
    ModuleResourceBlob stored(u"wide.bmp");
    stored.SetBytes(docres_test::BmpPicture(32, 16, [](std::uint32_t x, std::uint32_t) {
        return x < 16 ? kLeftRgb : kRightRgb;
    }));
    DocResManagerRecord record;
    record.textureSetRecords[kPictureLink] = {stored};
    return PictureSlideDocument(record);
}

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb.at(std::size_t(y) * width + x); }
};

Png ReadPng(const std::string& path)
{
    Png png;
    constexpr std::uintmax_t kMaxFrameFile = 64u << 20;
    std::string error;
    const auto bytes = crt::ReadFileBytes(path, kMaxFrameFile, error);
    const auto image = bytes ? gfx::DecodePng(*bytes, error) : std::nullopt;
    if (!image)
        return png;
    png.width = int(image->Width());
    png.height = int(image->Height());
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            png.rgb.push_back(image->Pixel(std::uint32_t(x), std::uint32_t(y)) & 0xFFFFFFu);
    return png;
}

class HeadlessRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("orvanta-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        document = folder / "wide.dds";
        ASSERT_TRUE(DocumentWriter().Raw(WidePictureDocument()).SaveTo(document));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Png Render(int position, double seconds = 0.5)
    {
        player::HeadlessRenderOptions options;
        options.width = 64;
        options.height = 64;
        options.seconds = seconds;
        options.picturePosition = position;
        player::HeadlessFrame frame;
        std::string error;
        const kxi_string path = crt::FromUtf8(document.string());
        EXPECT_TRUE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error)) << error;
        const std::string png = (folder / "frame.png").string();
        EXPECT_TRUE(player::WriteFramePng(frame, png, error)) << error;
        return ReadPng(png);
    }

    std::filesystem::path folder;
    std::filesystem::path document;
};

TEST_F(HeadlessRenderTest, EachPicturePositionPlacesThePicture)
{
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    struct Case {
        int position;
        const char* name;
        std::vector<Probe> probes;
    } cases[] = {
        // Stretched over the whole square: the halves split it left and right.
        {0, "stretch", {{4, 4, kLeftRgb}, {59, 59, kRightRgb}, {4, 59, kLeftRgb}}},
        // Fitted: 64 x 32 in the middle, black bars above and below.
        {1, "fit", {{4, 4, 0x000000}, {4, 32, kLeftRgb}, {59, 32, kRightRgb}, {59, 60, 0x000000}}},
        // Filled: 128 x 64 centred, so the square shows the picture's middle.
        {2, "fill", {{4, 4, kLeftRgb}, {4, 60, kLeftRgb}, {59, 4, kRightRgb}}},
    };
    for (const Case& c : cases) {
        const Png png = Render(c.position);
        ASSERT_EQ(png.width, 64) << c.name;
        ASSERT_EQ(png.height, 64) << c.name;
        for (const Probe& probe : c.probes) {
            EXPECT_TRUE(rgb_compare::ShowsRgb(png.At(probe.x, probe.y), probe.rgb, 10))
                << c.name << " at (" << probe.x << ", " << probe.y << "): " << std::hex << png.At(probe.x, probe.y);
        }
    }
}

TEST_F(HeadlessRenderTest, RefusedDocumentIsAnErrorNotAFrame)
{
    ASSERT_TRUE(DocumentWriter().Header().Int(12345).SaveTo(document));
    player::HeadlessRenderOptions options;
    options.width = 16;
    options.height = 16;
    player::HeadlessFrame frame;
    std::string error;
    const kxi_string path = crt::FromUtf8(document.string());
    EXPECT_FALSE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error));
    EXPECT_FALSE(error.empty());
}

// A PNG of width x height whose every pixel differs.
std::vector<std::uint8_t> PatternPng(int width, int height, int seed)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(std::uint8_t(x * (3 + c + seed) + y * (7 - c) + ((x * y) >> 4)));
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, 3, rgb.data(), width * 3);
    return png;
}

// A slide whose picture is a detailed PNG that the loader enlarges to
// powers of two, among other stored pictures the slide does not show.
std::vector<std::uint8_t> DetailedPictureDocument()
{
    DocResManagerRecord record;
    for (int i = 0; i < 3; ++i) {
        ModuleResourceBlob stored(u"picture.png");
        stored.SetBytes(PatternPng(150 + 40 * i, 85 + 10 * i, i));
        record.textureSetRecords[{kPictureLink.path, kPictureLink.id + i}] = {stored};
    }
    return PictureSlideDocument(record);
}

// Pictures decoded on worker threads make the same frame, pixel for pixel,
// as pictures decoded one after another on the loading thread.
TEST_F(HeadlessRenderTest, WorkerThreadsDrawTheSameFrameAsOneThread)
{
    ASSERT_TRUE(DocumentWriter().Raw(DetailedPictureDocument()).SaveTo(document));
    const auto render = [&](unsigned threads) {
        SetPictureLoadThreads(threads);
        player::HeadlessRenderOptions options;
        options.width = 192;
        options.height = 108;
        options.seconds = 0.5;
        player::HeadlessFrame frame;
        std::string error;
        const kxi_string path = crt::FromUtf8(document.string());
        EXPECT_TRUE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error)) << error;
        SetPictureLoadThreads(0);
        return frame.pixels;
    };
    const auto alone = render(1);
    ASSERT_EQ(alone.size(), 192u * 108u);
    EXPECT_NE(alone[192 * 54 + 96], alone[192 * 54 + 97]); // the picture's detail is on the frame
    EXPECT_EQ(render(4), alone);
}

} // namespace
