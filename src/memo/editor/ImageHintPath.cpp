#include "memo/editor/ImageHintPath.h"

#include <algorithm>
#include <cwctype>

#include "platform/Win.h"

#include <shlwapi.h>

namespace {

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The names Windows gives to devices in every folder, whatever extension follows them.
bool IsDeviceName(const std::wstring& Part) {
  // The name up to its first dot, without the blanks the system would drop.
  std::wstring base = Part.substr(0, Part.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  base = Lower(base);
  if (base == L"con" || base == L"prn" || base == L"aux" || base == L"nul" || base == L"conin$" ||
      base == L"conout$" || base == L"clock$")
    return true;
  if (base.size() == 4 && (base.compare(0, 3, L"com") == 0 || base.compare(0, 3, L"lpt") == 0)) {
    const wchar_t d = base[3];
    // COM1..9 and LPT1..9, and their superscript forms, which the system also maps.
    return (d >= L'0' && d <= L'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
  }
  return false;
}

bool HasDrive(const std::wstring& Path) {
  return Path.size() >= 3 && std::iswalpha(Path[0]) && Path[0] < 0x80 && Path[1] == L':' && IsDelimiter(Path[2]);
}

// "\\host\share\" of a UNC path (lower case), empty for any other.
std::wstring ShareRoot(const std::wstring& Path) {
  if (Path.size() < 3 || !IsDelimiter(Path[0]) || !IsDelimiter(Path[1])) return {};
  size_t end = 2;
  for (int parts = 0; parts < 2 && end <= Path.size(); ++parts) {
    const size_t next = Path.find_first_of(L"\\/", end);
    end = next == std::wstring::npos ? Path.size() + 1 : next + 1;
  }
  std::wstring root = Lower(Path.substr(0, std::min(end, Path.size())));
  std::replace(root.begin(), root.end(), L'/', L'\\');
  if (root.back() != L'\\') root += L'\\';
  return root;
}

bool FileExists(const std::wstring& Path) {
  const DWORD attr = GetFileAttributesW(Path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool IsImageFileName(const std::wstring& Path) {
  // The extension belongs to the last name: "a.png\b" has none.
  const size_t dot = Path.find_last_of(L".\\/:");
  if (dot == std::wstring::npos || Path[dot] != L'.') return false;
  const std::wstring ext = Lower(Path.substr(dot));
  return ext == L".png" || ext == L".jpg" || ext == L".jpeg" || ext == L".ico" || ext == L".bmp" || ext == L".gif";
}

bool ImagePathAt(const std::wstring& Row, int Column, std::wstring& Path) {
  Path.clear();
  const int len = static_cast<int>(Row.size());
  const int col = std::clamp(Column, 0, len);
  auto isQuote = [](wchar_t c) { return c == L'"' || c == L'\''; };
  // The characters left of the column are [0, col), those at and right of it [col, len).
  int start = col;
  while (start > 0 && !isQuote(Row[start - 1])) --start;
  int stop = col;
  while (stop < len && !isQuote(Row[stop])) ++stop;
  std::wstring text = Row.substr(static_cast<size_t>(start), static_cast<size_t>(stop - start));
  if (!IsImageFileName(text)) return false;
  Path = std::move(text);
  return true;
}

bool IsLocalImagePath(const std::wstring& Path) {
  if (Path.empty()) return false;
  // "\\host\share", "//host", "\\?\C:\…" and "\\.\COM1" all start with two delimiters.
  if (Path.size() >= 2 && IsDelimiter(Path[0]) && IsDelimiter(Path[1])) return false;
  for (size_t i = 0; i < Path.size(); ++i) {
    const wchar_t c = Path[i];
    if (c < 0x20 || c == L'<' || c == L'>' || c == L'|' || c == L'?' || c == L'*' || c == L'"') return false;
    // A colon only as a drive's, followed by a delimiter: "C:x.png" depends on the drive's
    // current folder, "a.png:stream" names a stream and "http://…" is no file.
    if (c == L':' && !(i == 1 && HasDrive(Path))) return false;
  }
  size_t from = 0;
  while (from <= Path.size()) {
    size_t to = Path.find_first_of(L"\\/", from);
    if (to == std::wstring::npos) to = Path.size();
    if (to > from && IsDeviceName(Path.substr(from, to - from))) return false;
    from = to + 1;
  }
  return true;
}

std::wstring ExpandRelativePath(const std::wstring& Path, const std::wstring& Folder) {
  std::wstring joined = Folder;
  if (!joined.empty() && !IsDelimiter(joined.back())) joined += L'\\';
  joined += Path;
  // The system call writes into a buffer of MAX_PATH characters and reads no more than that:
  // a longer path is refused here, before it is handed over.
  if (joined.size() >= MAX_PATH) return {};
  wchar_t out[MAX_PATH] = {};
  if (!PathCanonicalizeW(out, joined.c_str())) return {};
  return out;
}

std::wstring ResolveImagePath(const std::wstring& Path, const std::wstring& Folder) {
  std::wstring path = Path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (!IsLocalImagePath(path)) return {};
  std::wstring file;
  if (HasDrive(path)) {
    file = ExpandRelativePath(path.substr(3), path.substr(0, 3));
  } else {
    // Relative to the document; without a saved document there is no folder to look in.
    if (Folder.empty()) return {};
    size_t skip = 0;
    while (skip < path.size() && path[skip] == L'\\') ++skip;
    file = ExpandRelativePath(path.substr(skip), Folder);
    // ".." parts must not climb from the document's share to another host's.
    const std::wstring share = ShareRoot(Folder);
    if (!share.empty() && Lower(file).compare(0, share.size(), share) != 0) return {};
  }
  if (file.empty() || !FileExists(file)) return {};
  return file;
}
