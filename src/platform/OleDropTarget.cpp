/*
 * Connects OLE drag and drop with the program's handlers in both directions. For incoming drags,
 * one TTarget per registered window reads the data object into a TDropData, chooses an effect and
 * calls the owner's handlers, keeping exceptions away from OLE. For outgoing drags, text or drop
 * data is packed into a TBlockDataObject, and Execute runs a drag loop with it and a
 * TTextDropSource. Both directions share the format names and TSourceRecord, which lets a target
 * recognise a drag that began in its own process.
 */
#include "platform/OleDropTarget.h"

#include "platform/ComObject.h"
#include "platform/Forms.h"

#include <shlobj.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>

namespace {

CLIPFORMAT FormatOf(const std::wstring& Name) {
  // "#" and a number names a predefined format directly: "#13" is CF_UNICODETEXT and "#15" is
  // CF_HDROP. Other names are registered, and the same name yields the same number in each program
  // of the session.
  if (!Name.empty() && Name[0] == L'#') return static_cast<CLIPFORMAT>(_wtoi(Name.c_str() + 1));
  return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(Name.c_str()));
}

const wchar_t kUrlFormat[] = L"UniformResourceLocatorW";
// The source window of a drag of this program's own text, with the process it belongs to: a
// window handle of another process means nothing here.
const wchar_t kSourceFormat[] = L"Fenwix Drag Source";

// The handle is widened to 64 bits, so the layout does not depend on the pointer size of the
// program that wrote the record.
struct TSourceRecord {
  DWORD ProcessId;
  uint64_t Window;
};
const wchar_t kGroupFormat[] = L"FileGroupDescriptorW";

// The bytes of one format, or false when the object does not give it as memory.
bool ReadBlock(IDataObject* Data, CLIPFORMAT Format, std::string& Bytes) {
  FORMATETC fmt{Format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (!Data || FAILED(Data->GetData(&fmt, &medium))) return false;
  bool ok = false;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    // The size may be larger than what the source asked for, as the system rounds blocks up.
    // Readers therefore go by terminators and header fields, not by the length alone.
    const SIZE_T size = GlobalSize(medium.hGlobal);
    if (const void* p = GlobalLock(medium.hGlobal)) {
      Bytes.assign(static_cast<const char*>(p), size);
      GlobalUnlock(medium.hGlobal);
      ok = true;
    }
  }
  // Needed after each successful GetData, also when the medium is of another kind, because the
  // receiver owns it.
  ReleaseStgMedium(&medium);
  return ok;
}

// UTF-16 text of a block up to its first terminator (or its end); an odd last byte is no
// character.
std::wstring WideText(const std::string& Bytes, size_t From = 0) {
  std::wstring out;
  for (size_t i = From; i + 1 < Bytes.size(); i += 2) {
    // Low byte first. Without the unsigned casts a byte such as 0xE9 would be sign-extended and
    // turn 0x00E9 into 0xFFE9. Reading single bytes also lets From be an odd offset.
    const wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(Bytes[i]) |
                                           (static_cast<unsigned char>(Bytes[i + 1]) << 8));
    if (c == 0) break;
    out += c;
  }
  return out;
}

