// Undo and redo of the changes over many lines: replace all and the whole-document clean-ups
// (TReplaceAllUndo), and the removal and reordering of lines (blank lines, compressing, trailing
// blank lines, marked lines, duplicate lines, sorting).
//
// Texts are put back verbatim: a blank row may hold tabs, and an old line is exactly what the
// document held, so nothing goes through the store's tab conversion here.
#include "memo/undo/QvMemoUndoDocument.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "common/QvUniUtils.h"
#include "memo/store/MemoStringsHost.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoEditor.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {


// After rows from First on were put back or taken out: the document counts as changed, their
// styles are worked out again and the view follows.
void RowsChangedFrom(TUndoEditor& m, int First) {
  m.SetDocumentModified();
  m.ResetStylesFrom(std::max(First, 0));
  m.LinesChanged(true, false, true);
}

// The frame of a bulk rewrite: the store's notification detached, its wrap cursor reset, the
// change direction and the bulk flag set, repainting held back; all put back at the end, and
// the view's top line counted again, as lines rewritten above it may wrap into other numbers
// of rows.
class TBulkChange {
 public:
  TBulkChange(TUndoEditor& Memo, bool bUndo)
      : FMemo(Memo), FDetached(Memo), FDirection(Memo, bUndo), FRefresh(Memo, false) {
    FMemo.UndoLines()->InitSetText();
    FMemo.SetBulkChange(true);
  }
  ~TBulkChange() {
    FMemo.SetBulkChange(false);
    FMemo.RecountViewTop();
  }
  TBulkChange(const TBulkChange&) = delete;
  TBulkChange& operator=(const TBulkChange&) = delete;

 private:
  TUndoEditor& FMemo;
  TUndoLinesDetached FDetached;
  TUndoChangeDirection FDirection;
  TUndoRefresh FRefresh;
};

int ToInt(const std::wstring& s, int fallback) {
  if (s.empty() || s.size() > 10) return fallback;
  int v = 0;
  for (wchar_t c : s) {
    if (c < L'0' || c > L'9') return fallback;
    v = v * 10 + (c - L'0');
  }
  return v;
}

// Numbers each followed by "|".
std::vector<int> NumberList(const std::wstring& s) {
  std::vector<int> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t bar = s.find(L'|', at);
    if (bar == std::wstring::npos) bar = s.size();
    const int v = ToInt(s.substr(at, bar - at), -1);
    if (v >= 0) out.push_back(v);
    at = bar + 1;
  }
  return out;
}

// The row of logical line n in the current wrapping.
int RowOfLine(TUndoEditor& m, int n) {
  int x = 0, y = n;
  m.GetWrappedPos(x, y);
  return y;
}

// The last row of the logical line that starts at row.
int LastRowOf(TQvMemoStrings& lines, int row) {
  while (row + 1 < lines.GetCount() && lines.GetLineAttribute(row + 1)->GetWrapped()) ++row;
  return row;
}

// The stored selection, its columns visual ones (tabs expanded); rows below 0: none stored.
void SelectVisual(TUndoEditor& m, int sx, int sy, int ex, int ey) {
  if (sy < 0 || ey < 0) return;
  m.SelectRange(m.ToRealCursorPos(sy, sx, std::wstring()), sy, m.ToRealCursorPos(ey, ex, std::wstring()), ey, false);
}

// Redo by the editor's own command (which records nothing while the list performs), the
// stored selection selected first with bSelect.
template <class Command>
void RunAgain(const TUndo& op, bool bSelect, Command&& command) {
  TUndoEditor* m = EditorOf(op);
  if (!m) return;
  if (bSelect)
    SelectVisual(*m, op.GetUndoSelStartX(), op.GetUndoSelStartY(), op.GetUndoSelEndX(), op.GetUndoSelEndY());
  TUndoChangeDirection direction(*m, false);
  command(*m);
}

void InsertVerbatim(TQvMemoStrings& lines, int row, const std::wstring& text) {
  row = std::clamp(row, 0, lines.GetCount());
  lines.InsertSilent(row, std::wstring());
  lines.SetAt(row, text);
}

// The whole text replaced, the rows reused; an empty text leaves one empty row.
void PutWholeText(TUndoEditor& m, const std::wstring& text) {
  TQvMemoStrings& lines = *m.UndoLines();
  if (!text.empty()) {
    m.SetWholeTextLF(text);
    return;
  }
  if (lines.GetCount() == 0) {
    lines.InsertSilent(0, std::wstring());
    return;
  }
  lines.PutQuickLine(0, std::wstring());
  if (lines.GetCount() > 1) lines.DeleteLinesSilent(1, lines.GetCount() - 1, false);
}

// One entry of replace all's row list: a row the replacements put in ("+", numbered in the text
// after them) or took out ("-", numbered in the text before them).
struct TRowEntry {
  bool Added = false;
  int Row = 0;
};

// The row list: a sign before the first entry and wherever the kind changes (a pattern's
// matches may add lines at one place and remove them at another), each number ended by "|".
std::vector<TRowEntry> RowEntries(const std::wstring& s) {
  std::vector<TRowEntry> out;
  wchar_t sign = 0;
  size_t at = 0;
  while (at < s.size()) {
    size_t bar = s.find(L'|', at);
    if (bar == std::wstring::npos) bar = s.size();
    std::wstring entry = s.substr(at, bar - at);
    at = bar + 1;
    if (!entry.empty() && (entry[0] == L'+' || entry[0] == L'-')) {
      sign = entry[0];
      entry.erase(0, 1);
    }
    const int v = ToInt(entry, -1);
    if (sign && v >= 0) out.push_back({sign == L'+', v});
  }
  return out;
}

// A decimal number of at most ten digits that fits an int; -1 for anything else.
int64_t Decimal(std::wstring_view s) {
  if (s.empty() || s.size() > 10) return -1;
  int64_t v = 0;
  for (wchar_t c : s) {
    if (c < L'0' || c > L'9') return -1;
    v = v * 10 + (c - L'0');
  }
  return v <= INT_MAX ? v : -1;
}

