#include "platform/gfx/Texture.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <mutex>

#include "platform/picture/BlockCompression.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/TextureUnits.h"

namespace gfx {
namespace {

// The texture unit used for uploads; drawing never samples from it, so the
// device's record of what is bound where stays true.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 31;

struct GlFormat {
    Format format;
    GLint internalFormat;
    GLenum uploadFormat;
    GLenum uploadType;
    GLint swizzle[4];
};

// Block-compressed formats are decoded to A8R8G8B8 before upload.
constexpr GlFormat kGlFormats[] = {
    {Format::A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {Format::X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {Format::A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {Format::V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ZERO, GL_ONE}},
    {Format::V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ZERO, GL_ONE}},
    {Format::DXT1, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {Format::DXT3, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {Format::DXT5, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
};

const GlFormat& GlFormatOf(Format format)
{
    for (const GlFormat& entry : kGlFormats)
        if (entry.format == format)
            return entry;
    return kGlFormats[0];
}

bool IsLockable(std::uint32_t usage) { return (usage & Usage::RenderTarget) == 0; }

// Formats whose bytes GL hands back exactly as they were uploaded. Block-
// compressed levels are stored decoded, and a signed byte of -128 may come
// back as -127 (both are -1.0).
bool ReadsBackExactly(Format format)
{
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::A8;
}

bool KeepsMemoryCopyFor(std::uint32_t usage, Format format, Pool pool)
{
    if (!IsLockable(usage))
        return false;
    return pool == Pool::SystemMem || pool == Pool::Scratch || (usage & Usage::Dynamic) != 0 ||
           !ReadsBackExactly(format);
}

// Bytes GL holds for one level: block-compressed levels are stored decoded.
std::uint64_t GlLevelBytes(Format format, std::uint32_t width, std::uint32_t height)
{
    if (IsBlockCompressed(format))
        return std::uint64_t(width) * height * 4;
    return std::uint64_t(RowPitch(format, width)) * RowCount(format, height);
}

// The storage a test refuses (SetTextureStorageRefusalForTesting). Never
// destroyed: the storage thread may still make storage at exit.
struct StorageRefusal {
    std::mutex mutex;
    TextureStorageRefusal refused;
};

StorageRefusal& Refusal()
{
    static StorageRefusal* const refusal = new StorageRefusal;
    return *refusal;
}

bool StorageRefused(const RenderTargetKey& key)
{
    StorageRefusal& refusal = Refusal();
    std::lock_guard lock(refusal.mutex);
    return refusal.refused && refusal.refused(key);
}

} // namespace

std::uint64_t TextureHeldBytes(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               Format format, Pool pool)
{
    const bool keepsCopy = KeepsMemoryCopyFor(usage, format, pool);
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint32_t w = LevelSize(width, i), h = LevelSize(height, i);
        bytes += GlLevelBytes(format, w, h);
        if (keepsCopy)
            bytes += std::uint64_t(RowPitch(format, w)) * RowCount(format, h);
    }
    return bytes;
}

Texture::Texture(std::shared_ptr<DeviceLink> link, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                 std::uint32_t usage, Format format, Pool pool, bool implicit)
    : Resource(std::move(link), pool, implicit), format_(format), usage_(usage), width_(width), height_(height),
      keepsMemoryCopy_(KeepsMemoryCopyFor(usage, format, pool)),
      // Render targets are defined by what is drawn into them.
      allDefined_(!IsLockable(usage))
{
    levels_.resize(levels);
    for (std::uint32_t i = 0; i < levels; ++i) {
        levels_[i].width = LevelSize(width, i);
        levels_[i].height = LevelSize(height, i);
    }
    surfaces_.resize(levels);
}

Texture::~Texture()
{
    if (!glName_ || !DeviceAlive())
        return;
    if (RenderTargetPool* pool = Link()->renderTargetPool; pool && IsRenderTarget())
        pool->Give(StorageKey(), glName_);
    else
        Link()->textureUnits->DeleteTexture(glName_);
}

RenderTargetKey Texture::StorageKey() const
{
    return {width_, height_, std::uint32_t(levels_.size()), format_};
}

void Texture::MakeStorage()
{
    if (glName_ || !DeviceAlive())
        return;
    if (RenderTargetPool* pool = Link()->renderTargetPool; pool && IsRenderTarget())
        glName_ = pool->Take(StorageKey());
    // A failure here shows later, as a framebuffer GL finds incomplete.
    if (!glName_)
        Allocate();
}

unsigned Texture::GlName()
{
    FillFromContents();
    MakeStorage();
    return glName_;
}

void Texture::SetContents(std::shared_ptr<TextureContents> contents)
{
    contents_ = std::move(contents);
    contentsFailed_ = false;
    ReleaseStorage();
}

bool Texture::FillFromContents()
{
    if (!contents_ || !contentsPending_ || filling_)
        return !contentsFailed_;
    if (contentsWithheld_ || !DeviceAlive())
        return false;
    filling_ = true;
    MakeStorage();
    const bool filled = glName_ != 0 && contents_->Fill(*this);
    filling_ = false;
    contentsPending_ = false;
    contentsFailed_ = !filled;
    return filled;
}

bool Texture::CanGiveStorageBack() const
{
    return contents_ && std::none_of(levels_.begin(), levels_.end(), [](const Level& level) { return level.locked; });
}

void Texture::ForgetStorage()
{
    glName_ = 0;
    for (Level& level : levels_) {
        level.bytes.reset();
        level.defined = false;
        level.rowsWritten = 0;
    }
    allDefined_ = false;
    contentsPending_ = true;
}

void Texture::ReleaseStorage()
{
    if (!CanGiveStorageBack())
        return;
    // Through the device's record of bound names: the next texture made may
    // get this name, and must not be taken for bound already.
    if (glName_ && DeviceAlive())
        Link()->textureUnits->DeleteTexture(glName_);
    ForgetStorage();
}

SpareStorage Texture::TakeStorageForReuse()
{
    if (!CanGiveStorageBack())
        return {};
    SpareStorage spare;
    if (glName_ && DeviceAlive())
        spare = SpareStorage(Link(), StorageKey(), glName_);
    ForgetStorage();
    return spare;
}

bool Texture::AdoptStorage(SpareStorage& spare)
{
    if (!contents_ || glName_ || spare.Empty() || spare.link_ != Link() || !(spare.key_ == StorageKey()) ||
        !DeviceAlive())
        return false;
    // Its levels stay undefined until the contents write them: whatever the
    // storage held before is never sampled or read.
    glName_ = std::exchange(spare.name_, 0u);
    return true;
}

SpareStorage::SpareStorage(SpareStorage&& other) noexcept
    : link_(std::move(other.link_)), key_(other.key_), name_(std::exchange(other.name_, 0u))
{
}

SpareStorage& SpareStorage::operator=(SpareStorage&& other) noexcept
{
    if (this != &other) {
        Delete();
        link_ = std::move(other.link_);
        key_ = other.key_;
        name_ = std::exchange(other.name_, 0u);
    }
    return *this;
}

SpareStorage::~SpareStorage() { Delete(); }

void SpareStorage::Delete()
{
    if (name_ && link_ && link_->device)
        link_->textureUnits->DeleteTexture(name_);
    name_ = 0;
}

std::size_t Texture::StorageBytes() const
{
    std::uint64_t bytes = 0;
    for (const Level& level : levels_)
        bytes += GlLevelBytes(format_, level.width, level.height);
    return std::size_t(bytes);
}

std::uint64_t Texture::HeldBytes() const
{
    return TextureHeldBytes(width_, height_, std::uint32_t(levels_.size()), usage_, format_, GetPool());
}

void SetTextureStorageRefusalForTesting(TextureStorageRefusal refused)
{
    StorageRefusal& refusal = Refusal();
    std::lock_guard lock(refusal.mutex);
    refusal.refused = std::move(refused);
}

unsigned MakeTextureStorage(const RenderTargetKey& key)
{
    if (StorageRefused(key))
        return 0;
    // Only GL storage: a level gets its zeros when it is first sampled, read
    // or partly written, so a picture that fills it whole is written once.
    const GlFormat& gl = GlFormatOf(key.format);
    unsigned name = 0;
    glGenTextures(1, &name);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(key.levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    for (std::uint32_t i = 0; i < key.levels; ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i), gl.internalFormat, GLsizei(LevelSize(key.width, i)),
                     GLsizei(LevelSize(key.height, i)), 0, gl.uploadFormat, gl.uploadType, nullptr);
    // A context keeps what it has bound: deleting the texture on another
    // context (the drawing one, for storage the storage thread made) would
    // leave its storage alive until this one bound something else.
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

bool Texture::Allocate()
{
    glName_ = MakeTextureStorage(StorageKey());
    ++Link()->textureStoragesMade;
    if (contents_)
        ++Link()->contentsStoragesMade;
    return glGetError() == GL_NO_ERROR;
}

HRESULT Texture::GetLevelDesc(std::uint32_t level, SurfaceDesc* out) const
{
    if (!out || level >= levels_.size())
        return kInvalidCall;
    *out = {format_, ResourceType::Surface, usage_, GetPool(), levels_[level].width, levels_[level].height};
    return kOk;
}

HRESULT Texture::GetSurfaceLevel(std::uint32_t level, Surface** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    if (level >= levels_.size())
        return kInvalidCall;
    if (!surfaces_[level])
        surfaces_[level].reset(new Surface(Link(), *this, level));
    *out = surfaces_[level].get();
    (*out)->AddRef();
    return kOk;
}

Ref<Surface> Texture::SurfaceLevel(std::uint32_t level)
{
    Surface* surface = nullptr;
    GetSurfaceLevel(level, &surface);
    return Ref<Surface>::Adopt(surface);
}

std::size_t Texture::LevelByteSize(std::uint32_t index) const
{
    const Level& level = levels_[index];
    return RowPitch(format_, level.width) * RowCount(format_, level.height);
}

std::size_t Texture::MemoryCopyBytes() const
{
    std::size_t bytes = 0;
    for (std::uint32_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].bytes)
            bytes += LevelByteSize(i);
    return bytes;
}

HRESULT Texture::LockRect(std::uint32_t index, LockedRect* out, const Rect* rect, std::uint32_t flags)
{
    if (!out)
        return kInvalidCall;
    *out = {};
    if (index >= levels_.size() || !IsLockable(usage_))
        return kInvalidCall;
    Level& level = levels_[index];
    if (level.locked)
        return kInvalidCall;
    const Rect whole{0, 0, std::int32_t(level.width), std::int32_t(level.height)};
    const Rect r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom || r.left >= r.right || r.top >= r.bottom)
        return kInvalidCall;
    const std::int32_t block = std::int32_t(LayoutOf(format_).blockWidth);
    if (r.left % block != 0 || r.top % block != 0)
        return kInvalidCall;
    // A lock reads what the texture holds: its contents, made now if need be.
    FillFromContents();
    // Discarding only a part would leave the rest of the copy unset.
    const bool discardsAll = (flags & Lock::Discard) != 0 && r.left == 0 && r.top == 0 && r.right == whole.right &&
                             r.bottom == whole.bottom;
    if (!MakeMemoryCopy(index, discardsAll ? Fill::Nothing : Fill::Current))
        return kOutOfMemory;

    const std::size_t pitch = RowPitch(format_, level.width);
    level.locked = true;
    level.readOnly = (flags & Lock::ReadOnly) != 0;
    level.lockedRect = r;
    out->pitch = std::int32_t(pitch);
    out->bits = level.bytes.get() + std::size_t(r.top / block) * pitch + std::size_t(r.left / block) * LayoutOf(format_).blockBytes;
    return kOk;
}

HRESULT Texture::UnlockRect(std::uint32_t index)
{
    if (index >= levels_.size() || !levels_[index].locked)
        return kInvalidCall;
    Level& level = levels_[index];
    level.locked = false;
    if (!level.readOnly && DeviceAlive()) {
        // A level GL never held is sent whole: the rows outside the lock are
        // the copy's zeros.
        const bool whole = !level.defined;
        UploadLevel(index, whole ? 0 : std::uint32_t(level.lockedRect.top),
                    whole ? level.height : std::uint32_t(level.lockedRect.bottom));
    }
    DropMemoryCopyUnlessKept(index);
    return kOk;
}

HRESULT Texture::WriteLevel(std::uint32_t index, std::span<const std::uint8_t> bytes)
{
    if (index >= levels_.size() || !IsLockable(usage_) || levels_[index].locked || bytes.size() != LevelByteSize(index))
        return kInvalidCall;
    // The other levels keep what the contents give them.
    FillFromContents();
    MakeStorage();
    Level& level = levels_[index];
    if (keepsMemoryCopy_ || IsBlockCompressed(format_)) {
        if (!MakeMemoryCopy(index, Fill::Nothing))
            return kOutOfMemory;
        std::memcpy(level.bytes.get(), bytes.data(), bytes.size());
        if (DeviceAlive())
            UploadLevel(index, 0, level.height);
        DropMemoryCopyUnlessKept(index);
        return kOk;
    }
    if (DeviceAlive())
        UploadRows(index, 0, level.height, bytes.data());
    return kOk;
}

HRESULT Texture::WriteLevelRows(std::uint32_t index, std::uint32_t firstRow, std::uint32_t endRow,
                               std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> pixels)
{
    if (index >= levels_.size() || !IsLockable(usage_) || levels_[index].locked || firstRow >= endRow ||
        endRow > levels_[index].height)
        return kInvalidCall;
    Level& level = levels_[index];
    // Rows of blocks are written whole: the band starts on a block row and
    // ends on one, or at the level's last row.
    const std::uint32_t blockHeight = LayoutOf(format_).blockWidth; // blocks are square
    if (firstRow % blockHeight != 0 || (endRow % blockHeight != 0 && endRow != level.height))
        return kInvalidCall;
    const std::size_t pitch = RowPitch(format_, level.width);
    const std::size_t firstStored = RowCount(format_, firstRow);
    if (bytes.size() != pitch * (RowCount(format_, endRow) - firstStored))
        return kInvalidCall;
    const bool decoded = !pixels.empty();
    if (decoded && (!IsBlockCompressed(format_) || pixels.size() != std::size_t(level.width) * (endRow - firstRow) * 4))
        return kInvalidCall;
    // The writer of rows is the texture's contents itself (or whoever gave
    // it no contents): nothing is filled first.
    MakeStorage();
    if (!DeviceAlive() || !glName_)
        return kInvalidCall;
    if (keepsMemoryCopy_ || IsBlockCompressed(format_)) {
        // The band goes into the memory copy, and from there to GL (decoded
        // first where the format is block-compressed).
        if (!MakeMemoryCopy(index, Fill::Zeros))
            return kOutOfMemory;
        std::memcpy(level.bytes.get() + firstStored * pitch, bytes.data(), bytes.size());
        if (decoded)
            UploadRows(index, firstRow, endRow, pixels.data());
        else
            UploadLevel(index, firstRow, endRow);
    } else {
        UploadRows(index, firstRow, endRow, bytes.data());
    }
    if (firstRow <= level.rowsWritten)
        level.rowsWritten = std::max(level.rowsWritten, endRow);
    if (level.rowsWritten >= level.height)
        level.defined = true;
    DropMemoryCopyUnlessKept(index);
    return kOk;
}

HRESULT Texture::ReadLevel(std::uint32_t index, std::span<std::uint8_t> out)
{
    if (index >= levels_.size() || !IsLockable(usage_) || out.size() != LevelByteSize(index))
        return kInvalidCall;
    // A texture whose pixels are not made yet stays without storage: a
    // picture read while its slide is still to come takes no memory of the
    // device until then.
    if (contents_ && contentsPending_ && !filling_ && !contentsFailed_ && !contentsWithheld_ &&
        contents_->ReadLevel(*this, index, out))
        return kOk;
    FillFromContents();
    const Level& level = levels_[index];
    if (level.bytes)
        std::memcpy(out.data(), level.bytes.get(), out.size());
    else if (level.defined && DeviceAlive())
        ReadBackLevel(index, out.data());
    else if (level.defined)
        return kInvalidCall;
    else
        std::fill(out.begin(), out.end(), std::uint8_t(0));
    return kOk;
}

unsigned Texture::GlNameForSampling()
{
    if (!FillFromContents())
        return 0;
    MakeStorage();
    if (!allDefined_)
        DefineLevels();
    return glName_;
}

bool Texture::MakeMemoryCopy(std::uint32_t index, Fill fill)
{
    Level& level = levels_[index];
    if (level.bytes)
        return true;
    const std::size_t size = LevelByteSize(index);
    if (fill == Fill::Current && level.defined && !DeviceAlive())
        return false; // the pixels lived in GL, which is gone
    const bool zeros = fill == Fill::Zeros || (fill == Fill::Current && !level.defined);
    level.bytes.reset(static_cast<std::uint8_t*>(zeros ? std::calloc(size, 1) : std::malloc(size)));
    if (!level.bytes)
        return false;
    if (fill == Fill::Current && level.defined)
        ReadBackLevel(index, level.bytes.get());
    return true;
}

void Texture::ReadBackLevel(std::uint32_t index, std::uint8_t* out)
{
    const GlFormat& gl = GlFormatOf(format_);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, glName_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, GLint(index), gl.uploadFormat, gl.uploadType, out);
}

void Texture::DropMemoryCopyUnlessKept(std::uint32_t index)
{
    Level& level = levels_[index];
    if (!keepsMemoryCopy_ && level.defined)
        level.bytes.reset();
}

void Texture::DefineLevels()
{
    if (!DeviceAlive())
        return;
    for (std::uint32_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i].defined || levels_[i].locked || !MakeMemoryCopy(i, Fill::Zeros))
            continue;
        UploadLevel(i, 0, levels_[i].height);
        DropMemoryCopyUnlessKept(i);
    }
    allDefined_ = std::all_of(levels_.begin(), levels_.end(), [](const Level& level) { return level.defined; });
}

