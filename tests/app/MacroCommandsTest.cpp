// The macro commands of the main window: recording the quick macro from keys through the
// message loop and the editor's window, playing it as one undo step, what a recording holds
// still, the commands' states, the macro list and its shortcuts, playbacks that must not run,
// and the copy and cut that append to the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "memo/editor/QvMemoClipboardAppend.h"
#include "memo/QvMemoKeys.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/Menus.h"
#include "search/SearchEngine.h"

namespace {

class MacroCommands : public ScriptedDocuments {
 protected:
  void Shortcut(TQvMemo* Memo, WORD Vk, TShiftState Shift) { PostShortcut(Memo, Keys, Vk, Shift); }
  // Whether the record, stop and play commands may run now, as "1"/"0" in that order.
  std::string States() {
    std::string out;
    for (const wchar_t* name : {L"MacroQuickRecAction", L"MacroStopAction", L"MacroPlayAction"}) {
      TAction* a = Action(name);
      a->Update();
      out += a->GetEnabled() ? '1' : '0';
    }
    return out;
  }
  void Stop() {
    TAction* stop = Action(L"MacroStopAction");
    stop->Update();
    ASSERT_TRUE(stop->Execute());
  }
  std::wstring MacroFile(const std::wstring& Name) { return Folder + L"\\Data\\Macros\\" + Name; }
  void WriteMacroFile(const std::wstring& Name, const std::string& Bytes) {
    ForceDirectories(Folder + L"\\Data\\Macros");
    ASSERT_TRUE(testsupport::WriteBytes(MacroFile(Name), Bytes));
  }
  // The list file's lines, in any order.
  std::vector<std::string> ListLines() {
    std::string text = testsupport::ReadBytes(MacroFile(L"_macrolist.txt"));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      out.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The rows joined with "|".
  static std::wstring Rows(TQvMemo* M) {
    std::wstring out;
    for (int i = 0; i < M->GetLines()->GetCount(); ++i) out += (i ? L"|" : L"") + M->GetLines()->Get(i);
    return out;
  }

  memotest::TFakeKeyboard Keys;
};

TEST_F(MacroCommands, KeysRecordedWithCtrlShiftRPlayOnAnotherRowWithCtrlMAsOneUndoStep) {
  TQvMemo* memo = Open(L"doc.txt", "one\r\ntwo\r\n");
  memo->SetCursor(0, 0, false);
  Shortcut(memo, 'R', ssCtrl | ssShift);
  ASSERT_TRUE(Form->GetMacroRecording());
  EXPECT_EQ(L"_QuickMacro", Form->GetMacroName());
  Keys.Type(memo->GetHandle(), L"a(b");
  Keys.Press(memo->GetHandle(), VK_LEFT, ssShift);
  Keys.Type(memo->GetHandle(), L"c");
  EXPECT_EQ(L"a(cone|two|", Rows(memo));
  Stop();
  EXPECT_FALSE(Form->GetMacroRecording());
  // Typing over the selection also records the deletion it made (nothing left to delete when
  // the character is played over its selection).
  EXPECT_EQ("\xEF\xBB\xBF" "0 0 a\r\n0 0 (\r\n0 0 b\r\n29 0 \r\n0 0 c\r\n39 0 \r\n",
            testsupport::ReadBytes(MacroFile(L"_QuickMacro.mcr")));
  EXPECT_EQ(std::vector<std::string>{"_QuickMacro|0"}, ListLines());

  memo->SetCursor(1, 1, false);
  Shortcut(memo, 'M', ssCtrl);
  EXPECT_EQ(L"a(cone|ta(cwo|", Rows(memo));
  memo->Undo();
  EXPECT_EQ(L"a(cone|two|", Rows(memo)) << "one undo takes the whole playback back";
  memo->Redo();
  EXPECT_EQ(L"a(cone|ta(cwo|", Rows(memo));
}

TEST_F(MacroCommands, ARecordingHoldsTheDocumentsUntilItStops) {
  Open(L"a.txt", "a");
  TQvMemo* b = Open(L"b.txt", "b");
  struct TCommand {
    const char* Name;
    std::function<bool()> Acts;  // true when the command did its work
  } commands[] = {
      {"switching tabs", [this] { return Tabs().SetActivePage(Tabs().GetPage(0)); }},
      {"new", [this] {
         const int before = Tabs().GetPageCount();
         Form->emfNewClick(nullptr);
         return Tabs().GetPageCount() == before + 1;
       }},
      {"open", [this] {
         const size_t before = Asked.size();
         Form->emfOpenClick(nullptr);
         return Asked.size() > before;  // the open dialog was shown (and cancelled)
       }},
      {"close", [this] {
         const int before = Tabs().GetPageCount();
         Form->CloseTab(nullptr, nullptr, nullptr);
         return Tabs().GetPageCount() == before - 1;
       }},
  };
  FileDialogAnswer = [](TFileDialog&) { return mrCancel; };
  for (const TCommand& c : commands) {
    SCOPED_TRACE(c.Name);
    Tabs().SetActivePage(dynamic_cast<TElTabSheet*>(b->GetParent()));
    ASSERT_EQ(b, Form->GetMemoControl(-1));
    Form->MacroQuickRecActionExecute(nullptr);
    ASSERT_TRUE(Form->GetMacroRecording());
    EXPECT_FALSE(c.Acts()) << "refused while recording";
    EXPECT_EQ(b, Form->GetMemoControl(-1));
    Stop();
    EXPECT_TRUE(c.Acts()) << "done once the recording stopped";
  }
}

TEST_F(MacroCommands, TheCommandsAreEnabledByTheRecordingAndTheEditorsMacro) {
  EXPECT_EQ("000", States()) << "no document";
  TQvMemo* memo = Open(L"a.txt", "a");
  EXPECT_EQ("100", States()) << "nothing recorded yet";
  Form->MacroQuickRecActionExecute(nullptr);
  EXPECT_EQ("010", States()) << "recording";
  Stop();
  EXPECT_EQ("101", States()) << "a macro to play";
  EXPECT_TRUE(memo->GetMacroHolder()->GetLoaded());
  // Another document has no macro of its own until one is loaded there.
  TQvMemo* other = Open(L"b.txt", "b");
  EXPECT_EQ("100", States());
  Form->MacroReload();
  EXPECT_EQ("101", States());
  EXPECT_TRUE(other->GetMacroHolder()->GetLoaded());
}

TEST_F(MacroCommands, TheQuickMacroKeepsTheShortcutOfItsListEntry) {
  struct TCase {
    const char* Name;
    const char* ListBefore;
    uint16_t Shortcut;
    std::vector<std::string> ListAfter;
  } cases[] = {
      {"no list", nullptr, 0, {"_QuickMacro|0"}},
      {"listed in another case", "alpha|5\r\n_quickmacro|16461\r\n", 16461, {"_QuickMacro|16461", "alpha|5"}},
      {"listed with no number", "_QuickMacro|x\r\n", 0, {"_QuickMacro|0"}},
      {"not listed", "beta|7\r\n", 0, {"_QuickMacro|0", "beta|7"}},
  };
  Open(L"a.txt", "a");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DeleteFileW(MacroFile(L"_macrolist.txt").c_str());
    if (c.ListBefore) WriteMacroFile(L"_macrolist.txt", c.ListBefore);
    Form->MacroQuickRecActionExecute(nullptr);
    EXPECT_EQ(c.Shortcut, Form->GetMacroShortcut());
    EXPECT_EQ(c.ListAfter, ListLines());
    Stop();
  }
}

TEST_F(MacroCommands, MacrosArePlayedByShortcutAndByMenuEntry) {
  WriteMacroFile(L"one.mcr", "0 0 1\r\n");
  WriteMacroFile(L"two.mcr", "0 0 2\r\n");
  WriteMacroFile(L"_macrolist.txt", "one|100\r\ntwo|200\r\nthree|zz\r\n");
  TQvMemo* memo = Open(L"a.txt", "x");
  memo->SetCursor(0, 0, false);
  EXPECT_FALSE(Form->MacroPlayFromShortcut(0));
  EXPECT_FALSE(Form->MacroPlayFromShortcut(300));
  EXPECT_EQ(L"x", Rows(memo));
  EXPECT_TRUE(Form->MacroPlayFromShortcut(200));
  EXPECT_EQ(L"2x", Rows(memo));
  EXPECT_EQ(L"two", Form->GetMacroName());
  EXPECT_EQ(200, Form->GetMacroShortcut());
  // A menu entry's caption names the macro, its accelerator mark aside.
  TMenuItem item(nullptr);
  item.SetCaption(L"&one");
  item.SetShortCutText(L"Ctrl+F7");
  Form->MacroPlay(&item);
  EXPECT_EQ(L"21x", Rows(memo));
  EXPECT_EQ(L"one", Form->GetMacroName());
  EXPECT_EQ(TextToShortCut(L"Ctrl+F7"), Form->GetMacroShortcut());
  // The play command plays what was loaded last.
  Shortcut(memo, 'M', ssCtrl);
  EXPECT_EQ(L"211x", Rows(memo));
}

TEST_F(MacroCommands, NothingPlaysDuringARecordingOrInsideAnotherPlayback) {
  WriteMacroFile(L"one.mcr", "0 0 1\r\n");
  WriteMacroFile(L"_macrolist.txt", "one|100\r\n");
  TQvMemo* memo = Open(L"a.txt", "x");
  memo->SetCursor(0, 0, false);
  Form->MacroQuickRecActionExecute(nullptr);
  Keys.Type(memo->GetHandle(), L"r");
  EXPECT_FALSE(Form->MacroPlayFromShortcut(100));
  EXPECT_TRUE(Form->MacroPlayer(nullptr));
  Form->MacroReload();
  EXPECT_EQ(L"rx", Rows(memo));
  EXPECT_EQ(std::vector<std::wstring>{L"0 0 r"}, memo->GetMacroHolder()->GetItems()) << "the recording is whole";
  Stop();

  // A find step that wraps asks a question; while it is open the playback must not start again.
  WriteMacroFile(L"find.mcr", "47 0 \r\n0 0 q\r\n");
  Form->GetSearchEngine().SetFindTextValue(L"zzz");
  int nested = 0;
  Answer = [this, &nested](const TPromptRequest&) {
    ++nested;
    EXPECT_TRUE(Form->GetMacroPlaying());
    Form->MacroPlayer(nullptr);
    Form->MacroPlayFromShortcut(100);
    return mrNo;
  };
  TMenuItem item(nullptr);
  item.SetCaption(L"find");
  Form->MacroPlay(&item);
  EXPECT_EQ(1, nested) << "the wrap-around question was asked";
  EXPECT_EQ(L"rqx", Rows(memo)) << "only the outer playback typed";
  EXPECT_FALSE(Form->GetMacroPlaying());
}

TEST_F(MacroCommands, TheStopQuestionEndsTheRecordingOnlyOnYes) {
  TQvMemo* memo = Open(L"a.txt", "a");
  Form->MacroQuickRecActionExecute(nullptr);
  Keys.Type(memo->GetHandle(), L"z");
  Answers = {mrNo};
  Form->SetStopMacroRecording(true);
  EXPECT_TRUE(Form->GetMacroRecording());
  EXPECT_FALSE(FileExists(MacroFile(L"_QuickMacro.mcr")));
  Answers = {mrYes};
  Form->SetStopMacroRecording(true);
  EXPECT_FALSE(Form->GetMacroRecording());
  EXPECT_FALSE(Form->GetStopMacroRecording());
  EXPECT_EQ("\xEF\xBB\xBF" "0 0 z\r\n", testsupport::ReadBytes(MacroFile(L"_QuickMacro.mcr")));
}

TEST_F(MacroCommands, AMacroThatCannotBeSavedStillFreesTheDocuments) {
  Open(L"a.txt", "a");
  TQvMemo* b = Open(L"b.txt", "b");
  // A folder where the macro's file must go: writing it fails.
  ForceDirectories(MacroFile(L"_QuickMacro.mcr"));
  Form->MacroQuickRecActionExecute(nullptr);
  Keys.Type(b->GetHandle(), L"z");
  EXPECT_ANY_THROW(Form->MacroStopActionExecute(nullptr));
  EXPECT_FALSE(Form->GetMacroRecording());
  EXPECT_TRUE(Tabs().SetActivePage(Tabs().GetPage(0)));
}

TEST_F(MacroCommands, ARecordingWhoseEditorWentAwayEnds) {
  Open(L"a.txt", "a");
  Form->MacroQuickRecActionExecute(nullptr);
  ASSERT_TRUE(Form->GetMacroRecording());
  // Close all does not ask the recording.
  ASSERT_TRUE(Form->CloseAllDocuments(false));
  EXPECT_EQ("000", States());
  EXPECT_FALSE(Form->GetMacroRecording());
  Form->emfNewClick(nullptr);
  EXPECT_EQ(1, Tabs().GetPageCount()) << "New works again";
}

// The clipboard's text as stored, past its first null (where a whole line keeps its mark).
std::wstring RawClipboardText() {
  std::wstring out;
  Clipboard().Open();
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      out.assign(p, GlobalSize(data) / sizeof(wchar_t));
      GlobalUnlock(data);
    }
  }
  Clipboard().Close();
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

