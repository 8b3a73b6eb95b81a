#include "platform/Dialogs.h"

#include "platform/Application.h"
#include "platform/TaskDialog.h"

namespace {

TPromptAnswerer& Answerer() {
  static auto* answerer = new TPromptAnswerer();
  return *answerer;
}

UINT MessageBoxFlags(TMsgDlgType Type, TMsgDlgButtons Buttons) {
  UINT flags = MB_OK;
  bool yes = Buttons & (mbYes | mbYesToAll), no = Buttons & (mbNo | mbNoToAll);
  if (yes && no)
    flags = (Buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (Buttons & mbAbort)
    flags = MB_ABORTRETRYIGNORE;
  else if ((Buttons & mbRetry) && (Buttons & mbCancel))
    flags = MB_RETRYCANCEL;
  else if ((Buttons & (mbOK | mbClose)) && (Buttons & mbCancel))
    flags = MB_OKCANCEL;
  switch (Type) {
    case TMsgDlgType::mtWarning:
      flags |= MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      flags |= MB_ICONERROR;
      break;
    case TMsgDlgType::mtInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case TMsgDlgType::mtConfirmation:
      flags |= MB_ICONQUESTION;
      break;
    default:
      break;
  }
  return flags;
}

// The system's message box has no "Yes to all" or "No to all": a question that offers either is a
// task dialog whose buttons are the ones asked for, in the order of the button bits, each answering
// with its modal result.
struct TButtonText {
  TMsgDlgButtons Button;
  TModalResult Result;
  const wchar_t* Caption;
};
constexpr TButtonText kButtonTexts[] = {
    {mbYes, mrYes, L"&Yes"},
    {mbNo, mrNo, L"&No"},
    {mbOK, mrOk, L"OK"},
    {mbCancel, mrCancel, L"Cancel"},
    {mbAbort, mrAbort, L"&Abort"},
    {mbRetry, mrRetry, L"&Retry"},
    {mbIgnore, mrIgnore, L"&Ignore"},
    {mbAll, mrAll, L"&All"},
    {mbNoToAll, mrNoToAll, L"N&o to All"},
    {mbYesToAll, mrYesToAll, L"Yes to &All"},
    {mbHelp, mrHelp, L"&Help"},
    {mbClose, mrClose, L"&Close"},
};

bool NeedsTaskDialog(TMsgDlgButtons Buttons) {
  return (Buttons & (mbYesToAll | mbNoToAll)) != 0;
}

TModalResult AskInTaskDialog(const TPromptRequest& Request, const std::wstring& Caption, HWND Owner) {
  TTaskDialog dialog;
  dialog.SetTitle(Caption);
  dialog.SetText(Request.Text);
  for (const TButtonText& b : kButtonTexts)
    if (Request.Buttons & b.Button) dialog.AddButton(b.Result, b.Caption);
  // Escape, the close box or a dialog that could not be shown: nothing was chosen.
  const int answer = dialog.Execute(Owner);
  return answer == 0 ? mrCancel : answer;
}

}  // namespace

TPromptAnswerer SetPromptAnswerer(TPromptAnswerer AAnswerer) {
  TPromptAnswerer previous = std::move(Answerer());
  Answerer() = std::move(AAnswerer);
  return previous;
}

bool HasPromptAnswerer() {
  return static_cast<bool>(Answerer());
}

TModalResult AskUser(const TPromptRequest& Request) {
  if (Answerer()) {
    // A copy: the answerer may replace itself while it answers.
    TPromptAnswerer answerer = Answerer();
    return answerer(Request);
  }
  if (Request.Kind != TPromptKind::pkMessage) return mrNone;
  std::wstring caption = Request.Caption;
  if (caption.empty() && Application) caption = Application->GetTitle();
  HWND owner = Application ? Application->GetMainFormHandle() : nullptr;
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  if (NeedsTaskDialog(Request.Buttons)) return AskInTaskDialog(Request, caption, owner);
  // The system's answers (IDOK, IDCANCEL, IDYES, ...) have the numbers of the modal results.
  return MessageBoxW(owner, Request.Text.c_str(), caption.c_str(),
                     MessageBoxFlags(Request.Type, Request.Buttons) | MB_TASKMODAL);
}

TModalResult MessageDlg(const std::wstring& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                        const std::wstring& Caption) {
  TPromptRequest request;
  request.Kind = TPromptKind::pkMessage;
  request.Caption = Caption;
  request.Text = Text;
  request.Type = Type;
  request.Buttons = Buttons;
  return AskUser(request);
}

void ShowMessage(const std::wstring& Text) {
  MessageDlg(Text, TMsgDlgType::mtInformation, mbOK);
}
