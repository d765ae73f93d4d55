#include "render/resources/DocResManager.h"

#include <algorithm>
#include <set>

namespace {

std::unique_ptr<DS_DocResManagerBase> MakeDocResManager()
{
    return std::make_unique<DS_DocResManager>();
}

// Documents read by any program that links the render layer get this
// manager, as stored classes register their readers before main runs.
const bool g_docResManagerInstalled = (InstallRenderDocResManager(), true);

std::vector<FrameData> ToFrameData(const std::vector<StoredFrame>& stored)
{
    std::vector<FrameData> frames;
    frames.reserve(stored.size());
    for (const StoredFrame& frame : stored) {
        FrameData data;
        data.SetBytes(frame.bytes);
        data.frameTime = frame.frameTime;
        frames.push_back(std::move(data));
    }
    return frames;
}

} // namespace

void InstallRenderDocResManager()
{
    InstallDocResManagerClass(&MakeDocResManager);
}

DS_DocResManager* CurrentDocResManager()
{
    return dynamic_cast<DS_DocResManager*>(g_DocResManagerTls);
}

// ---------------------------------------------------------------- TextureSetEntry

bool TextureSetEntry::HasTexture() const
{
    return std::any_of(textures.begin(), textures.end(), [](const auto& texture) { return texture != nullptr; });
}

void TextureSetEntry::SetTexture(std::size_t index, const TextureRef& texture)
{
    textures.at(index) = texture.texture;
    width = texture.width;
    height = texture.height;
    ratio = texture.ratio;
}

void TextureSetEntry::AddTexture(const TextureRef& texture)
{
    textures.emplace_back();
    SetTexture(textures.size() - 1, texture);
}

TextureRef TextureSetEntry::GetFirst() const
{
    TextureRef first;
    if (!textures.empty())
        first.texture = textures.front();
    first.width = width;
    first.height = height;
    first.ratio = ratio;
    return first;
}

// ---------------------------------------------------------------- KXI_DocResManagerTmp

KXI_DocResManagerTmp::KXI_DocResManagerTmp() : m_losables(std::make_shared<LosableRegistry>()) {}

bool KXI_DocResManagerTmp::LoadFrameSource(const DS_FileLink3&, std::vector<FrameData>&)
{
    return false;
}

// ---------------------------------------------------------------- lifetime

DS_DocResManager::DS_DocResManager()
    : m_cache(std::make_unique<ResourceCache>()), m_storedPictures(std::make_unique<StoredPictures>())
{
    g_CurrentResourceCache = m_cache.get();
}

DS_DocResManager::~DS_DocResManager()
{
    OnLostDevice();
    // Nothing may go on loading through a cache that is about to go.
    if (g_CurrentResourceCache == m_cache.get())
        g_CurrentResourceCache = nullptr;
    if (g_DocResManagerTls == this)
        g_DocResManagerTls = nullptr;
    m_storedPictures.reset();
    m_cache.reset();
    m_sharedRenderTargets.clear();
}

// ---------------------------------------------------------------- the stored record

void DS_DocResManager::ReadBody(ArchiveReader ar, std::int32_t version)
{
    DocResManagerRecord record = ReadDocResManagerBody(ar, version);
    m_storedVersion = version;

    for (auto& [key, records] : record.textureSetRecords)
        m_textureSetRecords.insert_or_assign(key, std::move(records));
    for (auto& [key, values] : record.textureSetValues)
        m_textureSetValues.insert_or_assign(key, std::move(values));
    // Versions are compared only against 1, 2 and 3: 0 and 5+ read everything.
    const bool hasGuidTextures = version != 1 && version != 2;
    {
        // The modules' pictures are loaded now and stay: all of them are
        // counted before the first is decoded, and a document over the
        // budget is refused having decoded nothing. The document's own
        // pictures are made only when a slide that shows them comes: the
        // slide show counts each slide's once its slides are set up, when
        // it is known which pictures each shows.
        const auto pictures = StoredPictureBytes(hasGuidTextures ? &record.guidTextures : nullptr);
        PictureBudget resident;
        for (const ListedPicture& picture : pictures)
            if (!picture.stored)
                resident.Charge(picture.bytes);
        m_modulePictureBytes = resident.Used();
        const auto prepared = PrepareModulePictures(pictures);
        PreparedPicturesScope preparedScope(prepared.get());
        BuildTextureSets();
        if (version != 1)
            TakeStoredResources(std::move(record.storedResources));
        if (hasGuidTextures)
            BuildGuidTextures(record.guidTextures);
    }
    // Only now: a worker may have been decoding a stored picture that the
    // loader did not ask for (its texture was cached) until the scope ended.
    m_textureSetRecords.clear();
    if (version != 1 && version != 2 && version != 3)
        TakeStoredFrames(record.frames);
}

