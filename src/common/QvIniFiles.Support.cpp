// Helpers shared by the INI classes: decoding a file's bytes, replacing a file safely, and the
// private-profile calls with their buffer rules.
#include <algorithm>

#include "common/QvIniFiles.h"
#include "common/TextRows.h"
#include "platform/FileUtils.h"
#include "platform/Win.h"

namespace IniFileSupport {

namespace {

bool StartsWith(const std::vector<uint8_t>& Bytes, std::initializer_list<uint8_t> Mark) {
  return Bytes.size() >= Mark.size() && std::equal(Mark.begin(), Mark.end(), Bytes.begin());
}

bool IsUtf16(const TEncoding& E) { return E.GetCodePage() == 1200 || E.GetCodePage() == 1201; }

// Valid UTF-8 that holds at least one character beyond ASCII (pure ASCII reads the same in every
// 8-bit rule, so it stays with the ANSI code page).
bool IsUtf8BeyondAscii(const uint8_t* Bytes, size_t Count) {
  if (std::none_of(Bytes, Bytes + Count, [](uint8_t b) { return b >= 0x80; })) return false;
  if (Count > 0x7FFFFFFF) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(Bytes),
                             static_cast<int>(Count), nullptr, 0) > 0;
}

// Bytes without a zero byte cannot be UTF-16 text of an INI file (every ASCII character of
// UTF-16 has one), and bytes that break UTF-8 are not UTF-8.
bool RequestCanApply(const std::vector<uint8_t>& Bytes, const TEncoding& Requested) {
  if (Bytes.empty()) return true;
  if (IsUtf16(Requested)) return std::find(Bytes.begin(), Bytes.end(), uint8_t{0}) != Bytes.end();
  if (Requested.GetCodePage() == CP_UTF8) {
    if (Bytes.size() > 0x7FFFFFFF) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(Bytes.data()),
                               static_cast<int>(Bytes.size()), nullptr, 0) > 0;
  }
  return true;
}

[[noreturn]] void RaiseCreateError(const std::wstring& FileName, DWORD Error) {
  throw EFCreateError(Format(L"Cannot create file \"{}\". {}", FileName, SysErrorMessage(Error)));
}

// Names each ended by a NUL, the list by one more. Count (what the call reported) bounds the
// walk; the buffer starts zeroed, so a list cut by a short buffer still ends.
std::vector<std::wstring> SplitNulList(const std::vector<wchar_t>& Buffer, size_t Count) {
  std::vector<std::wstring> out;
  const size_t limit = std::min(Count, Buffer.size());
  size_t i = 0;
  while (i < limit && Buffer[i] != L'\0') {
    const size_t start = i;
    while (i < Buffer.size() && Buffer[i] != L'\0') ++i;
    out.emplace_back(Buffer.data() + start, i - start);
    ++i;
  }
  return out;
}

// Grown buffers stop here; the private-profile functions cannot hold more in one value.
constexpr int kMaxBuffer = 0x4000000;

}  // namespace

