// The code hint on a real editor: the description of the completion entry selected in the list
// (reached through the window procedure, the list and the hint timer), of the word under the
// resting pointer (lines, place above or below the row), of a CSS property or value from a small
// data file (and nothing, without a crash, from a damaged one), of a language server's entry; the
// switches; and the small services beside it: the pointer queries, the tool-tip request and the
// line panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "TestSupport.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/ExtCtrls.h"

using memotest::NewMemoOnForm;
using memotest::Place;
using memotest::TFakeKeyboard;

namespace {

using TTexts = std::vector<std::wstring>;

// The doubled backslash leaves a literal backslash and "n" in the file, which the hint later turns
// into a line break. The two "f" entries stand side by side so that they are shown together.
const wchar_t kPythonCompanion[] =
    L"[UserMenu]\r\n1=print|print()+f\r\n2=len|len()+f\r\n"
    L"[Hints]\r\n"
    L"1=print(value, sep)\u00A6Prints the values\r\n"
    L"1=f(a, b)\r\n"
    L"1=f(c)\r\n"
    L"2=g(x)\u00A6Adds one\\nreturn x + 1\r\n";

// A syntax copied from the shipped ones into a folder of its own, with files beside it.
struct TSyntaxDir {
  // The copy lets a test put its own companion files beside the syntax without touching the
  // shipped folder.
  TSyntaxDir(const std::wstring& Syx, const std::wstring& Name) : FSyx(Syx), FName(Name) {
    testsupport::WriteBytes(Dir.File(Syx), testsupport::ReadBytes(spans::SyntaxFolder() + Syx));
  }
  // The assertion ends only this helper, not the test that calls it. The tests write their
  // companion files before they call LoadInto.
  void Beside(const std::wstring& File, const std::string& Bytes) const {
    ASSERT_TRUE(testsupport::WriteBytes(Dir.File(File), Bytes));
  }
  // The loader lives only for this call, so the styles it reads have to stay with the editor,
  // which the assertion checks.
  void LoadInto(TQvCustomMemo& m) const {
    TQvSyntax loader;
    loader.LoadStyleFromFile(&m, Dir.File(FSyx), FName, 1, L"");
    ASSERT_NE(nullptr, m.GetSyntaxStyles());
  }
  // Tests declare the object that holds this folder before the form, so the editor is destroyed
  // first and the folder after it.
  testsupport::TempDir Dir;
  std::wstring FSyx, FName;
};

// The shipped python syntax beside a companion file with a user menu and hints.
struct TPython : TSyntaxDir {
  TPython() : TSyntaxDir(L"python.syx", L"python") {
    // The two leading bytes are the byte order mark of UTF-16 little endian, matching the encoding
    // of the text behind them.
    Beside(L"python.ini", "\xFF\xFE" + testsupport::Utf16LE(kPythonCompanion));
  }
};

// Reads the hint window's lines as they are after being cut for display. The hint form must
// already exist, which HintShown tells.
TTexts Lines(TQvCustomMemo& m) {
  TTexts r;
  const TStringList& l = m.GetHintForm()->list;
  for (int i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

// An editor that has not made its hint form yet counts as showing no hint, so this can be asked at
// any time.
bool HintShown(TQvCustomMemo& m) { return m.GetHintForm() && m.GetHintForm()->GetVisible(); }

// The rectangle is in screen coordinates, so tests convert the editor's points with ClientToScreen
// before comparing.
RECT HintRect(TQvCustomMemo& m) {
  RECT r{};
  GetWindowRect(m.GetHintForm()->GetHandle(), &r);
  return r;
}

// The pointer rests over the cell of (col, row): the scripted input reports it there.
void PointAt(TQvCustomMemo& m, testsupport::TScriptedInput& in, int col, int row, int dx = 1) {
  // The offset counts from one: 1 keeps the point that At returns, and 6 moves it five pixels to
  // the right, into the other half of an eight-pixel cell.
  POINT p = memotest::At(m, col, row);
  p.x += dx - 1;
  in.Cursor = m.ClientToScreen(p);
}

}  // namespace

// ---- The completion list's entry ----

TEST(QvMemoCodeHint, TheSelectedEntryGetsItsDescriptionAndKeysStillTypeText) {
  TPython python;
  auto f = NewMemoOnForm(L"", 900, 320);
  TQvMemo& m = *f.Memo;
  python.LoadInto(m);
  // The bar marks the caret and is not part of the text, so the "i" typed later makes "pri".
  Place(m, L"pr|");
  f.Form->Show();
  m.SetFocus();
  m.SetEnableCodeHint(true);
  m.SetProcessShortcuts(true);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_SPACE, ssCtrl, L' ');
  ASSERT_TRUE(m.GetFormAutoCompletion().GetVisible());
  TAutoCompletionListBox& list = m.GetFormAutoCompletion().List();
  // IndexOf gives -1 for a missing entry, which would mean no selection. The assertion below stops
  // the test in that case, before the timer is blamed for a missing hint.
  list.SetItemIndex(list.GetItems().IndexOf(L"print"));
  ASSERT_GE(list.GetItemIndex(), 0);
  const HWND focus = GetFocus();

  // The timer's handler is called directly, so the test neither waits nor depends on timing. It
  // takes the entry from the list's selection, as no name is passed.
  m.OnAutoCompletionHintTimer(nullptr);
  ASSERT_TRUE(HintShown(m));
  EXPECT_EQ(L"print", m.GetHelpInsightString());
  // A signature entry: the description heads it, the signature is cut into one parameter a line.
  EXPECT_EQ((TTexts{L"Prints the values", L"print(", L"  value,", L"  sep)"}), Lines(m));
  EXPECT_EQ(10, m.GetHintForm()->Active);
  EXPECT_FALSE(m.GetHintForm()->FTextHint);
  // Beside the list, never over it.
  const RECT popup = [&] {
    RECT r{};
    GetWindowRect(m.GetFormAutoCompletion().GetHandle(), &r);
    return r;
  }();
  // The hint's left edge touches the list's right edge and their tops are level, so the list stays
  // readable while its selected entry is described.
  EXPECT_EQ(popup.right, HintRect(m).left);
  EXPECT_EQ(popup.top, HintRect(m).top);
  EXPECT_EQ(focus, GetFocus()) << "the hint took the focus";

  // Typing while both windows are open must still reach the text. A hint that had taken the focus
  // would break this for a real user.
  kb.Type(m.GetHandle(), L"i");
  EXPECT_EQ(L"pri", m.GetMemoText());

  // Without a selected entry the timer hides the hint and keeps running.
  list.SetItemIndex(-1);
  m.OnAutoCompletionHintTimer(nullptr);
  EXPECT_FALSE(HintShown(m));
  m.HideFormAutoCompletion();
}

// The list is only put in place here and the entry's name is handed over directly, so names that
// the list does not offer can be tried. WordInText alone decides whether an entry without a
// description gets the line about the document.
TEST(QvMemoCodeHint, EntriesThatAreNotInTheListOrFromTheDocument) {
  TPython python;
  auto f = NewMemoOnForm(L"", 900, 320);
  TQvMemo& m = *f.Memo;
  python.LoadInto(m);
  Place(m, L"x = pr|");
  f.Form->Show();
  m.SetEnableCodeHint(true);
  m.GetFormAutoCompletion().PlaceInEditor(40, 40, 200, 100, true);
  struct TCase {
    const char* Name;
    const wchar_t* Entry;
    bool WordInText;
    bool Language;
    TTexts Expected;
    bool TextLayout;
  };
  // "printer" begins like the described "print" but is not taken for it. The entry for "g" is cut
  // at the broken bar and at the backslash-n pair into three lines: header at 0, description at 1,
  // code at 2.
  const TCase cases[] = {
      {"nothing in the list: the entry alone", L"zzz", false, false, {L"zzz"}, false},
      {"a word of the document", L"printer", true, false, {L"printer", L"Word found in document"}, true},
      {"in the user's language", L"printer", true, true, {L"printer", L"Im Dokument gefunden"}, true},
      {"a description entry with a code part", L"g", false, false, {L"g(x)", L"Adds one", L"return x + 1"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared for every case, so that the German answer of one case cannot reach the next.
    m.SetOnMemoReadLanguageValue(nullptr);
    if (c.Language)
      m.SetOnMemoReadLanguageValue([](TObject*, const std::wstring& Section, const std::wstring& Key,
                                      std::wstring& Value) {
        // Value is set for this one key only; for any other key it is left as the editor passed
        // it.
        if (Section == L"Misc" && Key == L"477") Value = L"Im Dokument gefunden";
      });
    m.ShowHelpInsightHint(c.Entry, false, c.WordInText, nullptr);
    EXPECT_TRUE(HintShown(m));
    EXPECT_EQ(c.Expected, Lines(m));
    EXPECT_EQ(c.TextLayout, m.GetHintForm()->FTextHint);
  }
  // The code part begins after the header and the description.
  EXPECT_EQ(2, m.GetHintForm()->FCodeStart);
  m.HideHint();
  m.HideFormAutoCompletion();
}

// ---- The word under the pointer ----

TEST(QvMemoCodeHint, TheWordUnderThePointerShowsItsSignaturesAboveOrBelowTheRow) {
  TPython python;
  auto f = NewMemoOnForm(L"", 600, 320);
  TQvMemo& m = *f.Memo;
  python.LoadInto(m);
  // Six line breaks put "x = f(1)" on row 6, which leaves room for a hint above it. Column 4 is
  // the "f".
  Place(m, L"|\n\n\n\n\n\nx = f(1)\ny = f(2)");
  f.Form->Show();
  m.SetEnableCodeHint(true);
  testsupport::TScriptedInput in;
  const RECT text = m.EditorRect(true, -1);
  for (bool below : {false, true}) {
    SCOPED_TRACE(below ? "below" : "above");
    m.SetShowCodeHintBelow(below);
    PointAt(m, in, 4, 6);
    // With an empty entry and no completion item the word is taken from the scripted pointer
    // position instead.
    m.ShowHelpInsightHint(L"", false, false, nullptr);
    ASSERT_TRUE(HintShown(m));
    EXPECT_EQ((TTexts{L"f", L"f(a, b)", L"f(c)"}), Lines(m));
    const RECT r = HintRect(m);
    // Over the name's first character.
    EXPECT_EQ(m.ClientToScreen(POINT{text.left + 4 * 8, 0}).x, r.left);
    // Cells are 8 pixels wide and 16 high, so row 6 starts 96 pixels below the top of the text.
    // The hint must begin after the row's last pixel, at 15, or end no lower than its first, so
    // that the row itself stays uncovered.
    const POINT rowTop = m.ClientToScreen(POINT{0, text.top + 6 * 16});
    if (below)
      EXPECT_GT(r.top, rowTop.y + 15);
    else
      EXPECT_LT(r.bottom, rowTop.y + 1);
  }
  // Near the top there is no room above the row: the hint goes below it.
  Place(m, L"x = f(1)");
  // The switch asks for a place above, so only the lack of room can put the hint below row 0.
  m.SetShowCodeHintBelow(false);
  PointAt(m, in, 4, 0);
  m.ShowHelpInsightHint(L"", false, false, nullptr);
  ASSERT_TRUE(HintShown(m));
  EXPECT_GT(HintRect(m).top, m.ClientToScreen(POINT{0, text.top + 15}).y);
  m.HideHint();
}

// Every case gets its own editor, so a hint left by one case cannot hide or fake the result of the
// next.
TEST(QvMemoCodeHint, NothingIsShownWhereThereIsNothingToDescribe) {
  TPython python;
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    int Col, Row;
    bool CodeHint, ImageHint;
  };
  // Each case takes away one thing a hint needs: the code hint switch, an entry for the word, or a
  // word under the pointer. "f" has entries, so the cases with it fail to show a hint for the
  // stated reason alone.
  const TCase cases[] = {
      {"both switches off", L"x = f(1)", 4, 0, false, false},
      {"the image switch alone gives no code hint", L"x = f(1)", 4, 0, false, true},
      {"a word without an entry", L"x = h(1)", 4, 0, true, false},
      {"a blank", L"x = f(1)", 1, 0, true, false},
      {"below the last row", L"x = f(1)", 4, 5, true, false},
      {"past the row's end", L"f", 6, 0, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm();
    TQvMemo& m = *f.Memo;
    python.LoadInto(m);
    Place(m, c.Text);
    f.Form->Show();
    m.SetEnableCodeHint(c.CodeHint);
    m.SetEnableImageHint(c.ImageHint);
    testsupport::TScriptedInput in;
    PointAt(m, in, c.Col, c.Row);
    m.ShowHelpInsightHint(L"", false, false, nullptr);
    EXPECT_FALSE(HintShown(m));
  }
}

// ---- CSS descriptions ----

namespace {

// The first property has all parts, the second only a description, so both the full and the short
// form are shown. "$(name)" in the syntax is replaced by the property's name.
const char kCssData[] =
    R"({"properties": [
  {"name": "display", "description": "How the box is shown.", "syntax": "$(name): block | inline",
   "values": [{"name": "block", "description": "A block box."}]},
  {"name": "color", "description": "The text colour."}
]})";

}  // namespace

