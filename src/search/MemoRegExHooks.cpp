/*
 * Answers the editors' regular expression callbacks with compiled patterns kept per thread, so
 * that threads matching at once share no pattern object. A find brings its own buffer and stands
 * alone. The other calls form a sequence: subject, then match, then match-next, all on one thread,
 * because the text and the last matching object lie in that thread's state. A miss or a caught
 * exception comes back as empty text and position -1. The connecting function installs these
 * callbacks in an editor, and a separate helper shows incremental search text in a status bar.
 */
#include "search/MemoRegExHooks.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Exception.h"
#include "platform/RegEx.h"
#include "platform/Win.h"

namespace {

// Compiled patterns a thread keeps; beyond this the cache starts afresh.
constexpr size_t kCachedPatterns = 64;
// Thread entries beyond this make the next new thread sweep out those of ended threads.
constexpr size_t kSweepThreads = 16;

// A wait of zero length only polls: a thread handle is signalled once its thread has ended, so a
// timeout means it still runs. An id that can't be opened counts as ended.
bool ThreadAlive(uint32_t id) {
  HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id);
  if (!h) return false;
  const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

// Each hooks object takes the next number, starting at 1, so 0 can mean no owner. Comparing
// numbers rather than addresses keeps a new object from being mistaken for a destroyed one at the
// same address.
std::atomic<uint64_t> gHooksSerial{0};

// The state the calling thread used last, and the object it belongs to. Only its own thread
// drops a thread's state while that thread runs (the sweep takes ended threads only).
struct TLastState {
  uint64_t Owner = 0;
  void* State = nullptr;
};
// Holds one owner only: a thread that alternates between two hooks objects takes the locked path
// in State at each change.
thread_local TLastState tLastState;

void NoMatch(std::wstring& sFindExpr, int& nFindPos) {
  sFindExpr.clear();
  nFindPos = -1;
}

}  // namespace

struct TMemoRegExHooks::TThreadState {
  struct TEntry {
    std::unique_ptr<TPerlRegEx> RegEx;
    uint64_t SubjectGeneration = 0;  // which subject the object holds
  };
  // The flag in the key is caseless, so one expression used both ways has two entries. Map nodes
  // don't move on insertion, which keeps Current valid until the map is cleared.
  std::map<std::pair<std::wstring, bool>, TEntry> Patterns;
  TEntry* Current = nullptr;  // the object of the last match, for match-next
  std::wstring Subject;
  int Stop = 0;
  uint64_t Generation = 0;

  TEntry& Pattern(const std::wstring& p, bool caseless) {
    auto it = Patterns.find({p, caseless});
    if (it != Patterns.end()) return it->second;
    // With 64 patterns held, a new one drops them all; Current points into the map and has to go
    // with them.
    if (Patterns.size() >= kCachedPatterns) {
      Patterns.clear();
      Current = nullptr;
    }
    TEntry& e = Patterns[{p, caseless}];
    e.RegEx = std::make_unique<TPerlRegEx>();
    TPerlRegExOptions o;
    if (caseless) o.Include(preCaseLess);
    e.RegEx->SetOptions(o);
    // The editors' patterns come from syntax files and highlight lists: a runaway one counts
    // as no match, as it does where the editor matches by itself.
    e.RegEx->SetMatchLimit(TQvCustomMemo::kUserPatternMatchLimit);
    e.RegEx->SetRegEx(p);
    return e;
  }
};

TMemoRegExHooks::TMemoRegExHooks() : FSerial(++gHooksSerial) {}
TMemoRegExHooks::~TMemoRegExHooks() = default;

// The returned reference outlives the lock: the map owns states through pointers, so other
// threads' insertions don't move them.
TMemoRegExHooks::TThreadState& TMemoRegExHooks::State() {
  // Every subject and match asks for it: the thread's own state needs no lock.
  if (tLastState.Owner == FSerial) return *static_cast<TThreadState*>(tLastState.State);
  const uint32_t id = GetCurrentThreadId();
  std::lock_guard<std::mutex> guard(FLock);
  TThreadState* state = nullptr;
  auto it = FStates.find(id);
  if (it != FStates.end()) {
    state = it->second.get();
  } else {
    // Running threads survive the sweep, so the map may grow past 16.
    if (FStates.size() >= kSweepThreads) {
      for (auto s = FStates.begin(); s != FStates.end();)
        s = ThreadAlive(s->first) ? std::next(s) : FStates.erase(s);
    }
    auto& slot = FStates[id];
    slot = std::make_unique<TThreadState>();
    state = slot.get();
  }
  tLastState = {FSerial, state};
  return *state;
}

// The thread's shortcut is cleared too, or its next State call would return the freed state.
void TMemoRegExHooks::ReleaseThread() {
  if (tLastState.Owner == FSerial) tLastState = {};
  std::lock_guard<std::mutex> guard(FLock);
  FStates.erase(GetCurrentThreadId());
}

size_t TMemoRegExHooks::ThreadCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return FStates.size();
}