std::vector<DS_DocResManager::ListedPicture> DS_DocResManager::StoredPictureBytes(
    const std::map<GuidNameKey, GuidTextureRecord>* guidTextures)
{
    // In the order BuildTextureSets and BuildGuidTextures meet them. A
    // module's picture named twice is cached, so loaded (and counted) once.
    std::vector<ListedPicture> pictures;
    std::set<const std::uint8_t*> modulePictures;
    for (const auto& [key, records] : m_textureSetRecords)
        for (const ModuleResourceBlob& record : records) {
            const auto bytes = m_cache->PictureBytes(record);
            const bool ownBytes = bytes.data() == record.Bytes().data();
            if (!bytes.empty() && (ownBytes || modulePictures.insert(bytes.data()).second))
                pictures.push_back({bytes, ResourceCache::CarriesOwnPicture(record)});
        }
    if (guidTextures)
        for (const auto& [key, guid] : *guidTextures)
            if (!guid.blob.Bytes().empty())
                pictures.push_back({guid.blob.Bytes(), true});
    return pictures;
}

std::unique_ptr<PreparedPictures> DS_DocResManager::PrepareModulePictures(const std::vector<ListedPicture>& pictures)
{
    // The document's own pictures wait for their slides (StoredPictures);
    // the modules' are loaded now, as they are shared and cached.
    // Their workers run at this thread's priority and are waited for when
    // the prepared pictures go, before the cache that holds the bytes.
    std::vector<crt::SharedBytes> modulePictures;
    for (const ListedPicture& picture : pictures)
        if (!picture.stored)
            modulePictures.push_back(crt::SharedBytes::Lasting(picture.bytes));
    const unsigned threads = PictureLoadThreads();
    if (threads <= 1 || modulePictures.empty())
        return nullptr;
    return std::make_unique<PreparedPictures>(std::move(modulePictures), StandardTextureOptions(), threads);
}

void DS_DocResManager::BuildTextureSets()
{
    for (const auto& [key, records] : m_textureSetRecords) {
        TextureSetEntry& set = m_textureSets[key];
        m_resourceRecords[key] = records;
        set.textures.resize(records.size());
        // A stored picture keeps a share in its record's bytes: loaders may
        // give the record other bytes before its slide comes.
        const ResourceRecords& kept = m_resourceRecords[key];
        for (std::size_t i = 0; i < kept.size(); ++i)
            set.SetTexture(i, ResourceCache::CarriesOwnPicture(kept[i]) ? m_storedPictures->Add(kept[i].Held())
                                                                        : m_cache->GetTexture(kept[i]));
        // A single picture has no frame values, whatever is stored for it.
        if (set.textures.size() > 1)
            set.values = m_textureSetValues[key];
    }
}

void DS_DocResManager::TakeStoredResources(std::map<LinkKey, ResourceRecords> stored)
{
    for (auto& [key, records] : stored) {
        m_resourceRecords.try_emplace(key, records);
        m_storedResources.insert_or_assign(key, std::move(records));
    }
}

void DS_DocResManager::BuildGuidTextures(std::map<GuidNameKey, GuidTextureRecord>& records)
{
    for (auto& [key, record] : records)
        m_guidTextures.insert_or_assign(key, m_storedPictures->Add(record.blob.Held()).texture);
}

