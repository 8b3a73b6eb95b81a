/*
 * Asks for the name to save under, either through the prompt answerer or with the system's dialog,
 * and keeps the answer in FFileName for the caller.
 */
#include "app/SaveAsDialog.h"

#include <algorithm>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

#include <commdlg.h>

TSaveAsForm::TSaveAsForm(TComponent* AOwner) : TForm(AOwner) { SetCaption(L"Save As"); }

bool TSaveAsForm::Execute(HWND Owner) {
  if (HasPromptAnswerer()) return ShowModal() == mrOk && !FFileName.empty();

  // Long paths: the buffer holds far more than MAX_PATH.
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring proposed = ExtractFileName(FFileName);
  // Copies no closing zero; the buffer is filled with zeros and its last place stays free.
  proposed.copy(name.data(), std::min(proposed.size(), name.size() - 1));
  const std::wstring folder = ExtractFilePath(FFileName);
  const std::wstring title = GetCaption();
  static const wchar_t kFilter[] = L"All Files (*.*)\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = Owner;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = FDefaultExt.empty() ? nullptr : FDefaultExt.c_str();
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current folder, on which relative
  // names depend.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  // Cancel and failure both end here, with the proposed name unchanged.
  if (!GetSaveFileNameW(&ofn)) return false;
  FFileName = name.data();
  return !FFileName.empty();
}