void TMemoRegExHooks::OnMemoRegExFind(const std::wstring& sFind, const std::wstring& sBuf, int lenBuf, int index,
                                      std::wstring& sFindExpr, int& nFindPos) {
  NoMatch(sFindExpr, nFindPos);
  if (sFind.empty()) return;
  try {
    TThreadState& st = State();
    const bool caseless = !(FOnCaseSensitive && FOnCaseSensitive());
    TThreadState::TEntry& e = st.Pattern(sFind, caseless);
    TPerlRegEx& re = *e.RegEx;
    re.SetReplacement(std::wstring());
    re.SetSubject(sBuf);
    // The object may be shared with the match calls when caseless; 0 makes the next match load the
    // thread's subject again.
    e.SubjectGeneration = 0;  // not the thread's subject any more
    if (st.Current == &e) st.Current = nullptr;
    const int from = std::max(index, 1);
    // Index 5 with lenBuf 10 gives start 5 and stop 14.
    re.SetStop(from - 1 + std::max(lenBuf, 0));
    re.SetStart(from);
    if (re.MatchAgain()) {
      nFindPos = re.GetMatchedOffset();
      sFindExpr = re.GetMatchedText();
    }
  } catch (const Exception&) {
    NoMatch(sFindExpr, nFindPos);
  }
}

void TMemoRegExHooks::OnMemoRegExSubject(const std::wstring& sBuf, int len) {
  TThreadState& st = State();
  st.Subject = sBuf;
  st.Stop = len;
  // Cached patterns aren't touched here; each notices the new number at its next match and reloads
  // the text then.
  ++st.Generation;
  st.Current = nullptr;
}

void TMemoRegExHooks::OnMemoRegExMatch(const std::wstring& sFind, int index, std::wstring& sFindExpr, int& nFindPos) {
  NoMatch(sFindExpr, nFindPos);
  TThreadState& st = State();
  st.Current = nullptr;
  if (sFind.empty()) return;
  try {
    TThreadState::TEntry& e = st.Pattern(sFind, true);
    TPerlRegEx& re = *e.RegEx;
    // Repeated matches on one subject skip the reload. Generation 0 means no subject was given
    // yet: the numbers could agree while the object still holds a find's buffer, so the empty
    // subject is set regardless.
    if (e.SubjectGeneration != st.Generation || st.Generation == 0) {
      re.SetSubject(st.Subject);
      e.SubjectGeneration = st.Generation;
    }
    re.SetReplacement(std::wstring());
    re.SetStop(st.Stop);
    re.Study();
    re.SetStart(std::max(index, 1));
    if (re.MatchAgain()) {
      nFindPos = re.GetMatchedOffset();
      sFindExpr = re.GetMatchedText();
      st.Current = &e;
    }
  } catch (const Exception&) {
    NoMatch(sFindExpr, nFindPos);
  }
}

// Continues on the object of the last match, from where that left off. The first miss or exception
// drops Current, so further calls report no match until a new match succeeds.
void TMemoRegExHooks::OnMemoRegExMatchNext(std::wstring& sFindExpr, int& nFindPos) {
  NoMatch(sFindExpr, nFindPos);
  TThreadState& st = State();
  if (!st.Current) return;  // no match to go on from
  try {
    TPerlRegEx& re = *st.Current->RegEx;
    if (re.MatchAgain()) {
      nFindPos = re.GetMatchedOffset();
      sFindExpr = re.GetMatchedText();
      return;
    }
  } catch (const Exception&) {
  }
  st.Current = nullptr;
}

void ConnectMemoRegExHooks(TQvCustomMemo& Memo, const std::shared_ptr<TMemoRegExHooks>& Hooks) {
  if (!Hooks) return;
  // The captured shared pointer keeps the hooks alive as long as the editor holds a callback; the
  // raw pointer is only for calling.
  TMemoRegExHooks* h = Hooks.get();
  if (TQvMemoStrings* lines = Memo.GetLines()) {
    lines->SetOnRegExFind([Hooks, h](const std::wstring& sFind, const std::wstring& sBuf, int lenBuf, int index,
                                     std::wstring& sFindExpr, int& nFindPos) {
      h->OnMemoRegExFind(sFind, sBuf, lenBuf, index, sFindExpr, nFindPos);
    });
  }
  Memo.SetOnRegExSubject([Hooks, h](const std::wstring& sBuf, int len) { h->OnMemoRegExSubject(sBuf, len); });
  Memo.SetOnRegExMatch([Hooks, h](const std::wstring& sFind, int index, std::wstring& sFindExpr, int& nFindPos) {
    h->OnMemoRegExMatch(sFind, index, sFindExpr, nFindPos);
  });
  Memo.SetOnRegExMatchNext(
      [Hooks, h](std::wstring& sFindExpr, int& nFindPos) { h->OnMemoRegExMatchNext(sFindExpr, nFindPos); });
  Memo.SetOnRegExSubjectThread(
      [Hooks, h](const std::wstring& sBuf, int len) { h->OnMemoThreadRegExSubject(sBuf, len); });
  Memo.SetOnRegExMatchThread([Hooks, h](const std::wstring& sFind, int index, std::wstring& sFindExpr,
                                        int& nFindPos) { h->OnMemoThreadRegExMatch(sFind, index, sFindExpr, nFindPos); });
  Memo.SetOnRegExMatchNextThread(
      [Hooks, h](std::wstring& sFindExpr, int& nFindPos) { h->OnMemoThreadRegExMatchNext(sFindExpr, nFindPos); });
}

void ShowIncrementalSearchStatus(TStatusBar& Bar, const std::wstring& Caption, const std::wstring& SearchString,
                                 bool Active) {
  if (Active) {
    if (!Bar.GetSimplePanel()) Bar.SetSimplePanel(true);
    Bar.SetSimpleText(Caption + L" " + SearchString);
  } else if (Bar.GetSimplePanel()) {
    Bar.SetSimpleText(std::wstring());
    Bar.SetSimplePanel(false);
  }
}
