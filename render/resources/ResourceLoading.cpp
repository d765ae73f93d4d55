/*
 * Turns resource bytes from the program, from resource modules and from files into textures,
 * meshes and effects on one process-wide device pointer. Bytes come from FindResourceBytes or
 * FindLinkedResource, or are read whole from disk up to kMaxResourceFileBytes. They then go to
 * CreateTextureFromBytes, LoadMeshFromMemory or CreateEffectFromBytes, each of which reads
 * g_resourceDevice at call time and returns an empty result when it is null, so SetResourceDevice
 * (or ResourceDeviceScope) must run before any load. At static initialisation it also hands the
 * object model two finder callbacks, so documents look up the same program and module resources.
 */
#include "render/resources/ResourceLoading.h"

#include <algorithm>
#include <cstring>
#include "platform/crt/FileBytes.h"
#include <limits>
#include <string>
#include <vector>

#include "objectmodel/ResourceSource.h"
#include "platform/gfx/Device.h"
#include "platform/picture/Mesh.h"
#include "platform/gfx/TextureLoaderDevice.h"
#include "platform/win/ProgramResources.h"
#include "render/resources/BuiltinEffects.h"
#include "render/resources/PreparedPictures.h"

namespace {

// Set by the program when it creates its device; read by every load.
gfx::Device* g_resourceDevice = nullptr;

// A type with an empty name is numeric and uses its number field; otherwise the name is converted
// to UTF-8 and used as a named type, and the number is ignored.
win::ResourceType ToWinResourceType(const ResourceType& type)
{
    if (type.name.empty())
        return win::ResourceType(type.number);
    return win::ResourceType(std::string_view(crt::ToUtf8(type.name)));
}

// The object model's view of the program's resources and of modules.
std::optional<std::span<const std::uint8_t>> FindProgramResourceForDocuments(const ResourceType& type,
                                                                             std::uint16_t id)
{
    return win::FindProgramResource(ToWinResourceType(type), id);
}

// Returns a copy of the bytes rather than a span, so the object model's result owns its data; a
// module that cannot be loaded and a missing resource both give nullopt.
std::optional<std::vector<std::uint8_t>> FindModuleResourceForDocuments(std::u16string_view moduleFile,
                                                                        const ResourceType& type, std::uint16_t id)
{
    const win::ResourceModule* module = win::LoadResourceModule(crt::ToUtf8(moduleFile));
    if (!module)
        return std::nullopt;
    const auto bytes = module->Find(ToWinResourceType(type), id);
    if (!bytes)
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// The comma expression runs both installs during static initialisation of this translation unit;
// the bool is never read and only exists to force those calls.
const bool g_findersInstalled = (InstallProgramResourceFinder(&FindProgramResourceForDocuments),
                                 InstallModuleResourceFinder(&FindModuleResourceForDocuments), true);

// Without a texture the reference stays fully empty (size and ratio 0) even if info holds a size.
// The ratio is height over width, e.g. 512 x 256 gives 0.5; a zero width gives 0 instead of
// dividing by zero.
TextureRef MakeTextureRef(gfx::Ref<gfx::Texture> texture, const gfx::ImageInfo& info)
{
    TextureRef ref;
    if (!texture)
        return ref;
    ref.texture = std::move(texture);
    ref.width = info.width;
    ref.height = info.height;
    ref.ratio = info.width ? static_cast<float>(info.height) / static_cast<float>(info.width) : 0.0f;
    return ref;
}

// The error text from ReadFileBytes is discarded; callers only see nullopt on failure.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path)
{
    std::string error;
    return crt::ReadFileBytes(path, kMaxResourceFileBytes, error);
}

// A managed, write-only buffer of `size` bytes holding `source` followed by
// zeros; null when the device refuses it.
template <class Buffer, class Create>
gfx::Ref<Buffer> FilledBuffer(std::uint32_t size, Create create, const auto& fill)
{
    Buffer* raw = nullptr;
    // create must both succeed and produce a pointer; if either fails, null is returned before
    // anything is locked.
    if (create(size, &raw) != gfx::kOk || !raw)
        return nullptr;
    // Wrapped before locking so the Ref already holds the buffer on the failed-lock return.
    auto buffer = gfx::Ref<Buffer>::Adopt(raw);
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, 0) != gfx::kOk || !data)
        return nullptr;
    fill(static_cast<std::uint8_t*>(data));
    // Unlock follows fill, so fill must finish all its writes and must not keep the pointer.
    buffer->Unlock();
    return buffer;
}

