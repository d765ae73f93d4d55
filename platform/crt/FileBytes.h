#pragma once
// Reads a whole file into memory, refusing files larger than a caller's
// limit before allocating: file sizes are untrusted input. Or maps it, read
// only, so that its bytes are read where they lie instead of being copied.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/crt/SharedBytes.h"

namespace crt {

// The file's bytes, or nothing with `error` set when it cannot be read or is
// larger than `maxBytes`.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                       std::string& error);

// The file's bytes mapped read-only into memory; the mapping lasts as long
// as the returned bytes or any view taken from them. An empty file gives
// empty bytes. Nothing, with `error` set, when it is not a regular file or
// cannot be opened or mapped. The file must not shrink while it is mapped.
std::optional<SharedBytes> MapFileBytes(const std::filesystem::path& path, std::string& error);

} // namespace crt
