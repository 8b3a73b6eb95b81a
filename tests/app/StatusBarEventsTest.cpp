// The status bar after every event that changes what it describes: one script of events driven
// through the real main window (files opened, keys sent to the editor's window, a second start's
// hand-over, the read-only command, Save with its encoding question, Save as, a tab switch, the
// cut of a very long row), each followed by the panels it must leave. The application's idle
// cycle runs after every event, as the message loop runs it once the queue is empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptedDocuments.h"
#include "app/Language.h"
#include "app/RunOnce.h"
#include "app/StatusPanelTexts.h"
#include "common/CharsetMap.h"

namespace {

enum TPanel { pnDocument = 1, pnState = 2, pnInsert = 4, pnSelection = 5, pnPosition = 6, pnEncoding = 7 };

class StatusBarEvents : public ScriptedDocuments {
 protected:
  std::wstring Panel(int Index) { return Form->GetStatusBar()->GetPanel(Index)->GetText(); }
  TQvMemo* Current() { return Form->GetMemoControl(-1); }
  HWND Editor() { return Current() ? Current()->GetHandle() : nullptr; }
  // A key as the system sends it to the focused editor: down, the character it makes, up.
  void Key(WORD Vk, wchar_t Ch = 0) {
    SendMessageW(Editor(), WM_KEYDOWN, Vk, 1);
    if (Ch) SendMessageW(Editor(), WM_CHAR, Ch, 1);
    SendMessageW(Editor(), WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
  }
  void Idle() {
    bool done = true;
    Application->FireIdle(done);
  }
  TAction* Action(const std::wstring& Name) {
    TActionList* list = Form->GetActionList();
    for (int i = 0; i < list->GetActionCount(); ++i)
      if (list->GetAction(i)->GetName() == Name) return list->GetAction(i);
    return nullptr;
  }
  // What a second start hands over: its command line as WM_COPYDATA; the window's command-line
  // timer then opens the files.
  void HandOver(const std::wstring& CommandLine) {
    COPYDATASTRUCT data{cdCommandLine, static_cast<DWORD>(CommandLine.size() * 2),
                        const_cast<wchar_t*>(CommandLine.c_str())};
    ASSERT_EQ(SendMessageW(Form->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), cdAnswer);
    ASSERT_FALSE(Form->GetParamStrings().empty());
    Form->GetParamsTimer()->GetOnTimer()(Form->GetParamsTimer());
  }
  static std::wstring Encoding(int CodePage, bool Bom) {
    TEncodingEntry entry;
    return EncodingStatusText(CodePage, Bom, LanguageText(L"Misc", L"123"), entry);
  }
};

// What the panels must say after an event; nullptr: not looked at for this event.
struct TExpected {
  const wchar_t* Document;  // the end of panel 1 (its line-break part)
  const wchar_t* State;
  const wchar_t* Insert;
  const wchar_t* Selection;
  const wchar_t* Position;  // nullptr: the caret at a cut, before the next row's first character
  int CodePage;  // 0: not looked at
  bool Bom;
};

TEST_F(StatusBarEvents, EveryPanelIsRightAfterEveryEventThatChangesIt) {
  CharsetMap::InitCharsetMap();
  const std::wstring unixFile = MakeFile(L"a.txt", "ab\ncd");
  const std::wstring windowsFile = MakeFile(L"b.txt", "xy\r\nz");
  // One line of 100,000 characters: the store cuts it into rows of about 8,192.
  const std::wstring longFile = MakeFile(L"long.txt", std::string(100000, 'q') + "\nend");
  int longRows = 0;

  const struct {
    const char* Event;
    std::function<void()> Act;
    TExpected Expected;
  } script[] = {
      {"the first document opens", [&] { ASSERT_TRUE(Form->LoadFile(unixFile, 65001)); },
       {L"(Unix)", L"", L"Insert", L"Row", L"Ln 1, Col 1 a ($61=97)", 65001, false}},
      {"Right", [&] { Key(VK_RIGHT); },
       {L"(Unix)", L"", L"Insert", L"Row", L"Ln 1, Col 2 b ($62=98)", 65001, false}},
      {"Backspace", [&] { Key(VK_BACK, L'\b'); },
       {L"(Unix)", L"Modified", L"Insert", L"Row", L"Ln 1, Col 1 b ($62=98)", 65001, false}},
      {"Delete", [&] { Key(VK_DELETE); },
       {L"(Unix)", L"Modified", L"Insert", L"Row", L"Ln 1, Col 1 \u00AC (LF)", 65001, false}},
      {"typing", [&] { Key('K', L'k'); },
       {L"(Unix)", L"Modified", L"Insert", L"Row", L"Ln 1, Col 2 \u00AC (LF)", 65001, false}},
      {"Insert", [&] { Key(VK_INSERT); },
       {L"(Unix)", L"Modified", L"Overwrite", L"Row", L"Ln 1, Col 2 \u00AC (LF)", 65001, false}},
      {"read-only on", [&] { ASSERT_TRUE(Action(L"ReadOnlyAction")->Execute()); },
       {L"(Unix)", L"Read only", L"Overwrite", L"Row", L"Ln 1, Col 2 \u00AC (LF)", 65001, false}},
      {"read-only off", [&] { ASSERT_TRUE(Action(L"ReadOnlyAction")->Execute()); },
       {L"(Unix)", L"Modified", L"Overwrite", L"Row", L"Ln 1, Col 2 \u00AC (LF)", 65001, false}},
      {"a second start hands over a file", [&] { HandOver(L"/CP=1252|" + windowsFile + L"|"); },
       {L"(Windows)", L"", L"Insert", L"Row", L"Ln 1, Col 1 x ($78=120)", 1252, false}},
      {"a character 1252 cannot hold is typed", [&] { Key(VK_OEM_1, L'\u4E2D'); },
       {L"(Windows)", L"Modified", L"Insert", L"Row", L"Ln 1, Col 2 x ($78=120)", 1252, false}},
      {"Save, answering \"UTF-8 instead\"",
       [&] {
         Answers = {mrYes};
         ASSERT_TRUE(Form->FileSave(nullptr));
       },
       {L"(Windows)", L"", L"Insert", L"Row", L"Ln 1, Col 2 x ($78=120)", 65001, false}},
      {"Save as a Python file",
       [&] {
         SaveAsName = File(L"b.py");
         ASSERT_TRUE(Form->SaveFileAs(std::wstring(), nullptr));
       },
       {L"(Windows)", L"", L"Insert", L"Row", L"Ln 1, Col 2 x ($78=120)", 65001, false}},
      {"back to the first tab", [&] { Tabs().SetActivePageIndex(0); },
       {L"(Unix)", L"Modified", L"Overwrite", L"Row", L"Ln 1, Col 2 \u00AC (LF)", 65001, false}},
      {"a file with a very long line opens", [&] {
         ASSERT_TRUE(Form->LoadFile(longFile, 65001));
         longRows = Current()->GetLines()->GetCount();
         ASSERT_GT(longRows, 3) << "the long line is cut into rows";
       },
       {L"(Unix)", L"", L"Insert", L"Row", L"Ln 1, Col 1 q ($71=113)", 65001, false}},
      {"End at the first cut of the long line",
       [&] {
         Key(VK_END);
         ASSERT_EQ(Current()->GetCurY(), 0);
         ASSERT_TRUE(Current()->GetLines()->IsLineWrapped(1)) << "the row goes on in the next";
       },
       {L"(Unix)", L"", L"Insert", L"Row", nullptr, 65001, false}},
      {"the caret at the real end of the long line",
       [&] { Current()->SetCursor(Current()->WLineLength(longRows - 2), longRows - 2, true); },
       {L"(Unix)", L"", L"Insert", L"Row", L"Ln 1, Col 100001 \u00AC (LF)", 65001, false}},
  };

  // The bar measures its texts on its own window.
  Form->SetBounds(0, 0, 1000, 600);
  TStatusBar* bar = Form->GetStatusBar();
  ASSERT_NE(bar->GetHandle(), nullptr);
  for (const auto& step : script) {
    SCOPED_TRACE(step.Event);
    step.Act();
    if (HasFatalFailure()) return;
    Idle();
    const TExpected& e = step.Expected;
    const std::wstring document = Panel(pnDocument);
    EXPECT_TRUE(document.size() >= wcslen(e.Document) &&
                document.compare(document.size() - wcslen(e.Document), std::wstring::npos, e.Document) == 0)
        << testing::PrintToString(document);
    EXPECT_EQ(Panel(pnState), e.State);
    EXPECT_EQ(Panel(pnInsert), e.Insert);
    EXPECT_EQ(Panel(pnSelection), e.Selection);
    if (e.Position) {
      EXPECT_EQ(Panel(pnPosition), e.Position);
    } else {
      // No line end is there: the character under the caret is the one the next row starts with.
      TQvMemo& m = *Current();
      const int row = m.GetCurY();
      ASSERT_EQ(m.GetCurX(), m.WLineLength(row));
      ASSERT_EQ(m.WCharAt(row + 1, 1), L'q');
      EXPECT_EQ(Panel(pnPosition), L"Ln 1, Col " + std::to_wstring(m.WLineLength(row) + 1) + L" q ($71=113)");
    }
    if (e.CodePage) {
      EXPECT_EQ(Panel(pnEncoding), Encoding(e.CodePage, e.Bom));
    }
    // Every text fits its panel: nothing is cut off ("Western Europea").
    TCanvas& canvas = bar->Canvas();
    canvas.Font().Assign(bar->Font());
    for (int i = pnDocument; i <= pnEncoding; ++i) {
      const RECT r = bar->GetPanelRect(i);
      EXPECT_GE(r.right - r.left, canvas.TextWidth(Panel(i)) + 2)
          << "panel " << i << ": " << testing::PrintToString(Panel(i));

    }
  }
}

// The mode panel counts the cursors of a multiple edit also when undo or redo puts them back:
// the editor switches the mode on before it restores the cursors, and the panel must hear of the
// cursors once they are there.
TEST_F(StatusBarEvents, TheModePanelCountsTheCursorsThatUndoAndRedoPutBack) {
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"m.txt", "one\r\ntwo\r\nthree"), 65001));
  TQvMemo& m = *Current();
  m.SetAllowMultiEditMode(true);
  for (int row = 0; row < 3; ++row) {
    m.SetTextCursor(0, row, true);
    m.AddSelectionAsMultiSelection(true);
  }
  ASSERT_TRUE(m.GetMultiEditMode());
  const struct {
    const char* Event;
    std::function<void()> Act;
    const wchar_t* Text;
    const wchar_t* Mode;
  } script[] = {
      {"typing at three cursors", [&] { Key('X', L'x'); }, L"xone\r\nxtwo\r\nxthree", L"Row (3)"},
      {"leaving the multiple edit", [&] { m.ExitMultiEditMode(); }, L"xone\r\nxtwo\r\nxthree", L"Row"},
      {"Edit > Undo", [&] { ASSERT_TRUE(Action(L"UndoAction")->Execute()); }, L"one\r\ntwo\r\nthree", L"Row (3)"},
      {"leaving it again", [&] { m.ExitMultiEditMode(); }, L"one\r\ntwo\r\nthree", L"Row"},
      {"Edit > Redo", [&] { ASSERT_TRUE(Action(L"RedoAction")->Execute()); }, L"xone\r\nxtwo\r\nxthree", nullptr},
  };
  for (const auto& step : script) {
    SCOPED_TRACE(step.Event);
    step.Act();
    if (HasFatalFailure()) return;
    Idle();
    EXPECT_EQ(m.GetLines()->GetTextStr(), step.Text);
    // After a redo the panel says what the editor is in, whichever mode that is.
    const std::wstring mode = step.Mode ? std::wstring(step.Mode)
                              : m.GetMultiEditMode() ? L"Row (" + std::to_wstring(m.GetMultiCursorCount()) + L")"
                                                     : std::wstring(L"Row");
    EXPECT_EQ(Panel(pnSelection), mode);
  }
}

// Once the last document has closed, by its tab or with all the others, the caption and the
// panels that described it name no document any more: neither its file, its state, its
// position nor its encoding.
TEST_F(StatusBarEvents, TheLastDocumentClosedLeavesNoDocumentOnTheBar) {
  Form->SetBounds(0, 0, 1000, 600);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "close all" : "close the tab");
    ASSERT_TRUE(Form->LoadFile(MakeFile(all ? L"b.txt" : L"a.txt", "one\r\ntwo"), 65001));
    Key('K', L'k');
    Idle();
    ASSERT_EQ(Panel(pnState), L"Modified");
    ASSERT_FALSE(Panel(pnPosition).empty());
    Answers = {mrNo};  // the changes are not saved
    if (all)
      ASSERT_TRUE(Form->CloseAllDocuments(false));
    else
      ASSERT_TRUE(Form->CloseTab(nullptr, nullptr, nullptr));
    Idle();
    ASSERT_EQ(Form->GetPageCount(), 0);
    EXPECT_EQ(Form->GetCaption(), L"Fenwix");
    for (int panel : {pnDocument, pnState, pnPosition, pnEncoding})
      EXPECT_EQ(Panel(panel), L"") << "panel " << panel;
  }
}

}  // namespace
