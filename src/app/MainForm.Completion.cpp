// The main window's side of completion as you type: what it adds to an editor's list and how the
// list is ordered, the popup's height kept between sessions, and the popup's icons.
#include "app/CompletionImages.h"
#include "app/Document.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/StringList.h"

namespace {

constexpr wchar_t kTextMemo[] = L"TextMemo";
constexpr wchar_t kAutoFormHeight[] = L"AutoFormHeight";

}  // namespace

void TMainForm::MemoGetAutoCompletionList(TObject* Sender, const std::wstring& AToken, TStringList& AList,
                                          bool bUserMenu) {
  // A recording takes the keys as they are typed: a list would put picks into the macro that the
  // playback cannot repeat.
  if (FMacroRecording) return;
  if (AToken.empty() && !bUserMenu) return;
  // "#emmet#" asks for the abbreviation and snippet names of the caret's syntax and the user's
  // abbreviations: the window has no abbreviation expander yet, so it adds none.
  TQvMemo* memo = TDocument::EditorOf(Sender);
  const TQvCustomMemoStyles* styles = memo ? memo->GetSyntaxStyles() : nullptr;
  if (!styles) return;
  AList.SetSorted(styles->GetAutoCompleteSort() == 1);
}

void TMainForm::MemoGetAutoCompletionHeight(TObject*, int& Height) {
  if (FClosingApplication || !SettingsIni) return;
  const int stored = SettingsIni->ReadInteger(kTextMemo, kAutoFormHeight, Height);
  // A height of nothing (a damaged or hand-edited value) would leave the list without a row.
  if (stored > 0) Height = stored;
}

void TMainForm::MemoSaveAutoCompletionHeight(TObject*, int& Height) {
  if (FClosingApplication || !SettingsIni || Height <= 0) return;
  SettingsIni->WriteInteger(kTextMemo, kAutoFormHeight, Height);
}

void TMainForm::MemoGetAutoCompleteImages(TObject*, TImageList*& Images) { Images = CompletionImages(); }

// The icons for the monitor the window is on (kept by CompletionImagesFor, never freed here).
TImageList* TMainForm::CompletionImages() { return CompletionImagesFor(MonitorPPI()); }

void TMainForm::ShowAbbreviationList(TQvMemo& Memo) { Memo.acnAutoCompleteEmmet(); }
