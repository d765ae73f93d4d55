#pragma once
// Speeds stored as a percentage of real time: a speed clock plays its value
// times kSpeedPercentScale, so kRealTimeSpeedPercent plays at real time.

#include <cstdint>

inline constexpr float kSpeedPercentScale = 0.01f;
inline constexpr std::uint32_t kRealTimeSpeedPercent = 100;
