// The completion popup as typing filters it (prefix and fuzzy, dotted members, abbreviation
// entries), its size and place at the caret, a resolved entry, the document-map preview, the
// line panel and the gutter's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/ExtCtrls.h"

using memotest::NewMemoOnForm;

namespace {

// Candidate entries: a plain string, or one with a TQvBitmap that may be an abbreviation or a
// language server's item.
struct TEntry {
  std::wstring text;
  bool emmet = false;
  bool item = false;
  // Read for abbreviations and language server items alone, since a plain string is added without
  // a bitmap to hold it.
  int kind = 0;
};

// Replaces the memo's candidates but not the rows of the popup: a test sees them there after
// UpdateCompletionList has filtered them.
void SetCandidates(TQvCustomMemo& m, const std::vector<TEntry>& entries) {
  TStringList& list = m.GetAutoCompleteList();
  list.Clear();
  for (const TEntry& e : entries) {
    if (!e.emmet && !e.item) {
      list.Add(e.text);
      continue;
    }
    auto* b = new TQvBitmap();
    b->IsEmmet = e.emmet;
    b->IsCompletionItem = e.item;
    b->Item.label = e.text;
    b->Item.kind = e.kind;
    // For "close" this gives "close()", the insert text a resolved item has to repeat to find its
    // entry.
    b->Item.insertText = e.text + L"()";
    list.AddObject(e.text, b);
  }
}

// Reads the popup's own list and not the candidates, so the result is what the filter let through,
// in the order shown.
std::vector<std::wstring> Shown(TQvCustomMemo& m) {
  std::vector<std::wstring> r;
  TListBox& list = m.GetFormAutoCompletion().List();
  for (int i = 0; i < list.GetCount(); ++i) r.push_back(list.GetItems().Get(i));
  return r;
}

using TTexts = std::vector<std::wstring>;

}  // namespace

TEST(QvMemoCompletion, TypedTextFiltersByPrefixOrInOrderCharacters) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  SetCandidates(m, {{L"GetTextLength"}, {L"TextLength"}, {L"gettext"}, {L"div", true}, {L"Get", false, true}});
  struct TCase {
    bool fuzzy;
    std::wstring typed;
    TTexts shown;
  };
  // Neither mode minds case, and the rows keep the order of the candidates. GET as a prefix fits
  // GetTextLength, gettext and Get but not TextLength. Fuzzy ext needs e, x and t in that order,
  // which Get and div cannot give.
  const TCase cases[] = {
      {true, L"gtl", {L"GetTextLength"}},  // g, t, l in order; TextLength has no l after its g
      {false, L"gtl", {}},
      {false, L"GET", {L"GetTextLength", L"gettext", L"Get"}},
      {true, L"ext", {L"GetTextLength", L"TextLength", L"gettext"}},
      {false, L"", {L"GetTextLength", L"TextLength", L"gettext", L"Get"}},  // no abbreviations yet
      {false, L"d", {L"div"}},
  };
  for (const TCase& c : cases) {
    // UpdateCompletionList leaves its text in this string and takes the object of a dotted name
    // from it, so every case starts from an empty one.
    m.SetAutoCompleteString(L"");
    m.SetFuzzyAutoCompleteSearch(c.fuzzy);
    m.UpdateCompletionList(c.typed);
    EXPECT_EQ(c.shown, Shown(m)) << (c.fuzzy ? "fuzzy " : "prefix ") << std::string(c.typed.begin(), c.typed.end());
    TListBox& list = m.GetFormAutoCompletion().List();
    // The first row is selected as soon as there is one; an empty list has the index -1.
    EXPECT_EQ(c.shown.empty() ? -1 : 0, list.GetItemIndex());
    EXPECT_EQ(0, list.GetTopIndex());
  }
}

