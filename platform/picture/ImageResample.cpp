#include "platform/picture/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

// Rows made between two looks at whether the decode was told to stop: a
// resampling told to stop gives an empty image.
constexpr std::uint32_t kResampleRowsBetweenStopChecks = 8;

bool ResamplingStopsAt(std::uint32_t y) { return DecodeStoppedAtRow(y, kResampleRowsBetweenStopChecks); }

Image CopyCorner(const Image& image, std::uint32_t width, std::uint32_t height) {
    Image out(width, height, image.PixelFormat());
    if (out.Empty()) return out;
    const std::size_t rowBytes = std::min(width, image.Width()) * std::size_t{4};
    for (std::uint32_t y = 0; y < std::min(height, image.Height()); ++y) {
        if (ResamplingStopsAt(y)) return {};
        std::memcpy(out.Row(y), image.Row(y), rowBytes);
    }
    return out;
}

Image Nearest(const Image& image, std::uint32_t width, std::uint32_t height) {
    Image out = Image::ForOverwrite(width, height, image.PixelFormat());
    if (out.Empty()) return out;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (ResamplingStopsAt(y)) return {};
        const auto sy = static_cast<std::uint32_t>((std::uint64_t{y} * 2 + 1) * image.Height() / (std::uint64_t{height} * 2));
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto sx = static_cast<std::uint32_t>((std::uint64_t{x} * 2 + 1) * image.Width() / (std::uint64_t{width} * 2));
            out.SetPixel(x, y, image.Pixel(sx, sy));
        }
    }
    return out;
}

// The source pixels one target pixel reads along an axis, with weights that
// sum to 1. Tent: weight falls linearly to 0 at `radius` source pixels from
// the target pixel's centre (radius 1 when enlarging, the scale when
// shrinking). Box: each source pixel weighs by how much of it the target
// pixel covers. The weights of all target pixels lie in one array, so the
// passes below walk plain memory.
struct AxisTaps {
    struct Span {
        std::uint32_t first = 0;   // the first source pixel read
        std::uint32_t count = 0;   // how many follow it
        std::size_t weight = 0;    // where their weights start in `weights`
    };
    std::vector<Span> spans;       // one per target pixel
    std::vector<float> weights;
    std::uint32_t widest = 0;      // the largest count
};

AxisTaps MakeAxisTaps(std::uint32_t source, std::uint32_t target, bool box) {
    const double scale = double(source) / target;
    const double radius = box ? std::max(0.5, scale / 2) : std::max(1.0, scale);
    AxisTaps taps;
    taps.spans.resize(target);
    std::vector<std::pair<std::int64_t, double>> raw;
    for (std::uint32_t o = 0; o < target; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const auto lo = static_cast<std::int64_t>(std::ceil(centre - radius - (box ? 0.5 : 0.0)));
        const auto hi = static_cast<std::int64_t>(std::floor(centre + radius + (box ? 0.5 : 0.0)));
        raw.clear();
        double sum = 0;
        for (std::int64_t s = lo; s <= hi; ++s) {
            const double w = box ? std::max(0.0, std::min(s + 0.5, centre + radius) - std::max(s - 0.5, centre - radius))
                                 : std::max(0.0, 1.0 - std::abs(s - centre) / radius);
            if (w <= 0) continue;
            raw.emplace_back(std::clamp<std::int64_t>(s, 0, source - 1), w);
            sum += w;
        }
        // Edge pixels repeat: merge taps that clamp to the same pixel.
        AxisTaps::Span& span = taps.spans[o];
        span.first = static_cast<std::uint32_t>(raw.front().first);
        span.count = static_cast<std::uint32_t>(raw.back().first - raw.front().first + 1);
        span.weight = taps.weights.size();
        taps.weights.resize(taps.weights.size() + span.count, 0.0f);
        for (const auto& [index, w] : raw) taps.weights[span.weight + static_cast<std::size_t>(index - raw.front().first)] += float(w / sum);
        taps.widest = std::max(taps.widest, span.count);
    }
    return taps;
}

// Four channels of one pixel. Each lane is computed exactly as a float on
// its own would be, so vector and scalar code give the same bytes.
using Float4 = float __attribute__((vector_size(16)));

Float4 LoadPixel(const std::uint8_t* p) { return Float4{float(p[0]), float(p[1]), float(p[2]), float(p[3])}; }

// One source row filtered across into `width` pixels of four floats.
void FilterRowAcross(const std::uint8_t* row, const AxisTaps& columns, Float4* dest) {
    for (const AxisTaps::Span& span : columns.spans) {
        const float* w = &columns.weights[span.weight];
        const std::uint8_t* p = row + std::size_t(span.first) * 4;
        Float4 sum = {};
        for (std::uint32_t k = 0; k < span.count; ++k, p += 4) sum += LoadPixel(p) * w[k];
        *dest++ = sum;
    }
}

