/*
 * Runs a file dialog described by a TFileDialog object, either through the system's COM dialog or
 * through an installed prompt answerer. Execute calls OnShow first, then picks the route. On the
 * system route ExecuteSystem copies the description into the dialog, an event object writes the
 * control states back on OK and calls OnFileOk, and the chosen paths are stored after the dialog
 * has closed. On the other route the answerer fills in the same object and Execute calls OnFileOk
 * itself. Both routes leave the earlier results in place when the dialog is cancelled.
 */
#include "platform/FileDialog.h"

#include "platform/ComObject.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

#include <shobjidl.h>
#include <shlobj.h>

namespace {

// Releases a COM interface when it goes.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() {
    if (FPtr) FPtr->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  // For out parameters, and only while empty: a pointer already held would be overwritten without
  // its Release.
  T** operator&() { return &FPtr; }
  T* operator->() const { return FPtr; }
  T* Get() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

// Gives an empty string for a null item or one without a file system path; callers skip such
// results. The shell allocates the name, so it is freed here.
std::wstring ItemPath(IShellItem* Item) {
  std::wstring out;
  PWSTR name = nullptr;
  if (Item && SUCCEEDED(Item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
    out = name;
    CoTaskMemFree(name);
  }
  return out;
}

// The dialog's events: on OK the custom controls' states are read back into the dialog object
// before the caller's hook runs. No exception may leave a COM callback.
class TDialogEvents : public TComObject<IFileDialogEvents, IID_IFileDialogEvents> {
 public:
  // Customize is borrowed without a reference of its own and may be null. It and Owner must
  // outlive the dialog's events, which ExecuteSystem ensures by unadvising before either goes.
  TDialogEvents(TFileDialog& Owner, IFileDialogCustomize* Customize) : FOwner(Owner), FCustomize(Customize) {}
  virtual ~TDialogEvents() = default;

  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override {
    try {
      if (FCustomize) {
        for (const TFileDialog::TCustomControl& c : FOwner.GetControls()) {
          if (c.Kind == TFileDialog::TControlKind::ckCheckBox) {
            BOOL checked = FALSE;
            // A control the dialog does not have makes the query fail, and its stored state stays
            // as it was.
            if (SUCCEEDED(FCustomize->GetCheckButtonState(static_cast<DWORD>(c.Id), &checked)))
              FOwner.SetChecked(c.Id, checked != FALSE);
          } else if (c.Kind == TFileDialog::TControlKind::ckComboBox) {
            DWORD item = 0;
            if (SUCCEEDED(FCustomize->GetSelectedControlItem(static_cast<DWORD>(c.Id), &item)))
              FOwner.SetSelected(c.Id, static_cast<int>(item));
          }
        }
      }
      if (FOwner.OnFileOk) FOwner.OnFileOk(FOwner);
    } catch (...) {
    }
    // S_OK lets the dialog close, so neither the hook nor an exception in it can keep the dialog
    // open.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE* r) override {
    if (r) *r = FDESVR_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE* r) override {
    if (r) *r = FDEOR_DEFAULT;
    return S_OK;
  }

 private:
  TFileDialog& FOwner;
  IFileDialogCustomize* FCustomize;
};

// COM for the dialog's thread, as long as one dialog runs.
class TComScope {
 public:
  TComScope() : FHr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TComScope() {
    // S_FALSE, for a thread already initialised, is a success too and needs its matching
    // CoUninitialize. After a failure, such as a thread in another apartment mode, there is
    // nothing to undo.
    if (SUCCEEDED(FHr)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  HRESULT FHr;
};

}  // namespace

std::vector<TFileDialog::TFileType> ParseFileFilter(const std::wstring& Filter) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // The start may equal the size, so a trailing bar yields a last empty part. "Text|*.txt|" splits
  // into three parts and gives one type, as the third has no partner.
  while (start <= Filter.size() && !Filter.empty()) {
    const size_t bar = Filter.find(L'|', start);
    parts.push_back(Filter.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  std::vector<TFileDialog::TFileType> types;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) types.push_back({parts[i], parts[i + 1]});
  return types;
}

TFileDialog::TCustomControl* TFileDialog::Find(int Id) {
  // With duplicate ids the first control added is the one found.
  for (TCustomControl& c : FControls)
    if (c.Id == Id) return &c;
  return nullptr;
}

const TFileDialog::TCustomControl* TFileDialog::Find(int Id) const {
  for (const TCustomControl& c : FControls)
    if (c.Id == Id) return &c;
  return nullptr;
}

void TFileDialog::AddGroup(int Id, const std::wstring& Label, bool Prominent) {
  TCustomControl c;
  c.Kind = TControlKind::ckGroup;
  c.Id = Id;
  c.Label = Label;
  c.Prominent = Prominent;
  FControls.push_back(std::move(c));
}

void TFileDialog::AddCheckBox(int Id, const std::wstring& Label, bool Checked, int Group) {
  TCustomControl c;
  c.Kind = TControlKind::ckCheckBox;
  c.Id = Id;
  c.Label = Label;
  c.Group = Group;
  c.Checked = Checked;
  FControls.push_back(std::move(c));
}

void TFileDialog::AddComboBox(int Id, std::vector<std::wstring> Items, int Selected, int Group) {
  TCustomControl c;
  c.Kind = TControlKind::ckComboBox;
  c.Id = Id;
  c.Group = Group;
  c.Items = std::move(Items);
  c.Selected = Selected;
  FControls.push_back(std::move(c));
}

bool TFileDialog::GetChecked(int Id) const {
  const TCustomControl* c = Find(Id);
  return c && c->Checked;
}

void TFileDialog::SetChecked(int Id, bool Value) {
  if (TCustomControl* c = Find(Id)) c->Checked = Value;
}

int TFileDialog::GetSelected(int Id) const {
  const TCustomControl* c = Find(Id);
  return c ? c->Selected : -1;
}

void TFileDialog::SetSelected(int Id, int Value) {
  TCustomControl* c = Find(Id);
  // -1 means no selection. A check box or group has no items, so -1 is the one value accepted for
  // it.
  if (c && Value >= -1 && Value < static_cast<int>(c->Items.size())) c->Selected = Value;
}

void TFileDialog::SetResultFiles(std::vector<std::wstring> Files) {
  // With DefaultExt "txt", "notes" becomes "notes.txt" while "notes.md" stays.
  if (FKind == TKind::fdSave && !FDefaultExt.empty())
    for (std::wstring& f : Files)
      if (!f.empty() && ExtractFileExt(f).empty()) f += L"." + FDefaultExt;
  FResultFiles = std::move(Files);
  FResultFolder = FResultFiles.empty() ? std::wstring() : ExcludeTrailingPathDelimiter(ExtractFilePath(FResultFiles.front()));
  // For a picked folder the result is that folder itself, not its parent as computed above.
  if (FKind == TKind::fdFolder && !FResultFiles.empty()) FResultFolder = FResultFiles.front();
}

bool TFileDialog::Execute(HWND Owner) {
  if (OnShow) OnShow(*this);
  if (!HasPromptAnswerer()) return ExecuteSystem(Owner);
  std::vector<std::wstring> before = std::move(FResultFiles);
  const std::wstring beforeFolder = FResultFolder;
  // A moved-from vector has no guaranteed content, and the test after AskUser relies on it being
  // empty unless the answerer set paths.
  FResultFiles.clear();
  TPromptRequest request;
  request.Kind = TPromptKind::pkFileDialog;
  request.Caption = FTitle;
  request.FileDialog = this;
  // An mrOk without any path counts as a cancel.
  if (AskUser(request) != mrOk || FResultFiles.empty()) {
    // A cancelled dialog leaves the last results as they were.
    FResultFiles = std::move(before);
    FResultFolder = beforeFolder;
    return false;
  }
  if (OnFileOk) OnFileOk(*this);
  return true;
}

bool TFileDialog::ExecuteSystem(HWND Owner) {
  // Declared first so that it is destroyed last: the interfaces below must be released before
  // CoUninitialize.
  TComScope com;
  TComPtr<IFileDialog> dialog;
  const CLSID& clsid = FKind == TKind::fdSave ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                              reinterpret_cast<void**>(&dialog))))
    return false;
  FILEOPENDIALOGOPTIONS options = 0;
  // Starts from the dialog's own defaults and adds to them. The save dialog has the overwrite
  // prompt on by default, which is why it is cleared explicitly below.
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM;
  if (FKind == TKind::fdFolder) options |= FOS_PICKFOLDERS | FOS_PATHMUSTEXIST;
  if (FKind == TKind::fdOpen && FAllowMultiSelect) options |= FOS_ALLOWMULTISELECT;
  if (FKind == TKind::fdOpen && FFileMustExist) options |= FOS_FILEMUSTEXIST;
  if (FKind == TKind::fdSave) {
    if (FOverwritePrompt)
      options |= FOS_OVERWRITEPROMPT;
    else
      options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
  }
  dialog->SetOptions(options);
  if (!FFileTypes.empty() && FKind != TKind::fdFolder) {
    std::vector<COMDLG_FILTERSPEC> types;
    // The entries only point into the strings of FFileTypes, which must stay unchanged during the
    // call.
    for (const TFileType& t : FFileTypes) types.push_back({t.Name.c_str(), t.Mask.c_str()});
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    const int index = FFileTypeIndex < 0 || FFileTypeIndex >= static_cast<int>(types.size()) ? 0 : FFileTypeIndex;
    // The system counts types from 1, so index 2 is passed as 3; an index out of range falls back
    // to the first type.
    dialog->SetFileTypeIndex(static_cast<UINT>(index + 1));
  }
  if (!FDefaultExt.empty()) dialog->SetDefaultExtension(FDefaultExt.c_str());
  if (!FTitle.empty()) dialog->SetTitle(FTitle.c_str());
  if (!FOkLabel.empty()) dialog->SetOkButtonLabel(FOkLabel.c_str());
  if (!FFolder.empty()) {
    TComPtr<IShellItem> folder;
    // A folder that cannot be parsed is passed over, and the dialog picks its own starting place.
    if (SUCCEEDED(SHCreateItemFromParsingName(FFolder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&folder))))
      dialog->SetFolder(folder.Get());
  }
  if (!FFileName.empty()) dialog->SetFileName(FFileName.c_str());

  TComPtr<IFileDialogCustomize> customize;
  if (!FControls.empty() &&
      SUCCEEDED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)))) {
    // Groups hold the controls that name them, in the order they were added.
    auto addControl = [&](const TCustomControl& c) {
      const DWORD id = static_cast<DWORD>(c.Id);
      if (c.Kind == TControlKind::ckCheckBox) {
        customize->AddCheckButton(id, c.Label.c_str(), c.Checked ? TRUE : FALSE);
      } else if (c.Kind == TControlKind::ckComboBox) {
        customize->AddComboBox(id);
        for (size_t i = 0; i < c.Items.size(); ++i)
          customize->AddControlItem(id, static_cast<DWORD>(i), c.Items[i].c_str());
        if (c.Selected >= 0) customize->SetSelectedControlItem(id, static_cast<DWORD>(c.Selected));
      }
    };
    for (const TCustomControl& g : FControls) {
      if (g.Kind == TControlKind::ckGroup) {
        customize->StartVisualGroup(static_cast<DWORD>(g.Id), g.Label.c_str());
        // Scans the whole list for each group, so a control may be added before its group. One
        // naming a group that was never added is not shown.
        for (const TCustomControl& c : FControls)
          if (c.Kind != TControlKind::ckGroup && c.Group == g.Id) addControl(c);
        customize->EndVisualGroup();
        if (g.Prominent) customize->MakeProminent(static_cast<DWORD>(g.Id));
      } else if (g.Group == 0) {
        addControl(g);
      }
    }
  }
  auto* events = new TDialogEvents(*this, customize.Get());
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(events, &cookie));
  // Show blocks until the dialog closes, and OnFileOk runs inside this call.
  const HRESULT shown = dialog->Show(Owner);
  if (advised) dialog->Unadvise(cookie);
  // Gives up the reference from new; the dialog's own reference ended with Unadvise.
  events->Release();
  // Cancelling also arrives here as a failure code, before the stored results are touched.
  if (FAILED(shown)) return false;

  std::vector<std::wstring> files;
  // The open dialog may return several files, which only GetResults of IFileOpenDialog delivers;
  // the other kinds have a single result.
  if (FKind == TKind::fdOpen) {
    TComPtr<IFileOpenDialog> open;
    TComPtr<IShellItemArray> items;
    if (SUCCEEDED(dialog->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void**>(&open))) &&
        SUCCEEDED(open->GetResults(&items))) {
      DWORD count = 0;
      items->GetCount(&count);
      for (DWORD i = 0; i < count; ++i) {
        TComPtr<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
          const std::wstring path = ItemPath(item.Get());
          if (!path.empty()) files.push_back(path);
        }
      }
    }
  } else {
    TComPtr<IShellItem> item;
    if (SUCCEEDED(dialog->GetResult(&item))) {
      const std::wstring path = ItemPath(item.Get());
      if (!path.empty()) files.push_back(path);
    }
  }
  if (files.empty()) return false;
  FResultFiles = std::move(files);
  TComPtr<IShellItem> folder;
  FResultFolder = SUCCEEDED(dialog->GetFolder(&folder)) ? ItemPath(folder.Get()) : std::wstring();
  if (FKind == TKind::fdFolder) FResultFolder = FResultFiles.front();
  return true;
}