TEST_F(MacroCommands, CopyAndCutThatAppendAddToTheClipboardWhenPlayedAndOneUndoTakesTheCutBack) {
  const std::string right3 = "30 0 \r\n30 0 \r\n30 0 \r\n";
  const struct {
    const char* Name;
    std::string Doc;
    int Row;  // of the caret, at column 0
    std::string Macro;
    bool ReadOnly;
    std::wstring Rows, Clip;  // afterwards
  } cases[] = {
      {"copytwice", "one two", 0, right3 + "72 0 \r\n72 0 \r\n", false, L"one two", L"Xoneone"},
      {"cutword", "hello world", 0, right3 + right3 + "81 0 \r\n", false, L"world", L"Xhello "},
      // Nothing selected: the caret's row goes whole, with its line break, and the clipboard
      // gets it; the last row has no break to take.
      {"cutrow", "a\r\nb\r\nc", 1, "81 0 \r\n", false, L"a|c", L"Xb\r\n"},
      {"cutlast", "a\r\nb", 1, "81 0 \r\n", false, L"a|", L"Xb"},
      // Copying nothing (no selection, the line setting off) leaves the clipboard alone.
      {"copynothing", "a\r\nb", 0, "72 0 \r\n", false, L"a|b", L"X"},
      {"readonly", "hello", 0, right3 + "81 0 \r\n", true, L"hello", L"X"},
  };
  for (const auto& c : cases) {
    const std::wstring name(c.Name, c.Name + std::strlen(c.Name));
    TQvMemo* memo = Open(name + L".txt", c.Doc);
    memo->SetReadOnly(c.ReadOnly);
    memo->SetCursor(0, c.Row, false);
    WriteMacroFile(name + L".mcr", c.Macro);
    Clipboard().SetAsText(L"X");
    TMenuItem item(nullptr);
    item.SetCaption(name);
    Form->MacroPlay(&item);
    EXPECT_EQ(c.Rows, Rows(memo)) << c.Name;
    EXPECT_EQ(c.Clip, Clipboard().GetAsText()) << c.Name;
    if (!c.ReadOnly) {
      memo->Undo();
      std::wstring doc;
      for (int i = 0; i < memo->GetLines()->GetCount(); ++i) doc += (i ? L"\r\n" : L"") + memo->GetLines()->Get(i);
      EXPECT_EQ(std::wstring(c.Doc.begin(), c.Doc.end()), doc) << c.Name << ": one undo takes the playback back";
    }
  }
}