// Reads the change records of replace all in their text form (found #4 replacement #4 position
// before #4 position after, each ended by #1) one at a time, as views into the text: no object
// and no copy per record. A record that cannot be read raises.
class TChangeRecordReader {
 public:
  explicit TChangeRecordReader(const std::wstring& Text) : FText(Text) {}
  bool Next(std::wstring_view& Found, std::wstring_view& Replacement, int64_t& PosBefore, int64_t& PosAfter) {
    if (FAt >= FText.size()) return false;
    size_t end = FText.find(replaceall::kReplace, FAt);
    if (end == std::wstring::npos) end = FText.size();
    const std::wstring_view rec = std::wstring_view(FText).substr(FAt, end - FAt);
    FAt = end + 1;
    // The two numbers follow the last two #4, so the texts may hold a #4 themselves.
    const size_t p3 = rec.rfind(wchar_t(4));
    const size_t p2 = p3 == std::wstring_view::npos || p3 == 0 ? std::wstring_view::npos : rec.rfind(wchar_t(4), p3 - 1);
    const size_t p1 = p2 == std::wstring_view::npos ? std::wstring_view::npos : rec.find(wchar_t(4));
    if (p1 == std::wstring_view::npos || p1 >= p2) throw Exception(L"A replace-all record is damaged.");
    Found = rec.substr(0, p1);
    Replacement = rec.substr(p1 + 1, p2 - p1 - 1);
    PosBefore = Decimal(rec.substr(p2 + 1, p3 - p2 - 1));
    PosAfter = Decimal(rec.substr(p3 + 1));
    if (PosBefore < 1 || PosAfter < 1) throw Exception(L"A replace-all record is damaged.");
    return true;
  }

 private:
  const std::wstring& FText;
  size_t FAt = 0;
};

}  // namespace

// =================================================================================================
// TReplaceAllUndo

void TReplaceAllUndo::SetChangedLineCount(int count) {
  count = std::max(count, 0);
  FChangedLinesArray.assign(static_cast<size_t>(count), 0);
  FSavedChangedLinesArray.assign(static_cast<size_t>(count), false);
  FLineCount = count;
}

void TReplaceAllUndo::SetChangedLine(int index, bool bSaved, int nChangeValue) {
  if (index < 0 || index >= FLineCount) return;
  FChangedLinesArray[static_cast<size_t>(index)] = nChangeValue;
  FSavedChangedLinesArray[static_cast<size_t>(index)] = bSaved;
}

void TReplaceAllUndo::SetChangedLines(std::vector<int> History, std::vector<bool> Saved) {
  const size_t n = std::min(History.size(), Saved.size());
  History.resize(n);
  Saved.resize(n);
  FChangedLinesArray = std::move(History);
  FSavedChangedLinesArray = std::move(Saved);
  FLineCount = static_cast<int>(n);
}

std::pair<bool, int> TReplaceAllUndo::GetChangedLine(int index) const {
  if (index < 0 || index >= FLineCount) return {false, 0};
  return {FSavedChangedLinesArray[static_cast<size_t>(index)], FChangedLinesArray[static_cast<size_t>(index)]};
}

void TReplaceAllUndo::AddChange(std::wstring_view found, std::wstring_view replacement, int posBefore,
                                int posAfter) {
  AddRecord(found, replacement, posBefore, posAfter);
  if (FUndoText.size() < 2 || FUndoText[0] != replaceall::kReplace) FUndoText = std::wstring(2, replaceall::kReplace);
}

void TReplaceAllUndo::ClearRecords() {
  FRecordPos.clear();
  FRecordText.clear();
  FRecordTexts.clear();
  FRecordChars.clear();
  FRecordShift = 0;
  FRecentCount = 0;
}

void TReplaceAllUndo::AddRecord(std::wstring_view Found, std::wstring_view Replacement, int64_t PosBefore,
                                int64_t PosAfter) {
  // A record starts after the found text of the one before it, and its place in the new text is
  // its place in the old one moved by what the replacements before it added or took away.
  int64_t prevEnd = 0;
  if (!FRecordPos.empty()) prevEnd = int64_t(FRecordPos.back()) + FRecordTexts[FRecordText.back()].FoundLength;
  if (PosBefore < 1 || PosBefore - 1 < prevEnd || PosBefore - 1 > UINT32_MAX || PosAfter != PosBefore + FRecordShift)
    throw Exception(L"A replace-all record is damaged.");
  uint32_t texts = 0;
  bool known = false;
  auto view = [&](uint32_t at, uint32_t n) { return std::wstring_view(FRecordChars).substr(at, n); };
  for (size_t k = 0; k < FRecentCount && !known; ++k) {
    const TRecordTexts& t = FRecordTexts[FRecentTexts[k]];
    if (view(t.Found, t.FoundLength) == Found && view(t.Replacement, t.ReplacementLength) == Replacement) {
      texts = FRecentTexts[k];
      known = true;
    }
  }
  if (!known) {
    if (FRecordChars.size() + Found.size() + Replacement.size() > UINT32_MAX || FRecordTexts.size() >= UINT32_MAX)
      throw Exception(L"A replace-all record is damaged.");
    TRecordTexts t;
    t.Found = static_cast<uint32_t>(FRecordChars.size());
    t.FoundLength = static_cast<uint32_t>(Found.size());
    FRecordChars += Found;
    t.Replacement = static_cast<uint32_t>(FRecordChars.size());
    t.ReplacementLength = static_cast<uint32_t>(Replacement.size());
    FRecordChars += Replacement;
    texts = static_cast<uint32_t>(FRecordTexts.size());
    FRecordTexts.push_back(t);
    // The newest first; the oldest of a full list makes room.
    const size_t n = std::min(FRecentCount + 1, kRecentTexts);
    for (size_t k = n - 1; k > 0; --k) FRecentTexts[k] = FRecentTexts[k - 1];
    FRecentTexts[0] = texts;
    FRecentCount = n;
  }
  FRecordPos.push_back(static_cast<uint32_t>(PosBefore - 1));
  FRecordText.push_back(texts);
  FRecordShift += static_cast<int64_t>(Replacement.size()) - static_cast<int64_t>(Found.size());
}

void TReplaceAllUndo::SetChangeRecords(const std::wstring& Records) {
  ClearRecords();
  // Two numbers per record: the records hold at least about ten characters each.
  FRecordPos.reserve(Records.size() / 10);
  FRecordText.reserve(Records.size() / 10);
  try {
    TChangeRecordReader reader(Records);
    std::wstring_view found, replacement;
    int64_t before = 0, after = 0;
    while (reader.Next(found, replacement, before, after)) AddRecord(found, replacement, before, after);
  } catch (...) {
    ClearRecords();
    throw;
  }
  FRecordPos.shrink_to_fit();
  FRecordText.shrink_to_fit();
}

