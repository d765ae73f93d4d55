#pragma once
// Memory pools, usages and the small records that describe surfaces and
// locks, beside the pixel formats (platform/picture/PixelFormat.h). Values
// are Direct3D 9's documented numbers.

#include <cstdint>

#include "platform/picture/PixelFormat.h"

namespace gfx {

enum class Pool : std::uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

namespace Usage {
inline constexpr std::uint32_t RenderTarget = 0x1, DepthStencil = 0x2, WriteOnly = 0x8, Dynamic = 0x200;
}

namespace Lock {
inline constexpr std::uint32_t Discard = 0x2000, NoOverwrite = 0x1000, ReadOnly = 0x10;
}

namespace ClearFlags {
inline constexpr std::uint32_t Target = 1, ZBuffer = 2, Stencil = 4;
}

enum class ResourceType : std::uint32_t { Surface = 1, Texture = 3 };

// A rectangle in pixels: left and top inside, right and bottom outside.
struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LockedRect {
    std::int32_t pitch = 0; // bytes from one row (of blocks) to the next
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t width = 0, height = 0;
};

} // namespace gfx
