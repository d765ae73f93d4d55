#include "tools/fuzz/DecoderTargets.h"

#include <string>

#include "platform/picture/DdsReader.h"
#include "platform/picture/ImageGif.h"
#include "platform/picture/Mesh.h"
#include "platform/picture/TextureLoader.h"

namespace fuzz {

Outcome ReadPicture(std::span<const std::uint8_t> bytes)
{
    std::string error;
    const auto texture = gfx::PrepareTextureImage(bytes, gfx::TextureLoadOptions{}, error);
    if (gfx::ScanGif(bytes)) {
        std::string gifError;
        gfx::DecodeGifFrames(bytes, gifError);
    }
    return FromOptional(texture, error);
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
