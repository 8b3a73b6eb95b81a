/*
 * Records editor commands in memory as one text line each, and creates the macro folder level by
 * level when a holder is constructed.
 */
#include "memo/QvMemoMacroHolder.h"

#include "platform/Win.h"

TMacroHolder::TMacroHolder(const std::wstring& Folder) : FFolder(Folder) {
  if (!FFolder.empty() && FFolder.back() != L'\\') FFolder += L'\\';
  if (FFolder.empty()) return;
  // Every missing level of the folder, from the top down.
  for (size_t i = 0; i < FFolder.size(); ++i) {
    // The drive's own backslash is passed over: "C:\a\b\" tries "C:\a", then "C:\a\b".
    if (FFolder[i] != L'\\' || i == 0 || FFolder[i - 1] == L':') continue;
    const std::wstring part = FFolder.substr(0, i);
    if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(part.c_str(), nullptr);
  }
}

void TMacroHolder::AddItem(TMacroCmd cmd, int nr, const std::wstring& value) {
  std::wstring v;
  v.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Only the pair is replaced; a lone CR or LF is stored unchanged.
    if (value[i] == L'\r' && i + 1 < value.size() && value[i + 1] == L'\n') {
      v += wchar_t(8);
      ++i;
    } else {
      v += value[i];
    }
  }
  FItems.push_back(std::to_wstring(static_cast<int>(cmd)) + L" " + std::to_wstring(nr) + L" " + v);
}
