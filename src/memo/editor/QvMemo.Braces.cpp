// The bracket or quote beside the caret and its partner, in the mode where only a bracket next
// to the caret is lit (with the "when inside" mode the worker finds the pair around the caret).
// The search itself is MemoBraceMatch's; this answers its source from the store, the row states
// and the syntax's rules.
#include <map>

#include "memo/editor/MemoBraceMatch.h"
#include "memo/editor/MemoRowSource.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/SyncObjs.h"

namespace {

TBraceRules RulesOf(TQvCustomMemoStyles& S) {
  TBraceRules r;
  r.Symbols = S.GetSymbols();
  r.CommentStartA = S.GetCommentStartA();
  r.CommentStartB = S.GetCommentStartB();
  r.CommentEndA = S.GetCommentEndA();
  r.CommentEndB = S.GetCommentEndB();
  for (const auto& b : S.GetBlocks())
    if (b) r.Blocks.emplace_back(b->Start, b->Stop);
  r.LastBlockHasStop = !S.GetBlocks().empty() && S.GetBlocks().back() && !S.GetBlocks().back()->Stop.empty();
  r.CharSymbol = S.GetCharSymbol();
  r.StringSymbol = S.GetStringSymbol();
  r.Escape = S.GetEscape();
  return r;
}

class TMemoBraceSource final : public TMemoRowSource<IBraceSource> {
 public:
  using TMemoRowSource::TMemoRowSource;

  bool RowBrackets(int row, int kind, std::wstring& out) const override {
    bool cached = false;
    FMemo.GetLineStyle(row, cached);
    if (!cached) return false;
    std::wstring braces[3];
    {
      TMonitorGuard guard(FMemo.GetLines()->GetLock());
      FMemo.GetRowBracesLocked(row, braces);
    }
    out = braces[kind - 1];
    return true;
  }
  const TBraceRules* RulesFor(TScriptType type) const override { return Rules(FMemo.SyntaxStylesFromScriptType(type)); }

  const TBraceRules* Rules(TQvCustomMemoStyles* S) const {
    if (!S) return nullptr;
    auto it = FRules.find(S);
    if (it == FRules.end()) it = FRules.emplace(S, RulesOf(*S)).first;
    return &it->second;
  }

 private:
  mutable std::map<const TQvCustomMemoStyles*, TBraceRules> FRules;
};

}  // namespace

bool TQvCustomMemo::CheckBraces(int x, int y) {
  if (FHighlightBracesWhenInside || FClosing) return false;
  if (x < 0) x = FCaretSet.CurX;
  if (y < 0) y = FCaretSet.CurY;
  const TBracePoint oldLeft = FLeftBrace, oldRight = FRightBrace;
  FLeftBrace = TBracePoint();
  FRightBrace = TBracePoint();
  if (!FHighlightBraces || !FLines || y >= FLines->GetCount()) return oldLeft.x != -1 || oldRight.x != -1;
  TMemoBraceSource source(*this);
  TBraceQuery q;
  q.X = x;
  q.Y = y;
  q.Rules = source.Rules(GetStyleAt(x, y));
  q.Html = FHtml;
  q.SkipServerSections = FHtml && FAllowSyntaxInStrings;
  const TBraceFound found = FindBracePair(source, q);
  if (found.Found) {
    FLeftBrace = TBracePoint{found.Pair.Left.x, found.Pair.Left.Y, found.Pair.Left.x >= 0 ? 1 : 0};
    FRightBrace = TBracePoint{found.Pair.Right.x, found.Pair.Right.Y, found.Pair.Right.x >= 0 ? 1 : 0};
  }
  return FLeftBrace.x != oldLeft.x || FLeftBrace.Y != oldLeft.Y || FRightBrace.x != oldRight.x ||
         FRightBrace.Y != oldRight.Y;
}
