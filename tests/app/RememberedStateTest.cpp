// What a file's tab leaves behind when it closes and gets back when it opens again in the same
// window: the caret, the rows in view and the user's folds.
#include "ScriptedDocuments.h"
#include "app/FileQue.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"

namespace {

class RememberedState : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    Form->Show();
    // The test program's own arguments are no files for the window.
    Form->GetParamsTimer()->SetEnabled(false);
    Form->SetParamStrings(std::wstring());
  }
  // The rows the display shows, from the top: hidden rows left out.
  static std::vector<int> ShownRows(TQvMemo& Memo) {
    std::vector<int> rows;
    for (int i = 0; i < Memo.GetLines()->GetCount(); ++i)
      if (!Memo.GetLineAttributes(i)->GetHidden()) rows.push_back(i);
    return rows;
  }
  TQvMemo* Reopen(const std::wstring& Path) {
    EXPECT_TRUE(Form->CloseAllDocuments(false));
    EXPECT_TRUE(Form->LoadFile(Path, 65001));
    Application->ProcessMessages();
    return Form->GetMemoControl(-1);
  }
};

// Cases of one plain file: where the caret was, which rows the window showed and a user fold.
TEST_F(RememberedState, TheCaretTheViewAndAUserFoldComeBackWithTheFile) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::string few = "first\r\nsecond\r\nthird\r\n";
  struct TCase {
    const char* Name;
    const std::string& Text;
    int Row, Col;
    int Top;                   // -1: whatever showing the caret gives
    int FoldFrom, FoldTo;      // -1: no fold
    bool ByKeys = false;       // the caret moved by arrow keys rather than put there
  } cases[] = {
      {"caret in a short file, moved by keys", few, 2, 2, -1, -1, -1, true},
      {"caret near the top", text, 2, 3, -1, -1, -1},
      {"caret in a short file", few, 2, 2, -1, -1, -1},
      {"caret below the first page, scrolled", text, 150, 2, 120, -1, -1},
      {"caret and a closed user fold", text, 6, 1, -1, 1, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = MakeFile(std::wstring(L"r") + std::to_wstring(&c - cases) + L".txt", c.Text);
    ASSERT_TRUE(Form->LoadFile(path, 65001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    Application->ProcessMessages();
    if (c.FoldFrom >= 0) {
      memo->SetSelection2(0, c.FoldFrom, 0, c.FoldTo, true, false);
      memo->acnAddSelectionFold();
      ASSERT_LT(ShownRows(*memo).size(), static_cast<size_t>(memo->GetLines()->GetCount())) << "the fold hides rows";
    }
    if (c.ByKeys) {
      memo->SetCursor(0, 0, true);
      const auto key = [&](WPARAM Vk) {
        SendMessageW(memo->GetHandle(), WM_KEYDOWN, Vk, 1);
        SendMessageW(memo->GetHandle(), WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
      };
      for (int i = 0; i < c.Row; ++i) key(VK_DOWN);
      for (int i = 0; i < c.Col; ++i) key(VK_RIGHT);
    } else {
      memo->SetCursor(c.Col, c.Row, true);
    }
    if (c.Top >= 0) memo->SetTopLine(c.Top);
    Application->ProcessMessages();
    const int top = memo->GetTopLine();
    const std::vector<int> shown = ShownRows(*memo);

    memo = Reopen(path);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetCurY(), c.Row);
    EXPECT_EQ(memo->GetCurX(), c.Col);
    EXPECT_EQ(memo->GetTopLine(), top) << "the same rows in view";
    EXPECT_EQ(ShownRows(*memo), shown) << "the same rows hidden";
    ASSERT_TRUE(Form->CloseAllDocuments(false));
  }
}

}  // namespace