std::vector<std::wstring> ReadFiles(const std::string& Bytes) {
  std::vector<std::wstring> files;
  if (Bytes.size() < sizeof(DROPFILES)) return files;
  DROPFILES head{};
  std::memcpy(&head, Bytes.data(), sizeof(head));
  size_t at = head.pFiles;
  // The list's offset comes from the data, so it has to lie behind the header and inside the
  // block.
  if (at < sizeof(DROPFILES) || at >= Bytes.size()) return files;
  if (head.fWide) {
    while (at + 1 < Bytes.size()) {
      const std::wstring name = WideText(Bytes, at);
      if (name.empty()) break;
      files.push_back(name);
      // Steps over the name and its terminator, two bytes a character: a name of 4 characters at
      // offset 20 puts the next one at 30. An empty name ends the list.
      at += (name.size() + 1) * 2;
    }
  } else {
    while (at < Bytes.size()) {
      const size_t end = Bytes.find('\0', at);
      const std::string name = Bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (name.empty()) break;
      // The first call only measures. The length is passed explicitly, so neither call counts or
      // writes a terminator.
      const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
      std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
      if (n > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), n);
      files.push_back(wide);
      // A last name that runs to the end of the block without a terminator is still accepted.
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return files;
}

std::wstring ReadTitle(const std::string& Bytes) {
  // Room for the count and one whole descriptor is required, as only the first descriptor is read.
  if (Bytes.size() < sizeof(UINT) + sizeof(FILEDESCRIPTORW)) return std::wstring();
  UINT count = 0;
  std::memcpy(&count, Bytes.data(), sizeof(count));
  if (count < 1) return std::wstring();
  FILEDESCRIPTORW fd{};
  std::memcpy(&fd, Bytes.data() + offsetof(FILEGROUPDESCRIPTORW, fgd), sizeof(fd));
  // The name may fill its array without a terminator; this bounds the conversion below.
  fd.cFileName[MAX_PATH - 1] = 0;
  // "News.url" is cut to "News" below, while a bare ".url" is not longer than four characters and
  // stays.
  std::wstring title = fd.cFileName;
  // The shell names a link's file after its title.
  if (title.size() > 4 && _wcsicmp(title.c_str() + title.size() - 4, L".url") == 0) title.resize(title.size() - 4);
  return title;
}

// ---- A data object of memory blocks ----

class TBlockDataObject : public TComObject<IDataObject, IID_IDataObject> {
 public:
  explicit TBlockDataObject(std::vector<std::pair<CLIPFORMAT, std::string>> Blocks) : FBlocks(std::move(Blocks)) {}
  virtual ~TBlockDataObject() = default;

  // Each call hands out a fresh copy of the block. With pUnkForRelease null the receiver frees the
  // memory itself, so FBlocks is not affected by what it does.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* Format, STGMEDIUM* Medium) override {
    if (!Format || !Medium) return E_INVALIDARG;
    const std::string* block = Find(*Format);
    if (!block) return DV_E_FORMATETC;
    // A movable block of size 0 is created discarded and cannot be locked, so an empty block still
    // gets one byte.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block->empty() ? 1 : block->size());
    if (!h) return E_OUTOFMEMORY;
    if (void* p = GlobalLock(h)) {
      if (!block->empty()) std::memcpy(p, block->data(), block->size());
      GlobalUnlock(h);
    }
    Medium->tymed = TYMED_HGLOBAL;
    Medium->hGlobal = h;
    Medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* Format) override {
    return Format && Find(*Format) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* Out) override {
    if (Out) Out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD Direction, IEnumFORMATETC** Enum) override {
    if (!Enum) return E_INVALIDARG;
    *Enum = nullptr;
    if (Direction != DATADIR_GET) return E_NOTIMPL;
    // The formats are listed in the order of FBlocks, which by OLE's convention is the order of
    // preference.
    std::vector<FORMATETC> formats;
    for (const auto& b : FBlocks) formats.push_back({b.first, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), Enum);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // tymed is a set of bits, so a request that accepts global memory among other media matches. If
  // a format occurs twice, the first block wins.
  const std::string* Find(const FORMATETC& Format) const {
    if (!(Format.tymed & TYMED_HGLOBAL)) return nullptr;
    for (const auto& b : FBlocks)
      if (b.first == Format.cfFormat) return &b.second;
    return nullptr;
  }
  std::vector<std::pair<CLIPFORMAT, std::string>> FBlocks;
};

// The terminator is included: "ab" gives 6 bytes with two-byte characters. WideText stops at it
// when reading.
std::string WideBytes(const std::wstring& Text) {
  return std::string(reinterpret_cast<const char*>(Text.c_str()), (Text.size() + 1) * sizeof(wchar_t));
}

}  // namespace

// ---- The target of one window ----

