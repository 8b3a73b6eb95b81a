// Derived display state kept in step with the text and the caret: the rows to repaint when the
// caret or a brace pair moves, whether an edit changed the fold and region structure, the
// highlighted tag positions after typing, the worker's results (brace pair, folds, the word
// marked in the current method, the code explorer's tags) and the per-file state the
// application hands over when a file is reopened.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "platform/Timer.h"

namespace {

// The entries of a per-file string: each one ends with "|"; what follows the last "|" is an
// unfinished entry and is ignored.
std::vector<std::wstring_view> PerFileEntries(std::wstring_view s) {
  std::vector<std::wstring_view> entries;
  size_t from = 0;
  for (size_t bar = s.find(L'|'); bar != std::wstring_view::npos; bar = s.find(L'|', from)) {
    entries.push_back(s.substr(from, bar - from));
    from = bar + 1;
  }
  return entries;
}

// A decimal integer (blanks around it allowed); nothing for anything else, so that one damaged
// entry of a remembered file state is skipped instead of ending the whole restore.
std::optional<int> ParseInt(std::wstring_view s) {
  while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == L'-' || s.front() == L'+')) {
    negative = s.front() == L'-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 10) return std::nullopt;
  long long v = 0;
  for (wchar_t c : s) {
    if (c < L'0' || c > L'9') return std::nullopt;
    v = v * 10 + (c - L'0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// The id shared by the head and end of a restored selection fold: 1 .. 2147483646.
int NewSelectionFoldId() {
  static thread_local std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 2147483646)(gen);
}

// The live fold flags of a row differ from what the last scan left in their Temp twins.
bool TempsDiffer(const TAttribute& a) {
  return a.GetTag() != a.GetTempTag() || a.GetNodeHead() != a.GetTempNodeHead() ||
         a.GetNodeBegin() != a.GetTempNodeBegin() || a.GetNodeComment() != a.GetTempNodeComment() ||
         a.GetNodeEnd() != a.GetTempNodeEnd() || a.GetNodeEndBefore() != a.GetTempNodeEndBefore() ||
         a.GetRgn_Begin() != a.GetTempRgn_Begin() || a.GetRgn_End() != a.GetTempRgn_End() ||
         a.NodeLevel != a.TempNodeLevel || a.Rgn_Level != a.TempRgn_Level || a.NodeTopIdNr != a.TempNodeTopIdNr ||
         a.ceListItem != a.ceTempListItem;
}

}  // namespace

// ---- The caret's rows and the brace pair ---------------------------------------------------------

void TQvCustomMemo::UpdateLineAndBraces(int oldline, int newline, bool bChange) {
  if (FClosing || FHexView) return;
  const int xL = FLeftBrace.x, xR = FRightBrace.x;
  const TTagPosData tags = FTagPosData;
  if (!FHighlightBracesWhenInside) FLeftBrace.x = FRightBrace.x = -1;

  FAlines.fill(-1);
  auto add = [this](int row) {
    for (int& slot : FAlines) {
      if (slot == row) return;
      if (slot == -1) {
        slot = row;
        return;
      }
    }
  };
  // One row of the pair is enough: the left brace's, else the right one's.
  auto addBraceRow = [&] {
    auto qualifies = [&](int row) { return row >= 0 && row != oldline && row != newline; };
    if (qualifies(FLeftBrace.Y))
      add(FLeftBrace.Y);
    else if (qualifies(FRightBrace.Y))
      add(FRightBrace.Y);
  };
  const bool caretWasVisible = FCaretVisible;
  if (!FHighlightBracesWhenInside) {
    if (FHighlightBraces) addBraceRow();
    if (CheckBraces(-1, -1)) addBraceRow();
  }
  FUpdateCheckTagsToHighlight = true;

  auto repaintList = [&] {
    for (int row : FAlines) {
      if (row == -1) break;
      if (bChange)
        InvalidateLine(row);
      else
        RedrawLine(row);
      DrawAnnotationLine(row);
    }
  };
  const bool bracesMoved = FLeftBrace.x != xL || FRightBrace.x != xR;
  const bool tagsMoved =
      FTagPosData.StartX != tags.StartX || FTagPosData.StartEndX != tags.StartEndX || FTagPosData.EndX != tags.EndX;
  if ((!FHighlightBracesWhenInside && oldline == newline && bracesMoved) || (oldline == newline && tagsMoved)) {
    add(oldline);
    repaintList();
    Update();
  } else if (oldline != newline) {
    if (FWordWrap || FForceWrap) {
      const int oldStart = GetWrapStartLine(oldline), newStart = GetWrapStartLine(newline);
      if (oldStart != oldline) add(oldStart);
      if (newStart != newline) add(newStart);
    }
    add(oldline);
    add(newline);
    repaintList();
    // The two rows are painted at once, before a scroll that follows shifts the last frame
    // (only the rows it brings in are drawn then). After a move of about a page or more they
    // wait for the next frame like the rest, which then draws every row instead of shifting:
    // page keys arriving faster than frames paint once, not each the page the key before left.
    if (GetVisibleLineDistance(oldline, newline) < GetVisibleRowMax() - 1)
      Update();
    else
      FOffsetScrollMode = osmNotAllow;
  } else {
    repaintList();
    if (!bChange && caretWasVisible && !FCaretVisible) ShowCaret(true);
  }
}

void TQvCustomMemo::UpdateBraceLines(int xLeft, int yLeft, int xRight, int yRight) {
  if (FClosing) return;
  const int oldLeft = FLeftBrace.Y, oldRight = FRightBrace.Y;
  FLeftBrace = TBracePoint{xLeft, yLeft, 1};
  FRightBrace = TBracePoint{xRight, yRight, 1};
  for (int row : {oldLeft, oldRight, yLeft, yRight}) {
    if (row < 0) continue;
    RedrawLine(row);
    DrawAnnotationLine(row);
  }
}

// ---- Folds and regions after an edit -----------------------------------------------------------

namespace {

// Whether the caret stands in a tag name being typed on row text S: from the caret back over
// the name to a "<".
bool TagNameBeingTyped(const std::wstring& S, int CurX) {
  int x = std::min(CurX, static_cast<int>(S.size()));
  while (x > 0 && S[x - 1] != L' ' && S[x - 1] != L'\t' && S[x - 1] != L'<') --x;
  return x >= 1 && S[x - 1] == L'<';
}

}  // namespace

// 0: nothing changed; 1: the fold structure changed (a closed fold at the row opens); 2: a fold
// above changed its end; 3: the row's region or fold marks changed (a closed region opens).
int TQvCustomMemo::RegionChangeCode(int line) {
  FUpdate = false;
  ClearTempLineAttributes(std::max(line - 1, 0), line);
  TStyle Style;
  GetUpStyle(line - 2, true, Style);
  if (line > 0) {
    FSkipLine = -1;
    GetUpLineStyle(line - 1, 0, -1, Style, true);
  }
  FSkipLine = -1;
  GetUpLineStyle(line, 0, -1, Style, true);
  TStyle Style2;
  const bool hasNext = line + 1 < FLines->GetCount();
  if (hasNext) {
    Style2 = Style;
    GetUpLineStyle(line + 1, 0, -1, Style2, true);
  }

  const TAttribute A = *FLines->GetLineAttribute(line);
  int result = 0;
  if (Style.RegionStyles.empty()) {
    result = A.GetRgn_Begin() || A.GetRgn_End() ? 3 : 0;
  } else {
    const TRegionStyle& R = Style.RegionStyles[Style.RegionStyles.size() - 1];
    result = ((R.nBegin == line) == A.GetRgn_Begin() && (R.nEnd == line) == A.GetRgn_End()) ? 0 : 3;
  }
  if (!Style.NodeStyles.empty()) {
    const TNodeStyle& N = Style.NodeStyles[Style.NodeStyles.size() - 1];
    if ((N.Id == line) != A.GetNodeHead() ||
        ((FHtml || FXML) && TagNameBeingTyped(FLines->Get(line), FCaretSet.CurX)) ||
        (N.Start == line) != A.GetNodeBegin() || (N.Stop == line) != A.GetNodeEnd())
      return 1;
  }
  if (hasNext && !Style2.NodeStyles.empty() &&
      (Style2.NodeStyles[Style2.NodeStyles.size() - 1].Id == line) != A.GetNodeHead())
    return 1;
  if (A.GetNodeHead() || A.GetNodeBegin()) return 3;
  if (A.GetNodeEnd() != A.GetTempNodeEnd()) return 3;
  if (Style.GetValue(2) && !A.GetNodeEnd()) return 1;
  if (result == 0 && line > 0) {
    const TAttribute& above = *FLines->GetLineAttribute(line - 1);
    if (above.GetNodeEnd() != above.GetTempNodeEnd()) return 2;
  }
  return result;
}

void TQvCustomMemo::UpdateRegion(int line, bool bForce, bool /*bInvalidate*/) {
  if (FClosing || !FLines) return;
  if (line >= FLines->GetCount()) line = -1;
  if (FRegionNodes) {
    const int code = bForce || line < 0 ? 1 : RegionChangeCode(line);
    auto closedRegionAt = [&] {
      const TAttribute& a = *FLines->GetLineAttribute(line);
      return a.GetRgn_Begin() && a.GetRgn_Closed();
    };
    switch (code) {
      case 1:
        if (FAllowNodes && line >= 0) {
          const TAttribute& a = *FLines->GetLineAttribute(line);
          if (a.GetNodeHead() && a.GetNodeClosed())
            ToggleNode(line, false, true);
          else if (closedRegionAt())
            ToggleRegion(line, false, true);
        }
        SetUpdateFolding(true);
        break;
      case 2:
        SetUpdateFolding(true);
        break;
      case 3:
        if (line >= 0 && FAllowNodes && closedRegionAt()) ToggleRegion(line, false, true);
        SetUpdateFolding(true);
        break;
      default:
        break;
    }
  }
  if (FHtml || FXML) SetUpdateCodeExplorerTags(true);
  const TQvCustomMemoStyles* styles = FStyles.get();
  const std::wstring syntax = styles ? styles->GetSyntaxName() : std::wstring();
  if (FHtml || syntax == L"css" || syntax == L"sass" || syntax == L"less" || syntax == L"Markdown")
    FCanUpdatePreviewFile = true;
}

void TQvCustomMemo::UpdateCachedLineStyle(int line, const TStyle& Style, bool bForce) {
  try {
    bool valid = false;
    TStyle state = GetLineStyle(line, valid);
    if (!bForce && !valid) return;
    if (bForce) state = Style;
    state.NodeStyles = Style.NodeStyles;
    state.RegionStyles = Style.RegionStyles;
    SetLineStyle(line, state);
  } catch (...) {
    // A cached state is only a shortcut for the tokenizer; losing it costs a rescan.
  }
}

// ---- The highlighted tag pair -------------------------------------------------------------------

bool TQvCustomMemo::UpdateTagPosData(int a) {
  // Each kind of document answers to its own switch.
  const bool on = (FHtml && FHighlightHtml) || (FXML && FHighlightXML);
  if (!on || !FLines || FCaretSet.CurY < 0 ||
      FCaretSet.CurY >= FLines->GetCount())
    return false;
  const int cx = FCaretSet.CurX, cy = FCaretSet.CurY;
  if (cx < 0 || cx > FLines->GetLineLength(cy)) return false;
  TTagPosData& t = FTagPosData;
  bool moved = false;
  if (t.StartY == cy && t.StartX < cx && t.StartEndY == t.StartY && cx < t.StartEndX) {
    t.StartEndX += a;
    moved = true;
  } else if (t.StartY > 0 && t.StartY < t.StartEndY && cy == t.StartEndY && cx < t.StartEndX) {
    t.StartEndX += a;
    moved = true;
  }
  if (cy == t.EndY && cx < t.EndX) {
    t.EndX += a;
    moved = true;
  }
  return moved;
}

// ---- Results of the worker ------------------------------------------------------------------------

void TQvCustomMemo::UpdateMatchingWordsInMethod(const std::wstring& AWord, int AStartY, int AEndY) {
  if (FClosing) return;
  FHighlightMatchingWord = AWord;
  FHighlightMatchingWordStart = AStartY;
  FHighlightMatchingWordEnd = AEndY;
  Invalidate();
}

void TQvCustomMemo::UpdateCodeExplorerTagsList(bool bNew, bool& bReturn) {
  if (FClosing) return;
  if (GetIsJSON() && FJSONTimer && FJSONTimer->GetEnabled()) FJSONTimer->SetEnabled(false);
  if (FOnUpdateCodeExplorerTagsList) FOnUpdateCodeExplorerTagsList(this, *FCodeExplorerTagsList, bNew, bReturn);
}

void TQvCustomMemo::UpdateSelection(bool bRedraw) {
  if (HasSelection()) ClearSelection(bRedraw);
}

// ---- The per-file state ------------------------------------------------------------------------------

void TQvCustomMemo::UpdateFoldData(bool bRedraw) {
  if (FClosing || !FLines || FLines->GetCount() == 0) return;
  const int count = FLines->GetCount();
  const bool folding = FAllowNodes && FRegionNodes;
  bool applied = false;
  // The lists name logical lines: under wrap each goes to the first row its line takes now,
  // whatever width the lines were cut at when the state was kept, or whether they are cut yet.
  // The store's line cursor may stand on rows a rewrap has replaced since: it starts over.
  // Binary rows are no wrapped lines and keep their numbers.
  FLines->InitSetText();
  const auto rowOf = [&](std::optional<int> Line) -> std::optional<int> {
    if (!Line || *Line < 0 || FBinaryMode) return Line;
    return FLines->GetWrapIndex(*Line);
  };

  if (FAllowNodes && GetRegionNodes()) {
    // Only a row with an attribute of its own carries fold marks, live or temporary: the others
    // are passed by without reading them (on the GUI thread, for every hand-over of a fold pass).
    FLines->ForEachOwnAttribute([&](int Row, TAttribute& a) {
      if (a.GetHidden() || a.GetNodeClosed() || a.GetRgn_Closed() || !TempsDiffer(a)) return;
      CopyTempToLineAttribute(Row);
    });
  }

  if (folding && FFoldLines.empty() && FSelFoldLines.empty()) {
    if (FOpenAndFoldAll)
      CloseAllNodes();
    else if (FOpenAndFoldNested)
      CloseAllNestedNodes();
  }
  FOpenAndFoldAll = FOpenAndFoldNested = false;

  if (folding && !FFoldLines.empty()) {
    for (std::wstring_view e : PerFileEntries(FFoldLines))
      if (const std::optional<int> n = rowOf(ParseInt(e)); n && *n >= 0 && *n < count) ToggleNode(*n, true, false);
    FFoldLines.clear();
    applied = true;
  }

  // The per-file list brings user folds; those made since the file was opened count too, or
  // every fold pass would forget them (and a document without a syntax its fold column).
  bool userFolds = !FSelFoldLines.empty();
  if (!userFolds && FHaveSelNodes)
    FLines->ForEachOwnAttribute([&](int, TAttribute& A) { userFolds = userFolds || A.GetSelNodeHead(); });
  FHaveSelNodes = userFolds;
  if (FAllowNodes && GetRegionNodes() && !FSelFoldLines.empty()) {
    for (std::wstring_view e : PerFileEntries(FSelFoldLines)) {
      const size_t c1 = e.find(L':');
      const size_t c2 = c1 == std::wstring_view::npos ? c1 : e.find(L':', c1 + 1);
      if (c2 == std::wstring_view::npos) continue;
      const std::optional<int> start = rowOf(ParseInt(e.substr(0, c1)));
      std::optional<int> end = rowOf(ParseInt(e.substr(c2 + 1)));
      if (!start || !end || *start < 0 || *start >= count) continue;
      // The fold takes its last line whole.
      if (!FBinaryMode)
        while (*end >= 0 && *end + 1 < count && FLines->IsLineWrapped(*end + 1)) ++*end;
      const wchar_t c = c1 + 1 < e.size() ? e[c1 + 1] : L'\0';
      if (*start < *end && *end < count) {
        const int id = NewSelectionFoldId();
        TAttribute* head = GetLineAttributes(*start);
        head->SetSelNodeHead(true);
        head->SetSelNodeClosed(false);
        head->SelNodeTopIdNr = id;
        TAttribute* tail = GetLineAttributes(*end);
        tail->SetSelNodeEnd(true);
        tail->SelNodeTopIdNr = id;
      }
      if (c == L'1') ToggleNode(*start, true, false);
    }
    FSelFoldLines.clear();
    applied = true;
  }

  if (folding && !FRegionLines.empty()) {
    for (std::wstring_view e : PerFileEntries(FRegionLines))
      if (const std::optional<int> n = rowOf(ParseInt(e)); n && *n >= 0 && *n < count) ToggleRegion(*n, true, false);
    FRegionLines.clear();
    applied = true;
  }

  if (!FBookmarkLines.empty()) {
    // A numbered bookmark marks one row: numbers outside 0..9 and numbers given twice (or
    // already set) are dropped rather than written into the row.
    for (std::wstring_view e : PerFileEntries(FBookmarkLines)) {
      const size_t eq = e.find(L'=');
      if (eq == std::wstring_view::npos) continue;
      const std::wstring_view rest = e.substr(eq + 1);
      const size_t colon = rest.find(L':');
      const std::optional<int> n = rowOf(ParseInt(e.substr(0, eq)));
      const std::optional<int> b = ParseInt(rest.substr(0, colon));
      const std::optional<int> o = colon == std::wstring_view::npos ? std::optional<int>(-1)
                                                                     : ParseInt(rest.substr(colon + 1));
      if (!n || !b || !o || *n < 0 || *n >= count || *b < 0 || *b > 9 || GetBookmarkListValue(*b)) continue;
      TAttribute* a = GetLineAttributes(*n);
      a->Bookmark = static_cast<int8_t>(*b);
      a->BookmarkOffset = *o;
      SetBookmarkListValue(*b, true);
    }
    FBookmarkLines.clear();
    applied = true;
  }

  if (!FLinemarkLines.empty()) {
    for (std::wstring_view e : PerFileEntries(FLinemarkLines))
      if (const std::optional<int> n = rowOf(ParseInt(e)); n && *n >= 0 && *n < count) GetLineAttributes(*n)->SetLinemark(true);
    FLinemarkLines.clear();
    applied = true;
  }

  // The caret and the selection: columns inside logical lines, to the rows they fall in now.
  if (!FBinaryMode) {
    GetWrappedPos(FOpenCurX, FOpenCurY);
    for (POINT* p : {&FOpenSelStart, &FOpenSelEnd}) {
      int x = p->x, y = p->y;
      GetWrappedPos(x, y);
      *p = POINT{x, y};
    }
  }
  if (FOpenCurX > 0 || FOpenCurY > 0 || applied) {
    if (FOpenCurY >= count) {
      FOpenCurX = FOpenCurY = 0;
      FOpenSelStart = FOpenSelEnd = POINT{0, 0};
      return;
    }
    if ((FOpenCurX > 0 || FOpenCurY > 0) && FCaretSet.CurX == 0 && FCaretSet.CurY == 0 &&
        GetSelLength() == 0) {
      if (FShowDocumentMap) FDocMapDrawType = dmrRepaint;
      SetCursor(FOpenCurX, FOpenCurY, true);
      FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
    }
  }

  const bool selRowsExist = FOpenSelStart.y >= 0 && FOpenSelStart.y < count && FOpenSelEnd.y >= 0 && FOpenSelEnd.y < count;
  if ((FOpenSelStart.x != FOpenSelEnd.x || FOpenSelStart.y != FOpenSelEnd.y) && selRowsExist) {
    SetSelection2(FOpenSelStart.x, FOpenSelStart.y, FOpenSelEnd.x, FOpenSelEnd.y, true, false);
    if (FSmartHighlightOptions.Enabled) FAutoHighlightWordString = GetSelText();
  }

  FOpenCurX = FOpenCurY = 0;
  FOpenSelStart = FOpenSelEnd = POINT{0, 0};
  FFoldLines.clear();
  FRegionLines.clear();
  FCanSaveFileInfo = true;

  if (applied) {
    FLetRefresh = true;
    LinesChanged(true, false, true);
  } else if (bRedraw) {
    if (FShowIndentLines)
      Invalidate();
    else
      InvalidateNodes(true, -1, -1);
  }
}