std::wstring TReplaceAllUndo::GetChangeRecords() const {
  std::wstring out;
  int64_t shift = 0;
  for (size_t k = 0; k < FRecordPos.size(); ++k) {
    const TRecordTexts& t = FRecordTexts[FRecordText[k]];
    out.append(FRecordChars, t.Found, t.FoundLength);
    out += wchar_t(4);
    out.append(FRecordChars, t.Replacement, t.ReplacementLength);
    out += wchar_t(4);
    out += std::to_wstring(int64_t(FRecordPos[k]) + 1);
    out += wchar_t(4);
    out += std::to_wstring(int64_t(FRecordPos[k]) + 1 + shift);
    out += replaceall::kReplace;
    shift += int64_t(t.ReplacementLength) - int64_t(t.FoundLength);
  }
  return out;
}

std::wstring TReplaceAllUndo::RebuildText(std::wstring Text, bool bUndo) const {
  const int64_t length = static_cast<int64_t>(Text.size()) + (bUndo ? -FRecordShift : FRecordShift);
  if (length < 0) throw Exception(L"The replaced text is not where it was replaced.");
  // Where the text each record puts in is no longer than what it takes out up to every record,
  // the result is written over the text itself, which never overtakes what is still to be
  // read: no second copy of a large document, and replacements of the same length write only
  // the replaced characters. Otherwise it is built apart, at its known length.
  bool inPlace = true;
  {
    int64_t grown = 0;
    for (size_t k = 0; k < FRecordPos.size() && inPlace; ++k) {
      const TRecordTexts& t = FRecordTexts[FRecordText[k]];
      grown += bUndo ? int64_t(t.FoundLength) - int64_t(t.ReplacementLength)
                     : int64_t(t.ReplacementLength) - int64_t(t.FoundLength);
      inPlace = grown <= 0;
    }
  }
  std::wstring apart;
  if (!inPlace) apart.reserve(static_cast<size_t>(length));
  int64_t shift = 0;  // new minus old length of the records done
  size_t prev = 0;    // the text read up to here
  size_t written = 0; // in place: the result written up to here
  for (size_t k = 0; k < FRecordPos.size(); ++k) {
    const TRecordStep step = StepOf(k, bUndo, shift);
    const int64_t at64 = step.At;
    const std::wstring_view here = step.Here, put = step.Put;
    const size_t at = static_cast<size_t>(at64);
    if (at64 < 0 || at < prev || at > Text.size() || here.size() > Text.size() - at ||
        std::wstring_view(Text).substr(at, here.size()) != here)
      throw Exception(L"The replaced text is not where it was replaced.");
    if (inPlace) {
      if (written != prev) std::char_traits<wchar_t>::move(Text.data() + written, Text.data() + prev, at - prev);
      written += at - prev;
      std::char_traits<wchar_t>::copy(Text.data() + written, put.data(), put.size());
      written += put.size();
    } else {
      apart.append(Text, prev, at - prev);
      apart += put;
    }
    prev = at + here.size();
    shift += step.Growth;
  }
  if (!inPlace) {
    apart.append(Text, prev, std::wstring::npos);
    return apart;
  }
  if (written != prev) std::char_traits<wchar_t>::move(Text.data() + written, Text.data() + prev, Text.size() - prev);
  Text.resize(written + (Text.size() - prev));
  return Text;
}

namespace {
// Adds a row number to the row list between the two #1 characters.
void AddRow(std::wstring& undoText, wchar_t sign, int row) {
  if (undoText.size() < 2 || undoText[0] != replaceall::kReplace) undoText = std::wstring(2, replaceall::kReplace);
  std::wstring body = undoText.substr(1, undoText.size() - 2);
  if (body.empty())
    body = sign;
  else if (body[0] != sign)
    throw Exception(L"A replace-all record holds either added or removed rows.");
  body += std::to_wstring(row) + L"|";
  undoText = replaceall::kReplace + body + replaceall::kReplace;
}
}  // namespace

void TReplaceAllUndo::AddInsertedRow(int row) { AddRow(FUndoText, L'+', row); }
void TReplaceAllUndo::AddRemovedRow(int row) { AddRow(FUndoText, L'-', row); }

void TReplaceAllUndo::Play(TUndoDirection Direction) {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  const int row = m->GetCurY();
  const int vx = m->VisualColumn(row, m->GetCurX());
  const bool columnMode = m->GetColumnMode();
  if (columnMode != FColumn) m->SetColumnMode(FColumn);
  try {
    Perform(Direction);
  } catch (...) {
    if (m->GetColumnMode() != columnMode) m->SetColumnMode(columnMode);
    throw;
  }
  if (m->GetColumnMode() != columnMode) m->SetColumnMode(columnMode);
  const int y = std::clamp(row, 0, std::max(m->UndoLines()->GetCount() - 1, 0));
  m->SetTextCursor(m->ToRealCursorPos(y, vx, std::wstring()), y, false);
  m->ClearSelection(true);
}


wchar_t TReplaceAllUndo::Kind() const { return FUndoText.empty() ? replaceall::kReplace : FUndoText[0]; }

bool TReplaceAllUndo::PerformFromRecord(bool bUndo) {
  switch (Kind()) {
    case replaceall::kReplace:
      ReplaceAllStep(bUndo);
      return true;
    case replaceall::kTrailingBlanks:
      TrailingBlanks(bUndo);
      return true;
    default:
      return false;
  }
}

void TReplaceAllUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m) return;
  TUndoChangeDirection direction(*m, true);
  if (PerformFromRecord(true)) return;
  // The commands' kinds keep the old lines.
  static constexpr wchar_t kOldLines[] = {replaceall::kTabsToSpaces,     replaceall::kSpacesToTabs,
                                          replaceall::kLeadingSpacesToTabs, replaceall::kRemoveCharacters,
                                          replaceall::kInsertText,       replaceall::kZeroWidth};
  if (std::find(std::begin(kOldLines), std::end(kOldLines), Kind()) != std::end(kOldLines)) OldLinesUndo();
}

void TReplaceAllUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m) return;
  // The commands run again record nothing (the list is performing) and step the change
  // history as a redo.
  TUndoChangeDirection direction(*m, false);
  if (PerformFromRecord(false)) return;
  switch (Kind()) {
    case replaceall::kTabsToSpaces:
      m->ConvertTabsToSpaces();
      break;
    case replaceall::kSpacesToTabs:
      m->ConvertSpacesToTabs(false);
      break;
    case replaceall::kLeadingSpacesToTabs:
      m->ConvertSpacesToTabs(true);
      break;
    case replaceall::kRemoveCharacters:
      if (FUndoText.size() > 1) m->RemoveCharacters(FUndoText.substr(1));
      break;
    case replaceall::kInsertText: {
      // The step keeps logical lines: word wrap may have been switched since it was done.
      TQvMemoStrings& lines = *m->UndoLines();
      m->InsertTextInRows(lines.GetWrapIndex(FStartLine), lines.GetWrapIndex(FEndLine), FStartString, FEndString,
                          FNonBlankStart, FTrimStart, FTrimEnd, FSkipBlankLines, FIncrement);
      break;
    }
    case replaceall::kZeroWidth:
      m->RemoveZeroWidthSpaces();
      break;
    default:
      break;
  }
}

void TReplaceAllUndo::OldLinesUndo() {
  TUndoEditor* m = EditorOf(*this);
  TQvMemoStrings& lines = *m->UndoLines();
  {
    TBulkChange bulk(*m, true);
    for (const TOldLine& old : FOldLines) {
      const int row = lines.GetWrapIndex(old.Line);
      if (row < 0 || row >= lines.GetCount()) continue;
      lines.PutQuickLine(row, old.Text);
      m->ChangeLineHistory(row);
    }
  }
  m->LinesChanged(true, false, true);
}

void TReplaceAllUndo::TrailingBlanks(bool bUndo) {
  TUndoEditor* m = EditorOf(*this);
  TQvMemoStrings& lines = *m->UndoLines();
  const size_t close = FUndoText.find(replaceall::kTrailingBlanks, 1);
  const std::wstring body = FUndoText.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
  {
    TBulkChange bulk(*m, bUndo);
    size_t at = 0;
    while (at < body.size()) {
      const size_t colon = body.find(L':', at);
      if (colon == std::wstring::npos) break;
      size_t bar = body.find(L'|', colon);
      if (bar == std::wstring::npos) bar = body.size();
      const int n = ToInt(body.substr(at, colon - at), -1);
      const std::wstring tail = body.substr(colon + 1, bar - colon - 1);
      at = bar + 1;
      if (n < 0) continue;
      const int first = lines.GetWrapIndex(n);
      if (first < 0 || first >= lines.GetCount()) continue;
      const int last = LastRowOf(lines, first);
      if (bUndo) {
        lines.SetAt(last, lines.Get(last) + tail);
      } else if (lines.RemoveLineTrailingBlanks(first).empty()) {
        continue;
      }
      m->ChangeLineHistory(first);
      // Under word wrap the line's tail may have filled rows of its own, or fill them again.
      if (m->GetWordWrap() || m->GetForceWrap()) m->RewrapRows(first, LastRowOf(lines, first));
    }
  }
  m->Invalidate();
}

bool TReplaceAllUndo::RowsTakeRecords(const TQvMemoStrings& lines) const {
  const TMemoStringsHost* host = lines.GetMemo();
  if (!host || host->GetBinaryMode() || host->GetWordWrap() || host->GetForceWrap() || lines.GetCount() <= 0)
    return false;
  // Quoted fields of delimited files may span rows: their text is split by other rules.
  if (host->GetHandleCSV()) {
    const std::wstring ext = LowerCase(ExtractFileExt(lines.GetFileName()));
    if (ext == L".csv" || ext == L".psv" || ext == L".tsv") return false;
  }
  for (const TRecordTexts& t : FRecordTexts) {
    const std::wstring_view found(FRecordChars.data() + t.Found, t.FoundLength);
    const std::wstring_view replacement(FRecordChars.data() + t.Replacement, t.ReplacementLength);
    if (found.find_first_of(L"\r\n") != std::wstring_view::npos ||
        replacement.find_first_of(L"\r\n") != std::wstring_view::npos)
      return false;
  }
  return true;
}

bool TReplaceAllUndo::PatchRecords(TQvMemoStrings& lines, bool bUndo, int64_t Length) const {
  const int n = lines.GetCount();
  TMemoStringsHost* host = lines.GetMemo();
  const size_t force = static_cast<size_t>(std::max(host->GetForcewrapLength(), 0));
  size_t longest = 80;  // as the store counts it when it takes a whole text: a line and its break
  const TRowBlocks::TPatchResult result = lines.PatchRows(
      [&](const TQvMemoStrings::TPatchTake& Take) {
        // Handed over a few hundred at a time, written out first.
        constexpr size_t kBatch = 512;
        TRowBlocks::TTextPatch batch[kBatch];
        size_t used = 0;
        int64_t shift = 0;
        for (size_t k = 0; k < FRecordPos.size(); ++k) {
          const TRecordStep step = StepOf(k, bUndo, shift);
          shift += step.Growth;
          batch[used++] = TRowBlocks::TTextPatch{step.At, step.Here, step.Put};
          if (used == kBatch) {
            Take(batch, used);
            used = 0;
          }
        }
        if (used) Take(batch, used);
      },
      [&](int row, size_t length, uintptr_t slot) {
        if (row < 0) return Length < 0 || static_cast<int64_t>(length) == Length;
        // Each line one row that the store would cut no other way.
        const TAttribute* a = TRowBlocks::AttributeOf(slot);
        if (a ? !a->Enabled || a->GetWrapped() : (slot & TRowBlocks::kWrapped) != 0) return false;
        if (length > force) return false;
        longest = std::max(longest, length + (row < n - 1 ? 1 : 0));
        return true;
      });
  if (result == TRowBlocks::TPatchResult::Mismatch) throw Exception(L"The replaced text is not where it was replaced.");
  if (result != TRowBlocks::TPatchResult::Done) return false;
  const int wanted = static_cast<int>(std::min<size_t>(longest, INT_MAX - 200)) + 100;
  if (wanted > host->GetMaxLength()) host->SetMaxLength(wanted);
  return true;
}

bool TReplaceAllUndo::PutIntoRows(TQvMemoStrings& lines, const std::wstring& NewText) const {
  // Only records taken in say what the new text is.
  if (FRecordPos.empty() || !FZipText.empty() || !RowsTakeRecords(lines)) return false;
  return PatchRecords(lines, false, static_cast<int64_t>(NewText.size()));
}

