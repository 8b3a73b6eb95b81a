// Seeded random editing through the window procedure, as a user drives the editor: typed text
// (keys, WM_CHAR and WM_UNICHAR, surrogate pairs and combining marks among it), editing and
// movement keys, Alt+Shift column selections, clicks and Ctrl+clicks that add cursors, EM_SETSEL,
// the clipboard, block, line and sort commands, mode switches (column mode, overwrite, word wrap)
// and bursts of undo and redo, with closing of braces, smart tab, backspace and paste switched
// on, and the caret free to stand past a row's end on two seeds of three. After every step: no
// exception escaped a window procedure and no undo error was reported; one undo gives back
// exactly the text before the step and one redo the text after it; the caret, the selection and
// every extra cursor lie inside the text, and the caret never stands between the halves of a
// surrogate pair. Now and then everything is undone, which must give the walk's first text, and
// redone, which must give the text before. A failure names the seed and lists the steps, so the
// case can be replayed by hand.
//
// The suite runs a short walk. By hand: FENWIX_RANDOM_STEPS=<steps per walk>,
// FENWIX_RANDOM_SEEDS=<number of seeds>, FENWIX_RANDOM_FIRST_SEED=<first seed> run it long or
// replay one seed (a long run needs FENWIX_TEST_LIMIT=<seconds> above the test time limit);
// FENWIX_RANDOM_TRACE=1 prints the text, caret and selection after every step.
// A crash (access violation) prints the seed and the steps before the process ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoRandomText.h"
#include "QvMemoTestPeer.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

using memotest::At;
using memotest::Lp;
using memotest::Narrow;
using memotest::NewMemoOnForm;
using memotest::Text;
using memotest::TFakeKeyboard;

namespace {

// The steps of the running walk, printed when the process dies of an access violation.
std::vector<std::string>* gSteps = nullptr;
uint32_t gSeed = 0;

LONG CALLBACK ReportCrash(EXCEPTION_POINTERS* e) {
  const DWORD code = e->ExceptionRecord->ExceptionCode;
  if (gSteps && (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_STACK_OVERFLOW ||
                 code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_ARRAY_BOUNDS_EXCEEDED)) {
    std::fprintf(stderr, "\nfatal exception 0x%08lX in the walk of seed %u after these steps:\n",
                 static_cast<unsigned long>(code), gSeed);
    for (size_t i = 0; i < gSteps->size(); ++i) std::fprintf(stderr, "  %zu: %s\n", i, (*gSteps)[i].c_str());
    std::fflush(stderr);
    gSteps = nullptr;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Catches what reaches the application's error report (an exception that escaped a window
// procedure) and every question shown (an undo error), for the time of one walk.
class TReports {
 public:
  TReports() {
    FOldException = Application->GetOnException();
    Application->SetOnException([this](TObject*, const std::exception& e) {
      Messages.push_back("exception escaped: " + UTF8Encode(ExceptionMessage(e)));
    });
    FOldAnswerer = SetPromptAnswerer([this](const TPromptRequest& r) {
      Messages.push_back("question shown: " + UTF8Encode(r.Text));
      return mrOk;
    });
    FHandler = AddVectoredExceptionHandler(1, ReportCrash);
  }
  ~TReports() {
    RemoveVectoredExceptionHandler(FHandler);
    Application->SetOnException(FOldException);
    SetPromptAnswerer(FOldAnswerer);
  }
  TReports(const TReports&) = delete;
  TReports& operator=(const TReports&) = delete;

  std::vector<std::string> Messages;

 private:
  TExceptionEvent FOldException;
  TPromptAnswerer FOldAnswerer;
  void* FHandler = nullptr;
};

const std::wstring kMixedText =
    L"int main() {\r\n  return 0; // ß\r\n}\r\n\r\n\t\tdeep\tTabs  \r\nÄrger über Öl\r\n\r\n"
    L"x = [1, 2, 3];\r\nlast row";

// The walk's own text: the one above with combining marks and pairs of surrogates, and numbers
// for the numeric sorts.
const std::wstring kWalkText = kMixedText + L"\r\ncafe\u0301 \U0001F600\U0001F600 na\u0308i\u0308ve\r\n10 apples\r\n9 \U0001F34E";

// Rows whose breaks are CR LF, LF and CR in turn, with a pair of surrogates among them.
const std::string kMixedBreakFile =
    "alpha beta\r\n\tgamma\ndelta  epsilon\r\rzeta eta\r\n  theta \xF0\x9F\x98\x80 iota\nkappa\r\n\r\nlambda";

// The walk's own file: the one above with combining marks after a lone CR and a pair before a
// lone LF.
const std::string kWalkBreakFile =
    kMixedBreakFile + "\rmu e\xCC\x81\xCC\x81 nu\r\n\xF0\x9F\x98\x80xi\n-2.5 omicron";


class TWalk {
 public:
  TWalk(TQvMemo& m, uint32_t seed) : M(m), FRng(seed) {}

  TQvMemo& M;
  std::vector<std::string> Steps;
  std::vector<std::string> Failures;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }
  HWND Wnd() { return M.GetHandle(); }

  std::wstring Piece(bool bBreaks) {
    static const std::wstring kChars = L"ab7 /ßx{}(\"'Z.y)[]";
    const int chars = static_cast<int>(kChars.size());
    std::wstring s;
    const int n = 1 + Pick(6);
    for (int i = 0; i < n; ++i) {
      const int k = Pick(chars + 6);
      if (k < chars) s += kChars[static_cast<size_t>(k)];
      else if (k == chars) s += L'\t';
      else if (k == chars + 1 && bBreaks) s += L"\r\n";
      else if (k == chars + 2 && bBreaks) s += Pick(2) ? L"\n" : L"\r";
      else if (k == chars + 3) s += std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)};
      else if (k == chars + 4) s += L"e\u0301";
      else s += L"  ";
    }
    return s;
  }

  // A point on the text as shown, within the rows in view and a little past their ends.
  void RandomCell(int& col, int& row) {
    const int top = M.GetTopLine();
    row = top + Pick(std::max(1, std::min(M.GetLines()->GetCount() - top, 12)));
    col = M.GetLeftCol() + Pick(30);
  }

  void Log(const std::string& s) { Steps.push_back(s); }

  // Runs after each key of a step of several keys: every key is a step of its own.
  std::function<void()> AfterKey;

