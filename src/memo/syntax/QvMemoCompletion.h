#pragma once
// The records of completion: the completion settings of an editor and the language-server
// completion item a host may resolve (with its documentation). Only the fields the editor reads
// are here; the protocol's other members join when a host needs them.
#include <string>

#include "platform/Graphics.h"

// How a documentation text is written.
enum class TLSPMarkupKind { plaintext, markdown };

struct TLSPMarkupContent {
  TLSPMarkupKind kind = TLSPMarkupKind::plaintext;
  std::wstring value;
  bool operator==(const TLSPMarkupContent&) const = default;
};

// A completion item as a language server sends it (resolved or not).
struct TLSPCompletionItem {
  std::wstring label;
  int kind = 0;
  std::wstring detail;
  TLSPMarkupContent documentation;
  std::wstring insertText;
  // The documentation as markup; a plain string arrives as plain text.
  TLSPMarkupContent GetDocumentation() const { return documentation; }
};

// The completion settings of an editor and the flags of the request being served.
struct TAutoCompletion {
  bool Abbreviations = false;    // the list offers abbreviations (cleared when the popup hides)
  bool StopTag = false;          // the list holds closing tags
  bool ShowImages = false;       // the list draws item images (the collectors switch it on)
  bool Active = true;            // typing opens lists by itself
  int Height = 220;              // kept for the settings; the popup sizes itself
  int Width = 250;
  int Delay = 500;               // ms after typing before the list opens (see SetAutoCompletionDelay)
  TColor Color = clWindow;
  std::wstring FontName = L"Tahoma";
  int FontSize = 8;
  bool SizeDropDown = true;      // kept for the settings; the popup sizes itself
  bool UserMenu = false;         // the request shows the whole user menu (kept while the popup is open)
  bool WordComplete = false;     // the document's words instead of key lists
};
