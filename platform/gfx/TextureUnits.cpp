/*
 * Keeps a record of the GL texture name on each unit so Bind makes GL calls only on a change, and
 * clears that record for a deleted name or, through Forget, entirely.
 */
#include "platform/gfx/TextureUnits.h"

#include "platform/gfx/GlObjects.h"

namespace gfx {

void TextureUnits::Bind(std::uint32_t unit, unsigned name)
{
    if (bound_[unit] == name)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    bound_[unit] = name;
}

void TextureUnits::DeleteTexture(unsigned name)
{
    const GLuint gl = name;
    glDeleteTextures(1, &gl);
    for (unsigned& bound : bound_)
        if (bound == name)
            bound = kUnknown;
}

void TextureUnits::Forget() { bound_.fill(kUnknown); }

} // namespace gfx