  // Text typed key by key, each key its own step: as key presses, as bare WM_CHAR or as
  // WM_UNICHAR, as an input method or another program sends characters.
  void Type(const std::wstring& p) {
    for (size_t i = 0; i < p.size() && Failures.empty(); ++i) {
      std::wstring one(1, p[i]);
      if (IS_HIGH_SURROGATE(p[i]) && i + 1 < p.size()) one += p[++i];
      const int how = Pick(4);
      if (one.size() == 2 && how == 0) {
        // A character outside the basic plane as one code point.
        Log("WM_UNICHAR \"" + Narrow(one) + "\"");
        const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(one[0]) - 0xD800u) << 10) + (one[1] - 0xDC00u);
        SendMessageW(Wnd(), WM_UNICHAR, cp, 1);
      } else if (one.size() == 2) {
        // ... or as its two halves, without a key; each half is typed as a character of its own.
        Log("type \"" + Narrow(one) + "\"");
        SendMessageW(Wnd(), WM_CHAR, one[0], 1);
        if (AfterKey) AfterKey();
        if (!Failures.empty()) return;
        Log("second half");
        SendMessageW(Wnd(), WM_CHAR, one[1], 1);
      } else if (how == 0 && one[0] >= L' ') {
        Log("WM_UNICHAR \"" + Narrow(one) + "\"");
        SendMessageW(Wnd(), WM_UNICHAR, one[0], 1);
      } else if (how == 1 && one[0] >= L' ') {
        Log("WM_CHAR \"" + Narrow(one) + "\"");
        SendMessageW(Wnd(), WM_CHAR, one[0], 1);
      } else {
        Log("type \"" + Narrow(one) + "\"");
        FKb.Type(Wnd(), one);
      }
      if (i + 1 < p.size() && AfterKey) AfterKey();
    }
  }

  // The offset of a random place of the text as EM_SETSEL counts it (each break as the store
  // counts it), never between the halves of a pair; now and then -1, "the end".
  int RandomOffset() {
    if (Pick(5) == 0) return -1;
    TQvMemoStrings& lines = *M.GetLines();
    const int y = Pick(lines.GetCount());
    const std::wstring row = lines.Get(y);
    int x = Pick(static_cast<int>(row.size()) + 1);
    if (x > 0 && x < static_cast<int>(row.size()) && IS_LOW_SURROGATE(row[static_cast<size_t>(x)])) --x;
    int64_t pos = 0;
    lines.GetCharPosFromXY(x, y, pos, lines.GetRealLineBreakLength());
    return static_cast<int>(pos);
  }

  void SetSel() {
    const int a = Pick(6) == 0 ? 0 : RandomOffset();
    const int b = RandomOffset();
    Log("EM_SETSEL " + std::to_string(a) + ", " + std::to_string(b));
    SendMessageW(Wnd(), EM_SETSEL, static_cast<WPARAM>(a), static_cast<LPARAM>(b));
  }

  void Key(WORD vk, TShiftState shift, wchar_t ch, const char* name) {
    Log(name);
    FKb.Press(Wnd(), vk, shift, ch);
  }

  void Command(const std::string& name, const std::function<void()>& f) {
    Log(name);
    try {
      f();
    } catch (const std::exception& e) {
      Failures.push_back("command " + name + " raised: " + UTF8Encode(ExceptionMessage(e)));
    } catch (...) {
      Failures.push_back("command " + name + " raised an unknown exception");
    }
  }

  void Click(TShiftState shift, const char* what) {
    int col = 0, row = 0;
    RandomCell(col, row);
    Log(std::string(what) + " at column " + std::to_string(col) + " row " + std::to_string(row));
    const POINT p = At(M, col, row);
    FKb.Hold(shift);
    const WPARAM mk = ((shift & ssCtrl) ? MK_CONTROL : 0) | ((shift & ssShift) ? MK_SHIFT : 0);
    SendMessageW(Wnd(), WM_LBUTTONDOWN, MK_LBUTTON | mk, Lp(p));
    SendMessageW(Wnd(), WM_LBUTTONUP, mk, Lp(p));
    FKb.Hold(0);
  }

  void Undo(bool bRedo) {
    switch (Pick(4)) {
      case 0: Key(VK_BACK, bRedo ? (ssAlt | ssShift) : ssAlt, 0, bRedo ? "Alt+Shift+Backspace" : "Alt+Backspace"); break;
      case 1:
        if (bRedo)
          Key('Y', ssCtrl, wchar_t(25), "Ctrl+Y");
        else
          Key('Z', ssCtrl, wchar_t(26), "Ctrl+Z");
        break;
      case 2:
        if (!bRedo) {
          Log("edit menu's undo");
          SendMessageW(Wnd(), WM_COMMAND, 772, 0);
          break;
        }
        [[fallthrough]];
      default: Command(bRedo ? "Redo" : "Undo", [&] { bRedo ? M.Redo() : M.Undo(); }); break;
    }
  }

  // One random step (anything but undo and redo).
  void Edit() {
    switch (Pick(24)) {
      case 0:
      case 1:
      case 2: {
        Type(Piece(false));
        break;
      }
      case 3: Key(VK_RETURN, 0, L'\r', "Enter"); break;
      case 4: Pick(3) ? Key(VK_BACK, 0, L'\b', "Backspace") : Key(VK_BACK, ssCtrl, 127, "Ctrl+Backspace"); break;
      case 5: Pick(3) ? Key(VK_DELETE, 0, 0, "Delete") : Key(VK_DELETE, ssCtrl, 0, "Ctrl+Delete"); break;
      case 6:
      case 7: {
        static const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
        static const char* names[] = {"Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn"};
        const int k = Pick(8);
        const TShiftState shift = Pick(2) ? ssShift : 0;
        const TShiftState ctrl = Pick(4) == 0 ? ssCtrl : 0;
        Key(keys[k], shift | ctrl, 0,
            ((ctrl ? std::string("Ctrl+") : std::string()) + (shift ? "Shift+" : "") + names[k]).c_str());
        break;
      }
      case 8: {
        static const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        static const char* names[] = {"Alt+Shift+Left", "Alt+Shift+Right", "Alt+Shift+Up", "Alt+Shift+Down"};
        const int k = Pick(4);
        Key(keys[k], ssAlt | ssShift, 0, names[k]);
        break;
      }
      case 9: Click(0, "click"); break;
      case 10: Pick(2) ? Click(ssCtrl, "Ctrl+click") : Click(ssShift, "Shift+click"); break;
      case 11: Pick(3) ? Key(VK_TAB, 0, L'\t', "Tab") : Key(VK_TAB, ssShift, 0, "Shift+Tab"); break;
      case 12: Pick(2) ? Key('L', ssCtrl, wchar_t(12), "Ctrl+L") : Key('L', ssCtrl | ssShift, wchar_t(12), "Ctrl+Shift+L"); break;
      case 13: {
        const std::wstring p = Piece(true);
        Clipboard().SetAsText(p);
        Log("clipboard \"" + Narrow(p) + "\"");
        switch (Pick(3)) {
          case 0: Key('V', ssCtrl, wchar_t(22), "Ctrl+V"); break;
          case 1: Key(VK_INSERT, ssShift, 0, "Shift+Insert"); break;
          default:
            Log("WM_PASTE");
            SendMessageW(Wnd(), WM_PASTE, 0, 0);
            break;
        }
        break;
      }
      case 14: Pick(2) ? Key('X', ssCtrl, wchar_t(24), "Ctrl+X") : Key('A', ssCtrl, wchar_t(1), "Ctrl+A"); break;
      case 15:
      case 16: BlockCommand(); break;
      case 17: LineCommand(); break;
      case 18: Pick(2) ? Key(VK_ESCAPE, 0, 27, "Esc") : SetSel(); break;
      case 19: {
        const int k = Pick(4);
        if (k == 0) {
          Key(VK_INSERT, 0, 0, "Insert");
        } else if (k == 1) {
          // As the Alt drag does: blocks live on unwrapped rows.
          const bool v = !M.GetColumnMode();
          Command(v ? "word wrap off, column mode on" : "column mode off", [&] {
            if (v) M.SetWordWrap(false);
            M.SetColumnMode(v);
          });
        } else if (k == 2) {
          const bool v = !M.GetWordWrap();
          Command(v ? "word wrap on" : "word wrap off", [&] { M.SetWordWrap(v); });
        } else {
          Key(VK_INSERT, 0, 0, "Insert");
        }
        break;
      }
      case 20: {
        Key(VK_DOWN, ssAlt | ssShift, 0, "Alt+Shift+Down");
        if (AfterKey) AfterKey();
        Type(Piece(false));
        break;
      }
      case 21: SortCommand(); break;
      default: {
        Type(Piece(false));
        break;
      }
    }
  }

  // The block commands as the main window gives them: with extra cursors their multi-cursor
  // forms.
  void BlockCommand() {
    if (M.MultiCursorActive()) {
      switch (Pick(4)) {
        case 0: Command("MultiEditIndent", [&] { M.MultiEditIndent(); }); break;
        case 1: Command("MultiEditUnIndent", [&] { M.MultiEditUnIndent(); }); break;
        case 2: Command("MultiEditToggleComment", [&] { M.MultiEditToggleComment(); }); break;
        default: Command("MultiEditChangeCase upper", [&] { M.MultiEditChangeCase(ctUpper); }); break;
      }
      return;
    }
    switch (Pick(8)) {
      case 0: Command("IndentSelectedBlock", [&] { M.IndentSelectedBlock(Pick(2) == 0); }); break;
      case 1: Command("UnIndentSelectedBlock", [&] { M.UnIndentSelectedBlock(Pick(2) == 0); }); break;
      case 2: Command("ToggleCommentBlock", [&] { M.ToggleCommentBlock(); }); break;
      case 3: Command("SelToCase upper", [&] { M.SelToCase(ctUpper); }); break;
      case 4: Command("SelToCase lower", [&] { M.SelToCase(ctLower); }); break;
      case 5: Command("MoveLinesUp", [&] { M.MoveLinesUp(); }); break;
      case 6: Command("MoveLinesDown", [&] { M.MoveLinesDown(); }); break;
      default: Command("JoinLines", [&] { M.JoinLines(false, Pick(2) == 0, false, true, false); }); break;
    }
  }

  // The sort commands as the main window gives them, and the plain sorts of the selection.
  void SortCommand() {
    switch (Pick(8)) {
      case 0: Command("acnSortSelectedLines", [&] { M.acnSortSelectedLines(false); }); break;
      case 1: Command("acnSortSelectedLinesDesc", [&] { M.acnSortSelectedLinesDesc(false); }); break;
      case 2: Command("acnSortSelectedLines unique", [&] { M.acnSortSelectedLines(true); }); break;
      case 3: Command("acnSortSelectedLinesDesc unique", [&] { M.acnSortSelectedLinesDesc(true); }); break;
      case 4: Command("acnSortSelectedLinesNumeric", [&] { M.acnSortSelectedLinesNumeric(); }); break;
      case 5: Command("acnSortSelectedLinesNumericDesc", [&] { M.acnSortSelectedLinesNumericDesc(); }); break;
      // The plain sorts, which a macro or a script calls, work on rows as they are: the commands
      // unwrap first.
      case 6:
        if (!M.GetWordWrap()) Command("SortSelectedLinesDesc", [&] { M.SortSelectedLinesDesc(false); });
        break;
      default:
        if (!M.GetWordWrap()) Command("SortSelectedLinesNumeric", [&] { M.SortSelectedLinesNumeric(); });
        break;
    }
    if (Steps.empty() || Steps.back().find("Sort") == std::string::npos) return;
    // The rows under the selection's ends changed: the ends stay inside them, even where the
    // caret may stand past a row's end.
    if (M.GetColumnMode() || !M.HasSelection()) return;
    TQvMemoStrings& lines = *M.GetLines();
    for (const auto& [x, y] : {std::pair{M.GetSelStartX(), M.GetSelStartY()}, std::pair{M.GetSelEndX(), M.GetSelEndY()}})
      if (y >= 0 && y < lines.GetCount() && x > lines.GetLineLength(y))
        Failures.push_back("after the sort the selection ends at column " + std::to_string(x) + " of a row of " +
                           std::to_string(lines.GetLineLength(y)) + " characters");
  }

  void LineCommand() {
    switch (Pick(9)) {
      case 0: Command("CompressLines", [&] { M.CompressLines(Pick(2) == 0); }); break;
      case 1: Command("DeleteBlankLines", [&] { M.acnDeleteBlankLines(); }); break;
      case 2: Command("RemoveTrailingWhiteSpaces", [&] { M.acnRemoveTrailingWhiteSpaces(false); }); break;
      case 3: Command("ConvertTabsToSpaces", [&] { M.acnConvertTabsToSpaces(false); }); break;
      case 4: Command("ConvertSpacesToTabs", [&] { M.acnConvertSpacesToTabs(Pick(2) == 0); }); break;
      case 5: Command("DeleteDuplicateLines", [&] { M.acnDeleteDuplicateLines(); }); break;
      case 6: Command("acnSortSelectedLines", [&] { M.acnSortSelectedLines(false); }); break;
      case 7: Command("RemoveTrailingBlankLines", [&] { M.acnRemoveTrailingBlankLines(); }); break;
      default: Command("InsertText", [&] { M.acnInsertText(L"<", L">", false, false, false, true, 0); }); break;
    }
  }

 private:
  std::mt19937 FRng;
  TFakeKeyboard FKb;
};

