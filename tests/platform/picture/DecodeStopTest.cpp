// A decode told to stop ends where it stands: every decoder, the sizing to
// powers of two, the levels and the decoding and encoding of blocks look at
// the stop between rows (or bands of a few rows), not only between the
// picture's steps, and give nothing once told, so that a worker let go with
// a large picture in hand ends within a few rows' time.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <stb/stb_image_write.h>
}

#include "platform/picture/BlockCompression.h"
#include "platform/picture/DdsReader.h"
#include "platform/picture/DecodeStop.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/PixelFormat.h"
#include "platform/picture/TextureLoader.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/PngWriter.h"
#include "tests/support/PnmWriter.h"
#include "tests/support/TgaWriter.h"

namespace gfx {
namespace {

constexpr std::uint32_t kStopTestWidth = 48, kStopTestHeight = 320;
constexpr int kWidthInt = int(kStopTestWidth), kHeightInt = int(kStopTestHeight);

std::uint32_t StopTestColour(std::uint32_t x, std::uint32_t y) {
    return (x * 5u) << 16 | (y * 3u & 0xFF) << 8 | ((x ^ y) & 0xFF);
}

std::vector<std::uint32_t> StopTestPixels() {
    std::vector<std::uint32_t> argb;
    for (std::uint32_t y = 0; y < kStopTestHeight; ++y)
        for (std::uint32_t x = 0; x < kStopTestWidth; ++x) argb.push_back(0xFF000000u | StopTestColour(x, y));
    return argb;
}

std::vector<std::uint8_t> StopTestHdr() {
    std::vector<float> rgb;
    for (std::uint32_t p : StopTestPixels())
        for (int shift : {16, 8, 0}) rgb.push_back(float((p >> shift) & 0xFF) / 64.0f);
    std::vector<std::uint8_t> out;
    stbi_write_hdr_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, kWidthInt, kHeightInt, 3, rgb.data());
    return out;
}

std::vector<std::uint8_t> StopTestGif() {
    const std::uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint8_t> indices;
    for (std::uint32_t y = 0; y < kStopTestHeight; ++y)
        for (std::uint32_t x = 0; x < kStopTestWidth; ++x) indices.push_back(std::uint8_t((x + y) % 4));
    return testing::WriteGif(std::uint16_t(kStopTestWidth), std::uint16_t(kStopTestHeight), palette,
                             {testing::GifFrameSpec{indices, 0}});
}

std::vector<std::uint8_t> StopTestPnm() {
    std::vector<std::uint32_t> samples;
    for (std::uint32_t p : StopTestPixels())
        for (int shift : {16, 8, 0}) samples.push_back((p >> shift) & 0xFF);
    return pnm_writer::WritePnm('6', kStopTestWidth, kStopTestHeight, 255, samples);
}

// Answers whether to stop: never, or from its `stopAt`th question on, and
// counts the questions.
struct StopAnswers {
    int asked = 0;
    int stopAt = 0;  // 0: never
};

std::function<bool()> Answering(const std::shared_ptr<StopAnswers>& answers) {
    return [answers] { return ++answers->asked >= answers->stopAt && answers->stopAt != 0; };
}

std::vector<std::uint8_t> StopTestBmpRle8() {
    bmp_writer::BmpFile bmp;
    bmp.width = kWidthInt;
    bmp.height = kHeightInt;
    bmp.bitCount = 8;
    bmp.compression = bmp_writer::kRle8;
    for (std::uint32_t i = 0; i < 256; ++i) bmp.palette.push_back(i * 0x010101u);
    std::vector<std::uint8_t> indices;
    for (std::uint32_t y = 0; y < kStopTestHeight; ++y)
        for (std::uint32_t x = 0; x < kStopTestWidth; ++x) indices.push_back(std::uint8_t((x / 4 + y) & 0xFF));
    bmp.pixels = bmp_writer::PackRle8Rows(kStopTestWidth, kStopTestHeight, indices);
    return bmp_writer::WriteBmp(bmp);
}

std::vector<std::uint8_t> StopTestTga(bool rle) {
    tga_writer::TgaFile tga;
    tga.rle = rle;
    return tga_writer::WriteTga(tga, std::uint16_t(kStopTestWidth), std::uint16_t(kStopTestHeight),
                                StopTestPixels());
}

Image StopTestImage() { return FromArgb(StopTestPixels(), kStopTestWidth, kStopTestHeight, Format::A8R8G8B8); }

struct StopCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;
};

