#pragma once
// The effect in common_res.dll that the engine draws particle pictures
// through; every particle block of the demo scene names it.

#include <cstdint>

inline constexpr std::int64_t kParticleEffect = 185;
