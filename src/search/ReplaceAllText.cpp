// Replace all over one text: one pass, the output grown geometrically, every replacement
// recorded for the rows, the undo step and the row bookkeeping.
#include "search/ReplaceAllText.h"

#include <algorithm>

#include "common/QvUniUtils.h"
#include "memo/QvMemoUndoDocument.h"
#include "platform/RegEx.h"
#include "search/AdvSearchText.h"

namespace advsearch {

namespace {

int LineFeeds(const std::wstring& S, size_t From, size_t To) {
  return static_cast<int>(std::count(S.begin() + static_cast<ptrdiff_t>(From), S.begin() + static_cast<ptrdiff_t>(To), L'\n'));
}

int LineFeeds(const std::wstring& S) { return LineFeeds(S, 0, S.size()); }

std::wstring CrLfToLf(const std::wstring& S) {
  std::wstring out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i)
    if (!(S[i] == L'\r' && i + 1 < S.size() && S[i + 1] == L'\n')) out += S[i];
  return out;
}

// The state of one run: the output, where its current line starts and how many lines it has,
// and where the old text has been counted to.
class TReplacer {
 public:
  TReplacer(const std::wstring& T, const TReplaceAllInput& In, const std::function<void(TAdvSearchItem&&)>& Emit,
            TReplaceAllOutput& Out)
      : FT(T), FIn(In), FEmit(Emit), FOut(Out) {
    FOut = TReplaceAllOutput();
    // Room for the text itself; a longer result grows geometrically rather than being sized for
    // the worst case, which for a short find text and a long replacement can exceed memory.
    FOut.NewText.reserve(T.size() + T.size() / 8 + 16);
    const size_t start = std::min(static_cast<size_t>(std::max(In.StartOffset, 0)), T.size());
    CopyOld(start);
  }

  // The old text up to 0-based position To goes to the output unchanged.
  void CopyOld(size_t To) {
    if (To <= FCopied) return;
    const size_t before = FOut.NewText.size();
    FOut.NewText.append(FT, FCopied, To - FCopied);
    Advance(before);
    FCopied = To;
  }

  // A replacement of the found text T[P, P + N) by R.
  void Replace(size_t P, size_t N, const std::wstring& R) {
    CopyOld(P);
    FOldLine += LineFeeds(FT, FOldCounted, P);
    FOldCounted = P;
    const std::wstring found = FT.substr(P, N);
    const size_t at = FOut.NewText.size();  // where the replacement starts in the new text
    const int L = FNewLine;
    EmitRow(P, N, R, at, L, found);
    if (FIn.Records) {
      FIn.Records->AddChange(found, R, static_cast<int>(P + 1), static_cast<int>(at + 1));
    } else {
      std::wstring& zip = FOut.ZipText;
      if (zip.capacity() - zip.size() < found.size() + R.size() + 32) zip.reserve(zip.size() * 2 + found.size() + R.size() + 10000);
      zip += found;
      zip += wchar_t(4);
      zip += R;
      zip += wchar_t(4);
      zip += std::to_wstring(P + 1);
      zip += wchar_t(4);
      zip += std::to_wstring(at + 1);
      zip += wchar_t(1);
    }
    // Row bookkeeping: the rows follow the line breaks each replacement adds or takes away.
    const int c = LineFeeds(found), r = LineFeeds(R);
    // A replacement with more line breaks than its found text puts rows in after its first
    // line's (numbered in the new text); one with fewer takes out the rows after it (numbered in
    // the old text), so the first line keeps its row and the text after the replacement keeps
    // its rows too.
    for (int i = 1; i <= r - c; ++i) {
      FOut.RowChanges.push_back({true, L + c + i});
      ListRow(L'+', L + c + i);
    }
    for (int k = 1; k <= c - r; ++k) {
      FOut.RowChanges.push_back({false, L + r + 1});
      ListRow(L'-', FOldLine + r + k);
    }
    for (int line = std::max(L, FLastFlagged + 1); line <= L + r; ++line) FOut.ChangedLines.push_back(line);
    FLastFlagged = std::max(FLastFlagged, L + r);
    FOut.NewText += R;
    Advance(at);
    FCopied = P + N;
    ++FOut.Count;
  }

  void Finish() { CopyOld(FT.size()); }