// The same call serves properties and values: the word under the pointer is looked up, and for a
// value the property to its left tells which list of values applies.
TEST(QvMemoCodeHint, CssPropertiesAndValuesAreDescribedFromTheDataFile) {
  TSyntaxDir css(L"css.syx", L"css");
  css.Beside(L"css.json", kCssData);
  auto f = NewMemoOnForm(L"", 600, 320);
  TQvMemo& m = *f.Memo;
  css.LoadInto(m);
  Place(m, L"|\n\n\n\n\n\np { display: block; color: red }");
  f.Form->Show();
  m.SetEnableCodeHint(true);
  testsupport::TScriptedInput in;
  const RECT text = m.EditorRect(true, -1);
  struct TCase {
    const char* Name;
    int Col;
    TTexts Expected;
    int Start;
  };
  // In the last row "display" starts at column 4, "block" at 13 and "red" at 27. "color" lists no
  // values, so "red" gets the property's text, but the hint still stands over the value at 27. An
  // empty line parts a description from the syntax.
  const TCase cases[] = {
      {"a property: its description and syntax", 6, {L"display", L"How the box is shown.", L"", L"display: block | inline"}, 4},
      {"a value of the property left of it", 15, {L"block", L"A block box."}, 13},
      {"a value the data does not describe: the property", 29,
       {L"color", L"The text colour."}, 27},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PointAt(m, in, c.Col, 6);
    m.ShowHelpInsightHint(L"", false, false, nullptr);
    ASSERT_TRUE(HintShown(m));
    EXPECT_EQ(c.Expected, Lines(m));
    EXPECT_TRUE(m.GetHintForm()->FTextHint);
    EXPECT_EQ(m.ClientToScreen(POINT{text.left + c.Start * 8, 0}).x, HintRect(m).left);
  }
  m.HideHint();
}

