#pragma once
// Pi in double precision, for the demo scene's painters and tones.

inline constexpr double kPi = 3.14159265358979323846;