// The picture decoded, or sized and given its levels, under `answers`: whether
// it gave anything, and the reason when it did not.
struct Outcome {
    bool made = false;
    std::string error;
};

Outcome DecodeAsking(std::span<const std::uint8_t> file, const std::shared_ptr<StopAnswers>& answers) {
    const DecodeStopScope scope(Answering(answers));
    Outcome outcome;
    outcome.made = DecodeImage(file, outcome.error).has_value();
    return outcome;
}

Outcome PrepareAsking(std::span<const std::uint8_t> file, const std::shared_ptr<StopAnswers>& answers) {
    const DecodeStopScope scope(Answering(answers));
    Outcome outcome;
    TextureLoadOptions options;  // powers of two and every level: sized, then halved nine times
    outcome.made = PrepareTextureImage(file, options, outcome.error).has_value();
    return outcome;
}

// A piece of work done under the answers given.
using Step = std::function<Outcome(const std::shared_ptr<StopAnswers>&)>;

Step Decoding(std::span<const std::uint8_t> file) {
    return [file](const std::shared_ptr<StopAnswers>& answers) { return DecodeAsking(file, answers); };
}

// How many questions the step asks when never told to stop.
int QuestionsAsked(const Step& step) {
    auto answers = std::make_shared<StopAnswers>();
    step(answers);
    return answers->asked;
}

// A decode (or preparation) told to stop halfway through the questions it
// asks after its first `before` ones gives nothing, with the reason
// "stopped", and asks no more than a question or two after it was told:
// the rows after that point are not made.
void ExpectStopsHalfway(const Step& step, int before = 0) {
    auto whole = std::make_shared<StopAnswers>();
    const Outcome done = step(whole);
    ASSERT_TRUE(done.made) << done.error;
    // Between rows or bands of rows, not once a step: a few dozen questions
    // for a picture of 320 rows.
    ASSERT_GE(whole->asked - before, 10) << "the work looks at the stop only between its steps";

    auto halfway = std::make_shared<StopAnswers>();
    halfway->stopAt = before + (whole->asked - before) / 2;
    const Outcome stopped = step(halfway);
    EXPECT_FALSE(stopped.made);
    EXPECT_EQ(stopped.error, kDecodeStoppedReason);
    EXPECT_LE(halfway->asked - halfway->stopAt, 2) << "the work went on after it was told to stop";
}

TEST(DecodeStopTest, EveryDecoderStopsBetweenRowsWhenTold) {
    using testing::EncodePicture;
    using testing::PictureKind;
    const StopCase cases[] = {
        {"PNG", [] { return png_writer::WritePng({"RGB", 2, 8, false, false}, kStopTestWidth, kStopTestHeight); }},
        {"interlaced PNG",
         [] { return png_writer::WritePng({"RGBA", 6, 8, true, false}, kStopTestWidth, kStopTestHeight); }},
        {"JPEG", [] { return EncodePicture(PictureKind::Jpg, StopTestPixels(), kWidthInt, kHeightInt); }},
        {"progressive JPEG",
         [] {
             return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Progressive, kStopTestWidth, kStopTestHeight,
                                           [](std::uint32_t x, std::uint32_t y) { return StopTestColour(x, y); });
         }},
        {"BMP", [] { return EncodePicture(PictureKind::Bmp, StopTestPixels(), kWidthInt, kHeightInt); }},
        {"BMP RLE8", &StopTestBmpRle8},
        {"GIF", &StopTestGif},
        {"PNM", &StopTestPnm},
        {"HDR", &StopTestHdr},
        {"TGA", [] { return StopTestTga(false); }},
        {"RLE TGA", [] { return StopTestTga(true); }},
        {"DDS", [] { return WriteDds({StopTestImage()}); }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = c.file();
        ExpectStopsHalfway(Decoding(file));
    }
}

