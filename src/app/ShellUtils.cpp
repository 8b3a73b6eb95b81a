/*
 * Wraps Windows calls and text conversions in small helpers that keep no state between calls, so
 * they can be used in any order. Failures are mostly reported through the result, as false, -1, an
 * empty string or a default, whereas HexToText raises an exception. A few build on each other: the
 * button test first asks whether the buttons are swapped, and the code page lookup parses its
 * number through StrToIntDefault.
 */
#include "app/ShellUtils.h"

#include <shellapi.h>

#include <cwctype>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

bool ShellFileOperation(HWND Owner, const std::wstring& From, const std::wstring& To, int Operation,
                        bool AllowUndo, WORD Flags) {
  static const wchar_t* const kTitles[] = {L"Moving...", L"Copying...", L"Deleting...", L"Renaming..."};
  // The range check also protects the index into kTitles, which relies on the codes running from 1
  // to 4.
  if (Operation < sfoMove || Operation > sfoRename) return false;
  // Both lists end with two NULs.
  std::wstring from = From + L'\0';
  std::wstring to = To + L'\0';
  SHFILEOPSTRUCTW op{};
  op.hwnd = Owner;
  // c_str() supplies the second NUL after the one appended above. op only points into from and to,
  // so both must live until the call returns.
  op.pFrom = from.c_str();
  op.pTo = Operation == sfoDelete ? nullptr : to.c_str();
  op.lpszProgressTitle = kTitles[Operation - 1];
  switch (Operation) {
    case sfoMove: op.wFunc = FO_MOVE; break;
    case sfoCopy: op.wFunc = FO_COPY; break;
    case sfoDelete: op.wFunc = FO_DELETE; break;
    default: op.wFunc = FO_RENAME; break;
  }
  op.fFlags = Flags;
  if (Operation == sfoDelete && AllowUndo) op.fFlags |= FOF_ALLOWUNDO;
  // The call can return 0 although the user cancelled part of the work, so the abort flag is
  // checked as well.
  return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

void TrimWorkingSet() {
  // Passing -1 for both limits is the documented request to empty the working set; it sets no new
  // limits.
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

bool IsSwappedMouseButtons() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

bool IsPrimaryButtonDown() {
  // GetAsyncKeyState reports physical buttons and ignores the swap setting, so the mapping is done
  // here.
  const int key = IsSwappedMouseButtons() ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

int StrToIntDefault(const std::wstring& Text, int Default) {
  int value = 0;
  return !Text.empty() && TryStrToInt(Text, value) ? value : Default;
}

// Characters are appended to Text, so a caller wanting only the new ones passes it empty. Width 2
// with "41424" appends "AB" and leaves the last "4" out.
void HexToText(const std::wstring& Hex, int Width, std::wstring& Text) {
  if (Width <= 0) return;
  const size_t w = static_cast<size_t>(Width);
  for (size_t at = 0; at + w <= Hex.size(); at += w) {
    const std::wstring group = Hex.substr(at, w);
    // Only hex digits: StrToInt would also take a sign or blanks.
    for (wchar_t c : group)
      if (!iswxdigit(c)) throw EConvertError(L"'" + group + L"' is not a valid integer value");
    Text += static_cast<wchar_t>(StrToInt(L"$" + group));
  }
}

bool IsHexString(const std::wstring& Text) {
  for (wchar_t c : Text)
    if (c != L' ' && !((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f')))
      return false;
  return true;
}

int64_t GetFileSizeByName(const std::wstring& Path) {
  TSearchRec rec;
  if (FindFirst(Path, faAnyFile & ~faDirectory, rec) != 0) return -1;
  const int64_t size = rec.Size;
  FindClose(rec);
  return size;
}

void GetEnvVariable(const std::wstring& Name, std::wstring& Value) {
  Value.clear();
  DWORD need = GetEnvironmentVariableW(Name.c_str(), nullptr, 0);
  if (need == 0) return;
  std::wstring buf(need, L'\0');
  DWORD got = GetEnvironmentVariableW(Name.c_str(), buf.data(), need);
  // The first call counts the closing NUL and the second does not: "abc" gives need 4 and got 3.
  // If the value grew in between, got is not below need and Value stays empty.
  if (got > 0 && got < need) Value.assign(buf.data(), got);
}

bool IsValidFileName(const std::wstring& Text) {
  return !Text.empty() && Text.find_first_of(L"\"*/<>?|") == std::wstring::npos;
}

void NormalizeLineBreaks(const std::wstring& Text, std::wstring& Result) {
  std::wstring out;
  out.reserve(Text.size() + 16);
  for (size_t i = 0; i < Text.size(); ++i) {
    const wchar_t c = Text[i];
    if (c == L'\r') {
      out += L"\r\n";
      // The LF of a CR LF pair is skipped, or the pair would become two line breaks.
      if (i + 1 < Text.size() && Text[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      out += L"\r\n";
    } else {
      out += c;
    }
  }
  // "a\nb\n" grows from 4 to 6 characters and loses its final break, while "a\r\n" keeps its
  // length and its break.
  if (out.size() > Text.size() && !out.empty() && out.back() == L'\n') out.resize(out.size() - 2);
  // The result is built apart and moved in last, so Text and Result may be the same string.
  Result = std::move(out);
}

bool IsDwmCompositionEnabled() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
  if (info.dwMajorVersion != 6 || info.dwMinorVersion > 1) return false;
  HMODULE lib = LoadLibraryW(L"dwmapi.dll");
  if (!lib) return false;
  using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
  // Looking the function up at run time lets the program start where the library is absent.
  auto fn = reinterpret_cast<TDwmIsCompositionEnabled>(GetProcAddress(lib, "DwmIsCompositionEnabled"));
  BOOL enabled = FALSE;
  const bool ok = fn && SUCCEEDED(fn(&enabled)) && enabled;
  FreeLibrary(lib);
  return ok;
}

int KeyboardCodePage() {
  // The low word of a keyboard layout handle is its language identifier; thread 0 means the
  // calling thread.
  const LANGID lang = LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
  wchar_t buf[8] = {};
  if (GetLocaleInfoW(MAKELCID(lang, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, buf, 8) > 0) {
    const int cp = StrToIntDefault(buf, 0);
    // Languages that have only Unicode report code page 0, which leads to the system's page below.
    if (cp > 0) return cp;
  }
  return static_cast<int>(GetACP());
}
