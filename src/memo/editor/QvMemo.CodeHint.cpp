// The help-insight hint: the description of a completion entry or of the word under the resting
// pointer, in the hint window's description layout. The steps here find what the hint is about
// (the style and the place, an HTML tag, the expression under the pointer), fill the window's
// lines from the syntax's [Hints] list or the CSS and HTML data, size, colour and place the
// window; the window paints itself. Also the tool-tip request, the completion-hint timer, the
// two pointer queries and the line panel shown while the scroll thumb is dragged.
#include <algorithm>
#include <string>
#include <vector>

#include "common/QvUniUtils.h"
#include "memo/editor/CodeHint.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/ExtCtrls.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

// The state of one ShowHelpInsightHint call, shared by its steps.
struct TQvCustomMemo::THelpInsight {
  std::wstring EntryText;  // the completion entry's text; empty in the mouse case
  std::wstring Header;     // what the hint is about
  TQvCustomMemoStyles* Style = nullptr;
  // ScreenRow stays -1 when the hint belongs to a completion entry; HintPlace then leaves the top
  // that was taken from the list.
  int ScreenRow = -1, Row = -1, Column = -1;  // under the pointer
  RECT RowRect{};                             // the text area of that row
  int ExprStart = 0;                          // start column of the expression under the pointer
  // Filled only in the pointer case. While it is empty, HintCSSDescription makes no second lookup
  // by property.
  std::wstring CSSProperty;
  bool LSP = false, CSS = false, Html = false;
  bool TextLayout = false;  // the lines are a description shown as flowing text
  bool TextMark = false;    // a description entry or a CSS description placed its own way
  // An empty entry text is the only mark of the pointer case, so an entry has to bring a text that
  // is not empty.
  bool Mouse() const { return EntryText.empty(); }
  POINT MousePos{0, 0};  // client coordinates
  // Height has no value before HintSize has run, and HintPlace needs it to decide between above
  // and below the row.
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the window, in the editor's client area
};

namespace {

constexpr wchar_t kLineHeightSample[] = L"T,g_`";
constexpr wchar_t kNoBreakSpace = L'\u00A0';

// The size in points of the system's message font, at least 8: hints over the text use it.
int DefaultFontSize() {
  NONCLIENTMETRICSW m{};
  // The system reads the structure's size from this field; without it the call fails and the
  // result stays at 8.
  m.cbSize = sizeof(m);
  int size = 8;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0) && m.lfMessageFont.lfHeight != 0) {
    const int ppi = std::max(ScreenPixelsPerInch(), 1);
    // The height is negative when it means the character height, hence the absolute value. Adding
    // half of ppi rounds to the nearest point: a height of -12 at 96 pixels per inch gives (864 +
    // 48) / 96 = 9.
    size = (std::abs(m.lfMessageFont.lfHeight) * 72 + ppi / 2) / ppi;
  }
  return std::max(size, 8);
}

