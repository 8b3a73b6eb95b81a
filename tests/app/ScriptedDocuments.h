#pragma once
// The main window of DocumentWindow with documents opened from files of the test, and a script
// for its questions: message boxes are answered in order (OK once the script is used up), the
// save-as question with SaveAsName (empty: cancelled).
#include <functional>
#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "FileDialogAnswers.h"
#include "common/QvMRUList.h"
#include "memo/QvMemoKeys.h"
#include "memo/editor/QvMemo.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"

// A shortcut as the message loop meets it: posted, so that the window's shortcut pass sees it
// before the editor does.
inline void PostShortcut(TQvMemo* Memo, memotest::TFakeKeyboard& Keys, WORD Vk, TShiftState Shift) {
  Keys.Hold(Shift);
  PostMessageW(Memo->GetHandle(), WM_KEYDOWN, Vk, 1);
  Application->ProcessMessages();
  PostMessageW(Memo->GetHandle(), WM_KEYUP, Vk, static_cast<LPARAM>(0xC0000001));
  Application->ProcessMessages();
  Keys.Down.clear();
}

class ScriptedDocuments : public DocumentWindow {
 protected:
  void SetUp() override {
    DocumentWindow::SetUp();
    Answer = [this](const TPromptRequest& R) -> TModalResult {
      if (R.Kind == TPromptKind::pkFileDialog) {
        if (FileDialogAnswer) return FileDialogAnswer(*R.FileDialog);
        if (R.FileDialog->GetKind() != TFileDialog::TKind::fdSave) return mrCancel;
        SaveAsProposed.push_back(ProposedPath(*R.FileDialog));
        if (SaveAsName.empty()) return mrCancel;
        R.FileDialog->SetResultFiles({SaveAsName});
        return mrOk;
      }
      if (Answers.empty()) return mrOk;
      const TModalResult answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    };
    Create();
  }

  // A new file of these bytes opened (as UTF-8) in a new tab; its editor.
  TQvMemo* Open(const std::wstring& Name, const std::string& Bytes = "text") {
    const std::wstring path = MakeFile(Name, Bytes);
    EXPECT_TRUE(Form->LoadFile(path, 65001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return memo;
  }
  // The same, with "new " typed at its start.
  TQvMemo* OpenModified(const std::wstring& Name) {
    TQvMemo* memo = Open(Name);
    memo->SetCursor(0, 0, false);
    memo->InsertText(L"new ");
    EXPECT_TRUE(memo->GetModified());
    return memo;
  }
  // A command of the window by its name.
  TAction* Action(const wchar_t* Name) { return dynamic_cast<TAction*>(Form->FindComponent(Name)); }
  std::wstring File(const std::wstring& Name) { return Dir.File(Name); }
  TElPageControl& Tabs() { return *Form->GetPageControl(); }
  // The Yes/No questions asked so far.
  int Questions() const {
    int n = 0;
    for (const auto& r : Asked) n += r.Kind == TPromptKind::pkMessage && r.Type == TMsgDlgType::mtConfirmation;
    return n;
  }
  bool InRecentFiles(const std::wstring& Path) { return Form->GetMRU()->GetStrings().IndexOf(Path) >= 0; }

  std::vector<TModalResult> Answers;
  // Answers every file dialog when set.
  std::function<TModalResult(TFileDialog&)> FileDialogAnswer;
  std::wstring SaveAsName;
  std::vector<std::wstring> SaveAsProposed;
};