// What lies outside the text among the caret, the selection and the extra cursors ("" when
// nothing does). Past a row's end counts only where the caret cannot stand there.
std::string Outside(TQvCustomMemo& m) {
  TQvMemoStrings* lines = m.GetLines();
  const int count = lines->GetCount();
  const bool clamp = m.GetWordWrap() || (m.GetNotepadCursor() && !m.GetColumnMode());
  std::string out;
  auto check = [&](const char* what, int x, int y) {
    if (y < 0 || y >= count || x < 0 || (clamp && x > lines->GetLineLength(y)))
      out += std::string(what) + " (" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(count) +
             " rows; ";
  };
  if (count < 1) return "no rows";
  check("caret", m.GetCurX(), m.GetCurY());
  if (m.GetCurY() >= 0 && m.GetCurY() < count) {
    const std::wstring row = lines->Get(m.GetCurY());
    const size_t x = static_cast<size_t>(std::max(m.GetCurX(), 0));
    if (x > 0 && x < row.size() && IS_HIGH_SURROGATE(row[x - 1]) && IS_LOW_SURROGATE(row[x]))
      out += "caret (" + std::to_string(x) + ", " + std::to_string(m.GetCurY()) + ") between the halves of a pair; ";
  }
  check("selection start", m.GetSelStartX(), m.GetSelStartY());
  check("selection end", m.GetSelEndX(), m.GetSelEndY());
  for (const TMultiCursorPos& c : m.GetMultiCursorList()) {
    check("cursor caret", c.aCurX, c.aCurY);
    check("cursor selection start", c.aSelStartX, c.aSelStartY);
    check("cursor selection end", c.aSelEndX, c.aSelEndY);
  }
  return out;
}

// The walk of one seed. The history holds the text before each undo step still done, newest
// last; a step that merges into the newest step (typing on) adds none.
struct TWalkResult {
  std::vector<std::string> Failures;
  std::vector<std::string> Steps;
};