// A canvas measuring text in the hint window's font.
struct TMeasure {
  // The font is copied into a bitmap of its own, so a later change to the window's font is not
  // measured. HintSize therefore sets the window's font size before it builds one of these.
  explicit TMeasure(const TFont& Font) : Bmp(1, 1) { Bmp.Canvas().Font().Assign(Font); }
  int Width(const std::wstring& s) { return s.empty() ? 0 : Bmp.Canvas().TextWidth(s); }
  int LineHeight() { return Bmp.Canvas().TextHeight(kLineHeightSample); }
  bool FixedPitch() {
    TEXTMETRICW tm{};
    // On failure the font counts as variable pitch, and wrapping then goes by measured pixels
    // instead of a column count.
    if (!GetTextMetricsW(Bmp.Canvas().GetHandle(), &tm)) return false;
    // The bit set means a variable pitch.
    return (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  }
  // How many characters of s fit into Width pixels.
  int Fit(const std::wstring& s, int Width) {
    if (s.empty()) return 0;
    int fit = 0;
    SIZE size{};
    // If the system cannot measure, the whole text is said to fit, so the caller leaves the line
    // unwrapped instead of cutting it at a guess.
    if (!GetTextExtentExPointW(Bmp.Canvas().GetHandle(), s.c_str(), static_cast<int>(s.size()), std::max(Width, 0), &fit,
                               nullptr, &size))
      return static_cast<int>(s.size());
    return fit;
  }
  TBitmap Bmp;
};

// The steps split and insert lines in this copy; the window's list changes only when SetLines
// writes the result back.
std::vector<std::wstring> LinesOf(const TStrings& l) {
  std::vector<std::wstring> r;
  r.reserve(l.GetCount());
  for (int i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

void SetLines(TStrings& l, const std::vector<std::wstring>& v) {
  l.Clear();
  for (const auto& s : v) l.Add(s);
}

// The comparison is exact, so only these lower-case names select the CSS path.
bool IsCSSSyntax(const std::wstring& Name) { return Name == L"css" || Name == L"less" || Name == L"sass"; }

// The search goes on behind the inserted text, so a To that contains From is not replaced again.
// From must not be empty, or the search would match at each new place and never end.
std::wstring ReplaceAll(std::wstring s, const std::wstring& From, const std::wstring& To) {
  for (size_t i = s.find(From); i != std::wstring::npos; i = s.find(From, i + To.size())) s.replace(i, From.size(), To);
  return s;
}

// The pieces of Text between the two characters backslash and n.
std::vector<std::wstring> SplitAtEscapedBreaks(const std::wstring& Text) {
  // The text after the last break is added even when it is empty, so the result has at least one
  // piece: "a\nb" gives "a" and "b", and an empty text gives one empty piece. Callers that want no
  // line for an empty text must test for it themselves.
  std::vector<std::wstring> r;
  size_t from = 0;
  for (size_t i = Text.find(L"\\n"); i != std::wstring::npos; i = Text.find(L"\\n", from)) {
    r.push_back(Text.substr(from, i - from));
    from = i + 2;
  }
  r.push_back(Text.substr(from));
  return r;
}

// Characters after which HintSize may wrap a flowing line. The character itself stays at the end
// of the upper line.
bool IsWrapBreak(wchar_t c) { return c == L'\t' || c == L' ' || c == L',' || c == L'|' || c == kNoBreakSpace; }

}  // namespace

// ---- The expression under the pointer ---------------------------------------------------------

std::wstring TQvCustomMemo::CodeAtPosXY(int cx, int cy, int& xstart) {
  // Set before the first return, so the caller has a usable start column even when no expression
  // is found.
  xstart = cx;
  if (!FLines || cy < 0 || cy >= FLines->GetCount()) return {};
  std::wstring triggers;
  TStyle state;
  // The characters that open the completion list differ between styles, so they come from the
  // style at this very place. A zero means that the slot is not used and is left out.
  if (const TQvCustomMemoStyles* style = cx >= 0 ? GetStyleAt(cx, cy, state) : nullptr)
    for (wchar_t c : {style->GetAutoCompleteCharA(), style->GetAutoCompleteCharB(), style->GetAutoCompleteCharC()})
      if (c) triggers += c;
  return CodeAtText(FLines->Get(cy), cx, triggers, xstart);
}

// ---- The steps of the hint --------------------------------------------------------------------

bool TQvCustomMemo::HintStyleAtCaret(THelpInsight& H) {
  H.Style = GetStyleAtCursor();
  if (!H.Style || H.Style->GetSyntaxName().empty()) return false;
  if (!H.LSP) {
    // The list is loaded on first need. If it is still empty afterwards there is nothing to look
    // up, and no hint is shown. A language server's entry brings its own text and skips this.
    if (H.Style->GetHintParameter().GetParameters().GetCount() == 0) H.Style->LoadHintList();
    if (H.Style->GetHintParameter().GetParameters().GetCount() == 0) return false;
  }
  H.CSS = !H.LSP && IsCSSSyntax(H.Style->GetSyntaxName());
  H.Html = !H.LSP && H.Style->GetSyntaxName() == L"Html";
  TAutoForm& popup = GetFormAutoCompletion();
  FHintForm->Font().Assign(popup.List().Font());
  // Forgets the left position kept by the last pointer hint, so that the next one stores a new
  // one.
  FHintLeft = -1;
  // The hint starts at the right edge of the completion list; HintPlace moves it to the list's
  // left side when it would not fit there.
  H.Left = popup.GetEditorLeft() + popup.GetWidth();
  if (H.Left + H.Width > GetWidth()) H.Width = std::abs(GetWidth() - H.Left + 10);
  H.Top = popup.GetEditorTop();
  return true;
}

bool TQvCustomMemo::HintPositionUnderMouse(THelpInsight& H) {
  // While the completion list is open the hint window belongs to its selected entry, so the
  // pointer must not take it over.
  if (FormAutoCompletion && FormAutoCompletion->GetVisible()) return false;
  TFont& font = FHintForm->Font();
  const int size = DefaultFontSize();
  if (font.GetName() != FFont->GetName() || font.GetSize() != size) {
    font.SetName(FFont->GetName());
    font.SetQuality(FFont->GetQuality());
    font.SetSize(size);
  }
  const int cellH = FViewport.GetCell().H, cellW = FViewport.GetCell().W;
  if (cellH <= 0) return false;
  const int count = FLines->GetCount();
  const RECT text = EditorRect(true, -1);
  if (H.MousePos.y < text.top) return false;
  // With the text area starting at y 20 and cells 16 high, a pointer at y 55 lies in screen row 35
  // / 16 = 2. The test above keeps the difference from being negative, which the division would
  // round to row 0.
  H.ScreenRow = (H.MousePos.y - text.top) / cellH;
  if (H.ScreenRow >= count) return false;
  H.Row = std::min(GetLineFromRow(H.ScreenRow, true), count - 1);
  if (H.Row < 0 || H.Row >= count) return false;
  H.RowRect = EditorRect(true, H.Row);
  // The pointer's distance from the start of the text, with the scrolled-out columns added: left
  // column 10, cells 8 wide, pointer at 120 and the row's text starting at 40 give 80 + 80 = 160.
  const int x = GetLeftCol() * cellW + H.MousePos.x - H.RowRect.left;
  if (x < 0) return false;
  H.Column = CharXFromPos(H.Row, x, std::wstring());
  TStyle state;
  H.Style = GetStyleAt(H.Column, H.Row, state);
  const std::wstring name = H.Style ? H.Style->GetSyntaxName() : std::wstring();
  H.CSS = !H.LSP && IsCSSSyntax(name);
  H.Html = !H.LSP && name == L"Html";
  // A server's entry carries its own text, so neither the syntax name nor a [Hints] list is
  // needed, only a style for the colours.
  if (H.LSP) return H.Style != nullptr;
  if (!H.Style || name.empty()) return false;
  TStringList& hints = H.Style->GetHintParameter().GetParameters();
  if (hints.GetCount() == 0) H.Style->LoadHintList();
  // A picture named under the pointer is shown instead of a description.
  if (ShowImageHint(H.Column, H.Row)) return false;
  // Picture hints and descriptions are separate options. The caller lets either one through, so
  // the one for descriptions is tested only after the picture had its chance.
  if (!FEnableCodeHint) return false;
  // CSS goes on without a [Hints] list, because its descriptions are looked up first through
  // LoadCSSHint.
  if (!H.CSS && hints.GetCount() == 0) return false;
  H.Header = CodeAtPosXY(H.Column, H.Row, H.ExprStart);
  if (H.CSS) {
    // The property of a "name: value" pair left of the pointer.
    const std::wstring row = FLines->Get(H.Row);
    // The column may lie beyond the end of the row, so it is cut to the row's length before the
    // search for the colon.
    const int limit = std::min<int>(H.Column, static_cast<int>(row.size()));
    const size_t colon = limit > 0 ? row.rfind(L':', static_cast<size_t>(limit - 1)) : std::wstring::npos;
    if (colon != std::wstring::npos) {
      size_t from = 0;
      // Walks left from the colon to the nearest blank. In "  color: red" the colon is at 7 and
      // the blank at 1, so the property starts at 2 and reads "color". Without a blank it starts
      // at 0.
      for (size_t i = colon; i-- > 0;)
        if (row[i] == L'\t' || row[i] == L' ' || row[i] == kNoBreakSpace) {
          from = i + 1;
          break;
        }
      H.CSSProperty = Trim(row.substr(from, colon - from));
    }
  }
  if (!H.Header.empty()) {
    std::wstring e = H.Header;
    if (!e.empty() && (e[0] == L'(' || e[0] == L'[')) e.erase(0, 1);
    const int d = FLines->WRPosAt(H.Row, e, H.Column + 1);
    if (FHintLeft < 0) FHintLeft = d;
    // Turns the text position into a client coordinate: the width of the text before it, plus the
    // row's left edge, minus what is scrolled out. The lower bound of 0 keeps a negative length
    // from being asked for.
    H.Left = TextLength(H.Row, std::max(d - 1, 0), false, false) + H.RowRect.left - GetLeftCol() * cellW;
  }
  return true;
}

bool TQvCustomMemo::HintTagUnderMouse(THelpInsight& H, int& Row, int& Column) {
  const int cellH = FViewport.GetCell().H, cellW = FViewport.GetCell().W;
  // Both stay -1 when the pointer is on no row. The result can still be true then, because the
  // caret is tried as well, so the caller has to check the row before using it.
  Row = -1;
  Column = -1;
  const int count = FLines->GetCount();
  auto scanFinds = [](const std::wstring& s, int from) {
    // Looks left for a tag's opening bracket and gives up at the first blank or closing bracket.
    // In "<div" the end of the name is accepted; in "<a href" the attribute is not, and only the
    // syntax state below can recognise it.
    for (int i = std::min<int>(from, static_cast<int>(s.size())) - 1; i >= 0; --i) {
      const wchar_t c = s[static_cast<size_t>(i)];
      if (c == L'<') return true;
      if (c == L' ' || c == L'\t' || c == L'>') return false;
    }
    return false;
  };
  if (cellH > 0) {
    const RECT text = EditorRect(true, -1);
    const int screenRow = H.MousePos.y >= text.top ? (H.MousePos.y - text.top) / cellH : -1;
    if (screenRow >= 0 && screenRow < count) {
      const int row = std::min(GetLineFromRow(screenRow, true), count - 1);
      const int x = GetLeftCol() * cellW + H.MousePos.x - EditorRect(true, row).left;
      if (row >= 0 && x >= 0) {
        Row = row;
        Column = CharXFromPos(row, x, std::wstring());
        TLineStyle state;
        GetSyntaxStateAt(row, Column, state);
        if (state.inTag || scanFinds(FLines->Get(row), Column)) return true;
      }
    }
  }
  // The completion list's case: the caret stands in the tag.
  const int caretRow = GetCurY();
  return caretRow >= 0 && caretRow < count && scanFinds(FLines->Get(caretRow), GetCurX());
}

bool TQvCustomMemo::HintMatchList(THelpInsight& H, std::wstring Word) {
  if (Word.empty() || !H.Style) return false;
  // Everything up to and including the first dot is replaced by what FindClassOfVariable returned,
  // so that a member is looked up under its class and not under the variable's name. With a
  // completion token present the word is left as it is.
  if (FAutoCompletionToken.empty() && Word.find(L'.') != std::wstring::npos) {
    std::wstring cls;
    if (FindClassOfVariable(Word, cls, H.Mouse() ? H.Row : 0, H.Style->GetSyntaxName()))
      Word = cls + Word.substr(Word.find(L'.') + 1);
  }
  THintMatch match;
  // Matching starts from the lines already in the window, and they are written back only on
  // success, so a failed match leaves the list untouched.
  match.Lines = LinesOf(FHintForm->list);
  const THintParameter& hp = H.Style->GetHintParameter();
  const bool htmlTag = !H.EntryText.empty() && H.Style->GetSyntaxName() == L"Html";
  const bool added = MatchHintEntries(LinesOf(hp.GetParameters()), Word, hp.GetHintCharStart(), htmlTag, match);
  if (added) {
    SetLines(FHintForm->list, match.Lines);
    FHintForm->part1 = match.Part1;
    FHintForm->Active = 10;
    H.TextLayout = match.TextLayout;
    // Only ever switched on here, so the mark a CSS description has set before is kept when the
    // matched entry is no flowing text.
    H.TextMark = H.TextMark || match.TextLayout;
    if (!match.SuffixTail.empty() && H.Mouse() && H.Row >= 0) {
      const int d = FLines->WRPosAt(H.Row, match.SuffixTail, H.Column + 1);
      H.Left = TextLength(H.Row, std::max(d - 1, 0), false, false) + H.RowRect.left -
               GetLeftCol() * FViewport.GetCell().W;
    }
  } else if (!H.EntryText.empty()) {
    FHintForm->Active = 10;
    FHintForm->list.Clear();
    FHintForm->list.Add(H.EntryText);
  }
  // True means that there are lines to show, not that an entry matched: for a completion entry the
  // fallback above also makes it true.
  return FHintForm->list.GetCount() > 0;
}

void TQvCustomMemo::HintCSSDescription(THelpInsight& H, const std::wstring& Property, std::wstring Header) {
  H.TextLayout = true;
  H.TextMark = true;
  std::wstring hint, syntax;
  H.Style->LoadCSSHint(Property, Header, hint, syntax);
  if (hint.empty()) {
    // An entry of the [Hints] list goes before the property's general description, so the second
    // lookup is made only when this one brings no lines.
    if (HintMatchList(H, Header)) return;
    // The pointer on a value the data does not describe: the property's own description.
    if (!Property.empty() && !Header.empty()) {
      H.Style->LoadCSSHint(L"", Property, hint, syntax);
      Header = Property;
    }
  }
  if (hint.empty()) return;
  H.TextLayout = true;
  FHintForm->Active = 10;
  FHintForm->list.Clear();
  FHintForm->list.Add(Header);
  FHintForm->list.Add(hint);
  if (!syntax.empty()) {
    FHintForm->list.Add(L"");
    // The syntax text names the property by a placeholder: with the header "width", "$(name):
    // auto" is shown as "width: auto". The empty line before it keeps it apart from the
    // description.
    FHintForm->list.Add(ReplaceAll(syntax, L"$(name)", Header));
  }
}

void TQvCustomMemo::HintHTMLDescription(THelpInsight& H, const std::wstring& Tag, const std::wstring& Attribute) {
  H.TextLayout = true;
  std::wstring hint;
  H.Style->LoadHTMLHint(Tag, Attribute, hint, L"");
  if (hint.empty()) {
    // With an empty attribute this returns at once without adding lines, so a tag that has no
    // description gets no hint.
    HintMatchList(H, Attribute);
    return;
  }
  FHintForm->Active = 10;
  FHintForm->list.Clear();
  FHintForm->list.Add(Attribute.empty() ? L"<" + Tag + L">" : Attribute);
  FHintForm->list.Add(hint);
}

void TQvCustomMemo::HintSize(THelpInsight& H) {
  TQvHintWindow& w = *FHintForm;
  // All wrapping and splitting works on this copy. Each of the two layouts has to write it back
  // before it returns, or the window would paint the unwrapped lines in a size meant for the
  // wrapped ones.
  std::vector<std::wstring> lines = LinesOf(w.list);
  const bool mouse = H.Mouse();
  if (H.TextLayout || H.LSP) {
    w.FTextHint = true;
    H.Width = GetWidth() / (mouse ? 2 : 3);
    w.FHeaderNr = 1;
    // Must come before the measuring canvas is made, which copies the font. A completion entry's
    // hint keeps the font of the list.
    if (mouse) w.Font().SetSize(DefaultFontSize());
    TMeasure m(w.Font());
    const int h = m.LineHeight();
    int widest = 0;
    for (const auto& s : lines) widest = std::max(widest, m.Width(s));
    if (widest < H.Width) H.Width = widest + 20;
    // At least 1, because the next line divides by it. A width of 400 with letters 8 wide gives
    // 400 / 8 - 1 = 49 columns.
    const int cw = std::max(m.Width(L"T"), 1);
    int cols = H.Width / cw - 1;
    // The code part: a description's text after backslash-n goes to the end, in the code colours.
    if (lines.size() > 1) {
      for (size_t i = 1; i < lines.size(); ++i) {
        const size_t at = lines[i].find(L"\\n");
        if (at == std::wstring::npos) {
          if (i >= 2) cols = std::max(cols, static_cast<int>(lines[i].size()) + 1);
          break;
        }
        std::wstring rest = lines[i].substr(at + 2);
        lines[i].resize(at);
        lines.push_back(rest);
        if (w.FCodeStart < 0) w.FCodeStart = 2;
        if (i >= 2) cols = std::max(cols, static_cast<int>(lines[i].size()) + 1);
      }
      // Code lines count towards the columns, so the pointer's window grows to hold them: a code
      // line of 70 characters gives 71 columns, and with letters 8 wide a width of 569.
      if (mouse && cols * cw > H.Width) H.Width = cols * cw + 1;
    }
    // Wrapping at blanks, commas and bars.
    const bool fixed = m.FixedPitch();
    for (size_t i = 1; i < lines.size(); ++i) {
      const int f = fixed ? cols : m.Fit(lines[i], H.Width - 5);
      if (f <= 0 || static_cast<int>(lines[i].size()) <= f) continue;
      int cut = -1;
      // Searches backwards for the last break that fits. With room for 10 characters, "one two,
      // three four" is cut after the blank at 8 into "one two, " and "three four". A line without
      // such a break stays whole.
      for (int j = std::min<int>(f, static_cast<int>(lines[i].size())) - 1; j >= 0; --j)
        if (IsWrapBreak(lines[i][static_cast<size_t>(j)])) {
          cut = j;
          break;
        }
      if (cut < 0) continue;
      std::wstring rest = lines[i].substr(static_cast<size_t>(cut) + 1);
      lines[i].resize(static_cast<size_t>(cut) + 1);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
      if (w.FCodeStart >= static_cast<int>(i) + 1) ++w.FCodeStart;
    }
    H.Height = static_cast<int>(lines.size()) * h + 7;
    SetLines(w.list, lines);
    return;
  }

  TMeasure m(w.Font());
  const int h = m.LineHeight();
  w.FTextHint = false;
  // The height for the unsplit lines. The two helpers below add one line's height for each line
  // they insert, so this has to be set before they run.
  H.Height = static_cast<int>(lines.size()) * (h + 4) + 1;
  // The header is wrapped at blanks into at most four lines, the window first narrowed towards a
  // half, a third or a quarter of the header's width.
  auto narrowHeader = [&] {
    if (lines.empty()) return;
    const int W = m.Width(lines[0]);
    const int room = GetWidth() - FGutterWidth - (FShowDocumentMap ? FDocumentMapWidth : 0) - 200;
    // The first of the fractions that is wider than the window and still below the room is taken.
    // With a window of 400, room of 700 and a header of 1800, a half is too wide at 900, and a
    // third sets the width to 600.
    if (H.Width < W && H.Width < GetWidth())
      for (int d : {2, 3, 4})
        if (W / d < room && W / d > H.Width) {
          H.Width = W / d;
          break;
        }
    int headerLines = 1;
    for (size_t i = 0; i < 3 && i < lines.size(); ++i) {
      if (m.Width(lines[i]) <= H.Width) break;
      int cut = -1;
      // Keeps the last blank up to which the text still fits, so the upper line is as full as
      // possible. The remainder becomes the next line and is checked in the next round.
      for (size_t j = 0; j < lines[i].size(); ++j)
        if (lines[i][j] == L' ' && m.Width(lines[i].substr(0, j + 1)) <= H.Width) cut = static_cast<int>(j);
      // A header without a blank that fits stays whole on its line.
      if (cut < 0) break;
      std::wstring rest = lines[i].substr(static_cast<size_t>(cut) + 1);
      lines[i].resize(static_cast<size_t>(cut) + 1);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
      H.Height += h + 4;
      ++headerLines;
    }
    // Tells the window how many lines to treat as the header, and splitSignatures where the
    // signatures begin.
    w.FHeaderNr = headerLines;
  };
  // Signatures after the header, one parameter a line.
  auto splitSignatures = [&](bool Widening) {
    const size_t first = static_cast<size_t>(std::max(w.FHeaderNr, 1));
    // Counted before anything is inserted: the outer loop runs once for each original line, while
    // the index jumps over the parameter lines just added.
    const size_t original = lines.size() > first ? lines.size() - first : 0;
    int widest = 0;
    size_t i = first;
    for (size_t n = 0; n < original && i < lines.size(); ++n) {
      const size_t open = lines[i].find(L'(');
      if (open == std::wstring::npos) {
        ++i;
        continue;
      }
      // "Copy(S, Index, Count)" becomes "Copy(", "  S,", "  Index," and "  Count)", which adds
      // three lines to the height. Each comma splits, even one inside a nested bracket.
      std::wstring rest = lines[i].substr(open + 1);
      lines[i].resize(open + 1);
      widest = std::max(widest, m.Width(lines[i]));
      size_t at = i + 1;
      while (!rest.empty()) {
        const size_t comma = rest.find(L',');
        std::wstring piece = L"  " + (comma == std::wstring::npos ? rest : rest.substr(0, comma + 1));
        rest = comma == std::wstring::npos ? std::wstring() : Trim(rest.substr(comma + 1));
        if (comma != std::wstring::npos) widest = std::max(widest, m.Width(piece));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at++), piece);
        H.Height += h + 4;
      }
      i = at;
    }
    // For the pointer the split lines set the width anew; for a completion entry the window only
    // grows when it is too narrow. Without a bracket in the lines the widest is 0 and the width
    // stays.
    if ((Widening && widest > 0) || H.Width < widest) H.Width = widest + 80;
  };
  if (!mouse) {
    H.Width = GetWidth() / 2;
    // The header goes first here, because its wrapping moves the line where the signatures begin.
    narrowHeader();
    splitSignatures(false);
  } else {
    w.FHeaderNr = 1;
    int widest = 0;
    for (const auto& s : lines) widest = std::max(widest, m.Width(s));
    // When all lines fit into half the editor, the signatures stay on one line. Otherwise they are
    // split first, since that sets the width to which the header is then wrapped.
    if (widest < GetWidth() / 2)
      H.Width = widest + 10;
    else
      splitSignatures(true);
    narrowHeader();
  }
  SetLines(w.list, lines);
}

