#pragma once
// GL storage of render-target textures kept for reuse. A render target that
// is released hands its storage here instead of deleting it; the next render
// target of the same size, level count and format takes it back, cleared to
// zeros as fresh storage reads, instead of having GL make (and a software
// rasteriser zero-fill) new memory.
//
// The pool belongs to one device and is used on the thread where its GL
// context is current. It holds at most Limit() bytes: storage given beyond
// that is deleted at once, the longest-held first, through the device's
// record of bound textures (TextureUnits), which must outlive the pool.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/gfx/Formats.h"

namespace gfx {

class TextureUnits;

// What makes two render-target storages interchangeable.
struct RenderTargetKey {
    std::uint32_t width = 0, height = 0, levels = 0;
    Format format = Format::Unknown;
    friend bool operator==(const RenderTargetKey&, const RenderTargetKey&) = default;
};

// Bytes of GL storage behind a render target of `key`, every level counted.
std::size_t RenderTargetBytes(const RenderTargetKey& key);

class RenderTargetPool {
public:
    // Sixteen full-HD targets (7.9 MiB each): what one slide's blur surfaces
    // and shared pairs take, so the slide being left can hand its storage to
    // the slide being entered, while idle storage stays under half of what a
    // whole-document reset used to re-make.
    static constexpr std::size_t kDefaultLimit = std::size_t(128) << 20;

    explicit RenderTargetPool(TextureUnits& units) : units_(units) {}
    // Deletes what is held: the device's context must be current.
    ~RenderTargetPool();
    RenderTargetPool(const RenderTargetPool&) = delete;
    RenderTargetPool& operator=(const RenderTargetPool&) = delete;

    // A GL texture of `key` cleared to zeros, or 0 when none is held. GL state
    // is left as it was (framebuffer binding, scissor, write mask).
    unsigned Take(const RenderTargetKey& key);
    // Keeps the GL texture `name` of `key` for reuse, or deletes it when
    // pooling is off or it does not fit under the limit.
    void Give(const RenderTargetKey& key, unsigned name);

    // Deletes held storage, the longest-held first, until at most `keepBytes` remain.
    void Trim(std::size_t keepBytes);
    void Clear() { Trim(0); }
    void SetLimit(std::size_t bytes);
    std::size_t Limit() const { return limit_; }
    // Off: nothing is kept, and what was held is deleted now.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    std::size_t Bytes() const { return bytes_; }

private:
    struct Entry {
        RenderTargetKey key;
        unsigned name = 0;
        std::size_t bytes = 0;
    };

    void ClearToZeros(const Entry& entry);

    TextureUnits& units_;
    std::deque<Entry> entries_; // longest-held first
    std::size_t bytes_ = 0;
    std::size_t limit_ = kDefaultLimit;
    bool enabled_ = true;
    unsigned clearFramebuffer_ = 0;
};

} // namespace gfx