void DS_DocResManager::TakeStoredFrames(const std::map<LinkKey, std::vector<StoredFrame>>& frames)
{
    for (const auto& [key, stored] : frames)
        m_pendingFrameData.insert_or_assign(key, ToFrameData(stored));
    for (auto& [key, pending] : m_pendingFrameData)
        m_frameData.try_emplace(key, std::move(pending));
    m_pendingFrameData.clear();
}

// ---------------------------------------------------------------- records and GUID resources

DS_DocResManager::ResourceRecords& DS_DocResManager::GetResourceRecords(const LinkKey& key)
{
    return m_resourceRecords[key];
}

gfx::Ref<gfx::Texture>& DS_DocResManager::GetGuidTexture(const GuidNameKey& key)
{
    gfx::Ref<gfx::Texture>& texture = m_guidTextures[key];
    m_storedPictures->NoteUser(texture.Get(), CurrentLosableOwner());
    return texture;
}

void DS_DocResManager::NoteUsers(const TextureSetEntry& entry)
{
    for (const auto& texture : entry.textures)
        m_storedPictures->NoteUser(texture.Get(), CurrentLosableOwner());
}

RenderTargetPair* DS_DocResManager::FindSharedRenderTarget(const GuidNameKey& key)
{
    const auto found = m_sharedRenderTargets.find(key);
    if (found == m_sharedRenderTargets.end())
        return nullptr;
    m_sharedTargetUsers[key].insert(CurrentLosableOwner());
    return found->second.get();
}

RenderTargetPair* DS_DocResManager::MakeSharedRenderTarget(const GuidNameKey& key, std::int32_t width,
                                                           std::int32_t height, bool seeded)
{
    auto pair = std::make_unique<RenderTargetPair>();
    const auto seed = seeded ? m_guidTextures.find(key) : m_guidTextures.end();
    pair->ResizeAndCopy(seed != m_guidTextures.end() ? seed->second.Get() : nullptr, width, height);
    m_sharedTargetUsers[key].insert(CurrentLosableOwner());
    return m_sharedRenderTargets.emplace(key, std::move(pair)).first->second.get();
}

RenderTargetPair* DS_DocResManager::GetSharedRenderTarget(const GuidNameKey& key)
{
    if (RenderTargetPair* existing = FindSharedRenderTarget(key))
        return existing;
    return MakeSharedRenderTarget(key, kSharedRenderTargetSize, kSharedRenderTargetSize, true);
}

RenderTargetPair* DS_DocResManager::GetSharedRenderTarget(const GuidNameKey& key, std::int32_t width,
                                                          std::int32_t height)
{
    const bool sharedSize = width == kSharedRenderTargetSize && height == kSharedRenderTargetSize;
    if (sharedSize || width <= 0 || height <= 0)
        return GetSharedRenderTarget(key);
    if (RenderTargetPair* existing = FindSharedRenderTarget(key))
        return existing;
    return MakeSharedRenderTarget(key, width, height, false);
}

// ---------------------------------------------------------------- device loss

void DS_DocResManager::OnLostDevice()
{
    m_losables->NotifyLost();
    ForEachCachedEffect([](gfx::Effect& effect) { effect.OnLostDevice(); });
    for (auto& [key, pair] : m_sharedRenderTargets)
        pair->ReleaseTextures();
}

void DS_DocResManager::OnResetDevice()
{
    if (m_enteringSlide)
        m_losables->NotifyResetOf(*m_enteringSlide);
    else
        m_losables->NotifyReset();
    ForEachCachedEffect([](gfx::Effect& effect) { effect.OnResetDevice(); });
    for (auto& [key, pair] : m_sharedRenderTargets) {
        if (!m_enteringSlide || EnteredSlideUses(key))
            ReseedSharedTarget(key, *pair);
    }
}

void DS_DocResManager::ReseedSharedTarget(const GuidNameKey& key, RenderTargetPair& pair)
{
    const auto seed = m_guidTextures.find(key);
    pair.ResizeAndCopy(seed != m_guidTextures.end() ? seed->second.Get() : nullptr, pair.Width(), pair.Height());
}