void TQvCustomMemo::HintPlace(THelpInsight& H) {
  const int cellH = FViewport.GetCell().H, cellW = FViewport.GetCell().W;
  const RECT text = EditorRect(true, -1);
  const bool listOpen = FormAutoCompletion && FormAutoCompletion->GetVisible();
  if (H.Mouse() && H.ScreenRow >= 0) {
    const int r = H.ScreenRow;
    if (FShowCodeHintBelow) {
      H.Top = text.top + cellH * (r + 1) + 1;
      // No room below, so the window goes above the row. With the text at 0, cells of 16, row 10
      // and a height of 100 in an editor 250 high, 177 becomes 60, and the window ends at 160,
      // where the row begins.
      if (H.Top + H.Height > GetHeight()) H.Top = H.Top - H.Height - cellH - 1;
    } else {
      H.Top = text.top + cellH * r - H.Height - 1;
      // The opposite case: for row 2 a height of 100 gives -69, which is moved to 48, just under
      // the row.
      if (H.Top < 0) H.Top = H.Top + H.Height + cellH + 1;
    }
  }
  if (H.CSS) {
    // Starts the hint under the expression's first column. With the list open the place beside the
    // list is kept.
    if (!listOpen) H.Left = H.ExprStart * cellW + text.left;
  } else if (listOpen || (!H.Header.empty() && !H.TextMark)) {
    // Without an open list, the left position that HintPositionUnderMouse worked out from the
    // expression stays as it is.
    if (listOpen && H.Left + H.Width > GetWidth()) H.Left = FormAutoCompletion->GetEditorLeft() - H.Width - 1;
  } else {
    H.Left = std::max(static_cast<int>(H.MousePos.x), static_cast<int>(text.left) + 1);
    // Flowing text starts at the pointer and is pushed left when it would pass the right edge: 300
    // wide at 600 in an editor of 800 goes to 499.
    if (H.Left + H.Width > GetWidth()) H.Left = GetWidth() - H.Width - 1;
  }
}

