#pragma once
// The clipboard: plain text, and the registered "Rich Text Format" and "HTML Format" formats as
// bytes. Another program may hold the clipboard for a moment; opening retries for a while before
// it gives up with EClipboardException.
#include <string>

#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/Win.h"

FENWIX_EXCEPTION(EClipboardException, Exception)

class TClipboard : public TObject {
 public:
  // How often and how long apart opening is tried while another program holds the clipboard
  // (up to two seconds: a clipboard manager that hands the contents on to another system's
  // clipboard, as Wine's does to the X selection, can hold it that long on a busy machine).
  static constexpr int kOpenAttempts = 80;
  static constexpr DWORD kOpenRetryDelayMs = 25;

  // Opens for several operations; calls nest. The first item set inside the outermost Open
  // empties the clipboard first, so the formats set together are offered together.
  void Open();
  void Close();
  // Removes everything from the clipboard.
  void Clear();

  bool HasFormat(UINT Format);
  // The clipboard's text (CF_UNICODETEXT up to its first null); empty when there is none.
  std::wstring GetAsText();
  // The whole CF_UNICODETEXT block without its terminating null: zeros inside it are kept, as
  // the bytes of a binary document hold them. Empty when there is none.
  std::wstring GetAsTextWithZeros();
  void SetAsText(const std::wstring& Value);
  // The bytes of a format (the registered formats carry 8-bit text: RTF in ASCII, "HTML Format"
  // in UTF-8 with its description header), up to a terminating null; empty when absent.
  std::string GetAsBytes(UINT Format);
  void SetAsBytes(UINT Format, const std::string& Value);

  // The numbers of the registered formats.
  static UINT RtfFormat();
  static UINT HtmlFormat();

 private:
  void Adding();
  void SetBuffer(UINT Format, const void* Data, size_t Size);

  int FOpenRefCount = 0;
  bool FEmptied = false;
};

// The program's clipboard object.
TClipboard& Clipboard();
