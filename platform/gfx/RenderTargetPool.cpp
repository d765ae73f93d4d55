#include "platform/gfx/RenderTargetPool.h"

#include <array>
#include <iterator>

#include "platform/gfx/GlObjects.h"
#include "platform/gfx/TextureUnits.h"

namespace gfx {
namespace {

// The GL state a clear through a framebuffer of its own depends on, put back
// afterwards so the device's records of it stay true.
class SavedClearState {
public:
    SavedClearState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_.data());
    }
    ~SavedClearState()
    {
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        if (scissor_)
            glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer_));
    }
    SavedClearState(const SavedClearState&) = delete;
    SavedClearState& operator=(const SavedClearState&) = delete;

private:
    GLint drawFramebuffer_ = 0;
    GLboolean scissor_ = GL_FALSE;
    std::array<GLboolean, 4> colorMask_{};
};

} // namespace

std::size_t RenderTargetBytes(const RenderTargetKey& key)
{
    std::size_t bytes = 0;
    for (std::uint32_t level = 0; level < key.levels; ++level)
        bytes += RowPitch(key.format, LevelSize(key.width, level)) * RowCount(key.format, LevelSize(key.height, level));
    return bytes;
}

RenderTargetPool::~RenderTargetPool()
{
    Clear();
    if (clearFramebuffer_) {
        const GLuint framebuffer = clearFramebuffer_;
        glDeleteFramebuffers(1, &framebuffer);
    }
}

unsigned RenderTargetPool::Take(const RenderTargetKey& key)
{
    // The most recently given storage of the key: its pages are the likeliest
    // to be resident still.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!(it->key == key))
            continue;
        const Entry entry = *it;
        entries_.erase(std::next(it).base());
        bytes_ -= entry.bytes;
        ClearToZeros(entry);
        return entry.name;
    }
    return 0;
}

void RenderTargetPool::Give(const RenderTargetKey& key, unsigned name)
{
    const std::size_t bytes = RenderTargetBytes(key);
    if (!enabled_ || bytes > limit_) {
        units_.DeleteTexture(name);
        return;
    }
    entries_.push_back({key, name, bytes});
    bytes_ += bytes;
    Trim(limit_);
}

void RenderTargetPool::Trim(std::size_t keepBytes)
{
    while (bytes_ > keepBytes && !entries_.empty()) {
        units_.DeleteTexture(entries_.front().name);
        bytes_ -= entries_.front().bytes;
        entries_.pop_front();
    }
}

void RenderTargetPool::SetLimit(std::size_t bytes)
{
    limit_ = bytes;
    Trim(limit_);
}

void RenderTargetPool::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled_)
        Clear();
}

void RenderTargetPool::ClearToZeros(const Entry& entry)
{
    const SavedClearState saved;
    if (!clearFramebuffer_) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        clearFramebuffer_ = framebuffer;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, clearFramebuffer_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A framebuffer's first draw buffer is its first colour attachment.
    constexpr std::array<GLfloat, 4> kZeros{};
    for (std::uint32_t level = 0; level < entry.key.levels; ++level) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.name, GLint(level));
        glClearBufferfv(GL_COLOR, 0, kZeros.data());
    }
    // Left attached, a texture deleted later would live on in the framebuffer.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

} // namespace gfx