// ---- The hint -----------------------------------------------------------------------------------

void TQvCustomMemo::ShowHelpInsightHint(const std::wstring& AString, bool bEmmet, bool bWordInText, TObject* item) {
  if (FClosing || !FHintForm || !FLines) return;
  // Either option is enough to go on, because a picture under the pointer is found on the same
  // path as a description.
  if (!FEnableCodeHint && !FEnableImageHint) return;
  if (FLines->GetCount() == 0) return;
  TQvHintWindow& w = *FHintForm;
  // The window is used again for each hint, so the last hint's lines and marks are cleared first.
  // HintSize sets the code start only while it is negative; an old value would colour the wrong
  // lines.
  w.list.Clear();
  w.FHeaderNr = 1;
  w.FCodeStart = -1;
  w.part1.clear();
  THelpInsight H;
  H.EntryText = AString;
  H.Width = GetWidth() / 2;
  H.MousePos = HandleAllocated() ? ScreenToClient(Input().GetCursorPos()) : POINT{0, 0};

  // A language server's entry: its detail and documentation, resolved by the host first.
  auto* entry = dynamic_cast<TQvBitmap*>(item);
  // The host is asked only when the entry has no text at all and was not resolved before. This has
  // to come before the fields are read below.
  if (entry && entry->IsCompletionItem && !entry->Item.resolved && entry->Item.detail.empty() &&
      entry->Item.documentationMarkup.value.empty() && entry->Item.documentation.empty() && FOnMemoCompletionResolveLSP)
    FOnMemoCompletionResolveLSP(this, entry->Item);
  H.LSP = entry && (entry->IsCompletionItem || !entry->Item.detail.empty());

  if (H.LSP) {
    if (!AString.empty()) {
      if (!HintStyleAtCaret(H)) return;
      H.Header = AString;
    } else {
      if (!HintPositionUnderMouse(H)) return;
      // Centred on the pointer, but not left of the text: a pointer at 500 and a width of 400 give
      // 300.
      H.Left = std::max(static_cast<int>(H.MousePos.x) - H.Width / 2, static_cast<int>(EditorRect(true, -1).left));
    }
    w.Active = 10;
    // For a completion entry the lines are name, detail, an empty line and documentation. Under
    // the pointer there is no name, so the first line of the detail takes the header's place.
    if (!H.Header.empty()) w.list.Add(H.Header);
    for (const std::wstring& piece : SplitAtEscapedBreaks(entry->Item.detail))
      if (!entry->Item.detail.empty()) w.list.Add(piece);
    if (!H.Header.empty()) w.list.Add(L"");
    const std::wstring& doc =
        entry->Item.documentationMarkup.value.empty() ? entry->Item.documentation : entry->Item.documentationMarkup.value;
    // Added even when it is empty, so a server's entry always passes the test for an empty list
    // further down.
    w.list.Add(doc);
  } else {
    if (!AString.empty()) {
      if (!HintStyleAtCaret(H)) return;
      H.Header = AString;
      const std::wstring& token = FAutoCompletionToken;
      // The list shows only a member's name, while the lookup needs the qualified one: the token
      // "Foo.Ba" and the entry "Bar" give "Foo.Bar".
      if (token.find(L'.') != std::wstring::npos && AString.find(token) == std::wstring::npos)
        H.Header = token.substr(0, token.rfind(L'.') + 1) + AString;
    } else if (!HintPositionUnderMouse(H)) {
      return;
    }
    if (H.CSS) {
      HintCSSDescription(H, H.CSSProperty, H.Header);
    } else if (H.Html) {
      int tagRow = -1, tagCol = -1;
      if (HintTagUnderMouse(H, tagRow, tagCol)) {
        int row = H.Mouse() ? tagRow : GetCurY(), col = H.Mouse() ? tagCol : GetCurX();
        std::wstring tag = row >= 0 ? GetTagNameAt(row, col, false) : std::wstring();
        // A closing tag is described like its opening one: "/div" is looked up as "div".
        if (!tag.empty() && tag[0] == L'/') tag.erase(0, 1);
        if (!FTagsCaseSensitive) tag = AnsiLowerCase(tag);
        std::wstring header = H.Header;
        if (!header.empty() && header[0] == L'<') header.erase(0, 1);
        // A bracket still left after the first was removed means that the expression runs into
        // another tag, so it is not used as a name.
        if (header.find(L'<') != std::wstring::npos) header.clear();
        if (tag.empty()) tag = header;
        // Decides between tag and attribute. In a div tag the header "div" equals the tag and
        // describes the tag itself, while "class" is passed on as an attribute.
        const bool same = FTagsCaseSensitive ? header == tag : AnsiLowerCase(header) == AnsiLowerCase(tag);
        HintHTMLDescription(H, tag, same ? std::wstring() : header);
      }
    } else if (!H.Header.empty() && H.Style && H.Style->GetHintParameter().GetParameters().GetCount() > 0) {
      if (bWordInText) {
        if (!AString.empty()) {
          H.TextLayout = true;
          w.Active = 10;
          w.list.Add(AString);
          // The host may replace this text by one in its own language; without a handler the
          // English one is shown.
          std::wstring found = L"Word found in document";
          if (FOnMemoReadLanguageValue) FOnMemoReadLanguageValue(this, L"Misc", L"477", found);
          w.list.Add(found);
        }
      } else if (bEmmet) {
        // The preview of an abbreviation's expansion comes with the abbreviation expander.
      } else {
        HintMatchList(H, H.Header);
      }
    }
  }
  // Nothing was found to show. A window that is already up is not hidden here.
  if (w.list.GetCount() == 0) return;

  // Size before place: HintPlace needs the final width and height to keep the window inside the
  // editor.
  HintSize(H);
  // Colours: the style's hint colours, or ones blended from its text colours.
  const TQvCustomMemoStyles* s = H.Style;
  const TColor bk = s ? s->GetBkColor() : FBkColor;
  const TColor fg = s ? s->GetTextColor() : FFont->GetColor();
  auto pick = [](TColor Given, TColor Derived) { return Given != clNone ? Given : Derived; };
  // A colour the style leaves at clNone is derived. The order matters: the header's text is
  // blended with the header background chosen here, and the code background falls back to the body
  // background set before it.
  w.FColorHeaderBk = pick(s ? s->GetHint1ColorBk() : clNone, BlendColorPercent(bk, fg, 80));
  w.FColorHeaderText = pick(s ? s->GetHint1Color() : clNone, BlendColorPercent(fg, w.FColorHeaderBk, 50));
  w.FColorBodyBk = pick(s ? s->GetHint2ColorBk() : clNone, bk);
  w.FColorBodyText = pick(s ? s->GetHint2Color() : clNone, fg);
  w.FColorCodeText = pick(s ? s->GetHint3Color() : clNone, BlendColorPercent(fg, bk, 50));
  w.FColorCodeBk = pick(s ? s->GetHint3ColorBk() : clNone, w.FColorBodyBk);
  HintPlace(H);

  // Up as a hint that the next caret move re-evaluates, like the parameter hint.
  FAllowAutoHint = true;
  FHintShowing = true;
  // The lower bound of 1 keeps an empty or negative size from reaching the window.
  w.ShowInEditor(H.Left, H.Top, std::max(H.Width, 1), std::max(H.Height, 1));
  w.Invalidate();
  // Paints at once, while FHintShowing is still set.
  w.Update();
  FHintShowing = false;
}

