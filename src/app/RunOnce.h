#pragma once
// The single-instance guard. The first process of a Windows session creates a named shared block
// of 13 32-bit words; a later start finds the block, hands its command line to the first
// process's main window with WM_COPYDATA and ends.
//
//   word 0       application handle of the owning process
//   word 1       the first main window (0 until it is first shown); a second start talks to it
//   words 2..11  further main windows, packed after word 1
//   word 12      number of windows counted in words 1..11; 1 from creation, so that word 1 is
//                reserved for the first window before it exists
//
// Window handles are stored as 32-bit words: the system keeps window handles within 32
// significant bits (sign-extended) also in 64-bit processes, so that 32- and 64-bit programs can
// share them.
//
// Processes do not lock the block: only the first process writes window words after start-up
// (on its GUI thread); a second process reads word 1 and, when it gives up waiting, rewrites the
// whole block with ClearAll. The system removes the block when its last handle closes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Win.h"

// WM_COPYDATA codes between instances and the receiver's answer.
constexpr ULONG_PTR cdCommandLine = 1001;
constexpr ULONG_PTR cdPasteText = 1009;
constexpr LRESULT cdAnswer = 2001;

// The text a start hands on: every argument followed by "|"; switches (beginning with "/") as
// they are, other arguments made absolute. Empty when there are more than two arguments and the
// first contains "--" (a start from a tool that passes its own options).
std::wstring BuildParamString(const std::vector<std::wstring>& Args);

class TRunOnce : public TComponent {
 public:
  static constexpr int kWords = 13;
  static constexpr int kMaxWindows = 11;
  // How long a second start waits for the first window's answer before it counts the entry as
  // stale (the window hangs, or the handle was reused by some other program).
  static constexpr UINT kSendTimeout = 5000;

  explicit TRunOnce(TComponent* AOwner);  // mapping name "QvFileMap"
  TRunOnce(TComponent* AOwner, const std::wstring& AMapName);
  ~TRunOnce() override;

  // Creates the block. False when it existed already (another instance owns it; the handle
  // stays open). Otherwise this process is the first instance: word 0 = AppHandle, word 1 = 0,
  // count 1.
  bool Check(HWND AppHandle);
  // Takes an existing block over: window words cleared, word 0 = AppHandle, count 1.
  void ClearAll(HWND AppHandle);
  HWND GetWinHandle();  // word 1; nullptr when the block cannot be opened
  int GetWinCount();    // word 12; 0 when the block cannot be opened
  // Records hnd after the windows already counted (while fewer than 11 are); creates the block
  // as first instance when there is none.
  void AddHandle(HWND hnd);
  // Puts hnd into word 1 when that is free (True); otherwise replaces oldHandle among the window
  // words (False), or takes word 1 when oldHandle is not there (True).
  bool UpdateHandle(HWND hnd, HWND oldHandle);
  // Removes hnd from the counted window words, closing the gap.
  void RemoveHandle(HWND hnd);
  // Called when the last window has left the block; nothing to release beyond the handle.
  void FreeFiles() {}

  // Sends this process's command line to the window in word 1 (brought to the front first).
  // True when that window answered as a Fenwix window does; False when it did not answer in
  // time or is gone, so that the caller can start as first instance instead of losing the files.
  bool SendToInstance();
  bool SendToInstance(const std::vector<std::wstring>& Args);
  static void ForceForegroundWindow(HWND Wnd);

  bool GetFirstInstance() const { return fFirstInstance; }
  HWND GetOtherWindowHandle() const { return FOtherWindowHandle; }
  const std::wstring& GetMapName() const { return FFilemapName; }

 private:
  // A view of the existing block; Words is nullptr when it cannot be opened.
  struct TView {
    explicit TView(const std::wstring& Name);
    ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    HANDLE Mapping = nullptr;
    volatile uint32_t* Words = nullptr;
  };

  uintptr_t FAppHandle = 0;
  std::wstring FFilemapName;
  std::wstring fName;
  bool fFirstInstance = false;
  HWND FOtherWindowHandle = nullptr;
  HANDLE mappingHandle = nullptr;
};

// The handle a block word names, and the word of a handle.
HWND WordToHandle(uint32_t Word);
uint32_t HandleToWord(HWND Wnd);