void Texture::UploadLevel(std::uint32_t index, std::uint32_t firstRow, std::uint32_t endRow)
{
    const Level& level = levels_[index];
    if (!level.bytes)
        return;
    const std::size_t firstStored = RowCount(format_, firstRow);
    const std::uint8_t* rows = level.bytes.get() + firstStored * RowPitch(format_, level.width);
    if (IsBlockCompressed(format_)) {
        // The rows of blocks that hold the band, decoded to the pixels GL
        // stores; a band ending inside a block row takes all of it.
        const std::uint32_t blockHeight = LayoutOf(format_).blockWidth;
        const std::uint32_t bandFirst = std::uint32_t(firstStored) * blockHeight;
        const std::uint32_t bandEnd = std::min(level.height, RowCount(format_, endRow) * blockHeight);
        if (bandEnd <= bandFirst)
            return;
        std::vector<std::uint8_t> pixels(std::size_t(level.width) * (bandEnd - bandFirst) * 4);
        DecodeBlockCompressed(format_, rows, level.width, bandEnd - bandFirst, pixels.data());
        UploadRows(index, bandFirst, bandEnd, pixels.data());
        return;
    }
    UploadRows(index, firstRow, endRow, rows);
}

void Texture::UploadRows(std::uint32_t index, std::uint32_t firstRow, std::uint32_t endRow, const std::uint8_t* rows)
{
    Level& level = levels_[index];
    endRow = std::min(endRow, level.height);
    if (firstRow >= endRow)
        return;
    const GlFormat& gl = GlFormatOf(format_);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, glName_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(index), 0, GLint(firstRow), GLsizei(level.width), GLsizei(endRow - firstRow),
                    gl.uploadFormat, gl.uploadType, rows);
    if (firstRow == 0 && endRow == level.height)
        level.defined = true;
}

} // namespace gfx