// ---- The completion list's hint ----------------------------------------------------------------

void TQvCustomMemo::OnAutoCompletionHintTimer(TObject* /*Sender*/) {
  if (FClosing) {
    if (FHintForm && FHintForm->GetVisible()) FHintForm->Hide();
    HideColorHint();
    HideImageHint();
    if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->SetEnabled(false);
    return;
  }
  TAutoCompletionListBox* list =
      FormAutoCompletion && FormAutoCompletion->GetVisible() ? &FormAutoCompletion->List() : nullptr;
  const int index = list ? list->GetItemIndex() : -1;
  if (list && index >= 0 && index < list->GetItems().GetCount()) {
    // One hint for each start of the timer. Without a selected entry it is not stopped here and
    // looks again at its next tick.
    if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->SetEnabled(false);
    std::wstring text = list->GetItems().Get(index);
    // Only the name is looked up: "Copy(S)" becomes "Copy".
    if (const size_t open = text.find(L'('); open != std::wstring::npos) text.resize(open);
    TObject* object = list->GetItems().GetObject(index);
    const auto* entry = dynamic_cast<TQvBitmap*>(object);
    // An entry without an object counts as a word taken from the document and gets the fixed text
    // instead of a description. The cast of a null object gives null, so such entries are handled
    // without a test of their own.
    ShowHelpInsightHint(text, entry && entry->IsEmmet, object == nullptr, object);
    FHelpInsightString = text;
    return;
  }
  if (FHintForm && FHintForm->GetVisible()) FHintForm->Hide();
}