class TOleDropTarget::TTarget : public TComObject<IDropTarget, IID_IDropTarget> {
 public:
  TTarget(TOleDropTarget& Owner, HWND Wnd) : FOwner(&Owner), FWnd(Wnd) {}
  virtual ~TTarget() = default;
  // OLE may hold a reference to the target for longer than the owner lives; with FOwner null, late
  // calls reach no handler.
  void Detach() { FOwner = nullptr; }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* Data, DWORD KeyState, POINTL Pt, DWORD* Effect) override {
    try {
      // Read once and kept, since DragOver gets no data object. If reading fails the data is
      // empty, and DragOver then offers no effect.
      FData = TOleDropTarget::ReadData(Data);
    } catch (...) {
      FData = TDropData();
    }
    return DragOver(KeyState, Pt, Effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD KeyState, POINTL Pt, DWORD* Effect) override {
    if (!Effect) return E_INVALIDARG;
    // Effect comes in as the set of effects the source allows and goes out as the one chosen.
    DWORD effect = FData.Empty() ? DROPEFFECT_NONE : Choose(KeyState, *Effect);
    try {
      if (effect != DROPEFFECT_NONE && FOwner && FOwner->OnDragOver)
        FOwner->OnDragOver(FWnd, FData, ClientPoint(Pt), KeyState, effect);
    } catch (...) {
      effect = DROPEFFECT_NONE;
    }
    *Effect = effect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    FData = TDropData();
    try {
      if (FOwner && FOwner->OnDragLeave) FOwner->OnDragLeave(FWnd);
    } catch (...) {
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* Data, DWORD KeyState, POINTL Pt, DWORD* Effect) override {
    if (!Effect) return E_INVALIDARG;
    TDropData data;
    try {
      // Read afresh from the object that is actually dropped, not taken from the copy made in
      // DragEnter.
      data = TOleDropTarget::ReadData(Data);
    } catch (...) {
    }
    DWORD effect = data.Empty() ? DROPEFFECT_NONE : Choose(KeyState, *Effect);
    try {
      if (effect != DROPEFFECT_NONE && FOwner && FOwner->OnDrop)
        FOwner->OnDrop(FWnd, data, ClientPoint(Pt), KeyState, effect);
    } catch (...) {
      // Tells the source that nothing was taken, so that a move does not remove the original.
      effect = DROPEFFECT_NONE;
    }
    // OLE calls Drop instead of DragLeave, so the data kept for the drag is let go here too.
    FData = TDropData();
    *Effect = effect;
    return S_OK;
  }

 private:
  // Ctrl copies; otherwise a move where the source allows it.
  static DWORD Choose(DWORD KeyState, DWORD Allowed) {
    // With copy and move allowed, Ctrl gives copy and no key gives move. If only move is allowed,
    // Ctrl still gives move; link is used when it is the only one allowed.
    if ((KeyState & MK_CONTROL) && (Allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
    if (Allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
    if (Allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    return Allowed & DROPEFFECT_LINK;
  }
  POINT ClientPoint(POINTL Pt) const {
    POINT p{Pt.x, Pt.y};
    ScreenToClient(FWnd, &p);
    return p;
  }
  TOleDropTarget* FOwner;
  HWND FWnd;
  TDropData FData;
};

TOleDropTarget::TOleDropTarget() = default;

TOleDropTarget::~TOleDropTarget() {
  while (!FTargets.empty()) Unregister(FTargets.begin()->first);
  // Comes after the targets are revoked, which still needs OLE, and balances the one OleInitialize
  // in Register. Both belong on the same thread.
  if (FOleStarted) OleUninitialize();
}

bool TOleDropTarget::Register(HWND Wnd) {
  // A window that is already registered counts as success; a null handle does not.
  if (!Wnd || FTargets.count(Wnd)) return Wnd != nullptr;
  // Windows of this object that are gone leave their entries.
  for (auto it = FTargets.begin(); it != FTargets.end();) {
    if (IsWindow(it->first)) {
      ++it;
      continue;
    }
    // The window is gone, so there is nothing to revoke, only the map's reference to give up.
    it->second->Detach();
    it->second->Release();
    it = FTargets.erase(it);
  }
  if (!FOleStarted) {
    // Also succeeds when OLE was already started on this thread; that call has to be balanced as
    // well, hence the flag.
    const HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr)) return false;
    FOleStarted = true;
  }
  auto* target = new TTarget(*this, Wnd);
  if (FAILED(RegisterDragDrop(Wnd, target))) {
    target->Release();
    return false;
  }
  // The map keeps the creator's reference beside the one OLE takes for itself; Unregister releases
  // it.
  FTargets[Wnd] = target;
  return true;
}

void TOleDropTarget::Unregister(HWND Wnd) noexcept {
  const auto it = FTargets.find(Wnd);
  if (it == FTargets.end()) return;
  if (IsWindow(Wnd)) RevokeDragDrop(Wnd);
  // Detached before the release, because the release need not be the last one.
  it->second->Detach();
  it->second->Release();
  FTargets.erase(it);
}

// The pointer is only borrowed: no reference is added for the caller, and it may end with
// Unregister.
IDropTarget* TOleDropTarget::GetInterface(HWND Wnd) const {
  const auto it = FTargets.find(Wnd);
  return it == FTargets.end() ? nullptr : it->second;
}

// Each format is read on its own, and a missing one leaves its fields at their defaults. The
// buffer is shared, so it is used only after a ReadBlock that succeeded.
TDropData TOleDropTarget::ReadData(IDataObject* Data) {
  TDropData out;
  std::string bytes;
  if (ReadBlock(Data, CF_HDROP, bytes)) out.Files = ReadFiles(bytes);
  if (ReadBlock(Data, CF_UNICODETEXT, bytes)) {
    // Separates an empty text from no text at all.
    out.HasText = true;
    out.Text = WideText(bytes);
  }
  if (ReadBlock(Data, FormatOf(kUrlFormat), bytes)) out.Link = WideText(bytes);
  // A file group can also accompany drags of other things, so it is taken as a title only beside a
  // link.
  if (!out.Link.empty() && ReadBlock(Data, FormatOf(kGroupFormat), bytes)) out.Title = ReadTitle(bytes);
  if (ReadBlock(Data, FormatOf(kSourceFormat), bytes) && bytes.size() >= sizeof(TSourceRecord)) {
    TSourceRecord record{};
    std::memcpy(&record, bytes.data(), sizeof(record));
    const HWND wnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.Window));
    DWORD owner = 0;
    // The process is compared first, since a foreign handle value could match a window here by
    // chance. The owner is then checked as well, because the handle may have passed to another
    // program's window after the drag began.
    if (record.ProcessId == GetCurrentProcessId() && IsWindow(wnd) && GetWindowThreadProcessId(wnd, &owner) &&
        owner == GetCurrentProcessId())
      out.SourceWindow = wnd;
  }
  return out;
}

IDataObject* CreateRawDataObject(const std::vector<std::pair<std::wstring, std::string>>& Blocks) {
  std::vector<std::pair<CLIPFORMAT, std::string>> blocks;
  for (const auto& b : Blocks) blocks.emplace_back(FormatOf(b.first), b.second);
  // The caller owns the new object and must release it, as Execute does.
  return new TBlockDataObject(std::move(blocks));
}

IDataObject* CreateDropDataObject(const TDropData& Data) {
  std::vector<std::pair<std::wstring, std::string>> blocks;
  if (!Data.Files.empty()) {
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof(head));
    for (const std::wstring& f : Data.Files) bytes += WideBytes(f);
    // Each name already has its terminator; these two bytes add the empty name that ends the list.
    bytes += std::string(2, '\0');
    blocks.emplace_back(L"#15", bytes);
  }
  if (Data.HasText) blocks.emplace_back(L"#13", WideBytes(Data.Text));
  if (!Data.Link.empty()) {
    blocks.emplace_back(kUrlFormat, WideBytes(Data.Link));
    if (!Data.Title.empty()) {
      FILEGROUPDESCRIPTORW group{};
      group.cItems = 1;
      // 260 - 5 = 255 characters of title and 4 of ".url" make 259, which leaves the last place of
      // the array for the terminator.
      const std::wstring name = Data.Title.substr(0, MAX_PATH - 5) + L".url";
      wcsncpy(group.fgd[0].cFileName, name.c_str(), MAX_PATH - 1);
      blocks.emplace_back(kGroupFormat, std::string(reinterpret_cast<const char*>(&group), sizeof(group)));
    }
  }
  return CreateRawDataObject(blocks);
}

