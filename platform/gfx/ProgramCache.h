#pragma once
// The generated fixed-function programs, built on first use and kept for the
// life of the device, one per FixedFunctionKey; and the callers' programs,
// one GL program for each pair of bodies while anyone holds it: effects made
// from the same file (a scene has many) compile their code once.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/FixedFunction.h"
#include "platform/gfx/GlslProgram.h"

namespace gfx {

class ProgramCache {
public:
    // The program for `key`, built now when it is new (then `built` is set
    // and the program is the one in use). Null when GL refuses the generated
    // code, with the reason in LastError().
    GlslProgram* Find(const FixedFunctionKey& key, bool* built);
    std::size_t Size() const { return programs_.size(); }
    // The caller's program of these bodies: the one already built while it
    // is held, else a new one. Null with the compiler's log in `error`.
    std::shared_ptr<GlslProgram> FindShared(std::string_view vertexBody, std::string_view fragmentBody,
                                            std::string* error);
    // Callers' programs alive now.
    std::size_t SharedSize();
    const std::string& LastError() const { return lastError_; }
    // Deletes every program.
    void Clear() { programs_.clear(); }
    // Forgets every program without deleting GL names (the context is gone).
    void Abandon();

private:
    void ForgetReleasedShared();

    std::unordered_map<FixedFunctionKey, std::unique_ptr<GlslProgram>, FixedFunctionKeyHash> programs_;
    // Keyed by both bodies with a NUL between them (GLSL has no NUL).
    std::unordered_map<std::string, std::weak_ptr<GlslProgram>> shared_;
    std::string lastError_;
};

} // namespace gfx
