#pragma once
// The GL texture names a device's context has bound on its sampling units, as
// the device bound them, so that a draw binds only what changed; and the
// deletion of the device's GL textures, which keeps that record true. GL
// unbinds a texture it deletes, and a driver may give the name to the next
// texture made: a record that still listed a deleted name would take that new
// texture for bound already, and the unit would sample nothing.
//
// Used on the thread where the device's context is current.

#include <array>
#include <cstdint>

#include "platform/gfx/States.h"

namespace gfx {

class TextureUnits {
public:
    TextureUnits() { Forget(); }

    // Binds the GL texture `name` (0: none) on `unit`, unless it is bound there.
    void Bind(std::uint32_t unit, unsigned name);
    // Deletes the GL texture `name`, and forgets it on every unit that had it.
    void DeleteTexture(unsigned name);
    // Forgets what every unit has bound: GL calls made past the record may
    // have changed it.
    void Forget();

private:
    static constexpr unsigned kUnknown = ~0u;

    std::array<unsigned, kMaxSamplers> bound_{};
};

} // namespace gfx