// Reading the data must fail quietly: whatever the file holds, the editor shows no hint and goes
// on working.
TEST(QvMemoCodeHint, ADamagedOrMissingCssDataFileGivesNoHint) {
  const std::pair<const char*, const char*> files[] = {
      {"cut short", R"({"properties": [ {"name": "display", "descr)"},
      {"not JSON at all", "\xFF\xFE\x00\x01garbage"},
      {"members of the wrong type", R"({"properties": [ {"name": 5, "description": []}, 7, "x" ]})"},
      {"no properties", R"({"tags": []})"},
      {"no file", nullptr},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    TSyntaxDir css(L"css.syx", L"css");
    // A null pointer stands for no file at all, so the folder then holds only the syntax.
    if (bytes) css.Beside(L"css.json", bytes);
    auto f = NewMemoOnForm();
    TQvMemo& m = *f.Memo;
    css.LoadInto(m);
    Place(m, L"p { display: block }");
    f.Form->Show();
    m.SetEnableCodeHint(true);
    testsupport::TScriptedInput in;
    // Column 6 lies in "display" and 15 in "block", so both the lookup of a property and that of a
    // value meet the damaged data.
    for (int col : {6, 15}) {
      PointAt(m, in, col, 0);
      m.ShowHelpInsightHint(L"", false, false, nullptr);
      EXPECT_FALSE(HintShown(m));
    }
  }
}

