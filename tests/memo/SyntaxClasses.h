#pragma once
// The class of every character of a row, once as the tokenizer's row states give it and once as
// the renderer's segmenter hands it to the emitter: c comment, s string, b a block drawn in its
// own colour throughout (raw strings, template strings, regular expressions), . anything else
// (code, and blocks whose text keeps its own colours), h a here-document (the tokenizer does not
// read its rows; the renderer reads only PHP's markers, and draws what it finds in the rows).
#include <string>

#include "QvMemoTestPeer.h"
#include "memo/render/QvMemoRenderer.h"

namespace syntaxclasses {

inline char OfEntry(const TLineStyle& e) {
  if (e.inComment || e.inLineComment) return 'c';
  if (e.inString) return 's';
  if (e.inBlockEx) return 'h';
  if (e.inBlock && e.inBlockForce) return 'b';
  return '.';
}

inline char OfState(const TStyle& s) {
  const TStyleProperties& p = s.Properties;
  if (p.GetValue(rowflag::InComment) || p.GetValue(rowflag::InLineComment)) return 'c';
  if (p.BracketId >= 0) return 's';
  if (s.Block.Id == -2) return 'h';
  if (s.Block.Id > 0 && s.Block.Force) return 'b';
  return '.';
}

// Tokenizes every row from the top down (a far row asked first may start from a blank row's
// stale state).
inline void Settle(TQvCustomMemo& m) {
  TStyle s;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) m.GetUpStyle(r, false, s);
}

// The tokenizer's classes of row `row` (rows settled): each character takes the last change
// recorded at or before it; characters before the first change take the state the row starts
// with (the end state of the row above).
inline std::string Tokenizer(TQvCustomMemo& m, int row) {
  const int n = static_cast<int>(m.GetLines()->Get(row).size());
  bool cached = false;
  char start = '.';
  if (row > 0) start = OfState(m.GetLineStyle(row - 1, cached));
  const TStyle st = m.GetLineStyle(row, cached);
  std::string out(static_cast<size_t>(n), start);
  size_t next = 0;
  char now = start;
  for (int x = 0; x < n; ++x) {
    while (next < st.LineStyleList.size() && st.LineStyleList[next].cx <= x) now = OfEntry(st.LineStyleList[next++]);
    out[static_cast<size_t>(x)] = now;
  }
  return out;
}

// The renderer's classes of row `row`, written as an export writes it (the whole row, from the
// state the tokenizer left above it). Rows hold no tabs: an export expands them.
inline std::string Renderer(TQvCustomMemo& m, int row) {
  std::string out(m.GetLines()->Get(row).size(), '?');
  TMemoRenderer& r = TQvMemoTestPeer::Renderer(m);
  r.SetSegmentStateObserver([&](int Line, int Column, int Length, const TStyle& State) {
    if (Line != row) return;
    for (int k = Column; k < Column + Length; ++k)
      if (k >= 0 && k < static_cast<int>(out.size())) out[static_cast<size_t>(k)] = OfState(State);
  });
  TStyle style;
  r.ExportRow(row, style, dmHTML);
  r.SetSegmentStateObserver(nullptr);
  return out;
}

}  // namespace syntaxclasses