// ---- The tool-tip and the pointer queries ------------------------------------------------------

LRESULT TQvCustomMemo::CMHintShow(POINT Pos, std::wstring& HintStr) {
  bool show = true;
  HintStr.clear();
  const TFullPos p = CharXYFromXY(Pos.x, Pos.y);
  // Kept as column and row of the text, not in pixels.
  FLastHintPos = POINT{p.x, p.Y};
  if (FOnHintForWord) {
    const std::wstring word = WordAtXY(p.x, p.Y);
    if (!word.empty()) {
      // Starts as the word itself, so a handler that changes nothing still shows that.
      std::wstring hint = word;
      FOnHintForWord(this, p.x, p.Y, word, hint, show);
      if (show) {
        HintStr = hint;
        return 0;
      }
    }
  }
  // Reached when the word brought no hint. The show flag is not set again, so a refusal by the
  // word's handler lasts unless this handler lifts it.
  if (FOnHintForToken) {
    const std::wstring token = TokenAtXY(p.x, p.Y, false);
    if (!token.empty()) {
      std::wstring hint = token;
      FOnHintForToken(this, p.x, p.Y, token, hint, show);
      if (show) HintStr = hint;
    }
  }
  // 0 lets the tool-tip appear, 1 holds it back; an empty text is held back too.
  return show && !HintStr.empty() ? 0 : 1;
}

