// Decoding a full-HD picture and making its texture: the CPU part (decode,
// round up to 2048 x 2048 and filter) and the upload to a headless device.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/HeadlessContext.h"
#include "platform/gfx/TextureLoaderDevice.h"
#include "tests/support/JpegWriter.h"

extern "C" {
#include <stb/stb_image_write.h>
}

namespace gfx {
namespace {

constexpr int kImageLoaderWidth = 1920, kImageLoaderHeight = 1080;

// A picture with smooth gradients and some detail, as photographs have.
std::vector<std::uint8_t> Picture(bool jpeg) {
    std::vector<std::uint8_t> rgb(std::size_t(kImageLoaderWidth) * kImageLoaderHeight * 3);
    for (int y = 0; y < kImageLoaderHeight; ++y)
        for (int x = 0; x < kImageLoaderWidth; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * kImageLoaderWidth + x) * 3];
            // Red follows x, green follows y and blue is the low byte of x XOR y: pixel 960, 540
            // gets 127, 127, 220.
            p[0] = std::uint8_t(x * 255 / kImageLoaderWidth);
            p[1] = std::uint8_t(y * 255 / kImageLoaderHeight);
            p[2] = std::uint8_t((x ^ y) & 0xFF);
        }
    std::vector<std::uint8_t> out;
    // Receives the PNG writer's output in chunks and appends each chunk to the vector passed as
    // context, here `out`.
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (jpeg) {
        // Packs a pixel as red << 16 | green << 8 | blue, the form the JPEG writer reads through
        // this callback.
        const auto colour = [&rgb](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = &rgb[(std::size_t(y) * kImageLoaderWidth + x) * 3];
            return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        };
        return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, kImageLoaderWidth, kImageLoaderHeight, colour, 90);
    }
    // The stride is width * 3 bytes, because the rows are packed RGB with no padding.
    stbi_write_png_to_func(sink, &out, kImageLoaderWidth, kImageLoaderHeight, 3, rgb.data(), kImageLoaderWidth * 3);
    return out;
}

TextureLoadOptions PictureOptions() {
    TextureLoadOptions options;
    // A single level only, so no smaller levels are made.
    options.mipLevels = 1;
    return options;
}

void BM_DecodeAndSize(benchmark::State& state) {
    // The file is made once; each round decodes and sizes it again, and any error text is
    // discarded.
    const auto file = Picture(state.range(0) != 0);
    for (auto _ : state) {
        std::string error;
        auto texture = PrepareTextureImage(file, PictureOptions(), error);
        benchmark::DoNotOptimize(texture);
    }
    state.SetLabel(state.range(0) ? "jpeg" : "png");
}
BENCHMARK(BM_DecodeAndSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Upload(benchmark::State& state) {
    std::string error;
    auto device = CreateHeadlessDevice(16, 16, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string reason;
    // Prepared once, outside timing; the result is dereferenced without a check, so preparation
    // must succeed.
    const auto image = PrepareTextureImage(Picture(state.range(0) != 0), PictureOptions(), reason);
    for (auto _ : state) {
        Texture* texture = nullptr;
        // Each round makes a texture from the same image and releases it straight away.
        CreateTextureFromImage(*device, *image, 0, Pool::Managed, &texture);
        texture->Release();
    }
    state.SetLabel(state.range(0) ? "jpeg" : "png");
}
BENCHMARK(BM_Upload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gfx
