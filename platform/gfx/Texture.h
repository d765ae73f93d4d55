#pragma once
// A 2D texture with its mip levels. Levels are stored top row first, in the
// memory layout of their format (Formats.h). Textures in every pool but the
// render targets can be locked: LockRect gives the caller the level's current
// contents in memory and UnlockRect sends what was locked to GL, so contents
// persist across locks and device loss. A fresh level reads as zeros.
// Render-target textures (usage RenderTarget, default pool) live on the GPU
// only and cannot be locked; read them through the device. They get their GL
// storage when GL first uses them (drawn or cleared into, sampled, read,
// copied), taken from the device's pool of released render-target storage
// where it holds one of the same kind, and reading as zeros either way; when
// the texture goes, its storage goes back to that pool.
//
// Where the pixels live: GL holds every level. A memory copy is kept only
// where the program reads pixels in memory by nature (system-memory and
// scratch pools, dynamic textures) or where GL cannot give the stored bytes
// back exactly (block-compressed and signed formats). Any other texture, a
// loaded picture above all, has a memory copy only while a level is locked:
// the lock reads the level back from GL and the unlock frees it again.
//
// A texture may be made without storage and given its contents
// (TextureContents): it then gets its storage, and its pixels from the
// contents, when it is first used (sampled, locked, read, copied), and may
// give its storage back (ReleaseStorage) to get both again at its next use.
// Size, levels and format stay what they were made with throughout, so
// whoever holds the texture sees the same object. Contents that cannot give
// their pixels leave it failed: the device samples it as no texture.
//
// How formats sample: A8 gives (0, 0, 0, a); X8R8G8B8 gives alpha 1; V8U8 and
// V16U16 are signed, each channel -1..1, read as (u, v, 0, 1); DXT1/3/5 are
// decoded when unlocked.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/crt/WinTypes.h"
#include "platform/gfx/Formats.h"
#include "platform/gfx/RenderTargetPool.h"
#include "platform/gfx/Resource.h"
#include "platform/gfx/Surface.h"

namespace gfx {

class Texture;

// Where a texture made without storage gets its pixels.
class TextureContents {
public:
    virtual ~TextureContents() = default;
    // Writes every level of `texture` (WriteLevel, WriteLevelRows); false
    // when the pixels cannot be had.
    virtual bool Fill(Texture& texture) = 0;
    // Copies level `index` of `texture`'s pixels into `out` (its rows,
    // RowPitch apart) without writing the texture, for a read of a texture
    // that has no storage yet; false when the contents cannot read that way,
    // and the texture is then filled for the read.
    virtual bool ReadLevel(const Texture& /*texture*/, std::uint32_t /*index*/, std::span<std::uint8_t> /*out*/)
    {
        return false;
    }
};

// GL storage a texture with contents gave up (Texture::TakeStorageForReuse)
// for another texture of the same size, levels and format to take
// (Texture::AdoptStorage) instead of having GL make new storage, which a
// software rasteriser zero-fills: for a large picture that takes longer than
// a frame. Deleted, through the device's record of bound textures, when no
// texture took it. Used on the thread where the device's context is current.
class SpareStorage {
public:
    SpareStorage() = default;
    SpareStorage(SpareStorage&& other) noexcept;
    SpareStorage& operator=(SpareStorage&& other) noexcept;
    ~SpareStorage();

    bool Empty() const { return name_ == 0; }
    const RenderTargetKey& Key() const { return key_; }

private:
    friend class Texture;
    friend class StorageOrder;
    SpareStorage(std::shared_ptr<DeviceLink> link, const RenderTargetKey& key, unsigned name)
        : link_(std::move(link)), key_(key), name_(name)
    {
    }
    void Delete();