TEST(QvMemoCompletion, MembersOfADottedNameKeepTheirObject) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  SetCandidates(m, {{L"obj.method"}, {L"obj.member"}, {L"obj.value"}, {L"method"}});
  // The part up to the dot is the object for what is typed next: "obj." and "v" make "obj.v",
  // which obj.value alone begins with. The bare "method" cannot match once the object stands in
  // front.
  m.SetAutoCompleteString(L"obj.me");
  m.UpdateCompletionList(L"v");
  EXPECT_EQ(L"obj.v", m.GetAutoCompleteString());
  EXPECT_EQ(TTexts{L"obj.value"}, Shown(m));
  // A text that brings its own dot stands as typed.
  m.UpdateCompletionList(L"obj.mem");
  EXPECT_EQ(L"obj.mem", m.GetAutoCompleteString());
  EXPECT_EQ(TTexts{L"obj.member"}, Shown(m));
}

TEST(QvMemoCompletion, NothingLeftHidesThePopupAndGivesTheFocusBack) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  TPanel* other = new TPanel(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(0, 330, 50, 20);
  // The focus has to be elsewhere first, or the last check would pass without anything having been
  // given back.
  SetFocus(other->GetHandle());
  ASSERT_NE(m.GetHandle(), GetFocus());
  SetCandidates(m, {{L"alpha"}, {L"beta"}});
  TAutoForm& popup = m.GetFormAutoCompletion();
  // The final true shows the popup. The first filter text still fits alpha, so the popup stays and
  // the focus is left where it is; the second fits neither entry.
  popup.PlaceInEditor(10, 10, 100, 60, true);
  m.UpdateCompletionList(L"al");
  EXPECT_TRUE(popup.GetVisible());
  EXPECT_NE(m.GetHandle(), GetFocus());

  m.UpdateCompletionList(L"zz");
  EXPECT_FALSE(popup.GetVisible());
  EXPECT_EQ(m.GetHandle(), GetFocus());
}

TEST(QvMemoCompletion, ThePopupOpensBelowTheCaretInsideTheText) {
  // 400 x 320 pixels of 8 x 16 cells: 20 rows.
  auto f = NewMemoOnForm(memotest::Rows(40) + L"\r\n" + std::wstring(60, L'w'));
  TQvMemo& m = *f.Memo;
  SetCandidates(m, {{L"alpha"}, {L"beta"}, {L"gamma"}});
  TAutoForm& popup = m.GetFormAutoCompletion();
  RECT R = m.EditorRect(true, -1);
  const int gutter = m.GetGutter().GetWidth();

  m.SetCursor(2, 0, true);
  m.UpdateCompletionList(L"");
  const int W = popup.GetWidth(), H = popup.GetHeight();
  // The expected size comes from the list itself with the same limit of 220, so the test does not
  // depend on the widths of the list font.
  const SIZE fit = popup.List().AutoAdaptSize(220);
  EXPECT_EQ(fit.cx, W);
  EXPECT_EQ(fit.cy, H);
  EXPECT_EQ(3 * popup.List().GetItemHeight() + 2, H);
  EXPECT_EQ(2 * 8 + gutter, popup.GetEditorLeft());
  EXPECT_EQ(16 + 1, popup.GetEditorTop());  // the row below the caret's

  // Crossing the right edge: 5 pixels inside it.
  m.SetCursor(55, 40, true);
  m.SetTopLine(21);  // the caret's row is the last one shown
  // Set after the caret and the top line, so that scrolling to the caret cannot undo it. Column 55
  // starts at 55 * 8 = 440 pixels, beyond the form's 400.
  TQvMemoTestPeer::LeftCol(m) = 0;  // the caret's column lies right of the text area
  m.UpdateCompletionList(L"");
  const SIZE now = popup.List().AutoAdaptSize(220);
  R = m.EditorRect(true, -1);  // the scroll bars may have come
  EXPECT_EQ(R.right - now.cx - 5, popup.GetEditorLeft());
  // Crossing the bottom: above the caret's row.
  const int below = m.GetRowFromLine(41) * 16 + 1;
  ASSERT_GT(below + now.cy, R.bottom);
  // For the row r after the caret's, below is 16 * r + 1. Taking off 16 + 1 leaves 16 * (r - 1),
  // the top of the caret's row, and the popup's bottom edge meets it without covering the text.
  EXPECT_EQ(below - now.cy - 16 - 1, popup.GetEditorTop());
}

