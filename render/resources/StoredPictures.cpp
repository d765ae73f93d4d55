#include "render/resources/StoredPictures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/PixelFormat.h"
#include "platform/picture/TextureLoader.h"
#include "render/resources/PictureBudget.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/ReleaseQueue.h"

namespace {

// Rows a slice of loading ahead uploads before it looks at the clock again:
// a 4096-wide picture's 32 rows are 512 KiB, about 0.2 ms here, so that a
// frame's share of loading ahead ends close to its budget. A whole number of
// 4x4 blocks, so block-compressed levels are cut between block rows.
constexpr std::uint32_t kRowsPerSlice = 32;

constexpr const char* kNotTheHeadersPicture = "its data does not decode to its header's picture";

std::atomic<bool> g_everyPictureResident{false};

// Rows of `level` as it is stored (rows of 4x4 blocks for block-compressed
// formats) that hold its first `pixelRows` rows of pixels.
std::size_t StoredRows(const gfx::Image& level, std::uint32_t pixelRows)
{
    return gfx::RowCount(level.PixelFormat(), pixelRows);
}

} // namespace

// The pixels of one stored picture: decoded when its texture is first used,
// or taken from the picture workers that prepared them ahead, and uploaded
// level by level, row slices at a time.
class StoredPicture final : public gfx::TextureContents {
public:
    StoredPicture(crt::SharedBytes bytes, std::shared_ptr<std::uint64_t> decodes,
                  std::shared_ptr<ReleaseQueue> releases)
        : m_bytes(std::move(bytes)), m_decodes(std::move(decodes)), m_releases(std::move(releases))
    {
    }

    bool Fill(gfx::Texture& texture) override
    {
        if (!m_image && !Prepare())
            return Fail();
        const bool uploaded = Upload(texture, std::nullopt) == Uploaded::Whole;
        Finish();
        return uploaded || Fail();
    }

    // Uploads rows until `deadline`; true once the whole picture is in the
    // texture, or cannot be: the texture is then failed (drawn as missing)
    // and the reason reported once. False only while its worker still
    // prepares it or rows are left for the next call.
    bool UploadSlice(gfx::Texture& texture, std::chrono::steady_clock::time_point deadline)
    {
        if (!m_image && m_error.empty()) {
            // Taken only once its worker is done with it: a frame never
            // waits for one. Without any worker (none could be started) the
            // switch decodes it.
            const auto preparing = m_preparing.lock();
            if (preparing && (preparing->Workers() == 0 || preparing->BeingPrepared(m_bytes.Span())))
                return false;
            // Finished, or given up by its worker (memory ran out there, or
            // no worker is left to come to it): taken, or decoded here once,
            // as a switch does.
            Prepare();
        }
        if (m_image) {
            switch (Upload(texture, deadline)) {
            case Uploaded::Partly:
                return false;
            case Uploaded::Failed:
                Finish(); // the fill below fails with the upload's reason
                break;
            case Uploaded::Whole:
                break;
            }
        }
        // Fill finds every row in place, or fails the texture with the
        // decoder's or the upload's reason.
        texture.FillFromContents();
        ReportIfFailed(texture);
        return true;
    }

    // A texture that could get no storage fails without asking its
    // contents to fill it: its failure is reported here, once, as a failed
    // fill reports its own.
    void ReportIfFailed(const gfx::Texture& texture)
    {
        if (!texture.ContentsFailed() || m_failureLogged)
            return;
        if (m_error.empty())
            m_error = "no storage could be made for its texture";
        Fail();
    }

    bool ReadLevel(const gfx::Texture& texture, std::uint32_t index, std::span<std::uint8_t> out) override
    {
        // A picture the workers prepare ahead is taken from them by the fill,
        // so that it is not decoded twice at once.
        if (!m_preparing.expired())
            return false;
        if (m_image)
            return CopyLevel(texture, *m_image, index, out);
        if (m_bytes.IsEmpty() || !m_error.empty())
            return false;
        // Only the levels up to the one read: the others come with the fill.
        gfx::TextureLoadOptions options = StandardTextureOptions();
        options.mipLevels = index + 1;
        std::string error;
        const auto image = gfx::PrepareTextureImage(m_bytes.Span(), options, error);
        ++*m_decodes;
        if (!image)
            m_error = ReasonFrom(error);
        return image && CopyLevel(texture, *image, index, out);
    }