    std::shared_ptr<DeviceLink> link_;
    RenderTargetKey key_;
    unsigned name_ = 0;
};

// What a texture of this kind holds while it has its pixels: its GL storage
// (block-compressed levels are stored decoded, 32 bits a pixel) and the
// memory copy it keeps beside it (Texture::KeepsMemoryCopy). Known before the
// texture is made, so that a picture is counted against a memory budget as
// it will be held.
std::uint64_t TextureHeldBytes(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               Format format, Pool pool);

// Makes GL storage for a texture of `key` on the calling thread's context,
// every level given its size but no contents; 0 when GL refuses it. Nothing
// is left bound, so that deleting it on any context sharing this one's
// objects frees it.
unsigned MakeTextureStorage(const RenderTargetKey& key);

// Test hook: storage of the kinds `refused` answers true for is refused from
// now on, as a device out of memory refuses it: MakeTextureStorage gives 0,
// on the storage thread and the drawing thread alike. Empty: none refused.
using TextureStorageRefusal = std::function<bool(const RenderTargetKey& key)>;
void SetTextureStorageRefusalForTesting(TextureStorageRefusal refused);

class Texture final : public Resource {
public:
    std::uint32_t GetLevelCount() const { return std::uint32_t(levels_.size()); }
    HRESULT GetLevelDesc(std::uint32_t level, SurfaceDesc* out) const;
    // The surface of a level, with a reference added (release it when done).
    HRESULT GetSurfaceLevel(std::uint32_t level, Surface** out);
    Ref<Surface> SurfaceLevel(std::uint32_t level);

    // Locks the level, or the part of it in `rect` (null: all of it). For a
    // block-compressed format the rectangle must lie on block boundaries.
    // out->bits points at the rectangle's first row; rows are out->pitch apart.
    // Lock::Discard on the whole level skips reading the old contents: the
    // caller writes every byte.
    HRESULT LockRect(std::uint32_t level, LockedRect* out, const Rect* rect, std::uint32_t flags);
    HRESULT UnlockRect(std::uint32_t level);