TEST(QvMemoCompletion, AResolvedItemFillsItsEntry) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  // The two "close" entries differ in their kind alone, so an update that compared labels only
  // would fill the wrong one.
  SetCandidates(m, {{L"open", false, true, 2}, {L"close", false, true, 2}, {L"close", false, true, 3}});
  m.UpdateCompletionList(L"");
  TLSPCompletionItem resolved;
  resolved.label = L"close";
  resolved.kind = 3;
  resolved.insertText = L"close()";
  resolved.detail = L"void close()";
  resolved.documentation = TLSPMarkupContent{TLSPMarkupKind::markdown, L"Closes **it**."};

  // The cast holds because every candidate of this test is an item and so carries a TQvBitmap. The
  // empty filter keeps all three in order: 1 is "close" of kind 2, 2 is "close" of kind 3.
  auto entry = [&](int i) { return static_cast<TQvBitmap*>(m.GetFormAutoCompletion().List().GetItems().GetObject(i)); };
  // Not while the popup is hidden.
  m.UpdateCompletionItem(resolved);
  EXPECT_EQ(L"", entry(2)->Item.detail);

  m.GetFormAutoCompletion().PlaceInEditor(0, 0, 100, 60, true);
  m.UpdateCompletionItem(resolved);
  EXPECT_EQ(L"", entry(1)->Item.detail);  // same label, other kind
  EXPECT_EQ(L"void close()", entry(2)->Item.detail);
  EXPECT_EQ(L"Closes **it**.", entry(2)->Item.documentation);
  // The documentation arrives in two forms: its bare text in one field and the whole value, with
  // the markdown kind, in the other.
  EXPECT_EQ(resolved.documentation, entry(2)->Item.documentationMarkup);

  // No entry matches: nothing changes.
  resolved.insertText = L"close";
  resolved.detail = L"other";
  m.UpdateCompletionItem(resolved);
  EXPECT_EQ(L"void close()", entry(2)->Item.detail);
  m.GetFormAutoCompletion().Hide();
}

TEST(QvMemoCompletion, MapPreviewFollowsTheLineUnderThePointer) {
  // Stands in for the keyboard, so that the test decides whether Ctrl is held.
  memotest::TFakeKeyboard kb;
  auto f = NewMemoOnForm(memotest::Rows(200), 400, 320);
  TQvMemo& m = *f.Memo;
  m.GetDocumentMapInfo().LineHeight = 4;
  m.GetDocumentMapInfo().TopLine = 10;

  m.UpdateDocumentMapPreview(0, 80);
  TQvDocumentMapPreviewWindow* preview = m.GetDocumentMapPreview();
  ASSERT_NE(nullptr, preview);
  EXPECT_TRUE(preview->GetVisible());
  EXPECT_EQ(30, preview->FCurrentLine);
  EXPECT_EQ(200, preview->GetWidth());
  EXPECT_EQ(64, preview->GetHeight());
  const int top = preview->GetTop();
  // The preview is centred on the pointer, half of its 64 pixels above it, and is placed in screen
  // coordinates.
  EXPECT_EQ(m.ClientToScreen(POINT{0, 0}).y + 80 - 32, top);

  // Within the same map line nothing is moved or painted again.
  m.UpdateDocumentMapPreview(0, 83);
  EXPECT_EQ(top, preview->GetTop());
  m.UpdateDocumentMapPreview(0, 84);
  EXPECT_EQ(31, preview->FCurrentLine);
  EXPECT_EQ(top + 4, preview->GetTop());

  // With MapHintCtrl the preview shows only while Ctrl is held, again and again.
  m.SetMapHintCtrl(true);
  m.UpdateDocumentMapPreview(0, 84);
  EXPECT_FALSE(preview->GetVisible());
  kb.Hold(ssCtrl);
  m.UpdateDocumentMapPreview(0, 84);
  EXPECT_TRUE(preview->GetVisible());
  kb.Hold(0);
  m.UpdateDocumentMapPreview(0, 84);
  EXPECT_FALSE(preview->GetVisible());
  kb.Hold(ssCtrl);
  m.UpdateDocumentMapPreview(0, 84);
  EXPECT_TRUE(preview->GetVisible());
  m.HideDocumentMapPreview();
  EXPECT_FALSE(preview->GetVisible());
}

