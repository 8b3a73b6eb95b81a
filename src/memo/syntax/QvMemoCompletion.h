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

// The completion settings of an editor.
struct TAutoCompletion {
  std::wstring FontName = L"Tahoma";
  TColor Color = clWindow;
  int Height = 220;
  int Width = 250;
  bool Active = true;
  int Delay = 500;               // ms after typing before the list opens
  bool DropDownSizing = true;
  bool WordCompletion = false;
  bool Abbreviations = false;    // the list offers abbreviations (with their expansion hint)
  bool ShowImages = false;       // the list shows kind images (a syntax with tags turns it on)
  bool UserMenu = false;         // the open list is the whole user menu (an explicit request)
  bool StopTag = false;          // the open list holds closing tags
  bool WordComplete = false;     // the open list completes words of the document
};
