// Decoding a 3840 x 2160 photograph-like JPEG (smooth colour waves with
// grain, quality 90, as a camera or an image editor writes it), baseline
// and progressive, on the calling thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/picture/ImageCodec.h"
#include "tests/support/JpegWriter.h"

namespace gfx {
namespace {

// Times decoding of a 3840 x 2160 JPEG made from sine waves plus hashed grain, in baseline and
// progressive form. The picture is encoded once at quality 90 and shared by every run. Each
// iteration decodes it with DecodeImage. A failed decode skips the benchmark.
constexpr std::uint32_t kPhotoWidth = 3840, kPhotoHeight = 2160;

std::uint8_t Channel(double wave, std::uint32_t grain) {
    // A wave in -1..1 gives 28..228 and grain adds -12..+12, so a wave of 0 with grain 37 gives
    // 128.
    const double value = 128.0 + 100.0 * wave + double(grain % 25) - 12.0;
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

std::uint32_t PhotoColour(std::uint32_t x, std::uint32_t y) {
    const double u = x * 0.0031, v = y * 0.0043;
    // Unsigned wraparound mixes x and y; the three channels read grain from bits 0, 8 and 16.
    const std::uint32_t grain = (x * 2654435761u) ^ (y * 40503u + 0x9E37u);
    return std::uint32_t(Channel(std::sin(u + 2.0 * std::sin(v)), grain)) << 16 |
           std::uint32_t(Channel(std::sin(v * 1.7 + std::cos(u)), grain >> 8)) << 8 |
           Channel(std::cos(u * 0.6 - v), grain >> 16);
}

// Both encodings are made on the first call, whichever kind is asked for.
const std::vector<std::uint8_t>& Photo(jpeg_writer::JpegKind kind) {
    static const std::vector<std::uint8_t> baseline =
        jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, kPhotoWidth, kPhotoHeight, &PhotoColour, 90);
    static const std::vector<std::uint8_t> progressive =
        jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Progressive, kPhotoWidth, kPhotoHeight, &PhotoColour, 90);
    return kind == jpeg_writer::JpegKind::Progressive ? progressive : baseline;
}

// Argument: 0 baseline, 1 progressive.
void BM_DecodeJpeg4K(benchmark::State& state) {
    // Any argument other than 1 decodes the baseline file.
    const auto kind = state.range(0) == 1 ? jpeg_writer::JpegKind::Progressive : jpeg_writer::JpegKind::Baseline;
    const std::vector<std::uint8_t>& photo = Photo(kind);
    for (auto _ : state) {
        std::string error;
        auto decoded = DecodeImage(photo, error);
        if (!decoded) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded->levels.front().Bytes().data());
    }
    // Throughput counts compressed input bytes, not decoded pixels.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photo.size()));
}
BENCHMARK(BM_DecodeJpeg4K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gfx