// Requires a device, at least one vertex and one face, and a vertex buffer whose size fits in 32
// bits: 100000 vertices at a 48-byte stride is 4.8 MB and passes. On failure out is not touched,
// and LoadMeshInto has already emptied it.
bool BuildLoadedMesh(const gfx::MeshData& mesh, std::uint32_t stride, LoadedMesh& out)
{
    gfx::Device* device = GetResourceDevice();
    const std::uint64_t vertexBytes = std::uint64_t(mesh.vertices.size()) * stride;
    // Six bytes per face, three 16-bit indices: 100 faces give a 600-byte index buffer, copied
    // straight from mesh.indices.
    const std::uint64_t indexBytes = std::uint64_t(mesh.FaceCount()) * 6;
    if (!device || mesh.vertices.empty() || indexBytes == 0 ||
        vertexBytes > std::numeric_limits<std::uint32_t>::max())
        return false;

    auto indices = FilledBuffer<gfx::IndexBuffer>(
        static_cast<std::uint32_t>(indexBytes),
        [&](std::uint32_t size, gfx::IndexBuffer** raw) {
            return device->CreateIndexBuffer(size, gfx::Usage::WriteOnly, gfx::Format::Index16, gfx::Pool::Managed,
                                             raw);
        },
        [&](std::uint8_t* data) { std::memcpy(data, mesh.indices.data(), mesh.FaceCount() * 6); });
    // Each vertex takes at most its own 32 bytes, so a stride above the
    // source's never reads past the loaded vertices.
    const std::uint32_t copied = std::min(stride, kLoadedMeshSourceStride);
    // The whole buffer is zeroed before the copy, so with stride 40 each vertex gets its 32 source
    // bytes plus 8 zero bytes, while with stride 24 each vertex keeps only its first 24 source
    // bytes.
    auto vertices = FilledBuffer<gfx::VertexBuffer>(
        static_cast<std::uint32_t>(vertexBytes),
        [&](std::uint32_t size, gfx::VertexBuffer** raw) {
            return device->CreateVertexBuffer(size, gfx::Usage::WriteOnly, 0, gfx::Pool::Managed, raw);
        },
        [&](std::uint8_t* data) {
            std::memset(data, 0, static_cast<std::size_t>(vertexBytes));
            for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
                std::memcpy(data + i * stride, &mesh.vertices[i], copied);
        });
    // Both buffers must exist before out is written, so a half-built mesh is never stored.
    if (!indices || !vertices)
        return false;

    out.indexBuffer = std::move(indices);
    out.vertexBuffer = std::move(vertices);
    out.vertexCount = static_cast<std::int32_t>(mesh.vertices.size());
    out.faceCount = static_cast<std::int32_t>(mesh.FaceCount());
    out.center = mesh.center;
    out.radius = mesh.radius;
    return true;
}

bool LoadMeshInto(const std::optional<gfx::MeshData>& mesh, std::uint32_t stride, LoadedMesh& out)
{
    // Emptying out first means every failure below (no parsed mesh, zero stride, a refused build)
    // leaves it empty.
    out = LoadedMesh{};
    if (!mesh || stride == 0)
        return false;
    return BuildLoadedMesh(*mesh, stride, out);
}

} // namespace

// ---------------------------------------------------------------- the device

gfx::Device* GetResourceDevice()
{
    return g_resourceDevice;
}

void SetResourceDevice(gfx::Device* device)
{
    g_resourceDevice = device;
}

// ---------------------------------------------------------------- sources

ResourceModuleHandle LoadModuleCached(const kxi_string& path)
{
    // An empty path is refused here rather than taken as the program itself; FindLinkedResource
    // handles that case before calling in.
    if (path.empty())
        return nullptr;
    return win::LoadResourceModule(crt::ToUtf8(path));
}

std::optional<std::span<const std::uint8_t>> FindResourceBytes(ResourceModuleHandle module,
                                                               const win::ResourceType& type, std::uint16_t id)
{
    // A null module selects the program's own resources.
    if (!module)
        return win::FindProgramResource(type, id);
    return module->Find(type, id);
}

std::optional<std::span<const std::uint8_t>> FindLinkedResource(const kxi_string& path,
                                                                 const win::ResourceType& type, std::uint16_t id)
{
    if (path.empty())
        return FindResourceBytes(nullptr, type, id);
    const ResourceModuleHandle module = LoadModuleCached(path);
    // A module that fails to load gives nullopt; there is no fallback to the program's resource
    // with the same id.
    if (!module)
        return std::nullopt;
    return FindResourceBytes(module, type, id);
}