void TReplaceAllUndo::ExchangeMarks(TQvMemoStrings& lines, std::vector<int>* History, std::vector<bool>* Saved,
                                    bool bRestore) const {
  if (History) {
    History->clear();
    Saved->clear();
    History->reserve(static_cast<size_t>(lines.GetCount()));
    Saved->reserve(static_cast<size_t>(lines.GetCount()));
  }
  std::vector<std::pair<int, int>> outgrown;  // row, line
  int k = 0;
  // Rows without an attribute keep their mark in their slot and get no attribute here.
  lines.MapRowSlots([&](int row, uintptr_t slot) -> uintptr_t {
    TAttribute* a = TRowBlocks::AttributeOf(slot);
    if (a ? a->GetWrapped() : (slot & TRowBlocks::kWrapped) != 0) return slot;
    const TRowBlocks::TChangeMark mark = TRowBlocks::MarkOf(slot);
    if (History) {
      History->push_back(a ? a->ChangeHistory : mark.History);
      Saved->push_back(a ? a->GetChangeSaved() : mark.Saved);
    }
    const int line = k++;
    if (!bRestore || line >= FLineCount) return slot;
    const int value = FChangedLinesArray[static_cast<size_t>(line)];
    const bool bSaved = FSavedChangedLinesArray[static_cast<size_t>(line)];
    if (a) {
      a->ChangeHistory = value;
      a->SetChangeSaved(bSaved);
      a->SetChanged(value != 0);
      return slot;
    }
    TRowBlocks::TChangeMark m = mark;
    m.History = value;
    m.Saved = bSaved;
    m.Changed = value != 0;
    uintptr_t bits = 0;
    if (!TRowBlocks::MarkBits(m, bits)) {
      outgrown.emplace_back(row, line);
      return slot;
    }
    return (slot & TRowBlocks::kFlags) | bits;
  });
  for (const auto& [row, line] : outgrown) {
    TAttribute& a = *lines.GetLineAttribute(row);
    a.ChangeHistory = FChangedLinesArray[static_cast<size_t>(line)];
    a.SetChangeSaved(FSavedChangedLinesArray[static_cast<size_t>(line)]);
    a.SetChanged(a.ChangeHistory != 0);
  }
}

void TReplaceAllUndo::ReplaceAllStep(bool bUndo) {
  // Nothing is recorded unless the row list is closed.
  if (FUndoText.size() < 2 || FUndoText.find(replaceall::kReplace, 1) == std::wstring::npos) return;
  TUndoEditor* m = EditorOf(*this);
  TQvMemoStrings& lines = *m->UndoLines();
  // Records handed over in ZipText's text form are taken in first (checked; damaged ones raise
  // before anything changes).
  if (!FZipText.empty()) {
    SetChangeRecords(FZipText);
    FZipText.clear();
  }
  const std::wstring body = FUndoText.substr(1, FUndoText.find(replaceall::kReplace, 1) - 1);
  const std::vector<TRowEntry> rows = RowEntries(body);
  // Also after a failure: the bulk flag off, repainting allowed, the view at the top and the
  // text reported changed.
  auto finish = [&] {
    m->SetBulkChange(false);
    m->SetLetRefresh(true);
    m->SetViewTop(0);
    m->ResetStylesFrom(0);
    m->LinesChanged(true, false, true);
  };
  try {
    TUndoLinesDetached detached(*m);
    lines.InitSetText();
    TUndoChangeDirection direction(*m, bUndo);
    m->SetBulkChange(true);
    TUndoRefresh refresh(*m, false);
    std::vector<int> history;
    std::vector<bool> saved;
    // When the records leave every line on its own row, they go into the rows they touch, each
    // rewritten where it stands after every record was checked against its row: no copy of a
    // large document's whole text is made and put back, and every line's mark is read and put
    // back in one pass without giving any row an attribute.
    if (rows.empty() && RowsTakeRecords(lines) && PatchRecords(lines, bUndo, -1)) {
      ExchangeMarks(lines, &history, &saved, true);
    } else {
      // The text is checked against the records before any row moves.
      const std::wstring other = RebuildText(m->WholeTextLF(), bUndo);
      ExchangeMarks(lines, &history, &saved, false);
      // Rows go in or out before the text is put in, so that each line keeps its own attributes
      // (change history, bookmarks, folds) when the new text fills the existing rows.
      // The entries are in text order, so when one is reached the rows before it have their
      // target numbering already: a row to put in goes in at its own number, a row to take out
      // is found at its number shifted by the rows put in and taken out so far.
      int shift = 0;
      for (const TRowEntry& e : rows) {
        if (e.Added == bUndo) {
          lines.DeleteLineFromReal(e.Row + shift);
          --shift;
        } else {
          lines.InsertLineFromReal(e.Row, std::wstring());
          ++shift;
        }
      }
      ExchangeMarks(lines, nullptr, nullptr, true);
      PutWholeText(*m, other);
    }
    FLineCount = static_cast<int>(history.size());
    FChangedLinesArray = std::move(history);
    FSavedChangedLinesArray = std::move(saved);
  } catch (...) {
    finish();
    throw;
  }
  m->SetDocumentModified();
  finish();
}

// =================================================================================================
// Lines removed

namespace {

// The break before a row as the row records it: 1 CR, 2 LF, 3 (or 0) CR LF.
uint8_t BreakBits(const TQvMemoStrings& Lines, int Row) {
  const std::unique_ptr<TAttribute> a = Lines.GetLineAttributeObject(Row);
  return static_cast<uint8_t>((a->GetLinefeedCR() ? 1 : 0) | (a->GetLinefeedLF() ? 2 : 0));
}

// Gives a row put back the break it had before it.
void PutBreakBits(TQvMemoStrings& Lines, int Row, uint8_t Bits) {
  const int at = std::clamp(Row, 0, Lines.GetCount() - 1);
  TAttributeRef a = Lines.GetLineAttribute(at);
  a->SetLinefeedCR((Bits & 1) != 0);
  a->SetLinefeedLF((Bits & 2) != 0);
}

}  // namespace

void TRemovedRowMarks::Note(const TQvMemoStrings& Lines, int Row, size_t Entry) {
  // A row without an attribute of its own carries no mark.
  const TAttribute* a = Lines.PeekLineAttribute(Row);
  if (!a || (a->Bookmark < 0 && !a->GetLinemark())) return;
  FMarks.push_back({Entry, a->Bookmark, a->BookmarkOffset, a->GetLinemark()});
}

