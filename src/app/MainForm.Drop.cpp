// Drops on the window: files dropped on the tab bar or an editor open as documents (folders
// are passed over, missing files become new documents); with the left Alt key held over an
// editor they go in as HTML links or image tags instead. A link dropped on an editor goes in as
// an anchor in HTML and XML documents, else as its title and address; text from another program
// goes in whole at the drop point; text dragged from one of the window's editors moves there,
// or is copied with Ctrl.
#include "app/Document.h"
#include "app/MainForm.h"

#include <vector>

#include "common/ImgSize.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Input.h"
#include "platform/OleDropTarget.h"
#include "platform/Picture.h"
#include "platform/SysUtils.h"

namespace {

bool IsImageExtension(const std::wstring& Ext) {
  for (const wchar_t* e : {L".gif", L".png", L".bmp", L".ico", L".emf", L".wmf", L".jpg", L".jpeg", L".svg"})
    if (Ext == e) return true;
  return false;
}

// File's path seen from Folder (ending in "\"): below it, the rest; elsewhere on the same
// drive, climbing with ".."; on another drive, the full path.
std::wstring RelativePath(const std::wstring& Folder, const std::wstring& File) {
  auto parts = [](const std::wstring& Path) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start <= Path.size()) {
      const size_t slash = Path.find(L'\\', start);
      out.push_back(Path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
      if (slash == std::wstring::npos) break;
      start = slash + 1;
    }
    return out;
  };
  std::vector<std::wstring> from = parts(ExcludeTrailingPathDelimiter(Folder)), to = parts(File);
  size_t same = 0;
  while (same < from.size() && same + 1 < to.size() && CompareText(from[same], to[same]) == 0) ++same;
  if (same == 0) return File;
  std::wstring out;
  for (size_t i = same; i < from.size(); ++i) out += L"..\\";
  for (size_t i = same; i < to.size(); ++i) out += to[i] + (i + 1 < to.size() ? L"\\" : L"");
  return out;
}

}  // namespace

std::wstring TMainForm::FileLinkText(const std::wstring& DocumentPath, const std::wstring& File) {
  // The path relative to the document's folder, with "/" as a web page writes it.
  std::wstring path = File;
  const std::wstring folder = ExtractFilePath(DocumentPath);
  if (!folder.empty()) {
    path = RelativePath(IncludeTrailingPathDelimiter(folder), File);
    const size_t up = path.find(L"..");
    if (up != std::wstring::npos) path.erase(0, up);
  }
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  const std::wstring ext = LowerCase(ExtractFileExt(File));
  if (!IsImageExtension(ext)) return L"<a href=\"" + path + L"\">" + ExtractFileName(File) + L"</a>";
  int width = 0, height = 0;
  if (ext == L".gif" || ext == L".png") {
    uint16_t w = 0, h = 0;
    try {
      if (ext == L".gif") GetGIFSize(File, w, h);
      if (ext == L".png") GetPNGSize(File, w, h);
    } catch (const std::exception&) {
      // A damaged picture gives no size.
      w = h = 0;
    }
    width = w;
    height = h;
  } else if (ext == L".svg") {
    width = height = 144;
  } else {
    // Bitmaps, JPEG pictures, icons and metafiles are read by the system; a damaged one gives
    // no size.
    TPicture picture;
    picture.LoadFromFile(File);
    width = picture.GetWidth();
    height = picture.GetHeight();
  }
  return L"<img src=\"" + path + L"\" width=\"" + std::to_wstring(width) + L"\" height=\"" + std::to_wstring(height) +
         L"\" alt=\"\" />";
}

void TMainForm::TDropTargetDeleter::operator()(TOleDropTarget* Target) const { delete Target; }

TOleDropTarget* TMainForm::GetDropTarget() {
  if (!FDropTarget) {
    FDropTarget.reset(new TOleDropTarget());
    FDropTarget->OnDragOver = [this](HWND Wnd, const TDropData& Data, POINT Pt, DWORD Keys, DWORD& Effect) {
      DropComboTarget1DragOver(Wnd, Data, Pt, Keys, Effect);
    };
    FDropTarget->OnDrop = [this](HWND Wnd, const TDropData& Data, POINT Pt, DWORD Keys, DWORD& Effect) {
      DropComboTarget1Drop(Wnd, Data, Pt, Keys, Effect);
    };
    FDropTarget->OnDragLeave = [this](HWND Wnd) {
      // The caret no longer stands for a drop point.
      if (TQvMemo* memo = MemoOfWindow(Wnd); memo && memo != FTextDragSource) memo->SetSelectionDrag(false);
    };
    // Editors registered here leave it with their tabs.
    PageControl1->SetOnRemoveTab([this](TObject* Sender, TElTabSheet* Page) { OnRemoveTab(Sender, Page); });
  }
  return FDropTarget.get();
}

