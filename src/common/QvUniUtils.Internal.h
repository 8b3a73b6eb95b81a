#pragma once
// Small helpers shared by the QvUniUtils source files; not part of the unit's interface.
#include <algorithm>
#include <climits>
#include <string>

#include "platform/Win.h"

namespace quniutils {

// A string's length as the unit's int positions count it.
inline int Length(const std::wstring& s) { return static_cast<int>(std::min<size_t>(s.size(), INT_MAX)); }

// The characters of a work buffer that really exist: a len beyond the string counts as the
// string's length, a negative one as 0.
inline int ClampLen(const std::wstring& s, int len) { return std::clamp(len, 0, Length(s)); }

// One character through the system's case mapping, as the unit's case-insensitive copies map it.
inline wchar_t CharUpper1(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

inline wchar_t CharLower1(wchar_t c) {
  CharLowerBuffW(&c, 1);
  return c;
}

}  // namespace quniutils