    Format GetFormat() const { return format_; }
    std::uint32_t GetUsage() const { return usage_; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    bool IsRenderTarget() const { return (usage_ & Usage::RenderTarget) != 0; }
    // Whether the texture keeps its pixels in memory between locks.
    bool KeepsMemoryCopy() const { return keepsMemoryCopy_; }
    // Bytes of pixel memory the texture holds outside GL.
    std::size_t MemoryCopyBytes() const;

    // Replaces a whole unlocked level with `bytes` (its rows, RowPitch apart).
    HRESULT WriteLevel(std::uint32_t level, std::span<const std::uint8_t> bytes);
    // Writes rows [firstRow, endRow) of an unlocked level (`bytes` holds
    // them as stored, RowPitch apart). A level whose rows are all written in
    // order, from row 0, holds them as a whole write would. For a block-
    // compressed format the rows are whole rows of blocks: firstRow on a
    // block boundary, endRow too or the level's height. A texture that keeps
    // a memory copy keeps the rows there as well. For a block-compressed
    // format, `pixels` may hold the same rows already decoded to A8R8G8B8
    // (width x 4 bytes a row): GL takes them as they are, and the blocks are
    // not decoded here.
    HRESULT WriteLevelRows(std::uint32_t level, std::uint32_t firstRow, std::uint32_t endRow,
                           std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> pixels = {});

    // ---- storage filled on first use
    // The texture takes its pixels from `contents` at its next use instead of
    // holding them now; any storage it has is given back.
    void SetContents(std::shared_ptr<TextureContents> contents);
    bool HasContents() const { return contents_ != nullptr; }
    // Whether the texture holds its pixels in GL now.
    bool HasStorage() const { return glName_ != 0 && !contentsPending_; }
    // Fills the texture from its contents unless it holds them already;
    // false when they could not be had (the texture is then failed) or are
    // withheld.
    bool FillFromContents();
    bool ContentsFailed() const { return contentsFailed_; }
    // A texture without storage whose contents are withheld stays without
    // storage: it is neither filled nor read from its contents, and samples
    // as a failed one does, until they are no longer withheld. For a picture
    // that would take more memory than may be held now.
    void WithholdContents(bool withheld) { contentsWithheld_ = withheld; }
    bool ContentsWithheld() const { return contentsWithheld_; }
    // A texture with contents gives its GL storage back; its next use fills
    // it again. Nothing for a texture without contents or with a level
    // locked.
    void ReleaseStorage();
    // As ReleaseStorage, with the storage handed over instead of deleted;
    // empty when there is none to give.
    SpareStorage TakeStorageForReuse();
    // Takes `spare` as its storage, leaving it empty, when the texture has
    // contents and no storage and the spare is of its device, size, levels
    // and format; false (and `spare` untouched) otherwise. The contents
    // still fill it at the next use.
    bool AdoptStorage(SpareStorage& spare);
    // Bytes of GL storage the texture's levels take.
    std::size_t StorageBytes() const;
    // What the texture holds while it has its pixels: TextureHeldBytes.
    std::uint64_t HeldBytes() const;
    // Copies a whole level's current contents into `out` (LevelByteSize bytes).
    HRESULT ReadLevel(std::uint32_t level, std::span<std::uint8_t> out);
    std::size_t LevelByteSize(std::uint32_t level) const;

    // For the device: the GL texture name, its storage made first if the
    // texture has none yet, and the same after levels that were never written
    // have been given their zeros, for sampling from. Both may bind the
    // texture on a unit the device never samples from, and leave every other
    // GL state as it was; call them before binding anything for a GL call.
    unsigned GlName();
    unsigned GlNameForSampling();

private:
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    using Bytes = std::unique_ptr<std::uint8_t[], FreeBytes>;

    struct Level {
        std::uint32_t width = 0, height = 0;
        Bytes bytes;            // the memory copy, or null
        bool defined = false;   // GL holds the level's contents
        std::uint32_t rowsWritten = 0; // rows written in order from row 0 (WriteLevelRows)
        bool locked = false;
        bool readOnly = false;
        Rect lockedRect;
    };
    enum class Fill { Zeros, Current, Nothing };

    Texture(std::shared_ptr<DeviceLink> link, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
            std::uint32_t usage, Format format, Pool pool, bool implicit);
    ~Texture() override;
    // Makes the GL texture; false when GL refuses it.
    bool Allocate();
    // Gives a render target its storage on first use: pooled if the device
    // holds one of its kind, made anew otherwise.
    void MakeStorage();
    RenderTargetKey StorageKey() const;
    // Whether a texture with contents may give its storage back now: not
    // while a level is locked, since the lock's memory is the locker's.
    bool CanGiveStorageBack() const;
    // The texture without storage, its contents to fill it at the next use.
    void ForgetStorage();

    // Gives the level a memory copy filled as asked; false when memory runs out.
    bool MakeMemoryCopy(std::uint32_t level, Fill fill);
    void ReadBackLevel(std::uint32_t level, std::uint8_t* out);
    // Sends rows [firstRow, endRow) of a level's memory copy to GL.
    void UploadLevel(std::uint32_t level, std::uint32_t firstRow, std::uint32_t endRow);
    void UploadRows(std::uint32_t level, std::uint32_t firstRow, std::uint32_t endRow, const std::uint8_t* rows);
    void DropMemoryCopyUnlessKept(std::uint32_t level);
    void DefineLevels();

    Format format_;
    std::uint32_t usage_;
    std::uint32_t width_, height_;
    bool keepsMemoryCopy_;
    bool allDefined_ = false;
    std::vector<Level> levels_;
    std::vector<std::unique_ptr<Surface, SurfaceDeleter>> surfaces_;
    unsigned glName_ = 0;
    std::shared_ptr<TextureContents> contents_;
    bool contentsPending_ = false; // the contents are not in GL yet
    bool contentsFailed_ = false;
    bool contentsWithheld_ = false;
    bool filling_ = false;

    friend class Device;
};

} // namespace gfx
