/*
 * Moves text and byte strings between the program and the Windows clipboard. Reads and writes are
 * bracketed by Open and Close, which count nesting, so a caller's own outer Open can span several
 * of them. The setters go through SetBuffer, which has Adding empty the clipboard once per
 * outermost Open, so that formats set together replace the old contents as one set.
 */
#include "platform/Clipbrd.h"

#include <cstring>

#include "platform/Application.h"

TClipboard& Clipboard() {
  // Made on first use and not deleted, so code that runs while the process shuts down can still
  // call it.
  static auto* clipboard = new TClipboard();
  return *clipboard;
}

UINT TClipboard::RtfFormat() {
  static UINT format = RegisterClipboardFormatW(L"Rich Text Format");
  return format;
}

UINT TClipboard::HtmlFormat() {
  static UINT format = RegisterClipboardFormatW(L"HTML Format");
  return format;
}

void TClipboard::Open() {
  if (FOpenRefCount == 0) {
    // The owner window receives the clipboard's requests; without one, setting data fails.
    HWND owner = Application ? Application->GetHandle() : nullptr;
    int attempt = 0;
    while (!OpenClipboard(owner)) {
      if (++attempt >= kOpenAttempts) throw EClipboardException(L"Cannot open clipboard: another program is using it");
      Sleep(kOpenRetryDelayMs);
    }
    FEmptied = false;
  }
  ++FOpenRefCount;
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  Close();
}

// FEmptied is reset by the outermost Open only: the first item set inside it drops the old
// contents, and a second item leaves the first in place.
void TClipboard::Adding() {
  if (FOpenRefCount != 0 && !FEmptied) {
    EmptyClipboard();
    FEmptied = true;
  }
}

bool TClipboard::HasFormat(UINT Format) {
  return IsClipboardFormatAvailable(Format) != 0;
}

void TClipboard::SetBuffer(UINT Format, const void* Data, size_t Size) {
  Open();
  try {
    Adding();
    // SetClipboardData wants a movable block, whose bytes can be reached only while it is locked.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, Size);
    if (!mem) throw EOutOfResources(L"Not enough memory for the clipboard");
    void* p = GlobalLock(mem);
    std::memcpy(p, Data, Size);
    GlobalUnlock(mem);
    // The system owns the memory once it took it; otherwise it is ours to free.
    if (!SetClipboardData(Format, mem)) {
      GlobalFree(mem);
      throw EClipboardException(L"The clipboard refused the data (error " + std::to_wstring(GetLastError()) + L")");
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

namespace {

// The units of the CF_UNICODETEXT block: up to its first null, or all of them but a last null.
std::wstring ReadTextBlock(bool KeepZeros) {
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const size_t max = GlobalSize(data) / sizeof(wchar_t);
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      size_t n = 0;
      if (KeepZeros) {
        n = max;
        // A block of the four units a, 0, b, 0 loses just the last one here, which leaves a, 0, b.
        if (n > 0 && p[n - 1] == 0) --n;
      } else {
        while (n < max && p[n]) ++n;
      }
      text.assign(p, n);
      GlobalUnlock(data);
    }
  }
  return text;
}

}  // namespace

std::wstring TClipboard::GetAsText() {
  Open();
  std::wstring text;
  try {
    text = ReadTextBlock(false);
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return text;
}

std::wstring TClipboard::GetAsTextWithZeros() {
  Open();
  std::wstring text;
  try {
    text = ReadTextBlock(true);
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return text;
}

void TClipboard::SetAsText(const std::wstring& Value) {
  // The terminating null goes along: "ab" takes (2 + 1) * 2 = 6 bytes.
  SetBuffer(CF_UNICODETEXT, Value.c_str(), (Value.size() + 1) * sizeof(wchar_t));
}

std::string TClipboard::GetAsBytes(UINT Format) {
  Open();
  std::string bytes;
  if (HANDLE data = GetClipboardData(Format)) {
    size_t size = GlobalSize(data);
    if (const auto* p = static_cast<const char*>(GlobalLock(data))) {
      // GlobalSize may exceed the size asked for, so the null ends the text; size bounds the
      // search when there is none.
      size_t n = 0;
      while (n < size && p[n]) ++n;
      bytes.assign(p, n);
      GlobalUnlock(data);
    }
  }
  Close();
  return bytes;
}

void TClipboard::SetAsBytes(UINT Format, const std::string& Value) {
  SetBuffer(Format, Value.c_str(), Value.size() + 1);
}
