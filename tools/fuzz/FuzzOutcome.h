#pragma once
// What a fuzz entry reports of one input: read, or refused and why.

#include <optional>
#include <string>
#include <utility>

namespace fuzz {

struct Outcome {
    bool read = false;
    std::string refusal; // why, when not read
};

inline Outcome Read() { return {true, {}}; }
inline Outcome Refused(std::string why) { return {false, std::move(why)}; }

template <class T>
Outcome FromOptional(const std::optional<T>& result, const std::string& error)
{
    return result ? Read() : Refused(error);
}

} // namespace fuzz
