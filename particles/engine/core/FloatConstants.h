#pragma once
// The constants that scene code computes with in single precision, each
// spelled as the float its stored scenes were played with: the particle,
// generator and effect results depend on these exact values.

namespace floats {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// crt::rand()'s largest value as a float divisor: rand() / kRandMax is a
// fraction in [0, 1].
inline constexpr float kRandMax = 32767.0f;

} // namespace floats
