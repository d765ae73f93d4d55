#include <gtest/gtest.h>

#include "platform/picture/ImageHdr.h"

#include <stb/stb_image_write.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/platform/picture/StbReference.h"

namespace gfx {
namespace {

using HdrBytes = std::vector<std::uint8_t>;

HdrBytes WriteHdrWithStb(int width, int height, const std::vector<float>& rgb) {
    HdrBytes hdr;
    stbi_write_hdr_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<HdrBytes*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &hdr, width, height, 3, rgb.data());
    return hdr;
}

Image ReferenceHdrDecode(const HdrBytes& hdr) {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
        ReferenceHdrRgba(hdr.data(), int(hdr.size()), &width, &height), &ReferenceFree);
    if (!pixels) return {};
    return ImageFromRgba(pixels.get(), std::uint32_t(width), std::uint32_t(height), Format::X8R8G8B8);
}

// A Radiance file of the given header lines, resolution line and pixel
// bytes.
HdrBytes RadianceFile(const std::string& resolution, const HdrBytes& data,
              const std::string& variables = "FORMAT=32-bit_rle_rgbe\n") {
    const std::string head = "#?RADIANCE\n" + variables + "\n" + resolution + "\n";
    HdrBytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Colours from black through the range a wallpaper's HDR holds to well
// above white, so every exponent path and the clamp are crossed.
std::vector<float> HdrColours(int width, int height) {
    std::vector<float> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {float(x) / float(width) * 3.0f, float(y) / float(height) * 0.01f,
                                   (x + y) % 3 == 0 ? 0.0f : 0.37f});
    return rgb;
}

// stb's writer stores rows below 8 pixels flat and wider ones as
// run-length rows; both read as stb's reader reads them.
TEST(ImageHdrTest, PicturesReadAsStbReadsThem) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{37, 21}, std::pair{300, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const HdrBytes hdr = WriteHdrWithStb(width, height, HdrColours(width, height));
        std::string error;
        const auto decoded = DecodeHdr(hdr, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(testing::PixelsOf(*decoded), testing::PixelsOf(ReferenceHdrDecode(hdr)));
        const auto info = ReadPictureInfo(hdr, error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->width, std::uint32_t(width));
        EXPECT_EQ(info->fileFormat, ImageFileFormat::Hdr);
        EXPECT_EQ(info->format, Format::X8R8G8B8);
    }
}

// One 3x2 picture stored in each of the eight orientations the resolution
// line can state, each with its scanlines in the order it names.
TEST(ImageHdrTest, EveryOrientationPlacesPixelsWhereItSays) {
    // Pixel (x, y) has red 128 + 8x + y (exponent 129: 0.5 and up, distinct
    // 8-bit values).
    const auto pixel = [](int x, int y) { return HdrBytes{std::uint8_t(128 + 8 * x + y), 0, 0, 129}; };
    struct Orientation {
        const char* line;
        bool columns, fromRight, fromBottom;
    };
    const Orientation orientations[] = {
        {"-Y 2 +X 3", false, false, false}, {"-Y 2 -X 3", false, true, false},
        {"+Y 2 +X 3", false, false, true},  {"+Y 2 -X 3", false, true, true},
        {"+X 3 -Y 2", true, false, false},  {"-X 3 -Y 2", true, true, false},
        {"+X 3 +Y 2", true, false, true},   {"-X 3 +Y 2", true, true, true},
    };
    std::string error;
    const auto upright = DecodeHdr(RadianceFile("-Y 2 +X 3", [&] {
        HdrBytes data;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const HdrBytes p = pixel(x, y);
                data.insert(data.end(), p.begin(), p.end());
            }
        return data;
    }()), error);
    ASSERT_TRUE(upright) << error;
    for (const Orientation& o : orientations) {
        SCOPED_TRACE(o.line);
        HdrBytes data;
        const int scanlines = o.columns ? 3 : 2, length = o.columns ? 2 : 3;
        for (int s = 0; s < scanlines; ++s)
            for (int i = 0; i < length; ++i) {
                const int along = o.columns ? s : i, down = o.columns ? i : s;
                const HdrBytes p = pixel(o.fromRight ? 2 - along : along, o.fromBottom ? 1 - down : down);
                data.insert(data.end(), p.begin(), p.end());
            }
        const auto decoded = DecodeHdr(RadianceFile(o.line, data), error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->Width(), 3u);
        EXPECT_EQ(testing::PixelsOf(*decoded), testing::PixelsOf(*upright));
    }
}

