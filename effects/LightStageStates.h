#pragma once
// Small helpers the fixed-function light variants share to set device
// states: float states as their bits, and texture-stage settings (with
// enumerators as state values, gfx::StateValue).

#include <bit>
#include <cstdint>

#include "platform/gfx/Device.h"
#include "platform/gfx/States.h"

namespace light_states {

// A float state (the bump-environment matrix) as the bits the device keeps.
inline std::uint32_t FloatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

inline void Stage(gfx::Device& device, std::uint32_t stage, gfx::TextureStageState state, std::uint32_t value)
{
    device.SetTextureStageState(stage, state, value);
}

inline void StageOps(gfx::Device& device, std::uint32_t stage, gfx::TextureOp colour, gfx::TextureOp alpha)
{
    Stage(device, stage, gfx::TextureStageState::ColorOp, gfx::StateValue(colour));
    Stage(device, stage, gfx::TextureStageState::AlphaOp, gfx::StateValue(alpha));
}

} // namespace light_states
