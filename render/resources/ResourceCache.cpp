/*
 * Resolves resource records to textures and meshes, keeping what it makes in maps that live as
 * long as the cache. GetTexture chooses a path by what the record holds: its own bytes, a file
 * name, a loaded module, or a module that failed to load. Each path except own bytes reads or
 * fills a map of its own. FindModule remembers module handles by file name, so a module that loads
 * is loaded once per cache. Cached entries left empty by a failed load are filled again on the
 * next request.
 */
#include "render/resources/ResourceCache.h"

#include <algorithm>

ResourceCache* g_CurrentResourceCache = nullptr;

namespace {

std::uint16_t ResourceId(const ModuleResourceBlob& record)
{
    // Narrowed to 16 bits for the module lookup calls, while the map keys use record.ResourceId()
    // unnarrowed.
    return static_cast<std::uint16_t>(record.ResourceId());
}

// A record that names no module and holds bytes carries its picture or mesh
// itself. Such records (all with id 0 in old documents) differ only in their
// bytes, so each is made from its own bytes, never from an entry keyed by
// module and id that every one of them would share.
bool CarriesItsOwnBytes(const ModuleResourceBlob& record)
{
    return record.ModuleFile().empty() && !record.IsEmpty();
}

} // namespace

bool ResourceCache::CarriesOwnPicture(const ModuleResourceBlob& record)
{
    // Example: named with bytes gives true (the file's contents are held); named without bytes
    // gives false (the file is read). Unnamed with no module and with bytes gives true; unnamed
    // with a module gives false.
    return !record.IsEmpty() && (!record.Name().empty() || CarriesItsOwnBytes(record));
}

TextureRef ResourceCache::GetTexture(const ModuleResourceBlob& record)
{
    // Checked before the name, so a named record holding bytes is decoded from them and its file
    // is never opened.
    if (CarriesOwnPicture(record))
        return TextureFromMemory(record.Bytes());
    if (!record.Name().empty())
        return TextureFromFile(record.Name());
    // Reached for unnamed records that name a module or hold no bytes. An empty module name gives
    // the program's null handle, so those records go to ModuleTexture too.
    const auto module = FindModule(record.ModuleFile());
    if (module)
        return ModuleTexture(*module, record);
    // The module could not be loaded, so the record's own bytes are cached under the module name
    // and id.
    return UnloadedModuleTexture(record);
}

std::span<const std::uint8_t> ResourceCache::PictureBytes(const ModuleResourceBlob& record)
{
    if (!record.Name().empty())
        return record.IsEmpty() ? std::span<const std::uint8_t>() : record.Bytes();
    // An empty module name finds the program's null handle, so the program's own resources are
    // searched before the record's bytes.
    if (const auto module = FindModule(record.ModuleFile()))
        if (const auto bytes = FindResourceBytes(*module, win::ResourceType("DDS"), ResourceId(record)))
            return *bytes;
    return record.Bytes();
}

TextureRef ResourceCache::ModuleTexture(ResourceModuleHandle module, const ModuleResourceBlob& record)
{
    // Keyed by handle value, not module name. operator[] inserts an empty entry on the first
    // request; it stays and is refilled on later calls while loading fails.
    TextureRef& entry = m_moduleTextures[{reinterpret_cast<std::uintptr_t>(module), record.ResourceId()}];
    if (entry.HasTexture())
        return entry;
    entry = LoadModuleTexture(module, ResourceId(record));
    // The module holds no such picture, so the record's stored bytes are cached in its place.
    if (!entry.HasTexture())
        entry = LoadTextureFromMemory(record.Bytes());
    return entry;
}

TextureRef ResourceCache::UnloadedModuleTexture(const ModuleResourceBlob& record)
{
    TextureRef& entry = m_unloadedModuleTextures[{record.ModuleFile(), record.ResourceId()}];
    if (!entry.HasTexture())
        entry = LoadTextureFromMemory(record.Bytes());
    return entry;
}

LoadedMesh ResourceCache::GetMesh(const ModuleResourceBlob& record, std::uint32_t stride)
{
    LoadedMesh mesh;
    if (CarriesItsOwnBytes(record)) {
        LoadMeshFromMemory(record.Bytes(), stride, mesh);
        return mesh;
    }
    // Without a module or bytes the record names its file.
    if (record.ModuleFile().empty()) {
        LoadMeshFromFile(record.Name(), stride, mesh);
        return mesh;
    }

    const MeshKey key{record.ModuleFile(), record.ResourceId(), stride};
    // Only successful module loads are stored, so every hit came from the module itself.
    if (const auto cached = m_meshes.find(key); cached != m_meshes.end())
        return cached->second;

    const auto module = FindModule(record.ModuleFile());
    // An unloadable module falls back to stored bytes on each call, uncached, and the module load
    // is tried again next time because FindModule keeps no failures.
    if (!module) {
        LoadMeshFromMemory(record.Bytes(), stride, mesh);
        return mesh;
    }
    if (LoadModuleMesh(*module, ResourceId(record), stride, mesh))
        m_meshes.emplace(key, mesh);
    else if (!record.IsEmpty())
        // Stored bytes stand in for a mesh the module does not hold.
        LoadMeshFromMemory(record.Bytes(), stride, mesh);
    return mesh;
}

gfx::Ref<gfx::Texture> ResourceCache::GetBuiltinTexture()
{
    // operator[] leaves a null entry after a failed load, so the next call tries again.
    gfx::Ref<gfx::Texture>& entry = m_builtinTextures[kBuiltinTextureId];
    if (!entry)
        entry = LoadBuiltinTexture(kBuiltinTextureId);
    return entry;
}

std::optional<ResourceModuleHandle> ResourceCache::FindModule(const kxi_string& name)
{
    if (const auto found = m_modules.find(name); found != m_modules.end())
        return found->second;
    // The empty name is stored as the program's null handle. A real module that fails is not
    // stored, so the next call tries it again.
    if (name.empty()) {
        m_modules.emplace(name, nullptr);
        return nullptr;
    }
    const ResourceModuleHandle module = LoadModuleCached(name);
    if (!module)
        return std::nullopt;
    m_modules.emplace(name, module);
    return module;
}

TextureRef ResourceCache::TextureFromFile(const kxi_string& path)
{
    TextureRef& entry = m_fileTextures[path];
    if (!entry.HasTexture())
        entry = LoadTextureFromFile(path);
    return entry;
}

TextureRef ResourceCache::TextureFromMemory(std::span<const std::uint8_t> bytes)
{
    return LoadTextureFromMemory(bytes);
}

std::size_t ResourceCache::TextureCount() const
{
    // Counts only entries that hold a texture; entries left empty by failed loads are skipped.
    // Meshes are counted by MeshCount.
    const auto holding = [](const auto& map) {
        return static_cast<std::size_t>(
            std::count_if(map.begin(), map.end(), [](const auto& entry) { return entry.second.HasTexture(); }));
    };
    const auto builtin = static_cast<std::size_t>(std::count_if(
        m_builtinTextures.begin(), m_builtinTextures.end(), [](const auto& entry) { return entry.second != nullptr; }));
    return builtin + holding(m_fileTextures) + holding(m_moduleTextures) + holding(m_unloadedModuleTextures);
}