void RunWalk(uint32_t seed, int steps, bool bMixedBreaks, TWalkResult& r) {
  auto f = NewMemoOnForm(std::wstring(), 400, 320);
  TQvMemo& m = *f.Memo;
  if (bMixedBreaks) {
    std::vector<uint8_t> bytes(kWalkBreakFile.begin(), kWalkBreakFile.end());
    TBytesStream stream(bytes);
    m.GetLines()->SetCodePage(65001);
    m.GetLines()->LoadFromFile(L"mixed.txt", true, &stream);
  } else {
    TQvMemoTestPeer::SetText(m, kWalkText);
  }
  m.SetProcessShortcuts(true);
  m.SetUndoSize(1 << 20);
  m.SetTabOptions(seed % 2 == 0, true);
  m.SetNotepadCursor(seed % 3 == 0);
  m.SetAutoCloseBraces(true);
  m.SetAutoCloseBlocks(true);
  m.SetSmartTab(true);
  m.SetSmartBackspace(true);
  m.SetSmartPaste(true);
  auto styles = std::make_unique<TQvCustomMemoStyles>();
  styles->SetLineCommentA(L"//");
  styles->SetAutoCloseBraceStart(L"([{\"'");
  styles->SetAutoCloseBraceEnd(L")]}\"'");
  styles->SetAutoCloseBlockStart(L"begin");
  styles->SetAutoCloseBlockEnd(L"end");
  m.SetSyntaxStyles(std::move(styles));
  SetFocus(m.GetHandle());

  TReports reports;
  TWalk w(m, seed);
  gSteps = &w.Steps;
  gSeed = seed;
  TQvUndoList& undo = *m.GetUndoList();
  auto done = [&] { return undo.GetCount() - undo.GetPos(); };
  std::vector<std::wstring> history;  // the text before each done step
  std::vector<std::wstring> redoTexts;  // the text after each undone step, next redo last
  auto fail = [&](const std::string& what) {
    w.Failures.push_back("after step " + std::to_string(w.Steps.size() - 1) + " (" + w.Steps.back() + "): " + what);
  };
  auto checkReports = [&] {
    for (const std::string& s : reports.Messages) fail(s);
    reports.Messages.clear();
    const std::string out = Outside(m);
    if (!out.empty()) fail("outside the text: " + out);
  };

  std::wstring before = Text(m);
  int doneBefore = done();
  // The checks after a step: the text before it comes back by undoing what it recorded (one
  // undo step, or one for each of the edits of a key that edits more than once: a bracket and
  // its closer in overwrite mode or at several cursors), the text after it by redoing as many.
  // Then the next step starts from here.
  const bool trace = std::getenv("FENWIX_RANDOM_TRACE") != nullptr;
  const std::function<void()> checkStep = [&] {
    if (trace)
      std::fprintf(stderr, "%zu %s: \"%s\" caret (%d,%d) sel (%d,%d)-(%d,%d) undo %d/%d\n", w.Steps.size() - 1,
                   w.Steps.back().c_str(), Narrow(Text(m)).c_str(), m.GetCurX(), m.GetCurY(), m.GetSelStartX(),
                   m.GetSelStartY(), m.GetSelEndX(), m.GetSelEndY(), undo.GetPos(), undo.GetCount());
    if (trace)
      for (const TMultiCursorPos& c : m.GetMultiCursorList())
        std::fprintf(stderr, "    cursor (%d,%d) sel (%d,%d)-(%d,%d)\n", c.aCurX, c.aCurY, c.aSelStartX, c.aSelStartY,
                     c.aSelEndX, c.aSelEndY);
    checkReports();
    if (!w.Failures.empty()) return;
    const std::wstring after = Text(m);
    const int doneAfter = done();
    bool check = true;
    const bool newStep = doneAfter > doneBefore;
    if (newStep) {
      redoTexts.clear();
    } else if (doneAfter < doneBefore) {
      fail("the step took undo steps away");
      return;
    } else if (after == before) {
      check = false;  // nothing recorded: nothing to take back
    } else if (history.empty()) {
      fail("the text changed without an undo step");
      return;
    } else {
      redoTexts.clear();
    }
    if (check) {
      // The texts on the way back: after the step, then after each of its undo steps (a group
      // of operations is one step).
      std::vector<std::wstring> texts{after};
      do {
        m.Undo();
        checkReports();
        if (!w.Failures.empty()) return;
        texts.push_back(Text(m));
      } while (newStep && done() > doneBefore && texts.size() < 10);
      const int count = static_cast<int>(texts.size()) - 1;
      const std::wstring& start = newStep ? before : history.back();
      if (texts.back() != start) {
        fail("undo gave \"" + Narrow(texts.back()) + "\", not the text before the step \"" + Narrow(start) + "\"");
        return;
      }
      if (newStep && done() != doneBefore) {
        fail("undoing the step's " + std::to_string(count) + " undo steps took back more or less");
        return;
      }
      for (int k = count - 1; k >= 0; --k) {
        m.Redo();
        checkReports();
        if (!w.Failures.empty()) return;
        if (Text(m) != texts[static_cast<size_t>(k)]) {
          fail("redo gave \"" + Narrow(Text(m)) + "\", not the text \"" + Narrow(texts[static_cast<size_t>(k)]) + "\"");
          return;
        }
      }
      if (newStep)
        for (int k = count; k >= 1; --k) history.push_back(texts[static_cast<size_t>(k)]);
    }
    before = Text(m);
    doneBefore = done();
  };
  w.AfterKey = checkStep;

  // A burst of undos or of redos, each compared with the texts recorded on the way: an undo must
  // give the text before its step, a redo the text after it.
  const auto replay = [&](bool bRedo, size_t Count, std::vector<std::wstring>& Expected,
                          std::vector<std::wstring>& Other) {
    const char* what = bRedo ? "redo" : "undo";
    const char* which = bRedo ? "after" : "before";
    for (size_t k = 0; k < Count && !Expected.empty() && w.Failures.empty(); ++k) {
      const std::wstring prior = Text(m);
      w.Undo(bRedo);
      if (trace)
        std::fprintf(stderr, "%zu %s: \"%s\" | caret (%d,%d) sel (%d,%d)-(%d,%d) column %d wrap %d\n", w.Steps.size() - 1,
                     w.Steps.back().c_str(), Narrow(Text(m)).c_str(), m.GetCurX(), m.GetCurY(), m.GetSelStartX(),
                     m.GetSelStartY(), m.GetSelEndX(), m.GetSelEndY(), m.GetColumnMode(), m.GetWordWrap());
      checkReports();
      if (!w.Failures.empty()) break;
      if (Text(m) != Expected.back()) {
        fail(std::string(what) + " gave \"" + Narrow(Text(m)) + "\", not the text " + which + " the step \"" +
             Narrow(Expected.back()) + "\"");
        break;
      }
      Expected.pop_back();
      Other.push_back(prior);
    }
  };
  // Everything undone gives the walk's first text and leaves nothing to undo; everything redone
  // gives the text before.
  const std::wstring first = Text(m);
  const auto undoAllRedoAll = [&] {
    const std::wstring last = Text(m);
    const size_t pending = redoTexts.size(), count = history.size();
    w.Log("undo all");
    replay(false, count, history, redoTexts);
    if (!w.Failures.empty()) return;
    if (m.CanUndo()) fail("something left to undo after every recorded step was undone");
    if (Text(m) != first) fail("undo all gave \"" + Narrow(Text(m)) + "\", not the first text \"" + Narrow(first) + "\"");
    if (!w.Failures.empty()) return;
    w.Log("redo all");
    replay(true, count, redoTexts, history);
    if (!w.Failures.empty()) return;
    if (pending == 0 && m.CanRedo()) fail("something left to redo after every undone step was redone");
    if (Text(m) != last) fail("redo all gave \"" + Narrow(Text(m)) + "\", not the text before the undo \"" + Narrow(last) + "\"");
    before = Text(m);
    doneBefore = done();
  };

  // Steps count every key, command, undo and redo.
  while (static_cast<int>(w.Steps.size()) < steps && w.Failures.empty()) {
    if (w.Pick(300) == 0) {
      undoAllRedoAll();
      continue;
    }
    if (w.Pick(12) == 0) {
      const int n = 1 + w.Pick(4);
      replay(false, static_cast<size_t>(n), history, redoTexts);
      replay(true, static_cast<size_t>(w.Pick(n + 1)), redoTexts, history);
      before = Text(m);
      doneBefore = done();
      continue;
    }
    w.Edit();
    if (w.Failures.empty()) checkStep();
  }
  if (w.Failures.empty()) undoAllRedoAll();
  gSteps = nullptr;
  r.Failures = w.Failures;
  r.Steps = w.Steps;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string Report(uint32_t seed, bool bMixedBreaks, const TWalkResult& r) {
  std::ostringstream s;
  s << "seed " << seed << (bMixedBreaks ? " (mixed line-break file)" : " (mixed text)") << ": " << r.Failures.front()
    << "\nsteps:\n";
  for (size_t i = 0; i < r.Steps.size(); ++i) s << "  " << i << ": " << r.Steps[i] << "\n";
  return s.str();
}

// A walk the random test found: after a column selection made by Alt+Shift+Down was undone by
// the edit menu, Alt+Shift+Right and Enter raised out of the window procedure and left the
// selection's start at a negative column.
TEST(QvMemoWindowRandom, EnterAfterAnUndoneColumnSelectionStaysInsideTheText) {
  auto f = NewMemoOnForm(L"int main() {\r\n  return 0; // \u00DF\r\n}");
  TQvMemo& m = *f.Memo;
  m.SetTabOptions(false, false);
  m.SetProcessShortcuts(true);
  TReports reports;
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  auto show = [&](const char* what) {
    if (!std::getenv("FENWIX_TRACE")) return;
    std::fprintf(stderr, "%-24s text \"%s\" caret (%d,%d) sel (%d,%d)-(%d,%d) col %d multi %d cursors %zu undo %d/%d\n", what,
                 Narrow(Text(m)).c_str(), m.GetCurX(), m.GetCurY(), m.GetSelStartX(), m.GetSelStartY(), m.GetSelEndX(),
                 m.GetSelEndY(), m.GetColumnMode(), m.GetMultiEditMode(), m.GetMultiCursorList().size(),
                 m.GetUndoList()->GetPos(), m.GetUndoList()->GetCount());
    for (const TMultiCursorPos& c : m.GetMultiCursorList())
      std::fprintf(stderr, "    cursor (%d,%d) sel (%d,%d)-(%d,%d)\n", c.aCurX, c.aCurY, c.aSelStartX, c.aSelStartY,
                   c.aSelEndX, c.aSelEndY);
  };
  m.CompressLines(false);
  show("compress");
  kb.Type(w, L"  \u00DFb7//\t");
  show("typed");
  kb.Press(w, VK_TAB, 0, L'\t');
  show("tab");
  kb.Hold(ssCtrl);
  const POINT p = At(m, 2, 0);
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Lp(p));
  SendMessageW(w, WM_LBUTTONUP, MK_CONTROL, Lp(p));
  kb.Hold(0);
  show("ctrl+click");
  kb.Press(w, VK_TAB, 0, L'\t');
  show("tab");
  for (int i = 0; i < 4; ++i) {
    kb.Press(w, VK_BACK, ssAlt);
    show("alt+backspace");
  }
  kb.Press(w, VK_DOWN, ssAlt | ssShift);
  show("alt+shift+down");
  SendMessageW(w, WM_COMMAND, 772, 0);
  show("menu undo");
  kb.Press(w, VK_RIGHT, ssAlt | ssShift);
  show("alt+shift+right");
  const std::wstring beforeEnter = Text(m);
  kb.Press(w, VK_RETURN, 0, L'\r');
  show("enter");
  EXPECT_EQ(std::vector<std::string>{}, reports.Messages);
  EXPECT_EQ("", Outside(m));
  m.Undo();
  EXPECT_EQ(Narrow(beforeEnter), Narrow(Text(m)));
  EXPECT_EQ(std::vector<std::string>{}, reports.Messages);
}