  // Room for the change records of about Entries replacements of EntryChars characters each,
  // taken at once: a run with millions of replacements would otherwise copy the records at
  // every doubling (and touch that much fresh memory again).
  void ReserveRecords(size_t Entries, size_t EntryChars) {
    if (FIn.Records)
      FIn.Records->ReserveChanges(Entries);
    else
      FOut.ZipText.reserve(Entries * EntryChars + 16);
  }

 private:
  void ListRow(wchar_t Sign, int Row) {
    if (Sign != FRowSign) FOut.RowList += Sign;
    FRowSign = Sign;
    FOut.RowList += std::to_wstring(Row);
    FOut.RowList += L'|';
  }

  // Lines and the current line's start follow the output from Before on.
  void Advance(size_t Before) {
    const std::wstring& s = FOut.NewText;
    for (size_t i = Before; i < s.size(); ++i)
      if (s[i] == L'\n') {
        ++FNewLine;
        FLineStart = i + 1;
      }
  }

  void EmitRow(size_t P, size_t N, const std::wstring& R, size_t At, int L, const std::wstring& Found) {
    TAdvSearchItem item;
    item.sFile = FIn.File;
    item.bReplace = true;
    item.wsMatch = Found;
    item.slen = static_cast<int>(N);
    item.len = static_cast<int>(R.size());
    // The line feed that ends the found text's line, found once per line: the matches only move
    // on, and a long line with many of them must not be searched to its end for each.
    if (!FLineEndKnown || P > FLineEnd) {
      FLineEnd = FT.find(L'\n', P);
      if (FLineEnd == std::wstring::npos) FLineEnd = FT.size();
      FLineEndKnown = true;
    }
    const size_t lineEnd = FLineEnd;
    const size_t tailLength =
        Found.find(L'\n') != std::wstring::npos || lineEnd < P + N ? 0 : lineEnd - (P + N);
    if (FIn.HexBytesPerRow > 0) {
      const size_t b = static_cast<size_t>(FIn.HexBytesPerRow);
      const size_t rowStart = At / b * b;
      std::wstring shown = FOut.NewText.substr(rowStart) + R + FT.substr(P + N, b);
      shown.resize(std::min(shown.size(), b));
      item.sText = std::move(shown);
      item.line = 0;
      item.posx = static_cast<int>(At) + 1;
      item.textoffset = static_cast<int>(rowStart) + 1;
      item.sHexAddress = HexAddress(static_cast<int64_t>(rowStart));
    } else {
      item.line = L;
      const size_t before = At - FLineStart;
      item.posx = static_cast<int>(before);
      // The shown line built in one string (a run lists millions of rows), and of a long line
      // only the stretch around the replacement that a row can show: copying the whole line
      // for each of its matches made a long line with many of them take quadratic time. A row
      // shows far fewer than kShownWindow characters on either side of its match, so the cut
      // line gives the same row as the whole one.
      const size_t cut = before > kShownWindow ? before - kShownWindow : 0;
      const size_t keep = before - cut + kShownWindow;  // characters of the line from the cut on
      const size_t r = std::min(R.size(), keep - (before - cut));
      const size_t tail = std::min(tailLength, keep - (before - cut) - r);
      std::wstring line;
      line.reserve(before - cut + r + tail);
      line.append(FOut.NewText, FLineStart + cut, before - cut);
      line.append(R, 0, r);
      line.append(FT, P + N, tail);
      item.sText = ShownLine(std::move(line), static_cast<int>(before - cut), item.textoffset);
      if (cut > 0) item.textoffset += static_cast<int>(cut);
    }
    FEmit(std::move(item));
  }

  const std::wstring& FT;
  const TReplaceAllInput& FIn;
  const std::function<void(TAdvSearchItem&&)>& FEmit;
  TReplaceAllOutput& FOut;
  // Characters kept on either side of a replacement for its row: many more than a row shows.
  static constexpr size_t kShownWindow = 4096;
  size_t FCopied = 0;       // old text copied up to here
  size_t FLineEnd = 0;      // the line feed (or the end) after the last found text
  bool FLineEndKnown = false;
  size_t FLineStart = 0;    // the output's current line starts here
  int FNewLine = 0;         // line feeds in the output
  int FOldLine = 0;         // line feeds in the old text before FOldCounted
  size_t FOldCounted = 0;
  int FLastFlagged = -1;    // last new line listed as changed
  wchar_t FRowSign = 0;     // the kind of the row list's last entry
};

}  // namespace

TReplaceMethod ReplaceMethodOf(const TAdvSearchOptions& o) {
  if (o.sFind.empty()) return TReplaceMethod::None;
  if (o.bRegular) return TReplaceMethod::Pattern;
  if (!o.bCase || o.bReplacePreserveCase) return TReplaceMethod::CaseInsensitive;
  return TReplaceMethod::Exact;
}

