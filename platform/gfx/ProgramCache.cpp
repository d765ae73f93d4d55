/*
 * Keeps fixed-function programs by key for the cache's life, and callers' programs by their source
 * text for as long as some caller holds them.
 */
#include "platform/gfx/ProgramCache.h"

#include "platform/gfx/GlObjects.h"

namespace gfx {

// `built` stays false on a hit and on a failed build; a failed key is not stored, so the next Find
// with it tries to build again.
GlslProgram* ProgramCache::Find(const FixedFunctionKey& key, bool* built)
{
    *built = false;
    if (auto found = programs_.find(key); found != programs_.end())
        return found->second.get();

    std::unique_ptr<GlslProgram> program =
        GlslProgram::Build(FixedFunctionVertexSource(key), FixedFunctionFragmentSource(key), &lastError_);
    if (!program)
        return nullptr;
    // Stage s samples texture slot s.
    glUseProgram(program->Name());
    // The new program is left current. name[11] is the digit in "ffp_TextureN", so ffp_Texture1
    // samples unit 1.
    for (const char* name : {"ffp_Texture0", "ffp_Texture1"})
        if (const UniformInfo* sampler = program->FindUniform(name))
            glUniform1i(sampler->location, name[11] - '0');
    *built = true;
    GlslProgram* result = program.get();
    programs_.emplace(key, std::move(program));
    return result;
}

std::shared_ptr<GlslProgram> ProgramCache::FindShared(std::string_view vertexBody, std::string_view fragmentBody,
                                                      std::string* error)
{
    std::string key;
    key.reserve(vertexBody.size() + 1 + fragmentBody.size());
    key.append(vertexBody).append(1, '\0').append(fragmentBody);
    // An entry whose program every holder has released fails lock() and is rebuilt below.
    if (auto found = shared_.find(key); found != shared_.end())
        if (std::shared_ptr<GlslProgram> program = found->second.lock())
            return program;
    std::shared_ptr<GlslProgram> program = GlslProgram::Build(vertexBody, fragmentBody, error);
    if (!program)
        return nullptr;
    // Expired entries are pruned each time a program is built, so keys of released programs do not
    // pile up.
    ForgetReleasedShared();
    shared_[std::move(key)] = program;
    return program;
}

std::size_t ProgramCache::SharedSize()
{
    ForgetReleasedShared();
    return shared_.size();
}

void ProgramCache::ForgetReleasedShared()
{
    std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
}

void ProgramCache::Abandon()
{
    // Fixed-function programs only; callers' programs stay with their holders.
    for (auto& [key, program] : programs_)
        program->Abandon();
    programs_.clear();
}

} // namespace gfx