    const crt::SharedBytes& Bytes() const { return m_bytes; }

    void PrepareWith(const std::shared_ptr<PreparedPictures>& preparing) { m_preparing = preparing; }
    // The bytes go with the document: a texture kept beyond it fills with nothing.
    void Forget()
    {
        m_bytes = {};
        m_image.reset();
        m_decodedLevels.clear();
        m_preparing.reset();
    }

private:
    static bool CopyLevel(const gfx::Texture& texture, const gfx::TextureImage& image, std::uint32_t index,
                          std::span<std::uint8_t> out)
    {
        gfx::SurfaceDesc desc;
        if (index >= image.levels.size() || texture.GetLevelDesc(index, &desc) != gfx::kOk)
            return false;
        const gfx::Image& level = image.levels[index];
        if (level.Width() != desc.width || level.Height() != desc.height || level.PixelFormat() != desc.format ||
            level.Bytes().size() != out.size())
            return false;
        std::copy(level.Bytes().begin(), level.Bytes().end(), out.begin());
        return true;
    }

    static std::string ReasonFrom(const std::string& error)
    {
        return error.empty() ? "its data does not decode to its header's picture" : error;
    }

    bool Prepare()
    {
        // A picture found damaged (by a read, or by a worker loading it
        // ahead) is not decoded again.
        if (!m_error.empty())
            return false;
        if (auto preparing = m_preparing.lock())
            if (auto taken = preparing->Take(m_bytes.Span())) {
                TakeImage(std::move(*taken));
                return m_image.has_value();
            }
        if (m_bytes.IsEmpty())
            return false;
        PreparedPictures::Prepared prepared;
        prepared.image = gfx::PrepareTextureImage(m_bytes.Span(), StandardTextureOptions(), prepared.error);
        TakeImage(std::move(prepared));
        return m_image.has_value();
    }

    void TakeImage(PreparedPictures::Prepared prepared)
    {
        ++*m_decodes;
        m_image = std::move(prepared.image);
        m_decodedLevels = std::move(prepared.decodedLevels);
        if (!m_image)
            m_error = ReasonFrom(prepared.error);
        m_level = 0;
        m_row = 0;
    }

    enum class Uploaded { Whole, Partly, Failed };
    // Uploads the rows not yet uploaded, all of them or until `deadline`.
    // Failed, with the reason kept as the picture's error, when the image
    // does not fit the texture or the texture takes no rows.
    Uploaded Upload(gfx::Texture& texture, std::optional<std::chrono::steady_clock::time_point> deadline)
    {
        const auto& levels = m_image->levels;
        if (levels.size() != texture.GetLevelCount())
            return UploadFailed(kNotTheHeadersPicture);
        // A slice is not begun when one as long as the last would end past
        // the deadline; the first always is, so that every call makes some
        // progress however small the budget and however late the thread
        // got here.
        std::optional<std::chrono::steady_clock::duration> lastSlice;
        for (; m_level < levels.size(); ++m_level, m_row = 0) {
            const gfx::Image& level = levels[m_level];
            gfx::SurfaceDesc desc;
            texture.GetLevelDesc(std::uint32_t(m_level), &desc);
            if (level.Width() != desc.width || level.Height() != desc.height || level.PixelFormat() != desc.format)
                return UploadFailed(kNotTheHeadersPicture);
            while (m_row < level.Height()) {
                const auto sliceStart = std::chrono::steady_clock::now();
                if (deadline && lastSlice && sliceStart + *lastSlice >= *deadline)
                    return Uploaded::Partly;
                const std::uint32_t end = std::min(level.Height(), m_row + kRowsPerSlice);
                const auto rows = level.Bytes().subspan(StoredRows(level, m_row) * level.Pitch(),
                                                        (StoredRows(level, end) - StoredRows(level, m_row)) * level.Pitch());
                if (texture.WriteLevelRows(std::uint32_t(m_level), m_row, end, rows, DecodedRows(m_row, end)) !=
                    gfx::kOk)
                    return UploadFailed("its texture took none of its rows (no storage, or no memory for its copy)");
                m_row = end;
                lastSlice = std::chrono::steady_clock::now() - sliceStart;
            }
        }
        return Uploaded::Whole;
    }