// ---- A language server's entry ----

TEST(QvMemoCodeHint, ALanguageServerEntryShowsItsDetailOrIsResolvedFirst) {
  TPython python;
  auto f = NewMemoOnForm(L"", 900, 320);
  TQvMemo& m = *f.Memo;
  python.LoadInto(m);
  Place(m, L"x = a|");
  f.Form->Show();
  m.GetFormAutoCompletion().PlaceInEditor(40, 40, 200, 100, true);
  int resolved = 0;
  // The handler counts the request but fills nothing in, like a host whose answer comes later. The
  // item therefore stays unresolved after the call.
  m.SetOnMemoCompletionResolveLSP([&](TObject*, TQvCompletionItem& Item) {
    ++resolved;
    EXPECT_EQ(L"add", Item.label);
  });
  // The completion item travels inside the list entry's bitmap object; IsCompletionItem marks it
  // as a language server's entry.
  TQvBitmap entry;
  entry.IsCompletionItem = true;
  entry.Item.label = L"add";

  // Neither switch: nothing, not even a request to resolve.
  m.ShowHelpInsightHint(L"add", false, false, &entry);
  EXPECT_FALSE(HintShown(m));
  EXPECT_EQ(0, resolved);

  m.SetEnableCodeHint(true);
  // An unresolved item makes the editor ask the host once, and the hint is shown all the same,
  // headed by the label.
  m.ShowHelpInsightHint(L"add", false, false, &entry);
  EXPECT_EQ(1, resolved);
  ASSERT_TRUE(HintShown(m));
  EXPECT_EQ(L"add", Lines(m).at(0));

  // The host's answer: the detail's backslash-n pairs part lines, two in a row an empty one.
  entry.Item.resolved = true;
  entry.Item.detail = L"int add(a, b)\\n\\nfrom math";
  entry.Item.documentationMarkup.value = L"Adds.";
  // The item is now marked as resolved, so the count must stay at 1: the hint uses what the item
  // holds and does not ask again.
  m.ShowHelpInsightHint(L"add", false, false, &entry);
  EXPECT_EQ(1, resolved);
  // The label comes first, then the detail cut into "int add(a, b)", an empty line and "from
  // math". Another empty line sets off the documentation.
  EXPECT_EQ((TTexts{L"add", L"int add(a, b)", L"", L"from math", L"", L"Adds."}), Lines(m));
  EXPECT_TRUE(m.GetHintForm()->FTextHint);
  m.HideHint();
  m.HideFormAutoCompletion();
}