void TRemovedRowMarks::Restore(TQvMemoStrings& Lines, int Row, size_t Entry) const {
  const auto it = std::lower_bound(FMarks.begin(), FMarks.end(), Entry,
                                   [](const TMarks& m, size_t e) { return m.Entry < e; });
  if (it == FMarks.end() || it->Entry != Entry || Row < 0 || Row >= Lines.GetCount()) return;
  int bookmark = it->Bookmark;
  if (bookmark >= 0) {
    // A number is on one row at most: one set elsewhere since the removal is the newer choice.
    bool taken = false;
    Lines.ForEachOwnAttribute([&](int r, TAttribute& a) { taken = taken || (r != Row && a.Bookmark == bookmark); });
    if (taken) bookmark = -1;
  }
  {
    TMonitorGuard guard(Lines.GetLock());
    TAttributeRef a = Lines.GetLineAttribute(Row);
    if (it->Linemark) a->SetLinemark(true);
    if (bookmark >= 0) {
      a->Bookmark = static_cast<int8_t>(bookmark);
      a->BookmarkOffset = it->BookmarkOffset;
    }
  }
  if (bookmark >= 0)
    if (TMemoStringsHost* host = Lines.GetMemo()) host->SetBookmarkListValue(bookmark, true);
}

void TRemovedRowMarks::Truncate(size_t Entries) {
  while (!FMarks.empty() && FMarks.back().Entry >= Entries) FMarks.pop_back();
}

void TDeleteBlankLinesUndo::AddBlankLine(const TQvMemoStrings& Lines, int Row) {
  // The whole line: under word wrap a blank line of many spaces fills several rows.
  int rows = 0;
  FBlankLines.push_back(Lines.GetUnwrappedLine(Row, rows));
  FBlankBreaks.push_back(BreakBits(Lines, Row));
  FBlankMarks.Note(Lines, Row, FBlankLines.size() - 1);
  KeepRowMark(Lines, Row);
}

void TDeleteBlankLinesUndo::KeepMarksAgain() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  ForgetLineMarks();
  // Each number was taken once the rows above it had gone, the rows going from the top down:
  // the k-th row stands k lines further down before the first goes.
  const std::vector<int> numbers = NumberList(FUndoText);
  for (size_t k = 0; k < numbers.size(); ++k)
    KeepRowMark(*m->UndoLines(), RowOfLine(*m, numbers[k] + static_cast<int>(k)));
}

void TDeleteTrailingBlankLinesUndo::AddRow(const TQvMemoStrings& Lines, int Row) {
  Marks.Note(Lines, Row, Breaks.size());
  Breaks.push_back(BreakBits(Lines, Row));
  KeepRowMark(Lines, Row);
}

void TDeleteLinesUndo::AddRow(const TQvMemoStrings& Lines, int Row, std::wstring Entry) {
  wStrings.push_back(std::move(Entry));
  Breaks.push_back(BreakBits(Lines, Row));
  Marks.Note(Lines, Row, wStrings.size() - 1);
  KeepRowMark(Lines, Row);
}

void TDeleteBlankLinesUndo::InsertBack(bool bFlagAbove) {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  const std::vector<int> numbers = NumberList(FUndoText);
  if (numbers.empty()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  {
    TUndoLinesDetached detached(*m);
    TUndoChangeDirection direction(*m, true);
    for (size_t k = numbers.size(); k-- > 0;) {
      const std::wstring text = k < FBlankLines.size() ? FBlankLines[k] : std::wstring();
      const int row = RowOfLine(*m, numbers[k]);
      if (bFlagAbove && row > 0) m->ChangeLineHistory(row - 1);
      InsertVerbatim(lines, row, text);
      // The break before the row went with it: a document of mixed breaks gets it back.
      if (k < FBlankBreaks.size()) PutBreakBits(lines, row, FBlankBreaks[k]);
      FBlankMarks.Restore(lines, row, k);
      if (k < FKeptMarks.size()) PutRowMark(lines, std::clamp(row, 0, lines.GetCount() - 1), KeptMark(k));
      // A blank line too long for one row goes back into as many rows as word wrap gives it.
      if (m->GetWordWrap() && row >= 0 && row < lines.GetCount()) m->RewrapRows(row, row);
    }
  }
  m->SetDocumentModified();
}

void TDeleteBlankLinesUndo::PerformUndo() {
  InsertBack(true);
  if (TUndoEditor* m = EditorOf(*this)) m->LinesChanged(true, false, true);
}

void TDeleteBlankLinesUndo::PerformRedo() {
  KeepMarksAgain();
  RunAgain(*this, false, [&](TUndoEditor& m) { m.DeleteBlankRows(FUndoSelStartY, FUndoSelEndY); });
}

void TCompressLinesUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  InsertBack(false);
  {
    TUndoChangeDirection direction(*m, true);
    const TQvMemoStrings& lines = *m->UndoLines();
    const int count = lines.GetCount();
    const bool all = FUndoSelStartY == FUndoSelEndY;
    const int from = all ? 0 : std::max(FUndoSelStartY, 0);
    const int to = all ? count - 1 : std::min(FUndoSelEndY, count - 1);
    // The lines the compressing flagged: those with text. A blank row it kept, or one put back
    // just now, was not flagged.
    for (int r = from; r <= to; ++r)
      if ((r == 0 || !lines.IsLineWrapped(r)) && !lines.IsLineBlank(r)) m->ChangeLineHistory(r);
  }
  m->LinesChanged(true, false, true);
}

void TCompressLinesUndo::PerformRedo() {
  KeepMarksAgain();
  RunAgain(*this, true, [&](TUndoEditor& m) { m.CompressRows(FPreserveOneBlankLine); });
}

void TDeleteTrailingBlankLinesUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  const int count = ToInt(FUndoText, 0);
  if (count <= 0) return;
  TQvMemoStrings& lines = *m->UndoLines();
  {
    TUndoLinesDetached detached(*m);
    TUndoChangeDirection direction(*m, true);
    for (int i = 0; i < count; ++i) lines.InsertSilent(lines.GetCount(), std::wstring());
    // Entry k is the k-th row removed from the bottom; each gets back the break before it
    // (a new row would take the document's, which a file of mixed breaks need not have used).
    for (int k = 0; k < count; ++k) {
      const int row = lines.GetCount() - 1 - k;
      if (static_cast<size_t>(k) < Breaks.size()) PutBreakBits(lines, row, Breaks[static_cast<size_t>(k)]);
      Marks.Restore(lines, row, static_cast<size_t>(k));
      if (static_cast<size_t>(k) < FKeptMarks.size()) PutRowMark(lines, row, KeptMark(static_cast<size_t>(k)));
    }
  }
  m->SetDocumentModified();
  m->LinesChanged(true, false, true);
}

void TDeleteTrailingBlankLinesUndo::PerformRedo() {
  if (TUndoEditor* m = EditorOf(*this); m && m->UndoLines()) {
    // The rows go from the bottom up, entry k the k-th from the last row.
    ForgetLineMarks();
    const int count = ToInt(FUndoText, 0), rows = m->UndoLines()->GetCount();
    for (int k = 0; k < count && k < rows; ++k) KeepRowMark(*m->UndoLines(), rows - 1 - k);
  }
  RunAgain(*this, true, [](TUndoEditor& m) { m.RemoveTrailingBlankRows(); });
}

namespace {
// The pairs of a marked-lines record: row number, then text.
std::vector<std::pair<int, std::wstring>> NumberTextPairs(const std::wstring& s) {
  std::vector<std::wstring> parts;
  size_t at = 0;
  while (true) {
    const size_t br = s.find(L"\r\n", at);
    parts.push_back(s.substr(at, br == std::wstring::npos ? std::wstring::npos : br - at));
    if (br == std::wstring::npos) break;
    at = br + 2;
  }
  std::vector<std::pair<int, std::wstring>> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const int n = ToInt(parts[i], -1);
    if (n >= 0) out.emplace_back(n, parts[i + 1]);
  }
  return out;
}
}  // namespace

namespace {
// The marked rows put back (undo: last first, each place flagged before its row comes, each row
// with the marks it had) or deleted again (redo: in order, the row that takes the place flagged,
// each row's change mark kept first).
void MarkedRows(TDelBookmarkedLinesUndo& op, bool bUndo) {
  TUndoEditor* m = EditorOf(op);
  if (!m || !m->UndoLines() || op.GetUndoText().empty()) return;
  const auto pairs = NumberTextPairs(op.GetUndoText());
  TQvMemoStrings& lines = *m->UndoLines();
  int first = 0;
  if (!bUndo) op.ForgetLineMarks();
  {
    TUndoLinesDetached detached(*m);
    TUndoChangeDirection direction(*m, bUndo);
    for (size_t i = 0; i < pairs.size(); ++i) {
      const auto& [n, text] = pairs[bUndo ? pairs.size() - 1 - i : i];
      const int row = RowOfLine(*m, n);
      if (i == 0) first = row;
      if (bUndo) {
        m->ChangeLineHistory(row);
        InsertVerbatim(lines, row, text);
        // The row comes back with its marks, and its bookmark is listed again.
        const size_t k = pairs.size() - 1 - i;
        if (k < op.Marks.size()) {
          const int at = std::clamp(row, 0, lines.GetCount() - 1);
          {
            TAttributeRef a = lines.GetLineAttribute(at);
            a->SetLinemark(op.Marks[k].Linemark);
            if (op.Marks[k].Bookmark >= 0) {
              a->Bookmark = op.Marks[k].Bookmark;
              if (TMemoStringsHost* host = lines.GetMemo()) host->SetBookmarkListValue(op.Marks[k].Bookmark, true);
            }
          }
          PutRowMark(lines, at, op.BroughtBack(op.Marks[k].Change));
        }
      } else if (row >= 0 && row < lines.GetCount()) {
        if (i < op.Marks.size()) op.Marks[i].Change = RowMarkOf(lines, row);
        lines.DeleteSilent(row, true);
        if (lines.GetCount() == 0) lines.InsertSilent(0, std::wstring());
        m->ChangeLineHistory(std::min(row, lines.GetCount() - 1));
      }
    }
  }
  RowsChangedFrom(*m, first);
}
}  // namespace

void TDelBookmarkedLinesUndo::PerformUndo() { MarkedRows(*this, true); }

void TDelBookmarkedLinesUndo::PerformRedo() { MarkedRows(*this, false); }

namespace {
std::pair<int, std::wstring> NameValue(const std::wstring& s) {
  const size_t eq = s.find(L'=');
  if (eq == std::wstring::npos) return {-1, std::wstring()};
  return {ToInt(s.substr(0, eq), -1), s.substr(eq + 1)};
}
}  // namespace

// The rows put back (undo: last first, each with the break it had, flagged unless it is the
// first row) or deleted again (redo: in order, the row above flagged; the last row stays).
void TDeleteLinesUndo::Rows(bool bUndo) {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines() || wStrings.empty()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  int smallest = lines.GetCount();
  if (!bUndo) {
    // The rows' marks as they stand before they go again.
    ForgetLineMarks();
    FKeptMarks.resize(wStrings.size());
  }
  {
    TUndoLinesDetached detached(*m);
    // Each removal marked the row above it; undo takes that mark back step for step, so that
    // the rows of a text as it was saved show no change.
    TUndoChangeDirection direction(*m, bUndo);
    for (size_t i = 0; i < wStrings.size(); ++i) {
      const size_t k = bUndo ? wStrings.size() - 1 - i : i;
      const auto [n, text] = NameValue(wStrings[k]);
      if (n < 0) continue;
      const int row = RowOfLine(*m, n);
      if (bUndo) {
        InsertVerbatim(lines, row, text);
        // The break before the row went with it: a document of mixed breaks gets it back.
        if (k < Breaks.size()) PutBreakBits(lines, row, Breaks[k]);
        Marks.Restore(lines, row, k);
        if (k < FKeptMarks.size()) PutRowMark(lines, std::clamp(row, 0, lines.GetCount() - 1), KeptMark(k));
        if (row > 0) m->ChangeLineHistory(row - 1);
        // A line too long for one row goes back into as many rows as word wrap gives it.
        if (m->GetWordWrap() && row >= 0 && row < lines.GetCount()) m->RewrapRows(row, row);
      } else {
        if (row < 0 || row >= lines.GetCount() || lines.GetCount() < 2) continue;
        if (row > 0) m->ChangeLineHistory(row - 1);
        FKeptMarks[k] = RowMarkOf(lines, row);
        lines.DeleteSilent(row, true);
      }
      smallest = std::min(smallest, row);
    }
  }
  RowsChangedFrom(*m, smallest);
}