void TMainForm::OnRemoveTab(TObject*, TElTabSheet* Page) {
  // Called while the page goes away (also from its destructor): nothing may escape.
  try {
    if (TQvMemo* memo = TDocument::EditorOfTab(Page)) {
      // A window the system still held as a target would keep its handle's number registered
      // here, and a later window given the same number could not be registered.
      if (FDropTarget && memo->HandleAllocated()) FDropTarget->Unregister(memo->GetHandle());
      if (FActiveMemo == memo) {
        FActiveMemo->RemoveFreeNotification(this);
        FActiveMemo = nullptr;
      }
      if (FTextDragSource == memo) FTextDragSource = nullptr;
      // The lookups no longer return it.
      memo->StopTimersAndThreads(false);
    }
  } catch (...) {
  }
}

void TMainForm::RegisterDropTargets(TQvMemo* Memo) {
  TOleDropTarget* target = GetDropTarget();
  if (PageControl1->HandleAllocated() || PageControl1->GetParent()) target->Register(PageControl1->GetHandle());
  if (Memo) target->Register(Memo->GetHandle());
}

TQvMemo* TMainForm::MemoOfWindow(HWND Wnd) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (TQvMemo* memo = GetMemoControl(i); memo && memo->HandleAllocated() && memo->GetHandle() == Wnd) return memo;
  return nullptr;
}

void TMainForm::DropComboTarget1DragOver(HWND Wnd, const TDropData& Data, POINT Pt, DWORD, DWORD& Effect) {
  // Text goes only into an editor; files anywhere on the window.
  TQvMemo* target = MemoOfWindow(Wnd);
  if (!Data.Files.empty()) return;
  if (!target) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  if (!Data.HasText || target->GetReadOnly()) return;
  // The caret shows where the text will go; the selection (perhaps the dragged text) stays.
  if (target->GetMultiEditMode()) target->ExitMultiEditMode();
  target->SetSelectionDrag(true);
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  CaretToPoint(target, Pt.x, Pt.y, false);
}

void TMainForm::DropComboTarget1Drop(HWND Wnd, const TDropData& Data, POINT Pt, DWORD KeyState, DWORD& Effect) {
  TQvMemo* target = MemoOfWindow(Wnd);
  if (!Data.Files.empty()) {
    if (Input().GetKeyState(VK_LMENU) < 0) {
      // Links to the files instead of the files.
      if (!target) {
        Effect = DROPEFFECT_NONE;
        return;
      }
      std::wstring text;
      for (const std::wstring& f : Data.Files) text += (text.empty() ? L"" : L"\r\n") + FileLinkText(target->GetFilePath(), f);
      target->InsertText(text);
      if (target->CanFocus()) target->SetFocus();
      target->SetLeftButtonDown(false);
      Effect = DROPEFFECT_COPY;
      return;
    }
    // One tab-bar update for all of them, in the order the drag gives them.
    PageControl1->BeginUpdate();
    try {
      for (const std::wstring& f : Data.Files)
        if (!DirectoryExists(f)) OpenParamFile(f, 50001, false, false, false, false);
    } catch (...) {
      PageControl1->EndUpdate();
      throw;
    }
    PageControl1->EndUpdate();
    PageControl1Change(PageControl1);
    Effect = DROPEFFECT_COPY;
    return;
  }
  if (!target) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  if (TQvMemo* source = Data.SourceWindow ? MemoOfWindow(Data.SourceWindow) : nullptr) {
    // Text of one of this window's editors: Ctrl copies it, otherwise it moves.
    const bool move = !(KeyState & MK_CONTROL);
    if (target->CanFocus() && !target->Focused()) target->SetFocus();
    target->DropText(Pt.x, Pt.y, move, source == target ? nullptr : source, std::wstring());
    // Neither editor is pressed or dragging any more; the release the drag's loop took is
    // given back to them.
    for (TQvMemo* memo : {target, source}) {
      memo->SetSelectionDrag(false);
      memo->SetLeftButtonDown(false);
      PostMessageW(memo->GetHandle(), WM_LBUTTONUP, 0, 0);
    }
    Effect = move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    return;
  }
  std::wstring text;
  if (!Data.Link.empty()) {
    if (target->GetIsHtml() || target->GetXML())
      text = L"<a href=\"" + Data.Link + L"\">" + Data.Title + L"</a>";
    else
      text = Data.Title.empty() ? Data.Link : Data.Title + L"\r\n" + Data.Link;
  } else {
    // Text of another program, whole: this target adds no terminator to strip.
    text = Data.Text;
  }
  if (text.empty()) {
    Effect = DROPEFFECT_NONE;
    return;
  }
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  target->DropText(Pt.x, Pt.y, false, nullptr, text);
  target->SetSelectionDrag(false);
  target->SetLeftButtonDown(false);
  // The other program keeps its text: a drop here copies.
  Effect = DROPEFFECT_COPY;
}
