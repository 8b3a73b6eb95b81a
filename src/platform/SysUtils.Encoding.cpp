// TEncoding: conversions between UTF-16 text and the bytes of a file in one encoding.
#include <cstring>
#include <limits>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {
constexpr uint32_t kUTF16LE = 1200;
constexpr uint32_t kUTF16BE = 1201;
constexpr uint32_t kUTF8 = 65001;

// The Win32 conversion calls take lengths as int, so a longer size must be refused before the cast
// can cut it.
int CheckedLength(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw EConvertError(L"Text too long to convert");
  return static_cast<int>(n);
}

// A code page the system cannot convert must not turn text into nothing unnoticed.
[[noreturn]] void RaiseUnsupported(uint32_t CodePage) {
  throw EEncodingError(Format(L"Code page {} is not supported", CodePage));
}

// An empty mark matches nothing, which keeps code pages without a preamble from being "found" in
// every buffer. The size check comes before memcmp so that short input is not read past its end.
bool StartsWith(const uint8_t* Bytes, size_t Count, const std::vector<uint8_t>& Mark) {
  return !Mark.empty() && Count >= Mark.size() && std::memcmp(Bytes, Mark.data(), Mark.size()) == 0;
}
}  // namespace

const TEncoding* TEncoding::UTF8() {
  // A function-local static is built once, on the first call, even when threads race for it, so
  // the pointer stays the same for all callers.
  static const TEncoding e(kUTF8);
  return &e;
}

const TEncoding* TEncoding::Unicode() {
  static const TEncoding e(kUTF16LE);
  return &e;
}

const TEncoding* TEncoding::BigEndianUnicode() {
  static const TEncoding e(kUTF16BE);
  return &e;
}

const TEncoding* TEncoding::ANSI() {
  static const TEncoding e(CP_ACP);
  return &e;
}

size_t TEncoding::GetBufferEncoding(const uint8_t* Bytes, size_t Count, const TEncoding*& Encoding,
                                    const TEncoding* DefaultEncoding) {
  if (Encoding != nullptr) {
    const std::vector<uint8_t> mark = Encoding->GetPreamble();
    return StartsWith(Bytes, Count, mark) ? mark.size() : 0;
  }
  // The order does not affect the result, because the three marks differ in their first byte.
  for (const TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
    const std::vector<uint8_t> mark = candidate->GetPreamble();
    if (StartsWith(Bytes, Count, mark)) {
      Encoding = candidate;
      return mark.size();
    }
  }
  Encoding = DefaultEncoding != nullptr ? DefaultEncoding : ANSI();
  return 0;
}

std::vector<uint8_t> TEncoding::GetPreamble() const {
  switch (FCodePage) {
    case kUTF8: return {0xEF, 0xBB, 0xBF};
    case kUTF16LE: return {0xFF, 0xFE};
    case kUTF16BE: return {0xFE, 0xFF};
    default: return {};
  }
}

std::vector<uint8_t> TEncoding::GetBytes(std::wstring_view S) const {
  std::vector<uint8_t> out;
  if (S.empty()) return out;
  if (FCodePage == kUTF16LE || FCodePage == kUTF16BE) {
    out.resize(S.size() * 2);
    const bool big = FCodePage == kUTF16BE;
    for (size_t i = 0; i < S.size(); ++i) {
      const auto c = static_cast<uint16_t>(S[i]);
      // The low byte goes first in little-endian and second in big-endian: U+20AC becomes AC 20 or
      // 20 AC. Surrogate pairs pass through as two separate units.
      out[2 * i + (big ? 1 : 0)] = static_cast<uint8_t>(c & 0xFF);
      out[2 * i + (big ? 0 : 1)] = static_cast<uint8_t>(c >> 8);
    }
    return out;
  }
  const int len = CheckedLength(S.size());
  // The first call only measures and the second fills a buffer of exactly that size. The length is
  // explicit, so no terminator is counted or written.
  const int n = WideCharToMultiByte(FCodePage, 0, S.data(), len, nullptr, 0, nullptr, nullptr);
  // The text is not empty here, so a count of 0 can only mean failure.
  if (n <= 0) RaiseUnsupported(FCodePage);
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(FCodePage, 0, S.data(), len, reinterpret_cast<char*>(out.data()), n, nullptr,
                      nullptr);
  return out;
}

std::wstring TEncoding::GetString(const uint8_t* Bytes, size_t Count) const {
  std::wstring out;
  if (Count == 0) return out;
  if (FCodePage == kUTF16LE || FCodePage == kUTF16BE) {
    // The division drops an odd last byte: 5 bytes give 2 units, and a single byte gives an empty
    // text.
    out.resize(Count / 2);
    const bool big = FCodePage == kUTF16BE;
    for (size_t i = 0; i < out.size(); ++i) {
      const uint8_t a = Bytes[2 * i], b = Bytes[2 * i + 1];
      // For the bytes 20 AC, big-endian gives 0x20AC and little-endian 0xAC20.
      out[i] = static_cast<wchar_t>(big ? (a << 8) | b : (b << 8) | a);
    }
    return out;
  }
  const int len = CheckedLength(Count);
  const auto* src = reinterpret_cast<const char*>(Bytes);
  // Measured first, then converted, as in GetBytes. With flags 0 malformed input does not fail the
  // call.
  const int n = MultiByteToWideChar(FCodePage, 0, src, len, nullptr, 0);
  if (n <= 0) RaiseUnsupported(FCodePage);
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(FCodePage, 0, src, len, out.data(), n);
  return out;
}
