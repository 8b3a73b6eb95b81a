#pragma once
// The language-server position records the editor keeps and takes: a position and a range in
// logical lines (line, character; both 0-based), and the change record of one edit. No part of
// the program talks to a server; the records are the editor's side of that protocol.
#include <cstdint>
#include <string>

struct TLSPPosition {
  uint32_t line = 0;
  uint32_t character = 0;
  bool operator==(const TLSPPosition&) const = default;
};

struct TLSPRange {
  TLSPPosition start;
  TLSPPosition end;
  bool operator==(const TLSPRange&) const = default;
};

// One change of the document: the range it replaced and the text put there. rangeLength is
// never written to or read from a message.
struct TLSPTextDocumentContentChangeEvent {
  std::wstring text;
  TLSPRange range;
  uint32_t rangeLength = 0;
};