TEST_F(MacroCommands, AppendingCopiesRecordOneStepEachAndAWholeLineKeepsItsMark) {
  TQvMemo* memo = Open(L"doc.txt", "one\r\ntwo\r\n");
  memo->SetCursor(0, 0, false);
  memo->SetCopyLineToClipboard(true);
  Clipboard().SetAsText(L"X");
  Form->MacroQuickRecActionExecute(nullptr);
  ASSERT_TRUE(Form->GetMacroRecording());
  // Nothing selected: the caret's line is copied as a whole line, marked behind its text.
  EXPECT_EQ(L"one\r\n", acnCopyAndAppend(*memo));
  EXPECT_EQ(std::wstring(L"Xone\r\n") + std::wstring(L"\0\0\0\1", 4), RawClipboardText());
  // Cutting the second row appends to the marked text; the mark stays.
  memo->SetCursor(0, 1, false);
  EXPECT_EQ(L"two\r\n", acnCutAndAppend(*memo));
  EXPECT_EQ(std::wstring(L"Xone\r\ntwo\r\n") + std::wstring(L"\0\0\0\1", 4), RawClipboardText());
  EXPECT_EQ(L"one|", Rows(memo));
  // One step each: the cut's own deletion is not recorded beside it (played, the cut deletes).
  EXPECT_EQ((std::vector<std::wstring>{L"72 0 ", L"81 0 "}), memo->GetMacroHolder()->GetItems());
  Stop();
}

}  // namespace