TEST(QvMemoWindowRandom, EveryStepUndoesAndRedoesExactlyAndKeepsCaretsInTheText) {
  const int steps = EnvInt("FENWIX_RANDOM_STEPS", 150);
  const int seeds = EnvInt("FENWIX_RANDOM_SEEDS", 8);
  const uint32_t first = static_cast<uint32_t>(EnvInt("FENWIX_RANDOM_FIRST_SEED", 1));
  for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); ++seed) {
    for (bool mixed : {false, true}) {
      TWalkResult r;
      RunWalk(seed, steps, mixed, r);
      if (!r.Failures.empty()) ADD_FAILURE() << Report(seed, mixed, r);
    }
  }
}

}  // namespace

namespace {

// Cases the random walk found, each reduced to the step that went wrong: the step leaves the
// caret, the selection and the cursors inside the text, reports nothing, one undo gives back
// the text before it and one redo the text after it (Between runs between the two).
TEST(QvMemoWindowRandom, FoundCasesUndoAndRedoExactly) {
  struct TCase {
    const char* Name;
    std::wstring Text;  // empty: the mixed line-break file
    std::function<void(TQvMemo&, TFakeKeyboard&)> Setup, Step, Between;
    std::wstring Want = {};  // the text after the step, when the case names it
  };
  const auto none = [](TQvMemo&, TFakeKeyboard&) {};
  const std::vector<TCase> cases = {
      {"redo of a column paste under word wrap", L"\r\n7(( x",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetCursor(5, 1, true);
         m.SetColumnMode(true);
         Clipboard().SetAsText(L"{\r\n");
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_INSERT, ssShift); },
       [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); }},
      {"cut of everything in a file of mixed breaks", L"",
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'A', ssCtrl, wchar_t(1)); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'X', ssCtrl, wchar_t(24)); }, none},
      {"joining rows of a file of mixed breaks", L"",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(0, 1, true);
         for (int i = 0; i < 3; ++i) kb.Press(m.GetHandle(), VK_DOWN, ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.JoinLines(false, false, false, true, false); }, none},
      {"compressing blank rows of a file of mixed breaks", L"", none,
       [](TQvMemo& m, TFakeKeyboard&) { m.CompressLines(false); }, none},
      {"deleting blank rows of a file of mixed breaks", L"", none,
       [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteBlankLines(); }, none},
      {"typing into a keyboard column block under word wrap", L"abc\r\ndef",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetWordWrap(true);
         m.SetCursor(1, 0, true);
         kb.Press(m.GetHandle(), VK_DOWN, ssAlt | ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"x"); }, none, L"axbc\r\ndxef"},
      {"Delete at the end of a row ending in LF", L"", [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(6, 1, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_DELETE); }, none},
      {"Delete past the end of a row ending in LF", L"", [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(12, 1, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_DELETE); }, none},
      {"Backspace at the start of a row after a lone CR", L"", [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(0, 3, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_BACK, 0, L'\b'); }, none},
      {"typing over a column selection past the end of an empty row", L"ab\r\n",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(0, 1, true);
         kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"{"); }, none},
      {"a line command while extra cursors stand on the rows it removes", L"a\r\n\r\n\r\nbcdef",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(4, 3, true);
         CtrlClick(m, kb, 2, 3);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteBlankLines(); }, none},
      {"spaces to tabs under word wrap", L"        x               y\r\nshort",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetWordWrap(true);
         m.SetCursor(24, 0, true);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.acnConvertSpacesToTabs(false); }, none},
      {"Ctrl+Shift+L on a row between a lone CR and a lone LF", L"", [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(1, 3, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12)); }, none},
      {"Ctrl+Shift+L on a row after a lone LF", L"", [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(1, 2, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12)); }, none},
      {"leaving column mode with a block past the rows' ends (caret only inside rows)", L"abc\r\nde",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetNotepadCursor(true);
         m.SetCursor(2, 0, true);
         kb.Press(m.GetHandle(), VK_DOWN, ssAlt | ssShift);
         kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
         kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.SetColumnMode(false); }, none},
      {"PgUp onto a shorter row (caret only inside rows)", L"ab\r\n" + memotest::Rows(40) + L"\r\nlong row at the end",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetNotepadCursor(true);
         m.SetCursor(15, 41, true);
         kb.Press(m.GetHandle(), VK_PRIOR);
         kb.Press(m.GetHandle(), VK_PRIOR);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_PRIOR); }, none},
      {"redo of a multi-cursor group after the mode ended", L"one\r\ntwo",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(1, 0, true);
         CtrlClick(m, kb, 2, 1);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Type(m.GetHandle(), L"x");
         kb.Press(m.GetHandle(), VK_ESCAPE, 0, 27);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Press(m.GetHandle(), VK_ESCAPE, 0, 27);
         m.SetWordWrap(true);
       }},
      {"deleting duplicate rows of a file of mixed breaks", L"",
       [](TQvMemo& m, TFakeKeyboard&) { m.GetLines()->Put(3, L"delta  epsilon"); },  // after a lone CR
       [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteDuplicateLines(); }, none},
      {"word wrap switched on while extra cursors stand past the new row ends", L"one two three four five six seven eight nine ten eleven\r\nx",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(50, 0, true);
         CtrlClick(m, kb, 1, 1);
         m.SetWordWrap(true);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_BACK, ssCtrl, 127); }, none},
      {"Ctrl+Shift+L while an extra cursor stands on the last row", L"one\r\ntwo",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(1, 0, true);
         CtrlClick(m, kb, 2, 1);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12)); }, none},
      {"word wrap switched on with the caret past a row's end", L"short\r\nx",
       [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(20, 0, true); },
       [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); }, none},
      {"deleting the last row by Ctrl+Shift+L", L"first\r\nsecond",
       [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(3, 1, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12)); }, none},
      {"Ctrl+click after a keyboard column block past a row's end (caret only inside rows)", L"abc\r\nde",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetNotepadCursor(true);
         m.SetCursor(2, 1, true);
         kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
         kb.Press(m.GetHandle(), VK_ESCAPE, 0, 27);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         CtrlClick(m, kb, 1, 0);
         kb.Type(m.GetHandle(), L"x");
       },
       none},
      {"Enter in overwrite mode with a cursor past a row's end inside another cursor's selection of everything", L"abc\r\ndef",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetOverwrite(true);
         kb.Press(m.GetHandle(), 'A', ssCtrl, wchar_t(1));
         CtrlClick(m, kb, 5, 0);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_RETURN, 0, L'\r'); }, none},
      {"Ctrl+Shift+L under word wrap before a row whose first wrapped part is shorter than the caret's column",
       L"short\r\none two three four five six seven\r\nbb \r\ncccc\r\nend",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetWrapped(3, true);  // "bb " and "cccc" are the two parts of one line
         m.SetWordWrap(true);
         m.SetCursor(30, 1, true);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12)); }, none},
      {"removing trailing blank rows a selection reaches into", L"ab\r\n\r\n",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(0, 1, true);
         kb.Press(m.GetHandle(), VK_DOWN, ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.acnRemoveTrailingBlankLines(); }, none, L"ab"},
      {"undo under word wrap of typing over a column block past a row's end", L"ab\r\nx",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(1, 0, true);
         for (int i = 0; i < 3; ++i) kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Type(m.GetHandle(), L"'");
         m.SetWordWrap(true);
       },
       none, L"a'\r\nx"},
      {"undo under word wrap of typing at cursors past a row's end", L"ab\r\ncd",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(1, 1, true);
         CtrlClick(m, kb, 6, 0);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Type(m.GetHandle(), L"x");
         m.SetWordWrap(true);
       },
       none},
      {"Ctrl+V into a keyboard column block past the end of the last row, redone under word wrap",
       L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen\r\n\U0001F600)}",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(4, 1, true);
         kb.Press(m.GetHandle(), VK_RIGHT, ssAlt | ssShift);
         Clipboard().SetAsText(L"7  ");
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'V', ssCtrl, wchar_t(22)); },
       [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); },
       L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen\r\n\U0001F600)}7  "},
      {"a quote typed over everything selected in one row that then wraps", L"<                             }\"}Z\"][x a'{Z/",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetAutoCloseBraces(true);
         auto styles = std::make_unique<TQvCustomMemoStyles>();
         styles->SetAutoCloseBraceStart(L"([{\"'");
         styles->SetAutoCloseBraceEnd(L")]}\"'");
         m.SetSyntaxStyles(std::move(styles));
         m.SetWordWrap(true);
         kb.Press(m.GetHandle(), 'A', ssCtrl, wchar_t(1));
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"'"); }, none},
      {"a column paste of two rows whose right edge falls inside a pair on the first row", L"abcde\U0001F600f",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetColumnMode(true);
         m.SetCursor(5, 0, true);
         Clipboard().SetAsText(L"\r\nx");
       },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'V', ssCtrl, wchar_t(22)); }, none,
       L"abcde\U0001F600f\r\n     x"},
      {"undo of a sort of every row in column mode, the caret's column inside a pair on the first row",
       L"a\U0001F600b\r\nzz\r\ncc",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetColumnMode(true);
         m.SetCursor(2, 2, true);
       },
       [](TQvMemo& m, TFakeKeyboard&) { m.acnSortSelectedLines(false); }, none, L"a\U0001F600b\r\ncc\r\nzz"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    if (c.Text.empty()) {
      std::vector<uint8_t> bytes(kMixedBreakFile.begin(), kMixedBreakFile.end());
      TBytesStream stream(bytes);
      m.GetLines()->SetCodePage(65001);
      m.GetLines()->LoadFromFile(L"mixed.txt", true, &stream);
    }
    m.SetProcessShortcuts(true);
    m.SetAutoIndent(false);
    TReports reports;
    TFakeKeyboard kb;
    c.Setup(m, kb);
    const std::wstring before = Text(m);
    TQvUndoList& list = *m.GetUndoList();
    const int done = list.GetCount() - list.GetPos();
    c.Step(m, kb);
    const std::wstring after = Text(m);
    if (!c.Want.empty()) {
      EXPECT_EQ(Narrow(c.Want), Narrow(after));
    }
    EXPECT_EQ("", Outside(m));
    m.Undo();
    EXPECT_EQ(Narrow(before), Narrow(Text(m)));
    EXPECT_EQ(done, list.GetCount() - list.GetPos()) << "one undo did not take the whole step back";
    EXPECT_EQ("", Outside(m));
    c.Between(m, kb);
    m.Redo();
    EXPECT_EQ(Narrow(after), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
    EXPECT_TRUE(m.GetMultiEditMode() || m.GetMultiCursorList().empty()) << "cursors left behind without the mode";
    EXPECT_EQ(std::vector<std::string>{}, reports.Messages);
  }
}

}  // namespace