std::filesystem::path ToFileSystemPath(const kxi_string& path)
{
    const std::string utf8 = crt::ToUtf8(path);
    // Going through std::u8string makes std::filesystem read the bytes as UTF-8 rather than in the
    // narrow native encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// ---------------------------------------------------------------- textures

gfx::TextureLoadOptions StandardTextureOptions()
{
    gfx::TextureLoadOptions options;
    options.width = gfx::kD3dxDefault;
    options.height = gfx::kD3dxDefault;
    options.mipLevels = 1;
    options.format = gfx::Format::Unknown;
    options.filter = gfx::kD3dxFilterTriangle;
    options.mipFilter = gfx::kD3dxFilterNone;
    return options;
}

gfx::Ref<gfx::Texture> CreateTextureFromBytes(std::span<const std::uint8_t> bytes,
                                              const gfx::TextureLoadOptions& options, gfx::ImageInfo* info)
{
    gfx::Device* device = GetResourceDevice();
    // Empty bytes are refused before the loader is called.
    if (!device || bytes.empty())
        return nullptr;
    gfx::Texture* texture = nullptr;
    if (gfx::CreateTextureFromFileInMemoryEx(*device, bytes, options, 0, gfx::Pool::Managed, info, &texture) !=
            gfx::kOk ||
        !texture)
        return nullptr;
    return gfx::Ref<gfx::Texture>::Adopt(texture);
}

TextureRef LoadTextureFromMemory(std::span<const std::uint8_t> bytes)
{
    // Prepared pictures are tried first. Once Take returns an entry, that entry alone decides the
    // result: an entry without an image gives an empty TextureRef and the bytes are not decoded
    // here.
    if (PreparedPictures* prepared = CurrentPreparedPictures())
        if (auto taken = prepared->Take(bytes)) {
            const auto& image = taken->image;
            return MakeTextureRef(CreateTextureFromPrepared(image), image ? image->info : gfx::ImageInfo{});
        }
    gfx::ImageInfo info;
    auto texture = CreateTextureFromBytes(bytes, StandardTextureOptions(), &info);
    return MakeTextureRef(std::move(texture), info);
}

gfx::Ref<gfx::Texture> CreateTextureFromPrepared(const std::optional<gfx::TextureImage>& image)
{
    gfx::Device* device = GetResourceDevice();
    if (!device || !image)
        return nullptr;
    gfx::Texture* texture = nullptr;
    if (gfx::CreateTextureFromImage(*device, *image, 0, gfx::Pool::Managed, &texture) != gfx::kOk || !texture)
        return nullptr;
    return gfx::Ref<gfx::Texture>::Adopt(texture);
}

TextureRef LoadTextureFromFile(const kxi_string& path)
{
    if (path.empty())
        return {};
    // An empty path and a failed read both give an empty TextureRef.
    const auto bytes = ReadWholeFile(ToFileSystemPath(path));
    if (!bytes)
        return {};
    return LoadTextureFromMemory(*bytes);
}

TextureRef LoadModuleTexture(ResourceModuleHandle module, std::uint16_t id)
{
    const auto bytes = FindResourceBytes(module, win::ResourceType("DDS"), id);
    if (!bytes)
        return {};
    return LoadTextureFromMemory(*bytes);
}

gfx::Ref<gfx::Texture> LoadBuiltinTexture(std::uint16_t id)
{
    const auto bytes = FindResourceBytes(nullptr, win::ResourceType("DDS"), id);
    if (!bytes)
        return nullptr;
    // Unlike the standard options, builtins get the default mip count and mip filter and no image
    // filter.
    gfx::TextureLoadOptions options = StandardTextureOptions();
    options.mipLevels = gfx::kD3dxDefault;
    options.filter = gfx::kD3dxFilterNone;
    options.mipFilter = gfx::kD3dxDefault;
    return CreateTextureFromBytes(*bytes, options, nullptr);
}

// ---------------------------------------------------------------- meshes

bool LoadMeshFromMemory(std::span<const std::uint8_t> bytes, std::uint32_t stride, LoadedMesh& out)
{
    std::string error;
    // The parser's error text is dropped; a refused parse reaches LoadMeshInto as nullopt.
    return LoadMeshInto(gfx::LoadMeshFromX(bytes, error), stride, out);
}

bool LoadMeshFromFile(const kxi_string& path, std::uint32_t stride, LoadedMesh& out)
{
    // An empty path skips the read; like a failed read, it then empties out here, because
    // LoadMeshInto is never reached.
    const auto bytes = path.empty() ? std::nullopt : ReadWholeFile(ToFileSystemPath(path));
    if (!bytes) {
        out = LoadedMesh{};
        return false;
    }
    return LoadMeshFromMemory(*bytes, stride, out);
}

bool LoadModuleMesh(ResourceModuleHandle module, std::uint16_t id, std::uint32_t stride, LoadedMesh& out)
{
    // Meshes are looked up under the "DDS" resource type, the same type SharedResourceType gives
    // mesh entries.
    const auto bytes = FindResourceBytes(module, win::ResourceType("DDS"), id);
    if (!bytes) {
        out = LoadedMesh{};
        return false;
    }
    return LoadMeshFromMemory(*bytes, stride, out);
}

// ---------------------------------------------------------------- effects

gfx::Ref<gfx::Effect> CreateEffectFromBytes(std::span<const std::uint8_t> bytes)
{
    gfx::Device* device = GetResourceDevice();
    if (!device || bytes.empty())
        return nullptr;
    gfx::Effect* effect = nullptr;
    std::string errors;
    // Includes are resolved through BuiltinEffectIncludes, and the collected error text is
    // dropped.
    if (gfx::Effect::Create(*device, bytes, &effect, &errors, BuiltinEffectIncludes()) != gfx::kOk || !effect)
        return nullptr;
    return gfx::Ref<gfx::Effect>::Adopt(effect);
}
