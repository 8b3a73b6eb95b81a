#pragma once
// TOleDropTarget: the system's drag and drop (OLE) target for windows of the program. One
// object serves any number of windows; each registered window gets its own IDropTarget, and
// the events name the window the drag is over. What a drop carries is read once into a
// TDropData: files (CF_HDROP), text (CF_UNICODETEXT, the whole text without the terminator the
// format adds) and a link with its title (the shell's URL and file-group formats).
//
// Damaged data (sizes that do not fit, offsets outside the block, odd byte counts) is dropped
// part by part: a drop never reads beyond the memory it was given.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Win.h"

#include <ole2.h>

struct TDropData {
  std::vector<std::wstring> Files;
  bool HasText = false;
  std::wstring Text;
  std::wstring Link;   // a URL; empty when the drag carries none
  std::wstring Title;  // the link's title; empty when none
  // The window of this process a drag of its own text started in (TOleTextSource); nullptr
  // for anything dragged from elsewhere.
  HWND SourceWindow = nullptr;
  bool Empty() const { return Files.empty() && !HasText && Link.empty(); }
};

class TOleDropTarget {
 public:
  // Target: the registered window; Point: in its client coordinates; KeyState: MK_ bits of
  // the drag; Effect in: what the source allows, out: what a drop here does (DROPEFFECT_NONE
  // refuses).
  using TDragEvent =
      std::function<void(HWND Target, const TDropData& Data, POINT Point, DWORD KeyState, DWORD& Effect)>;

  TOleDropTarget();
  ~TOleDropTarget();
  TOleDropTarget(const TOleDropTarget&) = delete;
  TOleDropTarget& operator=(const TOleDropTarget&) = delete;

  // False when the system refuses (no OLE, or another target holds the window).
  bool Register(HWND Wnd);
  // Errors are ignored: the window may be gone already.
  void Unregister(HWND Wnd) noexcept;
  bool IsRegistered(HWND Wnd) const { return FTargets.count(Wnd) != 0; }
  // The interface the system calls for Wnd (nullptr when not registered); the same a drag from
  // another program reaches.
  IDropTarget* GetInterface(HWND Wnd) const;

  TDragEvent OnDragOver;
  TDragEvent OnDrop;
  // The drag left Target without a drop (also after OnDragOver refused it).
  std::function<void(HWND Target)> OnDragLeave;

  // What a data object carries.
  static TDropData ReadData(IDataObject* Data);

 private:
  class TTarget;
  std::map<HWND, TTarget*> FTargets;
  bool FOleStarted = false;
};

// A data object of the given contents, for the program's own drags and for tests: files as
// CF_HDROP, text as CF_UNICODETEXT, a link as the shell's URL format with its title as a
// file-group descriptor. The caller releases it.
IDataObject* CreateDropDataObject(const TDropData& Data);
// The same with raw blocks: format name (or a CF_ number as text "#15") to bytes.
IDataObject* CreateRawDataObject(const std::vector<std::pair<std::wstring, std::string>>& Blocks);

// TOleTextSource: text dragged out of a window of this program. Its data object carries the
// text for any target and, for this program's own targets, the window it came from (Tag), so
// that a drop inside the program can move the text (take it out of the source) or copy it.
// While the drag runs the program's own cursors show what a drop would do, not the system's.
class TOleTextSource {
 public:
  // The cursor numbers of the screen's table the drag shows (loaded from the program's
  // resources before the first drag).
  enum : int { crDragNone = 20001, crDragMove = 20002, crDragCopy = 20003 };

  HWND Tag = nullptr;  // the window the text comes from
  std::wstring Text;

  // Runs the drag until the button is released or Escape cancels it (the system's modal loop).
  // The result is what the target did: DROPEFFECT_MOVE or DROPEFFECT_COPY, DROPEFFECT_NONE
  // when cancelled or refused. Started (when given) tells whether a drag ran at all.
  DWORD Execute(DWORD Allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE, bool* Started = nullptr);

  // The cursor for a drop effect (the scroll bit aside): copy, move, or none for anything else.
  static int CursorForEffect(DWORD Effect);
  // Loads the three cursors into the screen's table once; false when a resource is missing.
  static bool LoadCursors();

  // The data object of a drag of Text out of Source; the caller releases it.
  static IDataObject* CreateDataObject(HWND Source, const std::wstring& Text);

  // The loop that carries a drag: the system's DoDragDrop unless replaced (tests drive the
  // drop through a target's interface themselves). Returns the previous loop.
  using TDragLoop = std::function<HRESULT(IDataObject* Data, IDropSource* Source, DWORD Allowed, DWORD* Effect)>;
  static TDragLoop SetDragLoop(TDragLoop Loop);
};
