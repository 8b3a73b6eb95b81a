#pragma once
// Rounding rules of the program's arithmetic.
#include <cmath>
#include <cstdint>

// The nearest whole number; a value exactly halfway goes to the even neighbour (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2). Independent of the floating-point unit's rounding mode.
inline int64_t Round(double Value) {
  double lower = std::floor(Value);
  double diff = Value - lower;
  if (diff > 0.5) return static_cast<int64_t>(lower) + 1;
  if (diff < 0.5) return static_cast<int64_t>(lower);
  int64_t l = static_cast<int64_t>(lower);
  return (l % 2 == 0) ? l : l + 1;
}

// The whole part towards zero.
inline int64_t Trunc(double Value) {
  return static_cast<int64_t>(Value);
}

// Value * Numerator / Denominator rounded as Round, as the system's MulDiv does for sizes
// scaled by DPI (MulDiv rounds halves away from zero; the program's sizes round to even).
inline int ScaleRound(int Value, int Numerator, int Denominator) {
  return static_cast<int>(Round(static_cast<double>(Value) * Numerator / Denominator));
}
