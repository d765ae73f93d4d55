#include "tools/fuzz/DecoderTargets.h"

#include <string>

#include "platform/picture/DdsReader.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/Mesh.h"
#include "platform/picture/TextureLoader.h"

namespace fuzz {

namespace {

// A few bytes can state a valid picture of thousands of pixels a side (a
// TGA of RLE runs, say). Decoding it, sizing it and making its levels take
// seconds in the instrumented build and reach no code that a small picture
// does not: pictures above the first bound are only measured, those above
// the second decoded but not prepared.
constexpr std::uint64_t kLargestDecodedPixels = 1u << 24;
constexpr std::uint64_t kLargestPreparedPixels = 1u << 21;

std::uint64_t StatedPixels(std::span<const std::uint8_t> bytes)
{
    const auto size = gfx::ReadPictureSize(bytes);
    return size ? std::uint64_t(size->width) * size->height : 0;
}

} // namespace

Outcome ReadPicture(std::span<const std::uint8_t> bytes)
{
    std::string error;
    const std::uint64_t pixels = StatedPixels(bytes);
    if (pixels > kLargestDecodedPixels)
        return Refused("a picture this large is only measured here");
    if (pixels > kLargestPreparedPixels)
        return FromOptional(gfx::DecodeImage(bytes, error), error);
    return FromOptional(gfx::PrepareTextureImage(bytes, gfx::TextureLoadOptions{}, error), error);
}

Outcome ReadDdsFile(std::span<const std::uint8_t> bytes)
{
    std::string error;
    return FromOptional(gfx::ReadDds(bytes, error), error);
}

Outcome ReadMeshFile(std::span<const std::uint8_t> bytes)
{
    std::string error;
    return FromOptional(gfx::LoadMeshFromX(bytes, error), error);
}

} // namespace fuzz
