// The host's answers to the editor's patterns: each side's hooks (the GUI thread's and the
// background thread's) are kept as one shared set, replaced whole under a lock, so that a scan
// running on the worker holds a set that stays valid while the GUI thread connects another.
#include <utility>

#include "memo/editor/QvMemo.h"

namespace {

using THooks = TQvCustomMemo::TRegExHooks;

}  // namespace

std::shared_ptr<const TQvCustomMemo::TRegExHooks> TQvCustomMemo::GetRegExHooks(bool ThreadSide) const {
  std::shared_ptr<const THooks> hooks;
  {
    TCriticalSectionGuard guard(FRegExHooksLock);
    hooks = FRegExHooks[ThreadSide ? 1 : 0];
  }
  // Without a subject or a match hook the host answers nothing: the editor matches by itself.
  if (!hooks || !hooks->Subject || !hooks->Match) return nullptr;
  return hooks;
}

void TQvCustomMemo::ChangeRegExHooks(bool ThreadSide, const std::function<void(TRegExHooks&)>& Change) {
  TCriticalSectionGuard guard(FRegExHooksLock);
  std::shared_ptr<const THooks>& slot = FRegExHooks[ThreadSide ? 1 : 0];
  auto changed = slot ? std::make_shared<THooks>(*slot) : std::make_shared<THooks>();
  Change(*changed);
  slot = std::move(changed);
}

// A side's hook as it is now (empty when none is set).
#define QV_REGEX_HOOK(Type, Name, Side, Member)                                    \
  TQvCustomMemo::Type TQvCustomMemo::GetOn##Name() const {                         \
    TCriticalSectionGuard guard(FRegExHooksLock);                                  \
    const std::shared_ptr<const THooks>& slot = FRegExHooks[Side];                 \
    return slot ? slot->Member : Type();                                           \
  }                                                                                \
  void TQvCustomMemo::SetOn##Name(Type Value) {                                    \
    ChangeRegExHooks(Side != 0, [&](THooks& h) { h.Member = std::move(Value); }); \
  }

QV_REGEX_HOOK(TRegExSubjectEvent, RegExSubject, 0, Subject)
QV_REGEX_HOOK(TRegExMatchEvent, RegExMatch, 0, Match)
QV_REGEX_HOOK(TRegExMatchNextEvent, RegExMatchNext, 0, MatchNext)
QV_REGEX_HOOK(TRegExSubjectEvent, RegExSubjectThread, 1, Subject)
QV_REGEX_HOOK(TRegExMatchEvent, RegExMatchThread, 1, Match)
QV_REGEX_HOOK(TRegExMatchNextEvent, RegExMatchNextThread, 1, MatchNext)

#undef QV_REGEX_HOOK

bool TQvCustomMemo::HostRegExAt(const TRegExHooks& Hooks, const std::wstring& Subject, int Stop, bool& SubjectGiven,
                                const std::wstring& Pattern, int From, int& Start, int& Length) {
  try {
    if (!SubjectGiven) {
      Hooks.Subject(Subject, Stop);
      SubjectGiven = true;
    }
    std::wstring text;
    int pos = -1;
    Hooks.Match(Pattern, From + 1, text, pos);
    if (pos < 1) return false;
    Start = pos - 1;
    Length = static_cast<int>(text.size());
    return true;
  } catch (...) {
    // A host that fails answers nothing; the row is read on without the match.
    return false;
  }
}
