#pragma once
// What tests answer to the open and save dialogs: the path a dialog proposed, and the row of
// its encoding combo box chosen by code page and byte-order mark.
#include <string>

#include "app/OpenSaveDlg.h"
#include "common/unitCharsetMap.h"
#include "platform/FileDialog.h"
#include "platform/SysUtils.h"

// The folder and name the dialog starts with, as one path.
inline std::wstring ProposedPath(const TFileDialog& Dialog) {
  if (Dialog.GetFolder().empty()) return Dialog.GetFileName();
  return IncludeTrailingPathDelimiter(Dialog.GetFolder()) + Dialog.GetFileName();
}

// The row of the encoding combo box for code page Cp (0: the system ANSI code page), the row
// without byte-order mark when Bom is false and the list has one; -1 when the list lacks it.
inline int EncodingRow(const TFileDialog& Dialog, int Cp, bool Bom) {
  const std::wstring name = unitCharsetMap::CodePageToCharsetName(Cp == 0 ? static_cast<int>(GetACP()) : Cp);
  for (const TFileDialog::TCustomControl& c : Dialog.GetControls()) {
    if (c.Id != TOpenSaveDialog::kEncodingCombo) continue;
    int withMark = -1;
    for (size_t i = 0; i < c.Items.size(); ++i) {
      const std::wstring& row = c.Items[i];
      const size_t bracket = row.find(L" [");
      const bool marked = bracket == std::wstring::npos;
      if (row.substr(0, bracket) != name) continue;
      if (marked && withMark < 0) withMark = static_cast<int>(i);
      if (!marked && !Bom) return static_cast<int>(i);
    }
    return withMark;
  }
  return -1;
}