namespace {

// A character outside the basic plane typed past a row's end comes as two halves, each an undo
// step of its own; the first pads the row up to the caret. Undoing both and redoing the first
// gives the padded row with the first half back.
TEST(QvMemoWindowRandom, RedoOfTheFirstHalfOfAPairTypedPastARowsEnd) {
  auto f = NewMemoOnForm(L"ab\r\ncd");
  TQvMemo& m = *f.Memo;
  m.SetCursor(5, 0, true);
  SendMessageW(m.GetHandle(), WM_CHAR, 0xD83D, 1);
  const std::wstring first = Text(m);
  SendMessageW(m.GetHandle(), WM_CHAR, 0xDE00, 1);
  EXPECT_EQ(Narrow(L"ab   \xD83D\xDE00\r\ncd"), Narrow(Text(m)));
  m.SetWordWrap(true);
  m.Undo();
  EXPECT_EQ(Narrow(first), Narrow(Text(m)));
  m.Undo();
  EXPECT_EQ(Narrow(L"ab\r\ncd"), Narrow(Text(m)));
  m.Redo();
  EXPECT_EQ(Narrow(first), Narrow(Text(m)));
  m.Redo();
  EXPECT_EQ(Narrow(L"ab   \xD83D\xDE00\r\ncd"), Narrow(Text(m)));
}

}  // namespace

