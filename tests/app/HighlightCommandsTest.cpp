// The main window's highlight and occurrence commands: their keys through the message loop and
// the editor's window, the menu-only ones through their actions, and the occurrence search going
// on from the other end of the document as the search settings say, with its question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "common/MemIni.h"
#include "memo/QvMemoKeys.h"
#include "memo/QvMemoTestPeer.h"
#include "platform/Application.h"

namespace {

struct TSel {
  int SX, SY, EX, EY;
  bool operator==(const TSel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << "(" << s.SX << "," << s.SY << ")-(" << s.EX << "," << s.EY << ")";
}

std::vector<std::wstring> Entries(const THashedStringList& L) {
  std::vector<std::wstring> out;
  for (int i = 0; i < L.GetCount(); ++i) out.push_back(L.Get(i));
  return out;
}

class HighlightCommands : public ScriptedDocuments {
 protected:
  void Shortcut(TQvMemo* Memo, WORD Vk, TShiftState Shift) { PostShortcut(Memo, Keys, Vk, Shift); }
  bool Run(const wchar_t* Name) {
    TAction* a = Action(Name);
    if (!a) return false;
    a->Update();
    return a->GetEnabled() && a->Execute();
  }
  static TSel Selection(TQvMemo* M) {
    TSel s{};
    M->GetSelection(s.SX, s.SY, s.EX, s.EY);
    return s;
  }