void ReplaceAllText(const std::wstring& T, const TReplaceAllInput& In, TPerlRegEx& Re,
                    const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out) {
  const TAdvSearchOptions& o = In.Options;
  const TReplaceMethod method = ReplaceMethodOf(o);
  TReplacer run(T, In, Emit, Out);
  if (method == TReplaceMethod::None || T.empty()) {
    run.Finish();
    return;
  }
  const bool lfText = T.find(L"\r\n") == std::wstring::npos;
  auto stopped = [&] {
    if (In.Stop && In.Stop()) Out.Stopped = true;
    return Out.Stopped;
  };
  const size_t start = std::min(static_cast<size_t>(std::max(In.StartOffset, 0)), T.size());
  if (method == TReplaceMethod::Pattern) {
    // The replacement's escapes (\t, \n, \x..) resolve as the single replace resolves them;
    // line breaks follow the text's.
    std::wstring replacement = o.sReplace;
    if (In.HexBytesPerRow <= 0) TSearchEngine::ProcessEscapes(replacement, true);
    TPerlRegExOptions opts{preMultiLine};
    if (!o.bCase) opts.Include(preCaseLess);
    Re.SetOptions(opts);
    Re.SetRegEx(AdjustLineBreaks(o.sFind, T));
    Re.SetReplacement(replacement);
    Re.SetSubject(T);
    Re.SetStart(static_cast<int>(start) + 1);
    size_t prevEnd = start;
    while (Re.MatchAgain()) {
      if (stopped()) return;
      const size_t p = static_cast<size_t>(Re.GetMatchedOffset() - 1);
      const size_t n = static_cast<size_t>(Re.GetMatchedLength());
      if (p < prevEnd) continue;
      std::wstring r = Re.ComputeReplacement();
      if (lfText) r = CrLfToLf(r);
      run.Replace(p, n, r);
      prevEnd = p + n;
    }
    run.Finish();
    return;
  }
  std::wstring find = o.sFind, repl = o.sReplace;
  const bool findCR = find.find(L'\r') != std::wstring::npos;
  if ((findCR || repl.find(L'\r') != std::wstring::npos) && lfText) {
    find = CrLfToLf(find);
    repl = CrLfToLf(repl);
  }
  const bool ignoreCase = method == TReplaceMethod::CaseInsensitive;
  const bool skipSyntax = (o.bSkipComments || o.bSkipStrings) && In.InSkippedSyntax;
  int at = static_cast<int>(start) + 1;
  {
    // A first pass counts the occurrences (the rules aside) to size the change records.
    size_t occurrences = 0;
    for (int q = at; q <= static_cast<int>(T.size());) {
      const int pos = WFindText(find, T, q, 0, ignoreCase);
      if (pos <= 0) break;
      ++occurrences;
      q = pos + static_cast<int>(find.size());
    }
    if (occurrences > 0) {
      const size_t longest = T.size() + occurrences * repl.size() + 1;
      run.ReserveRecords(occurrences, find.size() + repl.size() + 4 + 2 * std::to_wstring(longest).size());
    }
  }
  int line = 0;
  size_t counted = 0;
  while (at <= static_cast<int>(T.size())) {
    if (stopped()) return;
    const int pos = WFindText(find, T, at, 0, ignoreCase);
    if (pos <= 0) break;
    const size_t p = static_cast<size_t>(pos - 1);
    bool accept = !(o.bSkipTags && IsInTagName(T, p)) && !(o.bMatchWord && !IsWholeWord(T, p, find.size()));
    if (accept && skipSyntax) {
      line += LineFeeds(T, counted, p);
      counted = p;
      const size_t prevLF = p == 0 ? std::wstring::npos : T.rfind(L'\n', p - 1);
      accept = !In.InSkippedSyntax(line, static_cast<int>(p - (prevLF == std::wstring::npos ? 0 : prevLF + 1)));
    }
    if (!accept) {
      // A rejected candidate gives up only its first character.
      at = pos + 1;
      continue;
    }
    std::wstring r = repl;
    if (o.bReplacePreserveCase) TQvUniUtils::MatchCase(T.substr(p, find.size()), r);
    run.Replace(p, find.size(), r);
    at = pos + static_cast<int>(find.size());
  }
  run.Finish();
}

}  // namespace advsearch