    // Kept as the picture's error: its failure reports it, and the picture
    // is not decoded again for a texture that cannot take it.
    Uploaded UploadFailed(const char* reason)
    {
        m_error = reason;
        return Uploaded::Failed;
    }

    // Rows [firstRow, endRow) of the level being uploaded as a worker decoded
    // them from blocks; empty where it did not.
    std::span<const std::uint8_t> DecodedRows(std::uint32_t firstRow, std::uint32_t endRow) const
    {
        if (m_level >= m_decodedLevels.size())
            return {};
        const gfx::Image& pixels = m_decodedLevels[m_level];
        return pixels.Bytes().subspan(firstRow * pixels.Pitch(), (endRow - firstRow) * pixels.Pitch());
    }

    void Finish()
    {
        // A large picture's memory is given back where no frame waits for it.
        if (m_image)
            m_releases->Release(*std::exchange(m_image, std::nullopt));
        if (!m_decodedLevels.empty())
            m_releases->Release(std::exchange(m_decodedLevels, {}));
        m_level = 0;
        m_row = 0;
    }

    bool Fail()
    {
        Finish();
        if (!m_failureLogged && !m_bytes.IsEmpty()) {
            m_failureLogged = true;
            std::fprintf(stderr, "orvanta: a stored picture cannot be shown: %s\n",
                         m_error.empty() ? kNotTheHeadersPicture : m_error.c_str());
        }
        return false;
    }

    // A share in the document's bytes: whatever its records hold later, the
    // picture's bytes stay until the picture forgets them.
    crt::SharedBytes m_bytes;
    std::shared_ptr<std::uint64_t> m_decodes;
    std::weak_ptr<PreparedPictures> m_preparing;
    std::shared_ptr<ReleaseQueue> m_releases;
    std::optional<gfx::TextureImage> m_image;
    std::vector<gfx::Image> m_decodedLevels;
    std::size_t m_level = 0;
    std::uint32_t m_row = 0;
    std::string m_error;
    bool m_failureLogged = false;
};

StoredPictures::StoredPictures()
    : m_decodes(std::make_shared<std::uint64_t>(0)), m_releases(std::make_shared<ReleaseQueue>())
{
}

StoredPictures::~StoredPictures()
{
    m_ahead.clear();
    for (Entry& entry : m_pictures)
        entry.storage = {};
    // Workers still preparing a picture hold their own share of its bytes:
    // nothing here waits for them.
    LetPreparingGo();
    for (Entry& entry : m_pictures)
        entry.picture->Forget();
}

TextureRef StoredPictures::Add(crt::SharedBytes bytes)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return {};
    // A header its decoder refuses is a picture that can never show: it
    // gets no texture, so it counts nothing and draws as a missing picture.
    std::string error;
    const auto info = gfx::ReadPictureInfo(bytes.Span(), error);
    if (!info) {
        if (!bytes.IsEmpty())
            std::fprintf(stderr, "orvanta: a stored picture cannot be shown: %s\n", error.c_str());
        return {};
    }
    const gfx::TextureExtent extent = gfx::TextureExtentFor({info->width, info->height}, StandardTextureOptions());
    auto picture = std::make_shared<StoredPicture>(std::move(bytes), m_decodes, m_releases);
    gfx::Texture* raw = nullptr;
    if (device->CreateTexture(extent.width, extent.height, extent.levels, 0, info->format, gfx::Pool::Managed, picture,
                              &raw) != gfx::kOk ||
        !raw)
        return {};
    auto texture = gfx::Ref<gfx::Texture>::Adopt(raw);
    m_index.emplace(texture.Get(), m_pictures.size());
    m_pictures.push_back(Entry{texture, std::move(picture), {}, false, {}});

    TextureRef ref;
    ref.texture = std::move(texture);
    ref.width = info->width;
    ref.height = info->height;
    ref.ratio = static_cast<float>(info->height) / static_cast<float>(info->width);
    return ref;
}