bool TQvCustomMemo::IsWordAtMouseCursor() {
  const int cellH = FViewport.GetCell().H, cellW = FViewport.GetCell().W;
  if (!FLines || cellH <= 0 || !HandleAllocated()) return false;
  const int count = FLines->GetCount();
  if (count == 0) return false;
  const POINT mouse = ScreenToClient(Input().GetCursorPos());
  const RECT text = EditorRect(true, -1);
  if (mouse.y < text.top) return false;
  // A pointer below the last row is taken to the last one here, while GetCaretXYAtCursor gives up
  // in that case.
  const int screenRow = std::min(static_cast<int>((mouse.y - text.top) / cellH), count - 1);
  const int row = GetLineFromRow(screenRow, true);
  if (row < 0 || row >= count) return false;
  const int x = GetLeftCol() * cellW + mouse.x - EditorRect(true, row).left;
  if (x < 0) return false;
  const int col = CharXFromPos(row, x, std::wstring());
  // The character left of the nearest boundary; nothing is read beyond the row's end.
  if (col < 1 || col > WLineLength(row)) return false;
  // Anything above the blank counts, so punctuation is accepted as well as letters, while tabs and
  // other control characters are not.
  return WCharAt(row, col) > L' ';
}

void TQvCustomMemo::GetCaretXYAtCursor(POINT& p) {
  // Also the result when the pointer is over no text, so a caller cannot tell that case from the
  // start of the document.
  p = POINT{0, 0};
  const int cellH = FViewport.GetCell().H, cellW = FViewport.GetCell().W;
  if (!FLines || cellH <= 0 || !HandleAllocated()) return;
  const int count = FLines->GetCount();
  const POINT mouse = ScreenToClient(Input().GetCursorPos());
  const RECT text = EditorRect(true, -1);
  if (mouse.y < text.top) return;
  const int screenRow = (mouse.y - text.top) / cellH;
  if (screenRow >= count) return;
  const int row = GetLineFromRow(screenRow, false);
  if (row < 0 || row >= count) return;
  const int x = GetLeftCol() * cellW + mouse.x - EditorRect(true, row).left;
  if (x < 0) return;
  p = POINT{CharXFromPos(row, x, std::wstring()), row};
}