bool DS_DocResManager::EnteredSlideUses(const GuidNameKey& key) const
{
    const auto users = m_sharedTargetUsers.find(key);
    if (users == m_sharedTargetUsers.end())
        return true;
    return users->second.contains(*m_enteringSlide) || users->second.contains(nullptr);
}

void DS_DocResManager::ReleaseSlide(LosableOwner slide)
{
    if (!slide)
        return;
    m_losables->NotifyLostOf(slide);
    // The shared effects may still hold the textures the left slide's
    // objects gave them; every object sets its textures again before it
    // draws, so none is needed past the slide.
    ForEachCachedEffect([](gfx::Effect& effect) { effect.ReleaseTextures(); });
    for (auto& [key, pair] : m_sharedRenderTargets) {
        const auto users = m_sharedTargetUsers.find(key);
        if (users != m_sharedTargetUsers.end() && users->second == std::set<LosableOwner>{slide})
            pair->ReleaseTextures();
    }
}

DS_DocResManager::SlideEntry::SlideEntry(DS_DocResManager* manager, LosableOwner slide) : m_manager(manager)
{
    if (!m_manager)
        return;
    m_previous = m_manager->m_enteringSlide;
    m_manager->m_enteringSlide = slide;
}

DS_DocResManager::SlideEntry::~SlideEntry()
{
    if (m_manager)
        m_manager->m_enteringSlide = m_previous;
}

// ---------------------------------------------------------------- writing and legacy records

void DS_DocResManager::RegisterLink(const DS_FileLink3& link)
{
    if (link.Path().empty())
        return;
    const LinkKey key = link.Key();
    m_storedResources[key] = m_resourceRecords[key];
}

void DS_DocResManager::RegisterImage(const DS_FileLink3& link)
{
    if (link.Path().empty())
        return;
    const LinkKey key = link.Key();
    const auto frameList = m_frameLists.find(key);
    if (frameList == m_frameLists.end()) {
        if (const auto set = m_textureSets.find(key); set != m_textureSets.end() && !set->second.values.empty())
            m_textureSetValues[key] = set->second.values;
        m_textureSetRecords[key] = m_resourceRecords[key];
        return;
    }
    std::vector<std::uint32_t>& values = m_textureSetValues[key];
    values.clear();
    for (const float seconds : frameList->second.frameDurations)
        values.push_back(FrameTimeValue(seconds));
    m_pendingFrameData[key] = m_frameData[key];
}

DS_ImageFileLink DS_DocResManager::ImportLegacyBlob(const ModuleResourceBlob& blob)
{
    const DS_FileLink3 link(blob);
    const LinkKey key = link.Key();
    ResourceRecords& records = m_resourceRecords[key];
    if (records.empty())
        records.push_back(blob);
    TextureSetEntry& set = m_textureSets[key];
    set = TextureSetEntry{};
    set.AddTexture(m_cache->GetTexture(blob));
    return DS_ImageFileLink(link);
}

DS_ImageFileLink DS_DocResManager::ImportLegacyTextureSet(const std::vector<ModuleResourceBlob>& blobs,
                                                          const std::vector<std::uint32_t>& values)
{
    if (blobs.empty())
        return DS_ImageFileLink();
    const DS_FileLink3 link(blobs.front());
    const LinkKey key = link.Key();
    TextureSetEntry& set = m_textureSets[key];
    if (set.textures.empty()) {
        ResourceRecords& records = m_resourceRecords[key];
        for (const ModuleResourceBlob& blob : blobs) {
            set.AddTexture(m_cache->GetTexture(blob));
            records.push_back(blob);
        }
        set.values = values;
    }
    return DS_ImageFileLink(link);
}

DS_ImageFileLink DS_DocResManager::LinkImageFile(const kxi_string& path, std::int32_t value)
{
    DS_ImageFileLink link{DS_FileLink3(path)};
    TextureSetEntry& set = GetTexture(link);
    if (value > 0)
        set.values = {static_cast<std::uint32_t>(value)};
    return link;
}