// ---- The pointer queries, the tool-tip request and the line panel ----

TEST(QvMemoCodeHint, WhatLiesUnderThePointer) {
  auto f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  Place(m, L"ab cd\nx");
  f.Form->Show();
  testsupport::TScriptedInput in;
  struct TCase {
    const char* Name;
    int Col, Row, Dx;  // Dx: pixels into the cell
    bool Word;
    POINT Caret;  // x -1: not asked (a column past a row's end)
  };
  // In "ab cd" the pointer in the right half of the "c" at column 3 puts the caret after it, at 4,
  // while the word query still looks at the cell itself. Below the last row the caret falls back
  // to the start of the text.
  const TCase cases[] = {
      {"the right half of a letter", 3, 0, 6, true, {4, 0}},
      {"the right half of the last letter", 4, 0, 6, true, {5, 0}},
      {"the right half of a blank", 2, 0, 6, false, {3, 0}},
      {"past the row's end", 7, 0, 6, false, {-1, 0}},
      {"a short row", 1, 1, 6, false, {-1, 1}},
      {"below the last row", 1, 5, 6, true, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PointAt(m, in, c.Col, c.Row, c.Dx);
    // The word query is not checked for the row below the text; that case is only about the caret.
    if (c.Row < 2) {
      EXPECT_EQ(c.Word, m.IsWordAtMouseCursor());
    }
    // Starting from -1 shows a query that leaves the point unset, since every case expects a row
    // of at least 0.
    POINT p{-1, -1};
    m.GetCaretXYAtCursor(p);
    if (c.Caret.x >= 0) {
      EXPECT_EQ(c.Caret.x, p.x);
    }
    EXPECT_EQ(c.Caret.y, p.y);
  }
  // Left of the text the pointer is over no word.
  in.Cursor = m.ClientToScreen(POINT{m.EditorRect(true, -1).left - 20, 4});
  // The point lies 20 pixels left of the text rectangle, where no column can be hit even though
  // row 0 has a word beside it.
  EXPECT_FALSE(m.IsWordAtMouseCursor());
}

// CMHintShow returns 0 when the tool-tip may appear and 1 when it must not. The text comes from
// the host's event; without a handler nothing is shown.
TEST(QvMemoCodeHint, TheToolTipAsksTheHostOnly) {
  auto f = NewMemoOnForm();
  TQvMemo& m = *f.Memo;
  Place(m, L"alpha beta");
  f.Form->Show();
  const POINT onBeta = memotest::At(m, 7, 0);
  // A text left from before shows that a refusal also empties the hint.
  std::wstring hint = L"old";
  EXPECT_EQ(1, m.CMHintShow(onBeta, hint)) << "no events: no tool-tip";
  EXPECT_EQ(L"", hint);
  // The position is remembered even though no tool-tip came of it.
  EXPECT_EQ(7, m.GetLastHintPos().x);

  std::wstring asked;
  bool allow = true;
  // The hint arrives already filled with the word, which is why "about " put in front gives "about
  // beta". Column 7 lies inside "beta", which starts at 6; the handler gets the pointer's column,
  // not the word's start.
  m.SetOnHintForWord([&](TObject*, int x, int Y, const std::wstring& Word, std::wstring& AHint, bool& Show) {
    asked = Word + L"@" + std::to_wstring(x) + L"," + std::to_wstring(Y);
    AHint = L"about " + AHint;
    Show = allow;
  });
  EXPECT_EQ(0, m.CMHintShow(onBeta, hint));
  EXPECT_EQ(L"beta@7,0", asked);
  EXPECT_EQ(L"about beta", hint);
  allow = false;
  // The handler has written its text again, but its refusal wins: the text is dropped and 1 is
  // returned.
  EXPECT_EQ(1, m.CMHintShow(onBeta, hint));
  EXPECT_EQ(L"", hint);
}

TEST(QvMemoCodeHint, TheLinePanelNamesTheTopLine) {
  struct TCase {
    const char* Name;
    bool Event;
    const wchar_t* Language;
    const wchar_t* Expected;
  };
  const TCase cases[] = {
      {"no language texts", false, L"", L"Line: 3"},
      {"the language's text and a blank", true, L"Zeile", L"Zeile 3"},
      {"a language without the text", true, L"", L"Line: 3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n23\r\n24\r\n25", 400, 160);
    TQvMemo& m = *f.Memo;
    f.Form->Show();
    if (c.Event)
      m.SetOnMemoReadLanguageValue([&](TObject*, const std::wstring& Section, const std::wstring& Key,
                                      std::wstring& Value) {
        if (Section == L"Macro" && Key == L"018") Value = c.Language;
      });
    m.SetTopLine(2);
    m.ShowLinePanel();
    ASSERT_NE(nullptr, m.GetLinePanel());
    EXPECT_TRUE(m.GetLinePanel()->GetVisible());
    EXPECT_EQ(c.Expected, m.GetLinePanel()->GetCaption());
    // At the top right, inside the editor.
    EXPECT_LT(m.GetLinePanel()->GetLeft(), m.ClientSize().cx);
    // Together with the check before it this puts the left edge in the right half of the client
    // area, without fixing the panel's width.
    EXPECT_GT(m.GetLinePanel()->GetLeft(), m.ClientSize().cx / 2);
  }
}

// ---- HTML descriptions ----

TEST(QvMemoCodeHint, HtmlTagsAndAttributesAreDescribedFromTheDataFile) {
  TSyntaxDir html(L"html.syx", L"Html");
  html.Beside(L"HtmlMulti.ini", testsupport::ReadBytes(spans::SyntaxFolder() + L"HtmlMulti.ini"));
  html.Beside(L"html.ini", "[Hints]\r\n1=x(y)\r\n");
  // A description may be an object with a value, as for the tag, or a plain string, as for the
  // attributes. Both forms must end up as the same kind of line.
  html.Beside(L"html.Json",
              R"({"tags": [{"name": "a", "description": {"kind": "markdown", "value": "A link."},
                 "attributes": [{"name": "href", "description": "Where it goes."}]}],
                  "globalAttributes": [{"name": "title", "description": "Advice."}]})");
  auto f = NewMemoOnForm(L"", 600, 320);
  TQvMemo& m = *f.Memo;
  // Set before the syntax is loaded, so that loading already sees the mode.
  m.SetHtmlMultiSyntax(true);
  html.LoadInto(m);
  Place(m, L"|\n\n\n\n\n\n<a href=\"x\" title=\"t\">link</a>");
  spans::Settle(m);
  f.Form->Show();
  m.SetEnableCodeHint(true);
  testsupport::TScriptedInput in;
  struct TCase {
    const char* Name;
    int Col;
    TTexts Expected;
  };
  // Column 1 is the tag's name, 4 lies in "href" and 13 in "title". The tag's own list has no
  // "title", so its text has to come from the global attributes. Only a tag is shown with its
  // angle brackets.
  const TCase cases[] = {
      {"the tag", 1, {L"<a>", L"A link."}},
      {"an attribute of the tag", 4, {L"href", L"Where it goes."}},
      {"a global attribute", 13, {L"title", L"Advice."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PointAt(m, in, c.Col, 6);
    m.ShowHelpInsightHint(L"", false, false, nullptr);
    ASSERT_TRUE(HintShown(m));
    EXPECT_EQ(c.Expected, Lines(m));
  }
  // Outside a tag there is nothing to describe.
  m.HideHint();
  // Column 24 is the "n" of "link", plain text between the tags. The hint of the last case was
  // hidden first, so a visible one here could only be new.
  PointAt(m, in, 24, 6);
  m.ShowHelpInsightHint(L"", false, false, nullptr);
  EXPECT_FALSE(HintShown(m));
}