void StoredPictures::NoteUser(const gfx::Texture* texture, LosableOwner user)
{
    const auto found = m_index.find(texture);
    if (found == m_index.end())
        return;
    Entry& entry = m_pictures[found->second];
    if (entry.users.contains(user))
        return;
    if (!FitsAsFirstUse(entry)) {
        RefuseFirstUse(entry);
        return;
    }
    entry.users.insert(user);
    entry.texture->WithholdContents(false);
}

bool StoredPictures::FitsAsFirstUse(const Entry& entry) const
{
    // Before play every use is counted by the slide check; a picture that is
    // resident, or loading ahead within the budget, costs nothing more.
    if (!m_firstUseLimit || entry.texture->HasStorage() ||
        std::find(m_ahead.begin(), m_ahead.end(), &entry) != m_ahead.end())
        return true;
    return ResidentBytes() + BytesLoadingAhead() + entry.texture->HeldBytes() <= *m_firstUseLimit;
}

std::uint64_t StoredPictures::BytesLoadingAhead() const
{
    std::uint64_t bytes = 0;
    for (const Entry* entry : m_ahead)
        if (!entry->texture->HasStorage() && !entry->texture->ContentsFailed())
            bytes += entry->texture->HeldBytes();
    return bytes;
}

void StoredPictures::RefuseFirstUse(Entry& entry)
{
    entry.texture->WithholdContents(true);
    if (entry.refusalReported)
        return;
    entry.refusalReported = true;
    std::fprintf(stderr,
                 "orvanta: a picture first taken during play is not shown: it takes %s, and the pictures resident "
                 "now take %s of the %s they may take\n",
                 PictureBudgetText(entry.texture->HeldBytes()).c_str(), PictureBudgetText(ResidentBytes()).c_str(),
                 PictureBudgetText(*m_firstUseLimit).c_str());
}

void StoredPictures::KeepEveryPictureResidentForTesting(bool every)
{
    g_everyPictureResident.store(every);
}

bool StoredPictures::Uses(const Entry& entry, LosableOwner slide) const
{
    return g_everyPictureResident.load() || entry.users.contains(slide) || entry.users.contains(nullptr);
}

std::vector<StoredPictures::Entry*> StoredPictures::MissingFor(LosableOwner slide)
{
    std::vector<Entry*> missing;
    for (Entry& entry : m_pictures)
        if (Uses(entry, slide) && !entry.texture->HasStorage() && !entry.texture->ContentsFailed()) {
            // A slide that uses it makes it resident within the budget.
            entry.texture->WithholdContents(false);
            missing.push_back(&entry);
        }
    return missing;
}

void StoredPictures::LetPreparingGo()
{
    for (Entry& entry : m_pictures)
        entry.picture->PrepareWith({});
    // Its workers are told to stop and waited for only where they run at
    // this thread's priority; the pictures they prepared and no one took
    // are freed on the release thread.
    if (m_preparing)
        m_releases->Release(std::move(m_preparing));
    m_preparing.reset();
}

