// The parameter hint on a shown editor: typing "(" shows the signature with the current
// parameter bold, the hint follows the caret through the arguments and goes when the caret
// leaves the call, it never takes the focus (keys go on to the text), and the host's, the
// command's and a language server's ways in. A C syntax whose companion file holds a few
// [Hints] lines is written for each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvMemoCompletionKeys.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "memo/syntax/QvSyntax.h"

using completiontest::Document;
using completiontest::PressKeys;
using completiontest::SetDocument;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

const wchar_t kHints[] =
    L"[Hints]\r\n"
    L"printf=int printf(const char *format, ...)\u00A6Writes formatted output\r\n"
    L"max=max(a, b)\r\n"
    L"max3=max(a, b, c)\r\n"
    L"open=open(path, mode)\r\n";

// The shipped C syntax beside a companion file of our own.
struct TCSyntax {
  TCSyntax() {
    testsupport::WriteBytes(Dir.File(L"Cpp.syx"), testsupport::ReadBytes(spans::SyntaxFolder() + L"Cpp.syx"));
    testsupport::WriteBytes(Dir.File(L"Cpp.ini"), "\xFF\xFE" + testsupport::Utf16LE(kHints));
  }
  testsupport::TempDir Dir;
};

// A shown C editor holding Marked ("|" at the caret) with the focus and parameter hints on.
memotest::TMemoOnForm ShownC(const TCSyntax& Syntax, const std::wstring& Marked) {
  memotest::TMemoOnForm f = NewMemoOnForm();
  TQvSyntax loader;
  loader.LoadStyleFromFile(f.Memo, Syntax.Dir.File(L"Cpp.syx"), L"Cpp", 1, L"");
  TQvMemo& m = *f.Memo;
  m.SetEnableParamHint(true);
  m.SetProcessShortcuts(true);
  SetDocument(m, Marked);
  f.Form->Show();
  m.SetFocus();
  return f;
}

bool HintShown(TQvCustomMemo& m) { return m.GetHintForm()->GetVisible(); }

// The hint's first line as "part1[part2]part3" (the bold part in brackets) or the three parts
// plain when nothing is bold.
std::wstring Shown(TQvCustomMemo& m) {
  const TQvHintWindow& w = *m.GetHintForm();
  switch (w.Active) {
    case 1: return L"[" + w.part1 + L"]" + w.part2 + w.part3;
    case 2: return w.part1 + L"[" + w.part2 + L"]" + w.part3;
    default: return w.part1 + w.part2 + w.part3;
  }
}

std::string Narrow(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

}  // namespace

TEST(QvMemoParamHint, TypingAndMovingThroughACallKeepsTheCurrentParameterBold) {
  TCSyntax c;
  struct TCase {
    const wchar_t* start;  // the document before the keys
    const wchar_t* keys;
    const wchar_t* text;   // the document after them
    const wchar_t* hint;   // the first line shown; empty: no hint
  };
  const TCase cases[] = {
      {L"|", L"printf(", L"printf(|", L"[const char *format,] ..."},
      {L"|", L"printf(x, ", L"printf(x, |", L"const char *format,[ ...]"},
      {L"|", L"max(1, 2, ", L"max(1, 2, |", L"a, b,[ c]"},            // the signature with most parameters
      {L"|", L"max(1, 2, 3, ", L"max(1, 2, 3, |", L"a, b, c"},         // one argument too many: nothing bold
      {L"|", L"max(v[1, 2], ", L"max(v[1, 2], |", L"a,[ b,] c"},       // commas in brackets separate nothing
      {L"max(a, |b[1, 2, 3])", L"{Right}", L"max(a, b|[1, 2, 3])", L""},  // a caret move alone asks nothing
      {L"|", L"unknown(", L"unknown(|", L""},
      {L"|", L"open(p)", L"open(p)|", L""},                            // the list closed
      {L"|", L"open(p, m{Left}{Left}{Left}", L"open(p|, m", L"[path,] mode"},  // the hint follows the caret
      {L"|", L"open(p, m{Home}", L"|open(p, m", L""},                  // out of the call
      {L"|", L"open({Back}", L"open|", L""},
      {L"|", L"open(p{Esc}", L"open(p|", L""},
      {L"|", L"open(p{Enter}", L"open(p\n|", L""},
      {L"|", L"open(p{Esc}, ", L"open(p, |", L""},                     // put away, it stays away
      {L"|", L"open(p{Esc}, m)(", L"open(p, m)(|", L""},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(Narrow(std::wstring(k.start) + L" + " + k.keys));
    auto f = ShownC(c, k.start);
    TQvMemo& m = *f.Memo;
    ASSERT_EQ(m.GetHandle(), GetFocus());
    TFakeKeyboard kb;
    PressKeys(kb, m.GetHandle(), k.keys);
    EXPECT_EQ(std::wstring(k.text), Document(m));
    EXPECT_EQ(std::wstring(k.hint).empty() ? false : true, HintShown(m));
    if (*k.hint) EXPECT_EQ(std::wstring(k.hint), Shown(m));
    // Whatever the hint did, the keys went on to the text.
    EXPECT_EQ(m.GetHandle(), GetFocus());
  }
}