namespace {

// A vertical move keeps the caret's column; where that column falls between the two halves of a
// pair on the new row, the caret stands before the pair.
TEST(QvMemoWindowRandom, VerticalMovesNeverSplitAPair) {
  std::wstring pairs;  // 60 rows with a pair at columns 2 and 3
  for (int i = 0; i < 60; ++i) pairs += L"ab\U0001F600cd\r\n";
  struct TCase {
    const char* Name;
    std::wstring Text;
    int X, Y;
    WORD Key;
  };
  const TCase cases[] = {
      {"Up", L"ab\U0001F600cd\r\nabcdef", 3, 1, VK_UP},
      {"Down", L"abcdef\r\nab\U0001F600cd", 3, 0, VK_DOWN},
      {"PgUp", pairs + L"abcdef", 3, 60, VK_PRIOR},
      {"PgDn", L"abcdef\r\n" + pairs + L"end", 3, 0, VK_NEXT},
  };
  for (const TCase& c : cases) {
    for (bool notepad : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (notepad ? ", caret only inside rows" : ", caret free past row ends"));
      auto f = NewMemoOnForm(c.Text, 400, 320);
      TQvMemo& m = *f.Memo;
      m.SetNotepadCursor(notepad);
      m.SetProcessShortcuts(true);
      m.SetCursor(0, c.Y, true);
      TFakeKeyboard kb;
      for (int i = 0; i < c.X; ++i) kb.Press(m.GetHandle(), VK_RIGHT);
      kb.Press(m.GetHandle(), c.Key);
      EXPECT_NE(c.Y, m.GetCurY());
      EXPECT_EQ("", Outside(m));
      // Where the caret may stand past a row's end it keeps its column, here the pair's middle.
      if (!notepad) {
        EXPECT_EQ(2, m.GetCurX());
      }
    }
  }
}

}  // namespace

namespace {

// A character typed in overwrite mode over a pair replaces the whole pair, at one caret as at
// several, and undo gives the pair back: no half of it is left alone in the text.
TEST(QvMemoWindowRandom, OvertypingAPairReplacesBothHalves) {
  for (bool cursors : {false, true}) {
    for (wchar_t typed : {L'x', L'\t'}) {
      if (cursors && typed == L'\t') continue;  // Tab overtypes at the caret alone
      SCOPED_TRACE(std::string(cursors ? "two cursors, " : "one caret, ") + (typed == L'x' ? "a letter" : "a tab"));
      const std::wstring text = L"a\U0001F600b\r\nc\U0001F600d";
      auto f = NewMemoOnForm(text);
      TQvMemo& m = *f.Memo;
      m.SetTabOptions(false, true);
      m.SetOverwrite(true);
      TFakeKeyboard kb;
      m.SetCursor(1, 0, true);
      if (cursors) CtrlClick(m, kb, 1, 1);
      kb.Type(m.GetHandle(), std::wstring(1, typed));
      const std::wstring row = std::wstring(1, typed);
      EXPECT_EQ(Narrow(L"a" + row + L"b"), Narrow(m.GetLines()->Get(0)));
      if (cursors) {
        EXPECT_EQ(Narrow(L"c" + row + L"d"), Narrow(m.GetLines()->Get(1)));
      }
      EXPECT_EQ("", Outside(m));
      m.Undo();
      EXPECT_EQ(Narrow(text), Narrow(Text(m)));
    }
  }
}

}  // namespace

namespace {

// Walks the random test once failed in, replayed up to the step that went wrong: with extra
// cursors brought back by undoing everything (cursors left on a row the undo took away), and a
// lower-case command at the caret before a pair (the caret left between its halves).
TEST(QvMemoWindowRandom, WalksThatOnceFailedReplayGreen) {
  const struct {
    uint32_t Seed;
    bool MixedBreaks;
    int Steps;
  } walks[] = {{100, false, 730}, {109, true, 140}, {12, false, 29}, {78, true, 11}, {36, true, 41}, {35, true, 248}};
  for (const auto& w : walks) {
    TWalkResult r;
    RunWalk(w.Seed, w.Steps, w.MixedBreaks, r);
    if (!r.Failures.empty()) ADD_FAILURE() << Report(w.Seed, w.MixedBreaks, r);
  }
}

}  // namespace

namespace {

// Text put at the start of the rows moves their characters under the caret and the selection's
// ends, which keep their columns: none of them is left between the two halves of a pair.
TEST(QvMemoWindowRandom, TextPutBeforeAPairDoesNotSplitItUnderTheCaret) {
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "with a selection" : "caret only");
    auto f = NewMemoOnForm(L"a\U0001F600b\r\nc\U0001F600d");
    TQvMemo& m = *f.Memo;
    if (selected)
      TQvMemoTestPeer::SetSelectionFields(m, 3, 0, 3, 1);
    else
      m.SetCursor(3, 0, true);
    m.acnInsertText(L"<", L">", false, false, false, true, 0);
    EXPECT_EQ(Narrow(selected ? L"<a\U0001F600b>\r\n<c\U0001F600d>" : L"<a\U0001F600b>\r\nc\U0001F600d"), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
    for (const auto& [x, y] : {std::pair{m.GetSelStartX(), m.GetSelStartY()}, std::pair{m.GetSelEndX(), m.GetSelEndY()}}) {
      const std::wstring row = m.GetLines()->Get(y);
      EXPECT_FALSE(x > 0 && x < static_cast<int>(row.size()) && IS_LOW_SURROGATE(row[static_cast<size_t>(x)]))
          << "a selection end at column " << x << " of row " << y;
    }
  }
}

}  // namespace

namespace {

// A whole-document sort puts a row whose break came before it at the top, where that break is
// not part of the text; a step on the top rows and its undo must leave that break as it was, or
// the undo of the sort brings the row back down with another break before it.
TEST(QvMemoWindowRandom, TheTopRowsBreakSurvivesAStepUndoneAfterASort) {
  struct TCase {
    const char* Name;
    std::function<void(TQvMemo&, TFakeKeyboard&)> Step;
  };
  const auto key = [](WORD vk, uint32_t shift = 0, wchar_t ch = 0) {
    return [=](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), vk, shift, ch); };
  };
  const auto selectTwoRows = [](TQvMemo& m, TFakeKeyboard& kb) {
    m.SetCursor(0, 0, true);
    kb.Press(m.GetHandle(), VK_DOWN, ssShift);
    kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  };
  const std::vector<TCase> cases = {
      {"Ctrl+Shift+L on the two top rows",
       [=](TQvMemo& m, TFakeKeyboard& kb) {
         selectTwoRows(m, kb);
         kb.Press(m.GetHandle(), 'L', ssCtrl | ssShift, wchar_t(12));
       }},
      {"Ctrl+Shift+L on the top row", key('L', ssCtrl | ssShift, wchar_t(12))},
      {"Ctrl+L on the top row", key('L', ssCtrl, wchar_t(12))},
      {"Delete of the two top rows selected",
       [=](TQvMemo& m, TFakeKeyboard& kb) {
         selectTwoRows(m, kb);
         kb.Press(m.GetHandle(), VK_DELETE);
       }},
      {"Ctrl+X of the two top rows selected",
       [=](TQvMemo& m, TFakeKeyboard& kb) {
         selectTwoRows(m, kb);
         kb.Press(m.GetHandle(), 'X', ssCtrl, wchar_t(24));
       }},
      {"Enter at the start of the top row", key(VK_RETURN, 0, L'\r')},
      {"Delete at the end of the top row",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(1, 0, true);
         kb.Press(m.GetHandle(), VK_DELETE);
       }},
      {"Backspace at the start of the second row",
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetCursor(0, 1, true);
         kb.Press(m.GetHandle(), VK_BACK, 0, L'\b');
       }},
      {"MoveLinesDown of the top row",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetCursor(0, 0, true);
         m.MoveLinesDown();
       }},
      {"MoveLinesUp of the second row",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetCursor(0, 1, true);
         m.MoveLinesUp();
       }},
      {"a descending sort", [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Press(m.GetHandle(), 'A', ssCtrl, wchar_t(1));
         m.acnSortSelectedLinesDesc(false);
       }},
  };
  // Rows b, c, a: after the sort a (with the CR LF before it) is on top, b (first, with none)
  // second, c (with a lone LF) last.
  const std::string file = "b\nc\r\na";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(std::wstring());
    TQvMemo& m = *f.Memo;
    std::vector<uint8_t> bytes(file.begin(), file.end());
    TBytesStream stream(bytes);
    m.GetLines()->SetCodePage(65001);
    m.GetLines()->LoadFromFile(L"mixed.txt", true, &stream);
    m.SetProcessShortcuts(true);
    m.SetAutoIndent(false);
    TReports reports;
    TFakeKeyboard kb;
    const std::wstring original = Text(m);
    kb.Press(m.GetHandle(), 'A', ssCtrl, wchar_t(1));
    m.acnSortSelectedLines(false);
    const std::wstring sorted = Text(m);
    c.Step(m, kb);
    m.Undo();
    EXPECT_EQ(Narrow(sorted), Narrow(Text(m)));
    m.Undo();
    EXPECT_EQ(Narrow(original), Narrow(Text(m)));
    EXPECT_EQ(std::vector<std::string>{}, reports.Messages);
  }
}

}  // namespace