void StoredPictures::StartPreparing(const std::vector<Entry*>& entries, Preparing preparing)
{
    m_ahead.clear();
    LetPreparingGo();
    const unsigned threads = PictureLoadThreads();
    // Pictures made resident now with one thread are decoded on this one,
    // which waits for them either way; pictures loaded ahead always have a
    // worker, so that no frame waits for one to be decoded.
    if (entries.empty() || (threads <= 1 && preparing == Preparing::Now))
        return;
    std::vector<crt::SharedBytes> bytes;
    bytes.reserve(entries.size());
    for (const Entry* entry : entries)
        bytes.push_back(entry->picture->Bytes());
    // Pictures loaded ahead come decoded from blocks as well: the upload
    // between frames only copies rows.
    if (preparing == Preparing::Now) {
        m_preparing = std::make_shared<PreparedPictures>(std::move(bytes), StandardTextureOptions(), threads,
                                                         PreparedPictures::BlockLevels::AsStored);
    } else if (preparing == Preparing::Soon) {
        // The first slide of a scene: nothing else the scene has is drawn
        // while they are prepared, so its workers do not run behind.
        m_preparing = std::make_shared<PreparedPictures>(std::move(bytes), StandardTextureOptions(), threads,
                                                         PreparedPictures::BlockLevels::AlsoDecoded);
    } else {
        // Pictures loaded ahead are decoded behind the drawing thread: on a
        // machine whose cores are all busy, a frame does not wait for a
        // decoder's time slice. One the drawing thread comes to need (at a
        // switch, or when the slide on screen first draws it) is no longer
        // behind it (PreparedPictures::Take).
        m_preparing = std::make_shared<PreparedPictures>(std::move(bytes), StandardTextureOptions(), threads,
                                                         PreparedPictures::BlockLevels::AlsoDecoded,
                                                         PreparedPictures::WorkerPriority::Background);
    }
    for (Entry* entry : entries)
        entry->picture->PrepareWith(m_preparing);
}

std::vector<StoredPictures::Entry*> StoredPictures::GiveSpareStorageTo(const std::vector<Entry*>& entries)
{
    std::vector<Entry*> without;
    for (Entry* entry : entries)
        if (std::none_of(m_spareStorage.begin(), m_spareStorage.end(),
                         [&](gfx::SpareStorage& spare) { return entry->texture->AdoptStorage(spare); }))
            without.push_back(entry);
    return without;
}

void StoredPictures::OrderStorageFor(const std::vector<Entry*>& entries)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    for (Entry* entry : entries)
        entry->storage = device->OrderStorage(*entry->texture);
}

bool StoredPictures::TakeOrderedStorage(Entry& entry, bool wait)
{
    if (entry.storage.Empty())
        return true;
    if (!wait && !entry.storage.Ready())
        return false;
    gfx::SpareStorage made = entry.storage.Take();
    // Where it cannot take it (the device went), the storage is deleted and
    // the texture makes its own when it is filled.
    entry.texture->AdoptStorage(made);
    return true;
}

void StoredPictures::LeaveLoadingAhead(Entry& entry)
{
    // Storage ordered and not taken (the texture got storage another way):
    // dropped, so that it is deleted once made instead of being held as
    // long as the document.
    entry.storage = {};
}

void StoredPictures::FillNow(Entry& entry)
{
    entry.texture->FillFromContents();
    entry.picture->ReportIfFailed(*entry.texture);
}

void StoredPictures::FinishLoadingAhead()
{
    for (Entry* entry : m_ahead) {
        // A texture that has storage (its own, or the order's with some
        // slices in it) waits for no order: what it holds is finished.
        if (!entry->texture->HasStorage())
            TakeOrderedStorage(*entry, true);
        FillNow(*entry);
        LeaveLoadingAhead(*entry);
    }
    m_ahead.clear();
    LetPreparingGo();
}

void StoredPictures::MakeResident(LosableOwner slide)
{
    // What was loading ahead for this slide is finished where it stands;
    // the rest is prepared on the workers now.
    FinishLoadingAhead();
    const std::vector<Entry*> missing = MissingFor(slide);
    GiveSpareStorageTo(missing);
    // Storage this slide cannot use goes before its pictures are made, so
    // that what is resident at once never holds both.
    if (!missing.empty())
        m_spareStorage.clear();
    StartPreparing(missing, Preparing::Now);
    for (Entry* entry : missing)
        FillNow(*entry);
    LetPreparingGo();
}

void StoredPictures::BeginLoadingAhead(LosableOwner slide, AheadOf ahead)
{
    FinishLoadingAhead();
    const std::vector<Entry*> missing = slide ? MissingFor(slide) : std::vector<Entry*>{};
    const std::vector<Entry*> without = GiveSpareStorageTo(missing);
    // What the slide ahead cannot use goes before new storage is ordered, so
    // that what is held at once never counts both.
    m_spareStorage.clear();
    // Storage that no spare gives is made off the drawing thread: a large
    // picture's takes longer than a frame.
    OrderStorageFor(without);
    StartPreparing(missing, ahead == AheadOf::FirstSlide ? Preparing::Soon : Preparing::Ahead);
    m_ahead = missing;
}