// Sizing a picture to powers of two (48 x 320 to 64 x 512) and making its
// levels stop between rows too: told to stop halfway through the questions
// they ask after the decoder's.
TEST(DecodeStopTest, SizingAndLevelsStopBetweenRowsWhenTold) {
    const std::vector<std::uint8_t> file =
        png_writer::WritePng({"RGB", 2, 8, false, false}, kStopTestWidth, kStopTestHeight);
    const Step preparing = [&file](const std::shared_ptr<StopAnswers>& answers) { return PrepareAsking(file, answers); };
    ExpectStopsHalfway(preparing, QuestionsAsked(Decoding(file)));
}

// Pixels made into DXT1 blocks at their own size are read as 0xAARRGGBB
// first, then encoded: the encoding stops between rows of blocks too, told
// to stop halfway through the questions it asks after the reading's.
TEST(DecodeStopTest, EncodingToBlocksStopsBetweenRowsOfBlocksWhenTold) {
    const Image pixels = StopTestImage();
    const Step reading = [&pixels](const std::shared_ptr<StopAnswers>& answers) {
        const DecodeStopScope scope(Answering(answers));
        return Outcome{!ToArgb(pixels).empty(), {}};
    };
    const Step encoding = [&pixels](const std::shared_ptr<StopAnswers>& answers) {
        const DecodeStopScope scope(Answering(answers));
        TextureLoadOptions options;
        options.width = options.height = kD3dxDefaultNonPow2;
        options.mipLevels = 1;
        options.format = Format::DXT1;
        DecodedImage picture;
        picture.info = {kStopTestWidth, kStopTestHeight, 1, 1, Format::A8R8G8B8, ImageFileFormat::Dds};
        picture.levels.push_back(pixels);
        Outcome outcome;
        outcome.made = PrepareTextureImage(std::move(picture), options, outcome.error).has_value();
        return outcome;
    };
    ExpectStopsHalfway(encoding, QuestionsAsked(reading));
}

TEST(DecodeStopTest, BlockDecodingStopsBetweenRowsOfBlocksWhenTold) {
    constexpr std::uint32_t kSide = 256;
    const std::vector<std::uint8_t> blocks(RowPitch(Format::DXT1, kSide) * RowCount(Format::DXT1, kSide), 0x5A);
    std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 4);
    auto answers = std::make_shared<StopAnswers>();
    answers->stopAt = 8;
    {
        const DecodeStopScope scope(Answering(answers));
        EXPECT_FALSE(DecodeBlockCompressed(Format::DXT1, blocks.data(), kSide, kSide, pixels.data()));
    }
    EXPECT_EQ(answers->asked, 8);
    // Without a scope nothing stops.
    EXPECT_TRUE(DecodeBlockCompressed(Format::DXT1, blocks.data(), kSide, kSide, pixels.data()));
}

// A decode stops when any scope around it says so; without one nothing
// stops, and a scope's end gives the thread back to the one around it.
TEST(DecodeStopTest, AnyScopeAroundTheDecodeStopsIt) {
    EXPECT_FALSE(DecodeStopped());
    std::atomic<bool> outer{false};
    const DecodeStopScope outerScope(&outer);
    {
        std::atomic<bool> inner{false};
        const DecodeStopScope innerScope(&inner);
        const DecodeStopScope noFlag(static_cast<const std::atomic<bool>*>(nullptr));
        EXPECT_FALSE(DecodeStopped());
        outer = true;
        EXPECT_TRUE(DecodeStopped());
        outer = false;
        inner = true;
        EXPECT_TRUE(DecodeStopped());
    }
    EXPECT_FALSE(DecodeStopped());
}

}  // namespace
}  // namespace gfx