void TDeleteLinesUndo::PerformUndo() { Rows(true); }

void TDeleteLinesUndo::PerformRedo() { Rows(false); }

TSortUndo::TSortUndo(const TSortUndo& Other)
    : TUndoStep(Other),
      Unique(Other.Unique),
      nLines(Other.nLines),
      wStrings(Other.wStrings ? std::make_unique<std::vector<TSortDroppedRow>>(*Other.wStrings) : nullptr) {}

TSortUndo& TSortUndo::operator=(const TSortUndo& Other) {
  if (this == &Other) return *this;
  TUndoStep::operator=(Other);
  Unique = Other.Unique;
  nLines = Other.nLines;
  wStrings = Other.wStrings ? std::make_unique<std::vector<TSortDroppedRow>>(*Other.wStrings) : nullptr;
  return *this;
}

// =================================================================================================
// TSortUndo

namespace {
// The selection cleared, then (when the step has an order) the change handler detached and the
// direction flag set for the work on the rows from the range's start; afterwards the editor is
// refreshed from there, also after a failure. The sort put lines in order, not rows: with word
// wrap on the rows are unwrapped for the work, as they were for the sort, and wrapped again.
template <class Work>
void SortFrame(const TSortUndo& op, bool bUndo, Work&& work) {
  TUndoEditor* m = EditorOf(op);
  if (!m || !m->UndoLines()) return;
  m->ClearSelection(false);
  if (op.nLines.empty()) return;
  int from = op.GetUndoSelStartY();
  const bool wrapped = m->GetWordWrap();
  if (wrapped) {
    int x = 0;
    m->GetUnwrappedPos(x, from);
    m->SetWordWrapping(false);
  }
  auto finish = [&] {
    if (wrapped) {
      try {
        m->SetWordWrapping(true);
      } catch (...) {
        // The text is whole; only its wrapping is not restored.
      }
    }
    m->SetDocumentModified();
    m->ResetStylesFrom(std::max(from, 0));
    m->LinesChanged(true, false, true);
  };
  try {
    TUndoLinesDetached detached(*m);
    TUndoChangeDirection direction(*m, bUndo);
    work(*m, *m->UndoLines(), from);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
}  // namespace

void PlaceRowsByLabels(TQvMemoStrings& lines, int first, std::vector<int> label) {
  const int n = static_cast<int>(label.size());
  // The labels of a whole range are its row numbers, each once: an array finds them.
  std::vector<int> where(label.size(), -1);  // label - first -> row offset
  bool dense = true;
  for (int i = 0; i < n && dense; ++i) {
    const int k = label[static_cast<size_t>(i)] - first;
    if (k < 0 || k >= n || where[static_cast<size_t>(k)] >= 0)
      dense = false;
    else
      where[static_cast<size_t>(k)] = i;
  }
  if (dense) {
    // where is the new order itself: the rows are written anew in it at once.
    lines.ReorderRows(first, where);
    return;
  }
  std::unordered_map<int, int> at;  // label -> row offset
  for (size_t i = 0; i < label.size(); ++i) at[label[i]] = static_cast<int>(i);
  for (size_t i = 0; i < label.size(); ++i) {
    const int want = first + static_cast<int>(i);
    const auto it = at.find(want);
    if (it == at.end() || it->second == static_cast<int>(i)) continue;
    const int j = it->second;
    lines.SwapLines(want, first + j, false);
    at[label[i]] = j;
    at[want] = static_cast<int>(i);
    std::swap(label[i], label[static_cast<size_t>(j)]);
  }
}

void TSortUndo::PerformUndo() {
  SortFrame(*this, true, [&](TUndoEditor& m, TQvMemoStrings& lines, int first) {
    // The rows present now are the sorted rows without the dropped ones, in sorted order.
    std::unordered_set<int> dropped;
    if (wStrings)
      for (const TSortDroppedRow& d : *wStrings) dropped.insert(d.Attr.UndoNr);
    std::vector<int> label;
    for (int v : nLines)
      if (!dropped.count(v)) label.push_back(v);
    if (first < 0 || first + static_cast<int>(label.size()) > lines.GetCount())
      throw Exception(L"The sorted rows are no longer there.");
    for (int v : nLines)
      if (v < first || v >= first + static_cast<int>(nLines.size()))
        throw Exception(L"The recorded order of the sorted rows is damaged.");
    // Dropped rows come back after the present ones, then every row goes to its old place.
    if (wStrings) {
      int at = first + static_cast<int>(label.size());
      for (const TSortDroppedRow& d : *wStrings) {
        InsertVerbatim(lines, at, d.Text);
        lines.SetLineAttribute(at, d.Attr);
        label.push_back(d.Attr.UndoNr);
        ++at;
      }
    }
    const int placed = static_cast<int>(label.size());
    PlaceRowsByLabels(lines, first, std::move(label));
    for (int i = 0; i < placed; ++i) m.ChangeLineHistory(first + i);
  });
}

void TSortUndo::PerformRedo() {
  SortFrame(*this, false, [&](TUndoEditor& m, TQvMemoStrings& lines, int first) {
    const int n = static_cast<int>(nLines.size());
    if (first < 0 || first + n > lines.GetCount()) throw Exception(L"The rows to sort are no longer there.");
    // No text is compared again: the rows move by the recorded order.
    std::vector<int> label(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      const int from = nLines[static_cast<size_t>(i)] - first;
      if (from < 0 || from >= n || label[static_cast<size_t>(from)] >= 0)
        throw Exception(L"The recorded order of the sorted rows is damaged.");
      label[static_cast<size_t>(from)] = first + i;
    }
    PlaceRowsByLabels(lines, first, std::move(label));
    for (int r = first; r < first + n; ++r) m.ChangeLineHistory(r);
    // The rows the sort dropped go again: row first + i is the one that stood at nLines[i].
    if (wStrings) {
      std::unordered_set<int> dropped;
      for (const TSortDroppedRow& d : *wStrings) dropped.insert(d.Attr.UndoNr);
      for (int r = first + n - 1; r >= first; --r)
        if (dropped.count(nLines[static_cast<size_t>(r - first)])) lines.DeleteSilent(r, false);
    }
  });
}