namespace {

// Undo under word wrap selects again what the step had replaced or deleted, though the text it
// puts back wraps otherwise than the text before the undo: a step on a selection reaching into
// the second part of a wrapped line, and a step whose text makes a line wrap.
TEST(QvMemoWindowRandom, UndoUnderWordWrapSelectsWhatTheStepHadSelected) {
  const std::wstring longRow = L"one two three four five six seven eight nine ten eleven twelve";
  struct TCase {
    const char* Name;
    std::wstring Text;
    WORD Key;
    wchar_t Char;
  };
  const TCase cases[] = {
      {"Backspace of a selection into a wrapped line's second part", longRow + L"\r\nx", VK_BACK, L'\b'},
      {"a letter typed over a selection into a wrapped line's second part", longRow + L"\r\nx", 0, L'Z'},
      {"a quote typed around a row that then wraps", longRow.substr(0, 44), 0, L'\''},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetAutoCloseBraces(true);
    auto styles = std::make_unique<TQvCustomMemoStyles>();
    styles->SetAutoCloseBraceStart(L"([{\"'");
    styles->SetAutoCloseBraceEnd(L")]}\"'");
    m.SetSyntaxStyles(std::move(styles));
    m.SetWordWrap(true);
    TFakeKeyboard kb;
    // From "two" to the end of the logical line.
    m.SetCursor(4, 0, true);
    int row = 0;
    while (row + 1 < m.GetLines()->GetCount() && m.GetLines()->GetLineAttributeObject(row + 1)->GetWrapped()) ++row;
    if (c.Key == 0 && c.Char == L'\'') {
      ASSERT_EQ(0, row) << "the row wraps before the step";
    } else {
      ASSERT_GT(row, 0) << "the row does not wrap";
    }
    TQvMemoTestPeer::SetSelectionFields(m, 4, 0, m.GetLines()->GetLineLength(row), row);
    const std::wstring selected = m.GetSelText();
    ASSERT_FALSE(selected.empty());
    if (c.Key)
      kb.Press(m.GetHandle(), c.Key, 0, c.Char);
    else
      kb.Type(m.GetHandle(), std::wstring(1, c.Char));
    m.Undo();
    EXPECT_EQ(Narrow(c.Text), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
    EXPECT_EQ(Narrow(selected), Narrow(m.GetSelText()));
  }
}

}  // namespace

namespace {

// The places in the text (logical line and column) of the extra cursors, in the list's order.
std::vector<std::pair<int, int>> CursorPlaces(TQvMemo& m) {
  std::vector<std::pair<int, int>> out;
  for (const TMultiCursorPos& c : m.GetMultiCursorList()) {
    int x = c.aCurX, y = c.aCurY;
    m.GetUnwrappedPos(x, y);
    out.emplace_back(x, y);
  }
  return out;
}

// Ctrl+Backspace deletes the word before the caret alone, as its command does, which leaves the
// extra cursors first: cursors kept would stand where the deleted word had been, past the end
// of the shortened row.
TEST(QvMemoWindowRandom, CtrlBackspaceWithExtraCursorsLeavesNoCursorOutside) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "word wrap" : "no wrap");
    auto f = NewMemoOnForm(L"one two\r\n10 apples");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetNotepadCursor(true);
    m.SetWordWrap(wrap);
    TFakeKeyboard kb;
    m.SetCursor(7, 0, true);
    CtrlClick(m, kb, 9, 1);
    ASSERT_TRUE(m.MultiCursorActive());
    kb.Press(m.GetHandle(), VK_BACK, ssCtrl, 127);
    EXPECT_EQ(Narrow(L"one two\r\n10 "), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
    EXPECT_FALSE(m.GetMultiEditMode());
    m.Undo();
    EXPECT_EQ(Narrow(L"one two\r\n10 apples"), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
  }
}

// Undoing what was typed at several cursors brings the cursors back to the places in the text
// where they stood, though word wrap was switched in between: a cursor on the second part of a
// wrapped line, and one on the row after it, which without wrap is a row further up.
TEST(QvMemoWindowRandom, CursorsComeBackToTheirPlacesAfterTheWrappingChanged) {
  for (bool wrapAtUndo : {false, true}) {
    SCOPED_TRACE(wrapAtUndo ? "wrapped when typed, unwrapped and wrapped again" : "wrapped when typed, unwrapped");
    auto f = NewMemoOnForm(L"one two three four five six seven eight nine ten eleven twelve\r\nxy");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetWordWrap(true);
    ASSERT_EQ(3, m.GetLines()->GetCount()) << "the first line wraps into two rows";
    TFakeKeyboard kb;
    m.SetCursor(1, 2, true);
    CtrlClick(m, kb, 2, 1);
    ASSERT_EQ(2u, m.GetMultiCursorList().size());
    const std::vector<std::pair<int, int>> places = CursorPlaces(m);
    kb.Type(m.GetHandle(), L"Z");
    m.SetWordWrap(false);
    if (wrapAtUndo) m.SetWordWrap(true);
    m.Undo();
    EXPECT_EQ(Narrow(L"one two three four five six seven eight nine ten eleven twelve\r\nxy"), Narrow(Text(m)));
    EXPECT_EQ("", Outside(m));
    EXPECT_EQ(places, CursorPlaces(m));
  }
}

// A sort at several cursors under word wrap works on the rows unwrapped and wraps them again:
// the cursors keep their places in the text (a sort of every row leaves the caret on its row and
// column), not the row numbers they had among the wrapped rows.
TEST(QvMemoWindowRandom, CursorsKeepTheirPlacesThroughASortUnderWordWrap) {
  auto f = NewMemoOnForm(L"b one two three four five six seven eight nine ten eleven twelve\r\n2 x\r\n1 yz");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.SetWordWrap(true);
  ASSERT_EQ(4, m.GetLines()->GetCount()) << "the first line wraps into two rows";
  TFakeKeyboard kb;
  m.SetCursor(3, 3, true);
  CtrlClick(m, kb, 1, 2);
  ASSERT_EQ(2u, m.GetMultiCursorList().size());
  const std::vector<std::pair<int, int>> before = CursorPlaces(m);
  m.acnSortSelectedLinesNumericDesc();
  EXPECT_EQ(Narrow(L"2 x\r\n1 yz\r\nb one two three four five six seven eight nine ten eleven twelve"), Narrow(Text(m)));
  EXPECT_EQ("", Outside(m));
  EXPECT_EQ(before, CursorPlaces(m));
}

}  // namespace
