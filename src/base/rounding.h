// Rounding of document coordinates and sizes to whole numbers.
//
// The program rounds halves to the even neighbour everywhere (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2), never away from zero as std::round does. Values outside
// the int range are clamped rather than overflowing.
#pragma once

#include <climits>
#include <cmath>

inline int Rnd(double aValue) {
  if (std::isnan(aValue)) return 0;
  const double r = std::nearbyint(aValue); // the default rounding mode is to-nearest-even
  if (r >= double(INT_MAX)) return INT_MAX;
  if (r <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

inline long long Rnd64(double aValue) {
  if (std::isnan(aValue)) return 0;
  const double r = std::nearbyint(aValue);
  if (r >= 9.2e18) return LLONG_MAX;
  if (r <= -9.2e18) return LLONG_MIN;
  return static_cast<long long>(r);
}