IDataObject* TOleTextSource::CreateDataObject(HWND Source, const std::wstring& Text) {
  const TSourceRecord record{GetCurrentProcessId(), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Source))};
  // Other programs can take the plain text and ignore the record, which only ReadData evaluates.
  return CreateRawDataObject({{L"#13", WideBytes(Text)},
                              {kSourceFormat, std::string(reinterpret_cast<const char*>(&record), sizeof(record))}});
}

namespace {

TOleTextSource::TDragLoop& DragLoop() {
  static TOleTextSource::TDragLoop loop;
  return loop;
}

// The source side of a text drag: the left button's release drops, Escape or another button
// cancels, and the cursor follows the effect the target under the pointer offers.
class TTextDropSource : public TComObject<IDropSource, IID_IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL EscapePressed, DWORD KeyState) override {
    // Cancelling is tested first, so pressing the right button while the left one is released
    // still cancels.
    if (EscapePressed || (KeyState & (MK_RBUTTON | MK_MBUTTON))) return DRAGDROP_S_CANCEL;
    if (!(KeyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD Effect) override {
    if (!TOleTextSource::LoadCursors()) return DRAGDROP_S_USEDEFAULTCURSORS;
    ::SetCursor(Screen->GetCursors(TOleTextSource::CursorForEffect(Effect)));
    return S_OK;
  }
};

}  // namespace

