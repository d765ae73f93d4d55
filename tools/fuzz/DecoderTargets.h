#pragma once
// The fuzz entries of the picture, DDS and .X readers (platform/picture):
// they need no device, no document classes and no toolkit, so their fuzzers
// link these readers alone.

#include <cstdint>
#include <span>

#include "tools/fuzz/FuzzOutcome.h"

namespace fuzz {

// A picture through the texture loader; a GIF also as its frames.
Outcome ReadPicture(std::span<const std::uint8_t> bytes);
Outcome ReadDdsFile(std::span<const std::uint8_t> bytes);
Outcome ReadMeshFile(std::span<const std::uint8_t> bytes);

} // namespace fuzz
