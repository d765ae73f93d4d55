/*
 * Tracks the decoded texture bytes charged to one document against a limit. A process-wide atomic
 * override replaces the default limit when it is nonzero. Charge throws once the running total
 * passes the limit.
 */
#include "render/resources/PictureBudget.h"

#include <atomic>
#include <string>

#include "objectmodel/DocumentError.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/TextureLoader.h"
#include "render/resources/ResourceLoading.h"

namespace {

std::atomic<std::uint64_t> g_budgetOverride{0};

} // namespace

std::uint64_t DocumentPictureBudget()
{
    const std::uint64_t lowered = g_budgetOverride.load();
    // An override of 0 means none, so the default limit applies.
    return lowered ? lowered : kDocumentPictureBudget;
}

void SetDocumentPictureBudgetForTesting(std::uint64_t bytes)
{
    g_budgetOverride.store(bytes);
}

std::uint64_t StoredPictureTextureBytes(std::span<const std::uint8_t> picture)
{
    const auto info = gfx::ReadPictureInfo(picture);
    // A picture whose header cannot be read charges 0 bytes.
    return info ? gfx::TextureExtentFor({info->width, info->height}, StandardTextureOptions()).Bytes() : 0;
}

bool PictureBudget::TryCharge(std::span<const std::uint8_t> picture)
{
    // The bytes are added even on failure, so once over the limit every later charge fails too. A
    // total exactly equal to the limit still passes.
    m_used += StoredPictureTextureBytes(picture);
    return m_used <= m_limit;
}

std::string PictureBudgetText(std::uint64_t bytes)
{
    // Whole multiples of 1 MiB print in MB. For example, 8388608 gives "8 MB", 1000 gives "1000
    // bytes", and 0 gives "0 MB".
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

void PictureBudget::Charge(std::span<const std::uint8_t> picture)
{
    if (!TryCharge(picture))
        throw DS_Error(crt::FromUtf8("the document's pictures take more than " + PictureBudgetText(m_limit) +
                                     " decoded, the limit for one document"));
}