// The rows filtered across that the target rows read, each made once: the
// target rows read source rows in ascending windows no wider than the
// widest span, so a ring of that many rows holds every window.
class AcrossRows {
public:
    AcrossRows(const Image& image, const AxisTaps& columns, std::uint32_t ringRows)
        : image_(image), columns_(columns), width_(columns.spans.size()),
          storage_(std::make_unique_for_overwrite<Float4[]>(width_ * ringRows)), held_(ringRows, kNone) {}

    const Float4* Row(std::uint32_t sourceRow) {
        const std::size_t slot = sourceRow % held_.size();
        Float4* row = &storage_[slot * width_];
        if (held_[slot] != sourceRow) {
            FilterRowAcross(image_.Row(sourceRow), columns_, row);
            held_[slot] = sourceRow;
        }
        return row;
    }

private:
    static constexpr std::uint32_t kNone = ~0u;
    const Image& image_;
    const AxisTaps& columns_;
    std::size_t width_;
    std::unique_ptr<Float4[]> storage_;
    std::vector<std::uint32_t> held_;
};

void StoreRow(const Float4* sums, std::size_t width, std::uint8_t* dest) {
    for (std::size_t x = 0; x < width; ++x, dest += 4) {
        const Float4 v = sums[x] + 0.5f;
        for (int c = 0; c < 4; ++c) dest[c] = static_cast<std::uint8_t>(std::clamp(v[c], 0.0f, 255.0f));
    }
}

// Horizontal pass into floats (4 channels, byte order), then vertical; every
// sum adds its taps in source order, starting from zero.
Image Filtered(const Image& image, std::uint32_t width, std::uint32_t height, bool box) {
    Image out = Image::ForOverwrite(width, height, image.PixelFormat());
    if (out.Empty()) return out;
    const AxisTaps columns = MakeAxisTaps(image.Width(), width, box);
    const AxisTaps rows = MakeAxisTaps(image.Height(), height, box);
    AcrossRows across(image, columns, rows.widest);
    std::vector<Float4> sum(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (ResamplingStopsAt(y)) return {};
        const AxisTaps::Span& span = rows.spans[y];
        const float* w = &rows.weights[span.weight];
        std::fill(sum.begin(), sum.end(), Float4{});
        for (std::uint32_t k = 0; k < span.count; ++k) {
            const Float4* source = across.Row(span.first + k);
            const float weight = w[k];
            for (std::uint32_t x = 0; x < width; ++x) sum[x] += source[x] * weight;
        }
        StoreRow(sum.data(), width, out.Row(y));
    }
    return out;
}

// Each target pixel is the mean of the 2x2 (or 2x1, 1x2) pixels it covers.
Image HalfBox(const Image& image, std::uint32_t width, std::uint32_t height) {
    Image out = Image::ForOverwrite(width, height, image.PixelFormat());
    if (out.Empty()) return out;
    const std::uint32_t stepX = image.Width() > 1 ? 2 : 1, stepY = image.Height() > 1 ? 2 : 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (ResamplingStopsAt(y)) return {};
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t sum[4] = {};
            for (std::uint32_t dy = 0; dy < stepY; ++dy)
                for (std::uint32_t dx = 0; dx < stepX; ++dx) {
                    const std::uint32_t p = image.Pixel(std::min(x * stepX + dx, image.Width() - 1),
                                                        std::min(y * stepY + dy, image.Height() - 1));
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const std::uint32_t count = stepX * stepY;
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + count / 2) / count) << (8 * c);
            out.SetPixel(x, y, pixel);
        }
    }
    return out;
}

}  // namespace

std::optional<ImageFilter> FilterFromD3dx(std::uint32_t value, ImageFilter fallback) {
    if (value == kD3dxDefault) return fallback;
    const std::uint32_t type = value & 0xFF;
    if (type < static_cast<std::uint32_t>(ImageFilter::None) || type > static_cast<std::uint32_t>(ImageFilter::Box))
        return std::nullopt;
    return static_cast<ImageFilter>(type);
}

Image ResampleImage(const Image& image, std::uint32_t width, std::uint32_t height, ImageFilter filter) {
    if (image.Empty()) return {};
    if (filter == ImageFilter::None) return CopyCorner(image, width, height);
    if (width == image.Width() && height == image.Height()) return image;
    switch (filter) {
    case ImageFilter::Point: return Nearest(image, width, height);
    case ImageFilter::Box: return Filtered(image, width, height, true);
    default: return Filtered(image, width, height, false);
    }
}

Image ResampleImage(Image&& image, std::uint32_t width, std::uint32_t height, ImageFilter filter) {
    // Every filter keeps an image of the size asked for as it is.
    if (width == image.Width() && height == image.Height()) return std::move(image);
    return ResampleImage(std::as_const(image), width, height, filter);
}

Image NextMipLevel(const Image& image, ImageFilter filter) {
    const std::uint32_t width = std::max(1u, image.Width() / 2), height = std::max(1u, image.Height() / 2);
    if (filter == ImageFilter::None || filter == ImageFilter::Point) return Nearest(image, width, height);
    return HalfBox(image, width, height);
}

}  // namespace gfx
