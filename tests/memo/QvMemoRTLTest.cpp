// The right-to-left text dialog: the selection, or the caret's whole row, is edited in a box
// that reads right to left and goes back on OK as one undo step; Cancel and Escape change
// nothing. The dialog is answered by the prompt answerer (no modal loop runs), which sees the
// form as the user would and types into its box.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/RTLForm.h"
#include "platform/Dialogs.h"

using memotest::JoinedRows;
using memotest::NewMemoOnForm;

namespace {

// Installs an answerer for the dialog for the life of the object.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(std::function<TModalResult(TRTLForm&)> Answer) {
    FPrevious = SetPromptAnswerer([this, Answer](const TPromptRequest& R) -> TModalResult {
      auto* form = dynamic_cast<TRTLForm*>(R.Form);
      if (R.Kind != TPromptKind::pkForm || !form) return mrCancel;
      ++Asked;
      return Answer(*form);
    });
  }
  ~TDialogAnswer() { SetPromptAnswerer(FPrevious); }
  int Asked = 0;

 private:
  TPromptAnswerer FPrevious;
};

TEST(QvMemoRTL, TheSelectionOrTheCaretRowIsEditedAndWrittenBackAsOneStep) {
  struct TCase {
    const char* Name;
    int Sx, Sy, Ex, Ey;  // selection (Sx = -1: none; the caret at Ex, Ey)
    std::wstring Shown;  // what the box gets
    int BoxCaret;        // where its caret stands (-1: not checked)
    std::wstring Typed;  // what the user leaves in it
    TModalResult Result;
    std::wstring After;
  } cases[] = {
      {"a selection on one row", 6, 0, 10, 0, L"beta", -1, L"\u05D0\u05D1", mrOk, L"alpha \u05D0\u05D1 gamma|second row|third"},
      {"a selection over rows", 6, 0, 6, 1, L"beta gamma\r\nsecond", -1, L"x", mrOk, L"alpha x row|third"},
      {"no selection: the caret's row", -1, -1, 3, 1, L"second row", 3, L"\u05E9\u05DC\u05D5\u05DD", mrOk,
       L"alpha beta gamma|\u05E9\u05DC\u05D5\u05DD|third"},
      {"the caret beyond the row's end", -1, -1, 40, 2, L"third", 5, L"3", mrOk, L"alpha beta gamma|second row|3"},
      {"cancelled", 6, 0, 10, 0, L"beta", -1, L"changed", mrCancel, L"alpha beta gamma|second row|third"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"alpha beta gamma\r\nsecond row\r\nthird");
    TQvMemo& m = *f.Memo;
    if (c.Sx >= 0)
      m.SetSelection2(c.Sx, c.Sy, c.Ex, c.Ey, false, false);
    else
      m.SetCursor(c.Ex, c.Ey, false);
    std::wstring shown;
    int boxCaret = -1;
    TDialogAnswer answer([&](TRTLForm& form) {
      shown = form.Memo1->GetText();
      boxCaret = form.Memo1->GetSelStart();
      form.Memo1->SetText(c.Typed);
      return c.Result;
    });
    const std::wstring before = JoinedRows(m);
    m.acnShowRTL();
    EXPECT_EQ(1, answer.Asked);
    EXPECT_EQ(c.Shown, shown);
    if (c.BoxCaret >= 0) {
      EXPECT_EQ(c.BoxCaret, boxCaret);
    }
    EXPECT_EQ(c.After, JoinedRows(m));
    if (c.Result == mrOk) {
      // One undo step puts the text back as it was.
      m.Undo();
      EXPECT_EQ(before, JoinedRows(m));
    }
  }
}

TEST(QvMemoRTL, AReadOnlyDocumentIsNotChanged) {
  auto f = NewMemoOnForm(L"one\r\ntwo");
  TQvMemo& m = *f.Memo;
  m.SetCursor(0, 1, false);
  m.SetReadOnly(true);
  TDialogAnswer answer([](TRTLForm& form) {
    form.Memo1->SetText(L"changed");
    return mrOk;
  });
  m.acnShowRTL();
  EXPECT_EQ(L"one|two", JoinedRows(m));
}

TEST(QvMemoRTL, TheDialogTakesTheLanguageTextsAndTheEditorsLook) {
  auto f = NewMemoOnForm(L"text");
  TQvMemo& m = *f.Memo;
  m.SetBkColor(RGBColor(10, 20, 30));
  struct TSeen {
    std::wstring Caption, Ok, Cancel, FontName;
    TColor Color = clNone;
    bool RightToLeft = false;
  } seen;
  auto look = [&](TRTLForm& form) {
    seen.Caption = form.GetCaption();
    seen.Ok = form.btnOk->GetCaption();
    seen.Cancel = form.btnCancel->GetCaption();
    seen.FontName = form.Memo1->Font().GetName();
    seen.Color = form.Memo1->GetColor();
    form.Memo1->GetHandle();
    const HWND box = form.Memo1->GetInnerHandle();
    seen.RightToLeft = box && (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
    return mrCancel;
  };
  {
    TDialogAnswer answer(look);
    m.acnShowRTL();
  }
  // Without language texts the form keeps its own.
  EXPECT_EQ(L"Ok", seen.Ok);
  EXPECT_EQ(L"Cancel", seen.Cancel);
  EXPECT_EQ(m.GetFont().GetName(), seen.FontName);
  EXPECT_EQ(RGBColor(10, 20, 30), seen.Color);
  EXPECT_TRUE(seen.RightToLeft) << "the box reads right to left";

  m.SetOnMemoReadLanguageValue([](TObject*, const std::wstring& Section, const std::wstring& Key, std::wstring& Value) {
    if (Section == L"Menu" && Key == L"1085") Value = L"&Rechts nach links...";  // a menu text: letter and dots go
    if (Section == L"Buttons" && Key == L"100") Value = L"OK!";
    // "101" missing: Cancel stays.
  });
  {
    TDialogAnswer answer(look);
    m.acnShowRTL();
  }
  EXPECT_EQ(L"Rechts nach links", seen.Caption);
  EXPECT_EQ(L"OK!", seen.Ok);
  EXPECT_EQ(L"Cancel", seen.Cancel);
}

TEST(QvMemoRTL, EscapeInTheBoxCancelsAndEnterStaysInIt) {
  TRTLForm form;
  form.Memo1->GetHandle();
  const HWND box = form.Memo1->GetInnerHandle();
  ASSERT_NE(box, nullptr);
  SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(mrNone, form.GetModalResult()) << "Enter makes a new line in the box";
  SendMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(mrCancel, form.GetModalResult());
}

}  // namespace