// ---- The line panel ------------------------------------------------------------------------------

void TQvCustomMemo::ShowLinePanel() {
  if (FClosing) return;
  if (!FLinePanel) {
    FLinePanel = new TPanel(this);
    // Hidden before it gets its parent, so it does not appear in the corner before its place is
    // worked out.
    FLinePanel->SetVisible(false);
    FLinePanel->SetParent(this);
    FLinePanel->SetBevelOuter(TBevelCut::bvNone);
    FLinePanel->Font().SetSize(8);
    FLinePanel->SetBounds(0, 0, 100, 26);
  }
  // The place and the prefix are worked out only when the panel comes up; further calls during the
  // same drag end here.
  if (FLinePanel->GetVisible()) return;
  // The host's language names the panel; without a text of its own the English one.
  if (FOnMemoReadLanguageValue) {
    // Asked anew each time the panel comes up, so a change of the host's language takes effect
    // without a new panel.
    std::wstring prefix;
    FOnMemoReadLanguageValue(this, L"Macro", L"018", prefix);
    FLinePanelString = prefix.empty() ? L"Line: " : prefix + L" ";
  } else if (FLinePanelString.empty()) {
    FLinePanelString = L"Line: ";
  }
  const int pw = FLinePanel->GetWidth();
  const int width = ClientSize().cx;
  int left;
  if (FShowDocumentMap)
    left = width + FGutterWidth - pw - FDocumentMapWidth;
  else if (GetVertScrollBar().GetVisible())
    left = width - pw - GetVertScrollBar().GetWidth() + 1;
  else
    left = width - pw + 1;
  FLinePanel->SetBounds(left, -1, pw, FLinePanel->GetHeight());
  // Emptied first, so the line number of the last drag is not seen before UpdateLinePanel runs.
  FLinePanel->SetCaption(L"");
  FLinePanel->SetVisible(true);
  UpdateLinePanel();
}