TDecodedText DecodeBytes(const std::vector<uint8_t>& Bytes, const TEncoding* Requested) {
  TDecodedText out;
  size_t skip = 0;
  if (StartsWith(Bytes, {0xEF, 0xBB, 0xBF})) {
    out.Encoding = *TEncoding::UTF8();
    skip = 3;
    out.FromMark = true;
  } else if (StartsWith(Bytes, {0xFF, 0xFE})) {
    out.Encoding = *TEncoding::Unicode();
    skip = 2;
    out.FromMark = true;
  } else if (StartsWith(Bytes, {0xFE, 0xFF})) {
    out.Encoding = *TEncoding::BigEndianUnicode();
    skip = 2;
    out.FromMark = true;
  } else {
    if (Requested != nullptr && RequestCanApply(Bytes, *Requested))
      out.Encoding = *Requested;
    else if (IsUtf8BeyondAscii(Bytes.data(), Bytes.size()))
      out.Encoding = *TEncoding::UTF8();
    else
      out.Encoding = *TEncoding::ANSI();
  }
  out.Text = out.Encoding.GetString(Bytes.data() + skip, Bytes.size() - skip);
  return out;
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  const int64_t size = stream.GetSize();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

std::vector<std::wstring> SplitLines(const std::wstring& Text) {
  return SplitTextRows(Text, TTrailingBreak::NoRow);
}

std::vector<uint8_t> EncodeLines(const std::vector<std::wstring>& Lines, const TEncoding& Encoding) {
  std::wstring text;
  size_t total = 0;
  for (const auto& line : Lines) total += line.size() + 2;
  text.reserve(total);
  for (const auto& line : Lines) {
    text += line;
    text += L"\r\n";
  }
  std::vector<uint8_t> bytes = Encoding.GetPreamble();
  const std::vector<uint8_t> body = Encoding.GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

bool ReadsBackAs(const std::vector<uint8_t>& Bytes, const std::vector<std::wstring>& Lines) {
  const std::wstring text = DecodeBytes(Bytes, nullptr).Text;
  size_t pos = 0;
  for (const auto& line : Lines) {
    if (text.compare(pos, line.size(), line) != 0 || text.compare(pos + line.size(), 2, L"\r\n") != 0) return false;
    pos += line.size() + 2;
  }
  return pos == text.size();
}

void WriteFileReplacing(const std::wstring& FileName, const std::vector<uint8_t>& Bytes) {
  if (FileName.empty()) RaiseCreateError(FileName, ERROR_INVALID_NAME);
  const DWORD oldAttr = GetFileAttributesW(FileName.c_str());
  if (oldAttr != INVALID_FILE_ATTRIBUTES) {
    if (oldAttr & FILE_ATTRIBUTE_DIRECTORY) RaiseCreateError(FileName, ERROR_ACCESS_DENIED);
    if (oldAttr & FILE_ATTRIBUTE_READONLY) RaiseCreateError(FileName, ERROR_ACCESS_DENIED);
  }
  // The new file lives in the same folder, so that moving it into place never copies.
  const std::wstring tempName = CreateTempFileBeside(FileName, L"fnx");
  if (tempName.empty()) RaiseCreateError(FileName, GetLastError());
  auto fail = [&](DWORD error) {
    SetFileAttributesW(tempName.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(tempName.c_str());
    RaiseCreateError(FileName, error);
  };

  HANDLE h = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(GetLastError());
  size_t done = 0;
  while (done < Bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(h, Bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      fail(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    }
    done += written;
  }
  CloseHandle(h);
  // Flushed and put in place in one rename; hidden and system files stay so.
  if (!ReplaceWithTempFile(FileName, tempName, false)) fail(GetLastError());
}

// ---- Private-profile calls ----------------------------------------------------------------------

std::wstring ProfileReadValue(const std::wstring& FileName, const std::wstring& Section,
                              const std::wstring& Ident, const std::wstring& Default, int FirstSize,
                              int GrowBy) {
  int size = std::max(FirstSize, 2);
  for (;;) {
    std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
    const DWORD got = GetPrivateProfileStringW(Section.c_str(), Ident.c_str(), Default.c_str(), buffer.data(),
                                               static_cast<DWORD>(size), FileName.c_str());
    const bool cut = static_cast<int>(got) == size - 1 && buffer[static_cast<size_t>(size - 1)] == L'\0';
    if (!cut || GrowBy <= 0 || size > kMaxBuffer)
      return std::wstring(buffer.data(), std::min<size_t>(got, static_cast<size_t>(size)));
    size += GrowBy;
  }
}

std::vector<std::wstring> ProfileReadNames(const std::wstring& FileName, const std::wstring* Section, int Size) {
  std::vector<wchar_t> buffer(static_cast<size_t>(std::max(Size, 2)), L'\0');
  const DWORD got = GetPrivateProfileStringW(Section ? Section->c_str() : nullptr, nullptr, nullptr, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), FileName.c_str());
  return SplitNulList(buffer, got);
}

std::vector<std::wstring> ProfileReadSectionLines(const std::wstring& FileName, const std::wstring& Section) {
  int size = 4096;
  for (;;) {
    std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
    const DWORD got = GetPrivateProfileSectionW(Section.c_str(), buffer.data(), static_cast<DWORD>(size),
                                                FileName.c_str());
    if (static_cast<int>(got) < size - 2 || size > kMaxBuffer / 4) return SplitNulList(buffer, got);
    size *= 4;
  }
}

bool ProfileWrite(const std::wstring& FileName, const wchar_t* Section, const wchar_t* Ident, const wchar_t* Value) {
  return WritePrivateProfileStringW(Section, Ident, Value, FileName.c_str()) != FALSE;
}

void ProfileFlush(const std::wstring& FileName) {
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, FileName.c_str());
}

void RaiseWriteError(const std::wstring& FileName) {
  throw EIniFileException(Format(L"Unable to write to {}", FileName));
}


}  // namespace IniFileSupport
