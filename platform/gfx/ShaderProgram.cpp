/*
 * Holds the uniform values one caller sets on a GLSL program, which several ShaderProgram objects
 * may share, and gives them to GL at draw time. Each setter checks the name and type against the
 * program's uniform list. It then queues the value twice: once in `values_`, the latest value per
 * uniform, and once in `pending_`, the values not yet sent. The GlslProgram's `valuesOf` records
 * whose values GL currently holds. From that, UploadPending decides whether sending only the new
 * values is enough or everything must be resent.
 */
#include "platform/gfx/ShaderProgram.h"

#include <algorithm>

#include "platform/gfx/GlObjects.h"
#include "platform/gfx/GlslProgram.h"

namespace gfx {
namespace {

// Floats per element of the float uniform types; 0 for others.
std::uint32_t FloatComponents(unsigned type)
{
    switch (type) {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    default:
        return 0;
    }
}

// Booleans and samplers take integer values, so SetInt accepts them and UploadAll zeroes them with
// glUniform1iv.
bool IsIntegerType(unsigned type)
{
    switch (type) {
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
        return true;
    default:
        return false;
    }
}

} // namespace

ShaderProgram::ShaderProgram(std::shared_ptr<DeviceLink> link, std::shared_ptr<GlslProgram> program)
    : Resource(std::move(link), Pool::Managed), program_(std::move(program))
{
}

ShaderProgram::~ShaderProgram()
{
    // A later program at this address must not pass for this one.
    if (program_->valuesOf == this)
        program_->valuesOf = nullptr;
    // Abandon is called only when the device, and so its GL context, is gone.
    if (!DeviceAlive())
        program_->Abandon();
}

bool ShaderProgram::HasUniform(std::string_view name) const { return program_->FindUniform(name) != nullptr; }

void ShaderProgram::Queue(Pending pending)
{
    // A newer value for the same uniform replaces the older one.
    const auto sameUniform = [&](const Pending& p) { return p.location == pending.location; };
    // Dropping the older value from both lists keeps each location at most once per list, so the
    // order Send goes through them in never matters.
    std::erase_if(values_, sameUniform);
    std::erase_if(pending_, sameUniform);
    values_.push_back(pending);
    pending_.push_back(std::move(pending));
}

bool ShaderProgram::SetFloats(std::string_view name, const float* values, std::uint32_t count)
{
    const UniformInfo* info = program_->FindUniform(name);
    if (!info || !values)
        return false;
    const std::uint32_t components = FloatComponents(info->type);
    if (components == 0 || count == 0 || count > components * std::uint32_t(info->size))
        return false;
    // The count is rounded up to whole elements and the tail padded with zeros. For example, 4
    // floats for a vec3 array gives (4 + 2) / 3 = 2 elements, resized to 6 floats with the last
    // two 0.
    Pending pending{info->location, info->type, std::int32_t((count + components - 1) / components), {}, 0};
    pending.floats.assign(values, values + count);
    pending.floats.resize(std::size_t(pending.count) * components, 0.0f);
    Queue(std::move(pending));
    return true;
}

bool ShaderProgram::SetInt(std::string_view name, std::int32_t value)
{
    const UniformInfo* info = program_->FindUniform(name);
    if (!info || !IsIntegerType(info->type))
        return false;
    Queue({info->location, info->type, 1, {}, value});
    return true;
}

bool ShaderProgram::SetSampler(std::string_view name, std::uint32_t slot)
{
    const UniformInfo* info = program_->FindUniform(name);
    // 16 matches kMaxSamplers, the texture slots a program can sample.
    if (!info || info->type != GL_SAMPLER_2D || slot >= 16)
        return false;
    Queue({info->location, info->type, 1, {}, std::int32_t(slot)});
    return true;
}

bool ShaderProgram::SetMatrix(std::string_view name, const math::Matrix& matrix)
{
    const UniformInfo* info = program_->FindUniform(name);
    if (!info || info->type != GL_FLOAT_MAT4)
        return false;
    Pending pending{info->location, info->type, 1, {}, 0};
    pending.floats.assign(&matrix.m[0][0], &matrix.m[0][0] + 16);
    Queue(std::move(pending));
    return true;
}

void ShaderProgram::Send(const Pending& p)
{
    switch (p.type) {
    case GL_FLOAT:
        glUniform1fv(p.location, p.count, p.floats.data());
        break;
    case GL_FLOAT_VEC2:
        glUniform2fv(p.location, p.count, p.floats.data());
        break;
    case GL_FLOAT_VEC3:
        glUniform3fv(p.location, p.count, p.floats.data());
        break;
    case GL_FLOAT_VEC4:
        glUniform4fv(p.location, p.count, p.floats.data());
        break;
    case GL_FLOAT_MAT4:
        // Row-major as stored, so that `v * M` in GLSL is mul(v, M).
        glUniformMatrix4fv(p.location, p.count, GL_TRUE, p.floats.data());
        break;
    default:
        // Integer, bool and sampler values always go as one element, whatever `count` holds.
        glUniform1i(p.location, p.integer);
        break;
    }
}

void ShaderProgram::UploadPending()
{
    // Another owner's values, or none, are in GL, for example after a different ShaderProgram on
    // the same GlslProgram drew. Sending only the new values would then leave theirs in place.
    if (program_->valuesOf != this) {
        UploadAll();
        program_->valuesOf = this;
    } else {
        for (const Pending& p : pending_)
            Send(p);
    }
    // Cleared on both paths, since UploadAll sends `values_`, which contains every pending value.
    pending_.clear();
}

void ShaderProgram::UploadAll()
{
    for (const UniformInfo& info : program_->Uniforms()) {
        // The device fills the standard uniforms at every draw, and set values follow in the
        // second loop, so neither is zeroed here.
        if (program_->IsStandard(info.location) ||
            std::any_of(values_.begin(), values_.end(), [&](const Pending& p) { return p.location == info.location; }))
            continue;
        // A mat4 takes 16 floats, and non-float types give 0 and fall to the integer branch.
        const std::uint32_t components = info.type == GL_FLOAT_MAT4 ? 16 : FloatComponents(info.type);
        if (components > 0) {
            Pending zeros{info.location, info.type, info.size, std::vector<float>(components * std::size_t(info.size)), 0};
            Send(zeros);
        } else if (IsIntegerType(info.type)) {
            const std::vector<GLint> zeros(std::size_t(info.size), 0);
            glUniform1iv(info.location, info.size, zeros.data());
        }
    }
    for (const Pending& p : values_)
        Send(p);
}

} // namespace gfx