int TOleTextSource::CursorForEffect(DWORD Effect) {
  // The scroll bit can accompany an effect and would defeat the comparisons. A link or a
  // combination of effects shows the "none" cursor.
  Effect &= ~static_cast<DWORD>(DROPEFFECT_SCROLL);
  if (Effect == DROPEFFECT_COPY) return crDragCopy;
  if (Effect == DROPEFFECT_MOVE) return crDragMove;
  return crDragNone;
}

bool TOleTextSource::LoadCursors() {
  // Evaluated once and kept, so Screen has to exist before the first call. One cursor that fails
  // to load makes the answer false, and GiveFeedback then leaves the cursors to OLE.
  static const bool loaded = Screen && Screen->LoadCursorResource(crDragNone, L"CURDRAGNONE") &&
                             Screen->LoadCursorResource(crDragMove, L"CURDRAGMOVE") &&
                             Screen->LoadCursorResource(crDragCopy, L"CURDRAGCOPY");
  return loaded;
}

// Returns the loop used so far, so that a caller can put it back later. An empty Loop makes
// Execute use DoDragDrop again.
TOleTextSource::TDragLoop TOleTextSource::SetDragLoop(TDragLoop Loop) {
  TDragLoop previous = std::move(DragLoop());
  DragLoop() = std::move(Loop);
  return previous;
}

DWORD TOleTextSource::Execute(DWORD Allowed, bool* Started) {
  if (Started) *Started = false;
  LoadCursors();
  IDataObject* data = CreateDataObject(Tag, Text);
  auto* source = new TTextDropSource();
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = E_FAIL;
  if (DragLoop()) {
    hr = DragLoop()(data, source, Allowed, &effect);
  } else {
    // The system's loop needs OLE on this thread; the window's drop target normally started it.
    const HRESULT init = OleInitialize(nullptr);
    hr = DoDragDrop(data, source, Allowed, &effect);
    // Balances only a call that succeeded; a failed OleInitialize must not be undone.
    if (SUCCEEDED(init)) OleUninitialize();
  }
  source->Release();
  data->Release();
  // Any other result means that the drag did not run its course, and Started stays false. A
  // cancelled drag did start: it sets Started and yields DROPEFFECT_NONE.
  if (hr != DRAGDROP_S_DROP && hr != DRAGDROP_S_CANCEL) return DROPEFFECT_NONE;
  if (Started) *Started = true;
  return hr == DRAGDROP_S_DROP ? effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE) : DROPEFFECT_NONE;
}