TEST(QvMemoParamHint, TheCaretShiftFromBracketsRightOfItDoesNotMoveTheBoldParameter) {
  // The bracket contents right of the caret must not shift it left: the second argument is the
  // one being typed, whatever follows.
  TCSyntax c;
  auto f = ShownC(c, L"max(a, |b[1, 2, 3, 4, 5])");
  TQvMemo& m = *f.Memo;
  m.PresentParameterHint();
  ASSERT_TRUE(HintShown(m));
  EXPECT_EQ(L"a,[ b,] c", Shown(m));
  EXPECT_EQ(3, m.GetHintLeft());  // the column of "("
}

TEST(QvMemoParamHint, TheHintNeverTakesTheFocusAndPassesKeysOnToTheText) {
  TCSyntax c;
  auto f = ShownC(c, L"|");
  TQvMemo& m = *f.Memo;
  const HWND active = GetActiveWindow();
  TFakeKeyboard kb;
  PressKeys(kb, m.GetHandle(), L"open(");
  TQvHintWindow& hint = *m.GetHintForm();
  ASSERT_TRUE(hint.GetVisible());
  EXPECT_EQ(m.GetHandle(), GetFocus());
  EXPECT_EQ(active, GetActiveWindow());
  const HWND wnd = hint.GetHandle();
  EXPECT_NE(0, GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_EQ(MA_NOACTIVATE, SendMessageW(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(active),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  // Keys that reach the hint anyway go to the editor, and the hint follows them.
  PressKeys(kb, wnd, L"p, ");
  EXPECT_EQ(L"open(p, |", Document(m));
  EXPECT_EQ(L"path,[ mode]", Shown(m));
  // A click on the hint hands the focus back to the editor.
  SetFocus(nullptr);
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(m.GetHandle(), GetFocus());
  // A click in the text puts the hint away.
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
  EXPECT_FALSE(hint.GetVisible());
  EXPECT_FALSE(m.GetAllowAutoHint());
}

TEST(QvMemoParamHint, TheHintStandsAtTheOpeningBracketAboveOrBelowTheRow) {
  TCSyntax c;
  for (const bool below : {false, true}) {
    SCOPED_TRACE(below);
    auto f = ShownC(c, L"x\n\n  y = max(1, |");
    f.Form->SetBounds(100, 200, 450, 370);  // room above the editor for the hint
    TQvMemo& m = *f.Memo;
    m.SetShowParamHintBelow(below);
    m.PresentParameterHint();
    TQvHintWindow& hint = *m.GetHintForm();
    ASSERT_TRUE(hint.GetVisible());
    RECT r;
    GetWindowRect(hint.GetHandle(), &r);
    POINT origin{0, 0};
    ClientToScreen(m.GetHandle(), &origin);
    // The "(" is column 9 of row 2; cells are 8 x 16 pixels.
    EXPECT_EQ(9 * 8 + m.GetGutter().GetWidth(), r.left - origin.x);
    if (below)
      EXPECT_EQ(3 * 16, r.top - origin.y);
    else
      EXPECT_EQ(2 * 16, r.bottom - origin.y);
    // Two signatures: two lines, each at least a cell and 4 pixels high.
    EXPECT_GE(r.bottom - r.top, 2 * (16 + 4) + 1);
    EXPECT_GT(r.right - r.left, hint.TextWidth(L"a, b, c") + 10 - 1);
  }
}

TEST(QvMemoParamHint, SwitchesStyleAndHostDecideWhetherAHintShows) {
  TCSyntax c;
  struct TCase {
    const char* what;
    std::function<void(TQvMemo&)> setUp;
    bool shown;
  };
  const TCase cases[] = {
      {"as set up", [](TQvMemo&) {}, true},
      {"hints off", [](TQvMemo& m) { m.SetEnableParamHint(false); }, false},
      {"an HTML style", [](TQvMemo& m) { m.GetSyntaxStyles()->SetSyntaxName(L"Html"); }, false},
      {"a style without a name", [](TQvMemo& m) { m.GetSyntaxStyles()->SetSyntaxName(L""); }, false},
      {"a host that shows signatures itself",
       [](TQvMemo& m) { m.SetOnLSPSignatureHint([](TObject*, bool& bSent) { bSent = true; }); }, false},
      {"a host that leaves it to the editor",
       [](TQvMemo& m) { m.SetOnLSPSignatureHint([](TObject*, bool&) {}); }, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    auto f = ShownC(c, L"|");
    TQvMemo& m = *f.Memo;
    k.setUp(m);
    TFakeKeyboard kb;
    PressKeys(kb, m.GetHandle(), L"max(");
    EXPECT_EQ(k.shown, HintShown(m));
  }
}

TEST(QvMemoParamHint, CtrlShiftSpaceAsksForTheHintAndTypesNothing) {
  TCSyntax c;
  struct TCase {
    const char* what;
    std::function<void(TQvMemo&)> setUp;
    bool shown;
  };
  const TCase cases[] = {
      {"automatic", [](TQvMemo&) {}, true},
      {"manual", [](TQvMemo& m) { m.SetAutoHintParameters(hpManual); }, true},
      {"none", [](TQvMemo& m) { m.SetAutoHintParameters(hpNone); }, false},
      {"read-only", [](TQvMemo& m) { m.SetReadOnly(true); }, false},
      {"diff mode", [](TQvMemo& m) { m.SetTextDiffMode(true); }, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    auto f = ShownC(c, L"open(a, |b)");
    TQvMemo& m = *f.Memo;
    k.setUp(m);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), VK_SPACE, ssCtrl | ssShift, L' ');
    EXPECT_EQ(L"open(a, |b)", Document(m));
    EXPECT_EQ(k.shown, HintShown(m));
    if (k.shown) EXPECT_EQ(L"path,[ mode]", Shown(m));
  }
}

TEST(QvMemoParamHint, TheCommandShowsWhatTheHostNamesForTheCall) {
  TCSyntax c;
  auto f = ShownC(c, L"list.Add(x, |");
  TQvMemo& m = *f.Memo;
  m.SetCaseSensitive(true);
  std::wstring object, method;
  int start = -1, stop = -1;
  m.SetOnShowParameterHint([&](TObject*, const std::wstring& sObject, const std::wstring& sMethod,
                               std::wstring& sParams, const std::wstring&, int nStart, int nStop) {
    object = sObject;
    method = sMethod;
    start = nStart;
    stop = nStop;
    sParams = L" Add(Item)\u00A6Add(Item, Index) ";
  });
  m.acnShowParameterHint();
  EXPECT_EQ(L"list.", object);
  EXPECT_EQ(L"Add", method);
  EXPECT_EQ(0, start);
  EXPECT_EQ(0, stop);
  ASSERT_TRUE(HintShown(m));
  EXPECT_EQ(L"Item,[ Index]", Shown(m));
  EXPECT_EQ(2, m.GetHintForm()->list.GetCount());
  // The host's string serves the hint once: a hint that finds nothing forgets it.
  TFakeKeyboard kb;
  PressKeys(kb, m.GetHandle(), L"{Home}");
  EXPECT_FALSE(HintShown(m));
  EXPECT_EQ(L"", m.GetHintString());
  // Without a host the command shows nothing.
  m.SetOnShowParameterHint(nullptr);
  PressKeys(kb, m.GetHandle(), L"{End}");
  m.acnShowParameterHint();
  EXPECT_FALSE(HintShown(m));
}

TEST(QvMemoParamHint, ALanguageServersSignaturesReplaceTheHintList) {
  TCSyntax c;
  auto f = ShownC(c, L"os.path.join(a, |");
  TQvMemo& m = *f.Memo;
  TStringList server;
  server.Add(L"join(a, b=1, *p)");
  m.ShowSignatureHelp(server);
  ASSERT_TRUE(HintShown(m));
  EXPECT_EQ(L"a,[ b=1,] *p", Shown(m));
  // The list stays the server's: the C hints are gone until the style reads them again.
  EXPECT_EQ(1, m.GetSyntaxStyles()->GetHintParameter().GetParameters().GetCount());
}
