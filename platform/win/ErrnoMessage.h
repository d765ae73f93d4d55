#pragma once
// The text of a failed system call: what was being done, then errno's text.

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace win {

// "what: <errno's text>", for the errno the last failing call left.
inline std::string ErrnoMessage(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace win
