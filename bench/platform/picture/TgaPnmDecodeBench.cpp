// Decoding a 3840 x 2160 TGA (24-bit plain as most programs write it,
// 32-bit run-length encoded with alpha) and a PPM (P6 of one and of two
// bytes a sample) on the calling thread: smooth colour bands with runs of
// equal pixels, as screenshots and rendered pictures have them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/picture/ImageCodec.h"
#include "tests/support/PnmWriter.h"
#include "tests/support/TgaWriter.h"

namespace gfx {
namespace {

constexpr std::uint32_t kBenchWidth = 3840, kBenchHeight = 2160;

// 0xAARRGGBB: bands 8 pixels wide, so that RLE packets hold runs.
std::vector<std::uint32_t> BandedPicture() {
    std::vector<std::uint32_t> argb;
    argb.reserve(std::size_t{kBenchWidth} * kBenchHeight);
    for (std::uint32_t y = 0; y < kBenchHeight; ++y)
        for (std::uint32_t x = 0; x < kBenchWidth; ++x) {
            const std::uint32_t band = x / 8;
            argb.push_back((0x80u + band % 128) << 24 | (band * 7 % 256) << 16 | (y * 3 % 256) << 8 | ((band + y) % 256));
        }
    return argb;
}

std::vector<std::uint8_t> Tga(bool rle) {
    tga_writer::TgaFile file;
    file.rle = rle;
    file.pixelBits = rle ? 32 : 24;
    file.attributeBits = rle ? 8 : 0;
    return tga_writer::WriteTga(file, kBenchWidth, kBenchHeight, BandedPicture());
}

std::vector<std::uint8_t> Ppm(std::uint32_t maximum) {
    std::vector<std::uint32_t> samples;
    for (std::uint32_t argb : BandedPicture())
        for (int shift : {16, 8, 0}) samples.push_back((argb >> shift & 0xFF) * maximum / 255);
    return pnm_writer::WritePnm('6', kBenchWidth, kBenchHeight, maximum, samples);
}

// Argument: 0 TGA 24-bit, 1 TGA 32-bit RLE, 2 PPM of 255, 3 PPM of 65535.
// Each file is made when its run first asks for it (a smoke run of some
// arguments makes only theirs).
const std::vector<std::uint8_t>& BenchFile(std::int64_t which) {
    static std::vector<std::uint8_t> files[4];
    std::vector<std::uint8_t>& file = files[which];
    if (file.empty()) file = which < 2 ? Tga(which == 1) : Ppm(which == 2 ? 255 : 65535);
    return file;
}

void BM_DecodeTgaPpm4K(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = BenchFile(state.range(0));
    for (auto _ : state) {
        std::string error;
        auto decoded = DecodeImage(file, error);
        if (!decoded) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded->levels.front().Bytes().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_DecodeTgaPpm4K)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gfx
