#pragma once
// The regular-expression answers to the editors' hooks: a pattern search inside a stretch of a
// row (the line store's OnRegExFind, used by expression highlights and the text helpers) and the
// subject / match / match-next sequence, on the GUI thread and on the editors' background
// threads. Every calling thread has objects of its own, so two editors' threads matching at once
// never see each other's subject or match; within a thread, the compiled patterns are kept per
// pattern and case, so rows that alternate between a few expressions do not compile them again.
//
// Positions are 1-based, as the editor's string routines count; -1 and an empty text mean no
// match. A bad pattern gives no match and no message.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TStatusBar;
class TQvCustomMemo;

class TMemoRegExHooks {
 public:
  TMemoRegExHooks();
  ~TMemoRegExHooks();
  TMemoRegExHooks(const TMemoRegExHooks&) = delete;
  TMemoRegExHooks& operator=(const TMemoRegExHooks&) = delete;

  // Whether OnMemoRegExFind matches case (the main window's current request). Unassigned: no.
  std::function<bool()> FOnCaseSensitive;

  // Pattern sFind over sBuf from position index, at most lenBuf characters.
  void OnMemoRegExFind(const std::wstring& sFind, const std::wstring& sBuf, int lenBuf, int index,
                       std::wstring& sFindExpr, int& nFindPos);
  // The calling thread's subject: sBuf up to len, matched without case.
  void OnMemoRegExSubject(const std::wstring& sBuf, int len);
  // Pattern sFind on the thread's subject from position index.
  void OnMemoRegExMatch(const std::wstring& sFind, int index, std::wstring& sFindExpr, int& nFindPos);
  // The next match after the thread's last one.
  void OnMemoRegExMatchNext(std::wstring& sFindExpr, int& nFindPos);
  // The background thread's twins (the same per-thread objects serve them).
  void OnMemoThreadRegExSubject(const std::wstring& sBuf, int len) { OnMemoRegExSubject(sBuf, len); }
  void OnMemoThreadRegExMatch(const std::wstring& sFind, int index, std::wstring& sFindExpr, int& nFindPos) {
    OnMemoRegExMatch(sFind, index, sFindExpr, nFindPos);
  }
  void OnMemoThreadRegExMatchNext(std::wstring& sFindExpr, int& nFindPos) {
    OnMemoRegExMatchNext(sFindExpr, nFindPos);
  }

  // A thread that is about to end drops its objects (threads that end without it are swept
  // when new threads arrive).
  void ReleaseThread();
  // The number of threads holding objects now.
  size_t ThreadCount();

 private:
  struct TThreadState;
  TThreadState& State();

  std::mutex FLock;
  std::map<uint32_t, std::unique_ptr<TThreadState>> FStates;  // by thread id
  // Tells this object from any other, also one made later at the same address: a thread
  // remembers its state of the object it used last without taking the lock.
  const uint64_t FSerial;
};

// Connects an editor's pattern events to Hooks: the line store's row search and the subject /
// match / match-next hooks of both of its threads. The editor keeps Hooks alive as long as it
// holds them, so its worker may still be matching when the window that made them is gone.
void ConnectMemoRegExHooks(TQvCustomMemo& Memo, const std::shared_ptr<TMemoRegExHooks>& Hooks);

// The status bar while the editor's incremental search runs: "FindReplace"/"052", a blank and
// the text being searched (Active), its panels again when the search ends.
void ShowIncrementalSearchStatus(TStatusBar& Bar, const std::wstring& Caption, const std::wstring& SearchString,
                                 bool Active);