// Old run-length pixels (1, 1, 1, n) repeat the pixel before them, a run
// that follows a run counting 256 times more; without a FORMAT line the
// pixels are RGBE.
TEST(ImageHdrTest, OldRunsRepeatThePixelBefore) {
    const HdrBytes red{200, 0, 0, 128}, green{0, 200, 0, 128};
    HdrBytes data = red;
    for (std::uint8_t b : {1, 1, 1, 3}) data.push_back(b);                // 3 more reds
    data.insert(data.end(), green.begin(), green.end());                  // a green
    for (std::uint8_t b : {1, 1, 1, 1, 1, 1, 1, 1}) data.push_back(b);   // 1 + 256 greens
    std::string error;
    const auto decoded = DecodeHdr(RadianceFile("-Y 1 +X 262", data, ""), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->Pixel(3, 0), decoded->Pixel(0, 0));
    EXPECT_NE(decoded->Pixel(4, 0), decoded->Pixel(0, 0));
    EXPECT_EQ(decoded->Pixel(261, 0), decoded->Pixel(4, 0));
}

TEST(ImageHdrTest, DamagedAndUnsupportedFilesAreRefused) {
    const HdrBytes wide = WriteHdrWithStb(37, 2, HdrColours(37, 2));
    HdrBytes cutShort(wide.begin(), wide.end() - 10);
    // A run-length row that ends after its first component: stb's reader
    // reads zeros past the end as runs of no pixels and spins forever.
    const HdrBytes endsAfterOneComponent = RadianceFile("-Y 1 +X 13", HdrBytes{2, 2, 0, 13, 128 + 13, 0x82});
    const HdrBytes emptyRun = RadianceFile("-Y 1 +X 13", HdrBytes{2, 2, 0, 13, 0, 5, 5, 5, 5});
    const HdrBytes dumpPastRow = RadianceFile("-Y 1 +X 8", HdrBytes{2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const HdrBytes runPastRow = RadianceFile("-Y 1 +X 8", HdrBytes{2, 2, 0, 8, 128 + 9, 7});
    const HdrBytes wrongLength = RadianceFile("-Y 1 +X 8", HdrBytes{2, 2, 0, 9, 128 + 8, 7});
    const HdrBytes firstPixelRun = RadianceFile("-Y 1 +X 2", HdrBytes{1, 1, 1, 2});
    const HdrBytes oldRunPastRow = RadianceFile("-Y 1 +X 2", HdrBytes{9, 9, 9, 128, 1, 1, 1, 5});
    const HdrBytes fewBytes = RadianceFile("-Y 8000 +X 8000", HdrBytes(400, 0));
    struct Case {
        const char* what;
        HdrBytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a row cut short", cutShort, "end before"},
        {"a row ending after one component", endsAfterOneComponent, "end before"},
        {"a run of no pixels", emptyRun, "does not fit"},
        {"a dump past its row", dumpPastRow, "does not fit"},
        {"a run past its row", runPastRow, "does not fit"},
        {"a row stating another length", wrongLength, "states 9 pixels of 8"},
        {"an old run with nothing before it", firstPixelRun, "does not fit"},
        {"an old run past its row", oldRunPastRow, "does not fit"},
        {"a big picture in 400 bytes", fewBytes, "runs past the end"},
        {"XYZE pixels", RadianceFile("-Y 1 +X 1", HdrBytes(4, 1), "FORMAT=32-bit_rle_xyze\n"), "not supported"},
        {"a picture too large", RadianceFile("-Y 9000 +X 1", HdrBytes(36000, 1)), "9000 is not supported"},
        {"no resolution line", RadianceFile("Y 1 X 1", HdrBytes(4, 1)), "resolution line"},
        {"one axis twice", RadianceFile("-Y 1 +Y 1", HdrBytes(4, 1)), "resolution line"},
        {"a header without its end", HdrBytes{'#', '?', 'R', 'G', 'B', 'E', '\n', 'A', '=', '1'}, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Damage past the header is found only by decoding.
    std::string error;
    EXPECT_TRUE(ReadPictureInfo(emptyRun, error)) << error;
    EXPECT_FALSE(ReadPictureInfo(fewBytes, error));
}

}  // namespace
}  // namespace gfx