TEST(QvMemoCompletion, MapPreviewFontIsTwoPointsSmallerButAtLeastEight) {
  struct TCase {
    int editor, preview;
  };
  // 14 gives 12; 9 would give 7 and 6 would give 4, and both are raised to 8.
  for (const TCase c : {TCase{9, 8}, {14, 12}, {6, 8}}) {
    auto f = NewMemoOnForm(memotest::Rows(50));
    TQvMemo& m = *f.Memo;
    TFont font;
    // Starts from the editor's own font, so that the size is what the cases vary.
    font.Assign(m.GetFont());
    font.SetSize(c.editor);
    m.SetFont(font);
    m.GetDocumentMapInfo().LineHeight = 4;
    m.UpdateDocumentMapPreview(0, 10);
    ASSERT_NE(nullptr, m.GetDocumentMapPreview());
    EXPECT_EQ(c.preview, m.GetDocumentMapPreview()->TextFont.GetSize()) << c.editor;
    m.HideDocumentMapPreview();
  }
}

TEST(QvMemoCompletion, LinePanelShowsTheTopLine) {
  auto f = NewMemoOnForm(memotest::Rows(100));
  TQvMemo& m = *f.Memo;
  // The caption is this text followed directly by the number, hence the blank at its end.
  m.SetLinePanelString(L"Line ");
  m.ShowLinePanel();
  ASSERT_NE(nullptr, m.GetLinePanel());
  EXPECT_TRUE(m.GetLinePanel()->GetVisible());
  EXPECT_EQ(L"Line 1", m.GetLinePanel()->GetCaption());
  // Lines count from 0 here and from 1 in the caption, so 41 is shown as 42.
  m.SetTopLine(41);
  m.UpdateLinePanel();
  EXPECT_EQ(L"Line 42", m.GetLinePanel()->GetCaption());
  m.HideLinePanel();
  EXPECT_FALSE(m.GetLinePanel()->GetVisible());
}

TEST(QvMemoCompletion, GutterBoundsFollowTheBorder) {
  auto m = memotest::NewMemo(L"x");
  // Read before the loop touches the border, as the measure for all three cases.
  const int W = m->GetGutterWidth();
  struct TCase {
    TFormBorderStyle border;
    bool ctl3d;
    int edge, width;
  };
  // A single border moves the gutter in by 2 pixels with Ctl3D and by 1 without. With no border it
  // starts at 0 even though Ctl3D is on, and is 2 pixels wider. Each case sets both properties, so
  // none depends on the one before.
  for (const TCase c : {TCase{TFormBorderStyle::bsSingle, true, 2, W}, {TFormBorderStyle::bsSingle, false, 1, W},
                        {TFormBorderStyle::bsNone, true, 0, W + 2}}) {
    m->SetCtl3D(c.ctl3d);
    m->SetBorderStyle(c.border);
    EXPECT_EQ(c.edge, m->GetGutter().GetLeft());
    EXPECT_EQ(c.edge, m->GetGutter().GetTop());
    EXPECT_EQ(c.width, m->GetGutter().GetWidth());
  }
}