  memotest::TFakeKeyboard Keys;
};

TEST_F(HighlightCommands, WordKeysHighlightAndRemoveTheWordAtTheCaret) {
  TQvMemo* memo = Open(L"doc.txt", "alpha beta\r\nbeta alpha");
  Form->Show();
  memo->SetFocus();
  memo->SetCursor(7, 0, false);
  Shortcut(memo, VK_F8, ssCtrl);
  EXPECT_EQ(std::vector<std::wstring>{L"beta"}, Entries(memo->HighlightWords()));
  memo->SetCursor(7, 1, false);
  Shortcut(memo, VK_F8, ssCtrl);
  EXPECT_EQ((std::vector<std::wstring>{L"beta", L"alpha"}), Entries(memo->HighlightWords()));
  Shortcut(memo, VK_F8, ssCtrl | ssShift);
  EXPECT_EQ(std::vector<std::wstring>{L"beta"}, Entries(memo->HighlightWords()));
}

TEST_F(HighlightCommands, SelectionSearchAndAllCommandsRunOnTheCurrentEditor) {
  TQvMemo* memo = Open(L"doc.txt", "alpha beta\r\nbeta alpha");
  memo->SetSelectionSilent(0, 0, 7, 0);
  EXPECT_TRUE(Run(L"HighlightSelectionAction"));
  EXPECT_EQ(std::vector<std::wstring>{L"alpha b"}, Entries(memo->HighlightSelections()));
  EXPECT_TRUE(Run(L"HighlightWordAction"));  // the selection grows to the words it touches
  EXPECT_EQ(std::vector<std::wstring>{L"alpha beta"}, Entries(memo->HighlightWords()));
  memo->AddHighlightFindToList(L"beta", false, false, false);
  EXPECT_TRUE(Run(L"UnhighlightSearchAction"));
  EXPECT_EQ(0, memo->HighlightFinds().GetCount());
  EXPECT_EQ(1, memo->HighlightWords().GetCount());
  EXPECT_TRUE(Run(L"UnhighlightSelectionAction"));  // "alpha beta" is not a listed selection: all go
  EXPECT_EQ(0, memo->HighlightSelections().GetCount());
  memo->AddHighlightSelectionToList(L"beta");
  EXPECT_TRUE(Run(L"UnhighlightAllAction"));
  EXPECT_EQ(0, memo->HighlightSelections().GetCount() + memo->HighlightWords().GetCount());

  // Not over the hex view, where the editor's commands do not reach.
  TQvMemoTestPeer::HexView(*memo) = true;
  for (const wchar_t* name : {L"HighlightWordAction", L"HighlightSelectionAction", L"UnhighlightWordAction",
                              L"UnhighlightSelectionAction", L"UnhighlightSearchAction", L"UnhighlightAllAction",
                              L"NextOccurenceAction", L"PreviousOccurenceAction"}) {
    TAction* a = Action(name);
    ASSERT_NE(nullptr, a);
    a->Update();
    EXPECT_FALSE(a->GetEnabled()) << testing::PrintToString(std::wstring(name));
  }
  TQvMemoTestPeer::HexView(*memo) = false;
}

// F8 and Shift+F8 from the last (first) occurrence: the search goes on from the other end when
// [Search] Continue is on, after a Yes to the question when ContinueMessage is on.
TEST_F(HighlightCommands, OccurrenceKeysWrapAsTheSearchSettingsSay) {
  struct Case {
    const char* Name;
    bool Next, Continue, Message;
    TModalResult Answer;
    int Questions;
    bool Wrapped;  // the occurrence at the other end is selected; else nothing is, on the same row
  } cases[] = {
      {"next, asked, Yes", true, true, true, mrYes, 1, true},
      {"next, asked, No", true, true, true, mrNo, 1, false},
      {"next without the question", true, true, false, mrNo, 0, true},
      {"next without going on", true, false, true, mrYes, 0, false},
      {"previous, asked, Yes", false, true, true, mrYes, 1, true},
      {"previous, asked, No", false, true, true, mrNo, 1, false},
      {"previous without the question", false, true, false, mrNo, 0, true},
      {"previous without going on", false, false, false, mrYes, 0, false},
  };
  TQvMemo* memo = Open(L"doc.txt", "foo a\r\nb\r\nc d foo");
  Form->Show();
  memo->SetFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SettingsIni->WriteBool(L"Search", L"Continue", c.Continue);
    SettingsIni->WriteBool(L"Search", L"ContinueMessage", c.Message);
    // The occurrence at the end the search runs into, selected.
    if (c.Next)
      TQvMemoTestPeer::SetSelectionFields(*memo, 4, 2, 7, 2);
    else
      TQvMemoTestPeer::SetSelectionFields(*memo, 0, 0, 3, 0);
    Asked.clear();
    Answers = {c.Answer};
    Shortcut(memo, VK_F8, c.Next ? TShiftState{0} : TShiftState{ssShift});
    ASSERT_EQ(c.Questions, Questions());
    if (c.Questions > 0) {
      EXPECT_EQ(mbYesNo, Asked.back().Buttons);
      EXPECT_TRUE(Asked.back().Caption.empty());
      EXPECT_FALSE(Asked.back().Text.empty());
    }
    const TSel first{0, 0, 3, 0}, last{4, 2, 7, 2};
    if (c.Wrapped) {
      EXPECT_EQ(c.Next ? first : last, Selection(memo));
      EXPECT_EQ(c.Next ? 3 : 7, memo->GetCurX());
      EXPECT_EQ(c.Next ? 0 : 2, memo->GetCurY());
    } else {
      EXPECT_FALSE(memo->HasSelection());
      EXPECT_EQ(c.Next ? 2 : 0, memo->GetCurY());
    }
  }
}

// Between occurrences nothing is asked; without a word at the caret neither.
TEST_F(HighlightCommands, OccurrencesInsideTheDocumentAskNothing) {
  TQvMemo* memo = Open(L"doc.txt", "foo a\r\nfoo\r\n\r\nfoo");
  memo->SetCursor(1, 0, false);
  EXPECT_TRUE(Run(L"NextOccurenceAction"));
  EXPECT_EQ((TSel{0, 1, 3, 1}), Selection(memo));
  EXPECT_TRUE(Run(L"NextOccurenceAction"));
  EXPECT_EQ((TSel{0, 3, 3, 3}), Selection(memo));
  EXPECT_TRUE(Run(L"PreviousOccurenceAction"));
  EXPECT_EQ((TSel{0, 1, 3, 1}), Selection(memo));
  memo->SetCursor(0, 2, false);
  EXPECT_TRUE(Run(L"NextOccurenceAction"));
  EXPECT_EQ(0, Questions());
  EXPECT_EQ(2, memo->GetCurY());
}

}  // namespace