bool StoredPictures::WorkersLoadAhead() const
{
    return m_preparing && m_preparing->Workers() > 0;
}

bool StoredPictures::MakingStorageAhead() const
{
    return std::any_of(m_ahead.begin(), m_ahead.end(),
                       [](const Entry* entry) { return !entry->storage.Empty() && !entry->storage.Ready(); });
}

bool StoredPictures::LoadAhead(std::chrono::microseconds budget)
{
    // While the storage thread makes (and the software rasteriser zero-fills)
    // storage, an upload waits on the same lock: a slice then takes as long
    // as the zero-fill. Slices start once all of it is made.
    if (MakingStorageAhead())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (!m_ahead.empty()) {
        Entry& entry = *m_ahead.front();
        if (!entry.texture->HasStorage() && !entry.texture->ContentsFailed() &&
            (!TakeOrderedStorage(entry, false) || !entry.picture->UploadSlice(*entry.texture, deadline)))
            return false;
        LeaveLoadingAhead(entry);
        m_ahead.erase(m_ahead.begin());
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (m_ahead.empty())
        LetPreparingGo();
    return m_ahead.empty();
}

void StoredPictures::KeepResidentOnly(LosableOwner current, LosableOwner next)
{
    for (Entry& entry : m_pictures) {
        if (entry.users.empty() || Uses(entry, current) || (next && Uses(entry, next)))
            continue;
        if (std::find(m_ahead.begin(), m_ahead.end(), &entry) != m_ahead.end())
            continue;
        if (gfx::SpareStorage spare = entry.texture->TakeStorageForReuse(); !spare.Empty())
            m_spareStorage.push_back(std::move(spare));
    }
}

std::size_t StoredPictures::ResidentCount() const
{
    return static_cast<std::size_t>(std::count_if(m_pictures.begin(), m_pictures.end(),
                                                  [](const Entry& entry) { return entry.texture->HasStorage(); }));
}

std::size_t StoredPictures::StorageOrdersHeld() const
{
    return static_cast<std::size_t>(std::count_if(m_pictures.begin(), m_pictures.end(),
                                                  [](const Entry& entry) { return !entry.storage.Empty(); }));
}

std::uint64_t StoredPictures::ResidentBytes() const
{
    std::uint64_t bytes = 0;
    for (const Entry& entry : m_pictures)
        if (entry.texture->HasStorage())
            bytes += entry.texture->HeldBytes();
    return bytes;
}

std::uint64_t StoredPictures::BytesOnlyUsedBy(LosableOwner slide) const
{
    std::uint64_t bytes = 0;
    for (const Entry& entry : m_pictures)
        if (entry.users == std::set<LosableOwner>{slide})
            bytes += entry.texture->HeldBytes();
    return bytes;
}

std::uint64_t StoredPictures::BytesUsedBy(LosableOwner slide, LosableOwner also) const
{
    std::uint64_t bytes = 0;
    for (const Entry& entry : m_pictures)
        if (Uses(entry, slide) || (also && Uses(entry, also)))
            bytes += entry.texture->HeldBytes();
    return bytes;
}

std::uint64_t StoredPictures::MissingBytesFor(LosableOwner slide) const
{
    std::uint64_t bytes = 0;
    for (const Entry& entry : m_pictures)
        if (Uses(entry, slide) && !entry.texture->HasStorage())
            bytes += entry.texture->HeldBytes();
    return bytes;
}

std::set<LosableOwner> StoredPictures::Users() const
{
    std::set<LosableOwner> users;
    for (const Entry& entry : m_pictures)
        users.insert(entry.users.begin(), entry.users.end());
    return users;
}

std::uint64_t StoredPictures::DecodeCount() const
{
    return *m_decodes;
}
