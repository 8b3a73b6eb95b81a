// The line tokenizer: advances a row state over one row with the options of the syntax in force,
// records the state changes inside the row, and fills the row's brackets, indent and to-do flag.
// GetUpStyle brings the stored states up to a row from the nearest cached one above.
//
// Locking: the worker writes row states and attributes too, so every write of a state or of
// the row fields the scan fills, and every read of a stored state, happens under the line
// store's lock. A scan works on local copies and writes its results back in one locked step.
#include <algorithm>
#include <cwctype>
#include <random>
#include <unordered_map>
#include <utility>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRowStates.h"
#include "platform/RegEx.h"

namespace {

// Flag bits of TStyleProperties::FBooleanArray.
enum : int {
  pBracketEnd = 0,
  pBracketStart = 1,
  pInComment = 2,
  pInTag = 5,
  pInLineComment = 7,
  pInStringOnLine = 8,
  pInScript = 10,
  pInTagName = 11,
  pInUrl = 12,
  pVerbatimString = 13,
  pCachedInTag = 14,
  pInDocComment = 15,
  pInHyperscript = 16,
};
constexpr int kCached = 0, kScriptClosed = 2;

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// The characters of a word for the tokenizer. Named apart from the editor's IsWordChar, which
// follows the user's delimiters: inside the editor's members the plain name would find that one,
// and a word run would then swallow "--" and every comment after it.
inline bool IsTokenWordChar(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || IsDigit(c) || c == L'_' ||
         (c >= 0xC0 && c <= 0xFF) || c > 0xFF;
}
inline int8_t DecrementDepth(int8_t v) { return v > 0 ? static_cast<int8_t>(v - 1) : 0; }

// A comment marker with its alternatives ("//|#"); empty pieces mark nothing.
std::vector<std::wstring> SplitAlternatives(const std::wstring& s) {
  std::vector<std::wstring> out = BarList(s);
  std::erase(out, std::wstring());
  return out;
}

bool ContainsNoCase(const std::wstring& s, size_t from, size_t len, const std::wstring& what) {
  if (from >= s.size()) return false;
  std::wstring part = s.substr(from, len);
  std::transform(part.begin(), part.end(), part.begin(), [](wchar_t c) { return std::towlower(c); });
  return part.find(what) != std::wstring::npos;
}

// The quote character a string symbol stands for ("1" is a double quote).
inline wchar_t QuoteOf(wchar_t c) { return c == L'1' ? L'"' : c; }

}  // namespace

namespace {

// The options of one style set as the scan reads them.
struct TScanOptions {
  wchar_t esc = 0, quotes[3] = {0, 0, 0}, verbatim = 0, digitSep = 0;
  bool escOutside = false, stringLine = false, nested = false, endALine = false, endBLine = false;
  bool betweenTags = false, lastGroupDoc = false;
  bool stringContinues = false, lineCommentContinues = false, string2Raw = false;
  std::wstring commentEsc;
  std::wstring startA, endA, startB, endB, docA, docB, hereSym, blockEsc, endOpenBlockAt;
  std::vector<std::wstring> lcA, lcB;
  int ruleA = 0, ruleB = 0;
  bool commentsOK = false, nothing = false;
  // Characters below 128 at which, outside comments, strings and blocks, nothing can start:
  // no word, number, blank, escape, quote or comment marker (brackets are the editor's and
  // are taken out per row). The scan steps over runs of them at once.
  uint64_t plain[2] = {0, 0};
  // Likewise the letters (below 128) at which only a word run starts.
  uint64_t word[2] = {0, 0};
  int8_t lastQuote = -1;  // the last string kind with a quote character; -1 none
  // The line-comment texts the two lists were split from.
  std::wstring lcARaw, lcBRaw;
};

inline wchar_t FirstOf(const std::wstring& s) { return s.empty() ? 0 : s[0]; }

void FillScanOptions(TScanOptions& O, const TQvCustomMemoStyles& s) {
  O.esc = FirstOf(s.GetEscape());
  O.quotes[0] = s.GetCharSymbol();
  O.quotes[1] = QuoteOf(s.GetStringSymbol());
  O.quotes[2] = QuoteOf(s.GetString2Symbol());
  O.verbatim = s.GetVerbatimStringStart();
  O.digitSep = FirstOf(s.GetDigitSeparator());
  O.escOutside = s.GetAllowEscapeOutsideString();
  O.stringLine = s.GetStringLine();
  O.stringContinues = s.GetStringLineContinues();
  O.lineCommentContinues = s.GetLineCommentContinues();
  O.string2Raw = s.GetString2NoEscape();
  O.commentEsc = s.GetCommentEsc();
  O.nested = s.GetAllowNestedComments();
  O.endALine = s.GetCommentEndA_Line();
  O.endBLine = s.GetCommentEndB_Line();
  O.betweenTags = s.GetAllowHighlightBetweenTags();
  O.startA = s.GetCommentStartA();
  O.endA = s.GetCommentEndA();
  O.startB = s.GetCommentStartB();
  O.endB = s.GetCommentEndB();
  O.docA = s.GetCommentDocA();
  O.docB = s.GetCommentDocB();
  O.hereSym = s.GetHereDocSymbol();
  O.blockEsc = s.GetBlockEsc();
  O.endOpenBlockAt = s.GetEndOpenBlockAt();
  O.lcARaw = s.GetLineCommentA();
  O.lcBRaw = s.GetLineCommentB();
  O.lcA = SplitAlternatives(O.lcARaw);
  O.lcB = SplitAlternatives(O.lcBRaw);
  O.ruleA = s.GetOnlyLineCommentIfFirstChar();
  O.ruleB = s.GetOnlyLineCommentIfFirstCharB();
  O.commentsOK = !O.startA.empty() && !O.endA.empty() && (O.startB.empty() == O.endB.empty());
  for (int k = 0; k < 3; ++k)
    if (O.quotes[k]) O.lastQuote = static_cast<int8_t>(k);
  auto take = [&](wchar_t c) {
    if (c < 128) {
      O.plain[c >> 6] &= ~(uint64_t{1} << (c & 63));
      O.word[c >> 6] &= ~(uint64_t{1} << (c & 63));
    }
  };
  O.plain[0] = O.plain[1] = ~uint64_t{0};
  for (wchar_t c = 0; c < 128; ++c) {
    if (IsTokenWordChar(c) || IsBlank(c)) take(c);
    if (IsTokenWordChar(c) && !IsDigit(c)) O.word[c >> 6] |= uint64_t{1} << (c & 63);
  }
  for (wchar_t c : {O.esc, O.quotes[0], O.quotes[1], O.quotes[2]}) take(c);
  for (const std::wstring* t : {&O.startA, &O.startB})
    if (!t->empty()) take((*t)[0]);
  for (const auto* list : {&O.lcA, &O.lcB})
    for (const std::wstring& t : *list) take(t[0]);
}

// True when O was built from what s holds now: a set may be changed in place at any time.
bool ScanOptionsMatch(const TScanOptions& O, const TQvCustomMemoStyles& s) {
  return O.esc == FirstOf(s.GetEscape()) && O.quotes[0] == s.GetCharSymbol() &&
         O.quotes[1] == QuoteOf(s.GetStringSymbol()) && O.quotes[2] == QuoteOf(s.GetString2Symbol()) &&
         O.verbatim == s.GetVerbatimStringStart() && O.digitSep == FirstOf(s.GetDigitSeparator()) &&
         O.escOutside == s.GetAllowEscapeOutsideString() && O.stringLine == s.GetStringLine() &&
         O.stringContinues == s.GetStringLineContinues() && O.lineCommentContinues == s.GetLineCommentContinues() &&
         O.string2Raw == s.GetString2NoEscape() && O.commentEsc == s.GetCommentEsc() &&
         O.nested == s.GetAllowNestedComments() && O.endALine == s.GetCommentEndA_Line() &&
         O.endBLine == s.GetCommentEndB_Line() && O.betweenTags == s.GetAllowHighlightBetweenTags() &&
         O.startA == s.GetCommentStartA() && O.endA == s.GetCommentEndA() && O.startB == s.GetCommentStartB() &&
         O.endB == s.GetCommentEndB() && O.docA == s.GetCommentDocA() && O.docB == s.GetCommentDocB() &&
         O.hereSym == s.GetHereDocSymbol() && O.blockEsc == s.GetBlockEsc() &&
         O.endOpenBlockAt == s.GetEndOpenBlockAt() && O.lcARaw == s.GetLineCommentA() &&
         O.lcBRaw == s.GetLineCommentB() && O.ruleA == s.GetOnlyLineCommentIfFirstChar() &&
         O.ruleB == s.GetOnlyLineCommentIfFirstCharB();
}

// While GetUpStyle drives the scan row by row, the scan records the row's changes here (a
// buffer that keeps its room from row to row, where the state's own list would be allocated
// anew for every row) and stores the state together with the row's fields in one locked step.
struct TRowOutput {
  std::vector<TLineStyle> List;
  bool Recorded = false;  // the scan recorded into List
  bool Stored = false;    // and stored the row's state
};

}  // namespace

// Compiled patterns by pattern text and options, and the scan options of the style sets. One
// cache serves one thread only.
class TStyleRegExCache {
 public:
  // The compiled pattern for Text (case-insensitive), null when it does not compile.
  TPerlRegEx* Get(const std::wstring& Text) {
    auto it = FItems.find(Text);
    if (it != FItems.end()) return it->second.get();
    auto re = std::make_unique<TPerlRegEx>();
    re->SetOptions(TPerlRegExOptions{preCaseLess});
    re->SetRegEx(Text);
    re->SetMatchLimit(TQvCustomMemo::kUserPatternMatchLimit);
    try {
      re->Study();
    } catch (...) {
      re.reset();
    }
    TPerlRegEx* raw = re.get();
    FItems.emplace(Text, std::move(re));
    return raw;
  }
  size_t Count() const { return FItems.size(); }

  // GetUpStyle's hand-off to the scan of the next row (see TRowOutput); only the GUI thread's
  // cache carries one.
  TRowOutput RowOutput;
  TRowOutput* Handoff = nullptr;
  bool RowOutputInUse = false;  // a GetUpStyle is using RowOutput (one called from a scan may not)

  // This thread's own copy of a set the loader gave the editor (null for null). The worker
  // switches between the embedded languages' sets and writes their script type as it goes; the
  // GUI thread does the same on its sets, so each side switches between copies of its own. A
  // copy lives as long as the set it was made from.
  std::shared_ptr<TQvCustomMemoStyles> Own(const std::shared_ptr<TQvCustomMemoStyles>& Gui) {
    if (!Gui) return nullptr;
    for (auto it = FOwn.begin(); it != FOwn.end();) {
      if (it->Source.expired()) {
        it = FOwn.erase(it);
        continue;
      }
      if (it->Raw == Gui.get()) return it->Copy;
      ++it;
    }
    FOwn.push_back({Gui, Gui.get(), std::shared_ptr<TQvCustomMemoStyles>(Gui->Clone())});
    return FOwn.back().Copy;
  }

  // The scan options of set s (null: none). Building them costs a score of string copies, too
  // much for every row; a set may be changed in place, so a kept entry is checked against it,
  // once per pass while one runs (nothing changes a set between the rows of a pass). The flags
  // that follow the set's lists (the documentation group, "nothing to find") are worked out on
  // every check.
  const TScanOptions& Options(const TQvCustomMemoStyles* s) {
    static const TScanOptions none;
    if (!s) return none;
    TEntry* e = nullptr;
    for (TEntry& x : FOptions)
      if (x.Styles == s) e = &x;
    if (e && FPass && e->Pass == FPass) return *e->Options;
    if (!e) {
      // A handful of sets serve one thread; past that the list starts over.
      if (FOptions.size() >= 16) FOptions.clear();
      FOptions.push_back({s, std::make_unique<TScanOptions>(), 0, s->GetVersion()});
      e = &FOptions.back();
      FillScanOptions(*e->Options, *s);
    } else if (e->Version != s->GetVersion() && !ScanOptionsMatch(*e->Options, *s)) {
      // A set's version changes with each of its settings: the same version, nothing to check.
      *e->Options = TScanOptions();
      FillScanOptions(*e->Options, *s);
    }
    e->Version = s->GetVersion();
    TScanOptions& o = *e->Options;
    o.lastGroupDoc = !s->GetKeyWords().empty() && !s->GetKeyWords().back()->Name.empty() &&
                     s->GetKeyWords().back()->Name[0] == L'?';
    o.nothing = o.lcA.empty() && o.lcB.empty() && o.startA.empty() && o.startB.empty() && s->GetBlocks().empty() &&
                !o.quotes[0] && !o.quotes[1] && !o.quotes[2] && s->GetNodes().empty();
    e->Pass = FPass;
    return o;
  }

  // A pass over many rows: options checked once stay trusted until it ends.
  class TPass {
   public:
    explicit TPass(std::shared_ptr<TStyleRegExCache> Cache) : FCache(std::move(Cache)), FOld(FCache->FPass) {
      FCache->FPass = ++FCache->FPassCount;
    }
    ~TPass() { FCache->FPass = FOld; }
    TPass(const TPass&) = delete;
    TPass& operator=(const TPass&) = delete;

   private:
    std::shared_ptr<TStyleRegExCache> FCache;
    unsigned FOld;
  };

 private:
  struct TEntry {
    const TQvCustomMemoStyles* Styles;
    std::unique_ptr<TScanOptions> Options;
    unsigned Pass;     // the pass that last checked it
    uint64_t Version;  // the set's version it was checked against
  };
  struct TOwnSet {
    std::weak_ptr<TQvCustomMemoStyles> Source;
    const TQvCustomMemoStyles* Raw;
    std::shared_ptr<TQvCustomMemoStyles> Copy;
  };
  std::unordered_map<std::wstring, std::unique_ptr<TPerlRegEx>> FItems;
  std::vector<TEntry> FOptions;
  std::vector<TOwnSet> FOwn;
  unsigned FPass = 0;  // the pass running; 0 none
  unsigned FPassCount = 0;
};

// ---- Row states ------------------------------------------------------------------------------

void TQvCustomMemo::ClearStyle(TStyle& State, bool bFolding) {
  State.SetValue(kCached, false);
  // Bits 14 (saved in-tag) and 16 (hyperscript value) survive a reset; 17..31 carry nothing.
  State.Properties.FBooleanArray &= (1u << pCachedInTag) | (1u << pInHyperscript);
  State.Properties.CommentStyle = 0;
  State.Properties.BracketId = -1;
  State.NodeSection = -1;
  State.Block.Id = -1;
  State.Block.Cache.clear();
  if (bFolding) {
    State.NodeStyles.clear();
    State.RegionStyles.clear();
  }
  State.Block.Force = false;
  State.Block.IsLine = false;
  State.Properties.ScriptType = scNone;
  State.Properties.ScriptTypeOld = scNone;
  State.Properties.ScriptStringId = -1;
  State.Properties.Index = -1;
  State.Properties.Brace1Level = State.Properties.Brace2Level = State.Properties.Brace3Level = 0;
}

void TQvCustomMemo::CheckForNodes(int nStart) {
  if (FClosing) return;
  const bool caretShown = FCaretVisible;
  if (caretShown) ShowCaret(false);
  // Without a syntax only user folds switch folding on, as the property decides at every later
  // switch (a rewrap, a join of rows): the fold column does not come and go with them.
  FRegionNodes = FStylesLoaded || FHaveSelNodes;
  FSkipLine = -1;
  ClearLineStylesFrom(nStart);
  FUpdateFolding = true;
  FUpdateSyntax = true;
  if (caretShown) ShowCaret(true);
}

void TQvCustomMemo::GetUpStyle(int stopat, bool bFolding) {
  TStyle dropped;
  GetUpStyle(stopat, bFolding, dropped);
}

void TQvCustomMemo::GetUpStyle(int stopat, bool bFolding, TStyle& aStyle) {
  constexpr int kMaxWalk = 2000;
  if (FClosing) return;
  ClearStyle(aStyle, bFolding);
  if (!FLines || FLines->GetCount() == 0 || !FStyles || FStyles->GetSyntaxName().empty() || stopat < 0) return;
  const int count = FLines->GetCount();
  stopat = std::min(stopat, count - 1);
  // Find where to start: just below the nearest cached row, or, after 100 uncached rows, at a
  // blank row (its stale state is as good a start as any there). The states are read without
  // their change lists, which the scan of the next row replaces anyway.
  int start = 0;
  bool folding = bFolding;
  TStyle state;
  ClearStyle(state, bFolding);
  {
    TMonitorGuard guard(FLines->GetLock());
    // The state of row k as GetLineStyle reads it: a placeholder row has the one above it.
    if (FRowStates) FRowStates->Follow(FLines->GetCount());
    // A row with neither a stored state nor an attribute reads as the line reset, never cached;
    // sReset stands for that state until it is wanted.
    bool sReset = false;
    auto stateOf = [&](int k, TStyle& s, bool withList) {
      int row = std::min(k, FLines->GetCount() - 1);
      const TAttribute* a = FLines->PeekLineAttribute(row);
      while (row > 0 && a && !a->Enabled) a = FLines->PeekLineAttribute(--row);
      sReset = false;
      if (FRowStates && FRowStates->Has(row)) {
        FRowStates->Get(row, s, withList);
      } else if (a) {
        ReadRowState(row, s, withList);
      } else {
        sReset = true;
        return false;
      }
      return s.GetValue(kCached);
    };
    auto take = [&](TStyle& s) {
      if (sReset) {
        TStyle reset;
        reset.Clear(true);
        return reset;
      }
      return std::move(s);
    };
    int looked = 0;
    TStyle s;
    for (int k = stopat;;) {
      const bool cached = stateOf(k, s, false);
      ++looked;
      if (cached) {
        start = k + 1;
        state = take(s);
        break;
      }
      --k;
      if (k < 0) {
        start = 0;
        break;
      }
      if ((k == 0 || looked > 100)) {
        const std::wstring row = FLines->Get(k);
        // Nor does the search go on without end in text without blank rows: past kMaxWalk rows
        // the row reached serves as one (the worker's pass brings the exact states), so that a
        // paint or a query far below the restyled part never tokenizes its way up on the
        // window's thread.
        if (looked > kMaxWalk || std::all_of(row.begin(), row.end(), IsBlank)) {
          start = k;
          state = take(s);
          folding = false;
          break;
        }
        if (k == 0) {
          start = 0;
          break;
        }
      }
    }
    if (start > stopat) {
      // The asked row is cached: its state with its change list.
      stateOf(stopat, aStyle, true);
      if (sReset) aStyle = take(aStyle);
      return;
    }
  }
  if (!FStyleRegExList) FStyleRegExList = std::make_shared<TStyleRegExCache>();
  const TStyleRegExCache::TPass pass(FStyleRegExList);
  const std::shared_ptr<TStyleRegExCache> cache = FStyleRegExList;
  struct TUse {
    TStyleRegExCache& Cache;
    const bool Mine = !Cache.RowOutputInUse;
    explicit TUse(TStyleRegExCache& C) : Cache(C) { Cache.RowOutputInUse = true; }
    ~TUse() {
      if (Mine) Cache.RowOutputInUse = false;
    }
  } use(*cache);
  TRowOutput nested;
  TRowOutput& out = use.Mine ? cache->RowOutput : nested;
  bool lastInOut = false;  // the last row's change list is in out.List
  for (int r = start; r <= stopat && r < FLines->GetCount(); ++r) {
    if (r == 0) ClearStyle(state, folding);
    out.Recorded = out.Stored = false;
    cache->Handoff = &out;
    GetUpLineStyle(r, 0, -1, state, folding);
    cache->Handoff = nullptr;
    lastInOut = out.Recorded;
    if (FClosing || out.Stored) continue;
    if (out.Recorded) state.LineStyleList.assign(out.List.begin(), out.List.end());
    lastInOut = false;
    TMonitorGuard guard(FLines->GetLock());
    if (r >= FLines->GetCount()) continue;
    TRowStates& states = RowStates();
    if (FUpdate || !states.IsValid(r)) states.Set(r, state);
  }
  aStyle = std::move(state);
  if (lastInOut) aStyle.LineStyleList.assign(out.List.begin(), out.List.end());
  aStyle.SetValue(kCached, false);
}

bool TQvCustomMemo::GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) {
  return GetUpLineStyleFromThread(LineNo, Start, Stop, Style, bCheckFolding, false, false, false);
}

int TQvCustomMemo::IsCommentOrString(int line, int X) {
  TLineStyle st;
  GetSyntaxStateAt(line, X, st);
  if (st.inComment || st.inLineComment) return 1;
  return st.inString ? 2 : 0;
}

// ---- Brackets --------------------------------------------------------------------------------

void TQvCustomMemo::AddBrace(wchar_t ch, int row, TAttribute* la) {
  if (FClosing || !FLines || row < 0 || row >= FLines->GetCount()) return;
  size_t place = FLeftBraces.find(ch);
  if (place == std::wstring::npos) place = FRightBraces.find(ch);
  if (place == std::wstring::npos || place > 2) return;
  auto append = [&](TAttribute& a) {
    TCompactString& s = place == 0 ? a.Braces1 : place == 1 ? a.Braces2 : a.Braces3;
    s = TCompactString(s.str() + ch);
  };
  if (la) {
    append(*la);
    return;
  }
  TMonitorGuard guard(FLines->GetLock());
  append(*FLines->GetLineAttribute(row));
}

// ---- Style-set switching ---------------------------------------------------------------------

TQvCustomMemoStyles* TQvCustomMemo::SyntaxStylesFromScriptType(TScriptType st) {
  std::shared_ptr<TQvCustomMemoStyles>* slot = nullptr;
  switch (st) {
    case scASP: slot = &FHtmlStyleASP; break;
    case scPHP: slot = &FHtmlStylePHP; break;
    case scJS: slot = &FHtmlStyleJS; break;
    case scVB: slot = &FHtmlStyleVB; break;
    case scCSS: slot = &FHtmlStyleCSS; break;
    case scCF: slot = &FHtmlStyleCF; break;
    case scSVG: slot = &FHtmlStyleSVG; break;
    case scHyperscript: slot = &FHtmlStyleHyperscript; break;
    default: break;
  }
  if (slot && *slot) return slot->get();
  return FStyles.get();
}

namespace {

// The switching rules, shared by both sides: Cur and Old are the side's current and previous
// set. Returns the current set.
TQvCustomMemoStyles* SwitchStyles(std::shared_ptr<TQvCustomMemoStyles>& Cur, std::shared_ptr<TQvCustomMemoStyles>& Old,
                                  const std::shared_ptr<TQvCustomMemoStyles>& Host,
                                  const std::shared_ptr<TQvCustomMemoStyles>& Svg,
                                  const std::shared_ptr<TQvCustomMemoStyles>& Sub, TScriptType st, TStyle& State,
                                  bool bSetOld) {
  TStyleProperties& P = State.Properties;
  switch (st) {
    case scASP:
    case scPHP:
    case scCF:
    case scHyperscript:
      if (Sub && Sub != Cur) {
        if (bSetOld) Old = Cur;
        Cur = Sub;
        if (Old) P.ScriptTypeOld = Old->GetScriptType();
        Cur->SetScriptType(st);
      }
      break;
    case scJS:
    case scVB:
    case scCSS:
      if (Sub && Sub != Cur) {
        if (P.ScriptType == scSVG) {
          // A script inside an SVG element: only the closing svg tag ends it.
          Cur = Sub;
          Old = Svg;
          Cur->SetScriptType(scSVG);
          P.ScriptTypeOld = scSVG;
        } else {
          if (bSetOld || st == scVB) Old = Cur;
          Cur = Sub;
          if (Old) P.ScriptTypeOld = Old->GetScriptType();
          Cur->SetScriptType(st);
        }
      }
      break;
    case scHtml:
      if (P.ScriptType == scSVG) {
        Old = Host;
        if (Svg) {
          Cur = Svg;
          Cur->SetScriptType(scSVG);
        }
      } else if (Host && Host != Cur) {
        if (bSetOld) Old.reset();
        Cur = Host;
        Cur->SetScriptType(scHtml);
        P.ScriptTypeOld = scNone;
      }
      break;
    case scSVG:
      if (Svg && Svg != Cur) {
        if (bSetOld) Old = Host;
        Cur = Svg;
        Cur->SetScriptType(scSVG);
        if (Old) P.ScriptTypeOld = scHtml;
      }
      break;
    default:
      if (P.ScriptType == scSVG && Svg) {
        Cur = Svg;
        Old = Host;
      } else if (Old) {
        Cur = Old;
        P.ScriptTypeOld = Cur->GetScriptType();
      } else if (Host) {
        Cur = Host;
        Cur->SetScriptType(scHtml);
        Old.reset();
        P.ScriptTypeOld = scNone;
      }
      break;
  }
  P.ScriptType = Cur ? Cur->GetScriptType() : scNone;
  return Cur.get();
}

const std::shared_ptr<TQvCustomMemoStyles>* SubSlot(TScriptType st, const std::shared_ptr<TQvCustomMemoStyles>* slots[]) {
  switch (st) {
    case scASP: return slots[0];
    case scPHP: return slots[1];
    case scJS: return slots[2];
    case scVB: return slots[3];
    case scCSS: return slots[4];
    case scCF: return slots[5];
    case scSVG: return slots[6];
    case scHyperscript: return slots[7];
    case scHtml: return slots[8];
    default: return nullptr;
  }
}

}  // namespace

TQvCustomMemoStyles* TQvCustomMemo::SetHtmlStylePointer(TScriptType st, TStyle& State, bool bSetOld) {
  if (!FHtml || !FHtmlMultiSyntax) return FStyles.get();
  Lock();
  const std::shared_ptr<TQvCustomMemoStyles>* slots[] = {&FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS,
                                                          &FHtmlStyleVB,  &FHtmlStyleCSS, &FHtmlStyleCF,
                                                          &FHtmlStyleSVG, &FHtmlStyleHyperscript, &FHtmlStyle};
  const auto* sub = SubSlot(st, slots);
  static const std::shared_ptr<TQvCustomMemoStyles> none;
  TQvCustomMemoStyles* cur =
      SwitchStyles(FStyles, FOldStyles, FHtmlStyle, FHtmlStyleSVG, sub ? *sub : none, st, State, bSetOld);
  if (cur) {
    FCaseSensitive = cur->GetKeywordCase();
    // Colours a set leaves unset keep the editor's own.
    auto isSet = [](TColor c) { return c != static_cast<TColor>(0x1FFFFFFF) && c != clNone; };
    if (isSet(cur->GetLineHighlightColor())) FLineHighlightColor = cur->GetLineHighlightColor();
    if (isSet(cur->GetSyncEditBkColor())) FSyncEditBkColor = cur->GetSyncEditBkColor();
    std::wstring num = cur->GetNumericChars();
    std::transform(num.begin(), num.end(), num.begin(), [](wchar_t c) { return std::towupper(c); });
    std::wstring hex = cur->GetHexIdentifier();
    std::transform(hex.begin(), hex.end(), hex.begin(), [](wchar_t c) { return std::towupper(c); });
    FtmpNoStart = num + cur->GetHexIdentifier();
    FtmpNo = num + L"E";
    FtmpNoHex = hex;
    FTempdelimiters = cur->GetSymbols();
  }
  Unlock();
  return cur;
}

// The worker's side switches between its own copies of the sets (TStyleRegExCache::Own).
TQvCustomMemoStyles* TQvCustomMemo::SetHtmlThreadStylePointer(TScriptType st, TStyle& State, bool bSetOld) {
  if (!FHtml || !FHtmlMultiSyntax) return FStylesThread.get();
  if (!FStyleRegExThreadList) FStyleRegExThreadList = std::make_shared<TStyleRegExCache>();
  TStyleRegExCache& own = *FStyleRegExThreadList;
  const std::shared_ptr<TQvCustomMemoStyles>* slots[] = {&FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS,
                                                          &FHtmlStyleVB,  &FHtmlStyleCSS, &FHtmlStyleCF,
                                                          &FHtmlStyleSVG, &FHtmlStyleHyperscript, &FHtmlStyle};
  const auto* sub = SubSlot(st, slots);
  const std::shared_ptr<TQvCustomMemoStyles> host = FHtmlThreadStyle ? FHtmlThreadStyle : own.Own(FHtmlStyle);
  const std::shared_ptr<TQvCustomMemoStyles> subOwn = sub ? (*sub == FHtmlStyle ? host : own.Own(*sub)) : nullptr;
  return SwitchStyles(FStylesThread, FOldStylesThread, host, own.Own(FHtmlStyleSVG), subOwn, st, State, bSetOld);
}

namespace {
void SwitchOld(std::shared_ptr<TQvCustomMemoStyles>& Old, const std::shared_ptr<TQvCustomMemoStyles>* slots[],
               TScriptType st) {
  if (st == scNone) {
    Old.reset();
    return;
  }
  const auto* sub = SubSlot(st, slots);
  if (sub && *sub && *sub != Old) Old = *sub;
}
}  // namespace

void TQvCustomMemo::SetHtmlStylePointerOld(TStyle& State) {
  if (!FHtml || !FHtmlMultiSyntax) return;
  Lock();
  const std::shared_ptr<TQvCustomMemoStyles>* slots[] = {&FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS,
                                                          &FHtmlStyleVB,  &FHtmlStyleCSS, &FHtmlStyleCF,
                                                          &FHtmlStyleSVG, &FHtmlStyleHyperscript, &FHtmlStyle};
  SwitchOld(FOldStyles, slots, State.Properties.ScriptTypeOld);
  Unlock();
}

void TQvCustomMemo::SetHtmlThreadStylePointerOld(TStyle& State) {
  if (!FHtml || !FHtmlMultiSyntax) return;
  if (!FStyleRegExThreadList) FStyleRegExThreadList = std::make_shared<TStyleRegExCache>();
  TStyleRegExCache& own = *FStyleRegExThreadList;
  const TScriptType st = State.Properties.ScriptTypeOld;
  if (st == scNone) {
    FOldStylesThread.reset();
    return;
  }
  const std::shared_ptr<TQvCustomMemoStyles>* slots[] = {&FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS,
                                                          &FHtmlStyleVB,  &FHtmlStyleCSS, &FHtmlStyleCF,
                                                          &FHtmlStyleSVG, &FHtmlStyleHyperscript, &FHtmlStyle};
  const auto* sub = SubSlot(st, slots);
  if (!sub || !*sub) return;
  std::shared_ptr<TQvCustomMemoStyles> mine =
      (st == scHtml && FHtmlThreadStyle) ? FHtmlThreadStyle : own.Own(*sub);
  if (mine != FOldStylesThread) FOldStylesThread = std::move(mine);
}

// ---- The row scan ----------------------------------------------------------------------------


bool TQvCustomMemo::GetUpLineStyleFromThread(int LineNo, int Start, int Stop, TStyle& Style, bool /*bCheckFolding*/,
                                             bool bCheckSpelling, bool bThread, bool bThreadInSync) {
  // 1. Set-up.
  if (FClosing || LineNo < 0 || !FLines) return false;
  if (bThread && FHaltBkThread) return false;
  if (FSuspendPainting || FHexView) return false;
  const bool threadSide = bThread || bThreadInSync;
  // A hand-off from GetUpStyle belongs to this call only, not to scans this one may cause.
  TRowOutput* const out = !threadSide && FStyleRegExList ? std::exchange(FStyleRegExList->Handoff, nullptr) : nullptr;
  TQvCustomMemoStyles* styles = threadSide ? FStylesThread.get() : FStyles.get();
  auto halted = [&] { return FClosing || (threadSide && FHaltBkThread); };
  if (Stop == 0) return false;

  if (!styles || styles->GetSyntaxName().empty()) {
    if (Start == 0 && Stop == -1 && !bThread && LineNo < FLines->GetCount()) {
      TAttribute la = *GetLineAttributes(LineNo);
      UrlCheck(LineNo, la);
    }
    return false;
  }
  std::wstring S;
  if (bThread) {
    S = FLines->GetLineStringFromThread(LineNo);
    TMonitorGuard guard(FLines->GetLock());
    if (LineNo >= FLines->GetCount()) return false;
  } else {
    if (FLines->GetCount() == 0 || LineNo >= FLines->GetCount()) return false;
    S = FLines->Get(LineNo);
  }

  TStyleProperties& P = Style.Properties;
  bool inTag = P.GetValue(pInTag);
  bool inScript = P.GetValue(pInScript);
  // Inside a hyperscript attribute value: a script region that its own quote ends. A reset
  // state keeps the flag but not the script, and then it means nothing.
  bool hyper = inScript && P.GetValue(pInHyperscript);
  bool inComment = P.GetValue(pInComment);
  bool docComment = P.GetValue(pInDocComment);
  int8_t bracketId = P.BracketId;
  bool force = Style.Block.Force;
  int blockId = Style.Block.Id;
  std::wstring hereDoc = Style.Block.HereDocString.str();
  int8_t commentStyle = P.CommentStyle;
  int b1 = P.Brace1Level, b2 = P.Brace2Level, b3 = P.Brace3Level;
  int8_t tagNr = P.TagNr;
  P.SetValue(pBracketStart, false);
  P.SetValue(pBracketEnd, false);
  Style.SetValue(kScriptClosed, false);
  if (!inComment) P.NestedCommentIndex = 0;

  // The options of the set in force, read again after every switch (from this thread's cache:
  // building them costs a score of string copies, too much for every row).
  // The regular expressions and scan options of this side's cache.
  auto& cacheSlot = threadSide ? FStyleRegExThreadList : FStyleRegExList;
  if (!cacheSlot) cacheSlot = std::make_shared<TStyleRegExCache>();
  TStyleRegExCache& cache = *cacheSlot;
  const TScanOptions* O = &cache.Options(nullptr);
  auto loadOpts = [&](TQvCustomMemoStyles* s) { O = &cache.Options(s); };

  // 6. Embedded languages: the previous set first, then the row's own.
  const bool multi = FHtml && FHtmlMultiSyntax;
  // A region of a language without a loaded set is read with the set in force, but keeps its
  // own script type: only that type lets its closer ("</script>", "?>", the closing quote of a
  // hyperscript value) end it.
  auto hasSet = [&](TScriptType st) {
    switch (st) {
      case scASP: return FHtmlStyleASP != nullptr;
      case scPHP: return FHtmlStylePHP != nullptr;
      case scJS: return FHtmlStyleJS != nullptr;
      case scVB: return FHtmlStyleVB != nullptr;
      case scCSS: return FHtmlStyleCSS != nullptr;
      case scCF: return FHtmlStyleCF != nullptr;
      case scHyperscript: return FHtmlStyleHyperscript != nullptr;
      default: return true;
    }
  };
  auto switchTo = [&](TScriptType st) {
    const TScriptType before = P.ScriptType;
    styles = threadSide ? SetHtmlThreadStylePointer(st, Style, true) : SetHtmlStylePointer(st, Style, true);
    loadOpts(styles);
    if (!hasSet(st) && before != scSVG && P.ScriptType != scSVG) P.ScriptType = st;
  };
  if (multi) {
    if (threadSide)
      SetHtmlThreadStylePointerOld(Style);
    else
      SetHtmlStylePointerOld(Style);
    switchTo(inScript ? P.ScriptType : scNone);
  } else {
    loadOpts(styles);
  }
  if (!styles) return false;
  const auto& blocks = styles->GetBlocks();
  if (blockId > static_cast<int>(blocks.size())) blockId = -1;

  // 8. The range to read: the whole row, or Stop characters from column Start (1-based).
  int len = static_cast<int>(S.size());
  int from = 0;
  const bool whole = Start == 0 && (Stop == -1 || Stop >= len);
  if (!whole) {
    from = std::max(Start, 1) - 1;
    const int n = Stop < 0 || Stop > len ? len : Stop;
    len = std::min(len, from + n);
  }
  // 9.
  int p = from;
  while (p < len && IsBlank(S[p])) ++p;
  bool inLineComment = P.GetValue(pInLineComment);
  bool isLine = Style.Block.IsLine;
  bool stringOnLine = P.GetValue(pInStringOnLine);
  bool verbatim = P.GetValue(pVerbatimString);
  Style.LineStyleList.clear();
  if (out) {
    out->List.clear();
    out->Recorded = true;
  } else {
    Style.LineStyleList.reserve(8);
  }

  // 10-11. Row fields: collected here and written back under the lock at the row end.
  bool todoItem = false;
  int todoId = 0;
  std::wstring braces[3];
  P.SetValue(pInUrl, false);

  auto record = [&](int at) {
    TLineStyle e;
    e.cx = at;
    e.inComment = inComment;
    e.inLineComment = inLineComment;
    e.inString = bracketId >= 0;
    e.inHereDocString = !hereDoc.empty();
    e.inBlock = blockId >= 0 || blockId == -2;
    e.inBlockForce = force;
    e.inBlockEx = blockId == -2;
    e.inTag = inTag || P.GetValue(pInTagName);
    e.inScript = inScript;
    e.BracketStart = P.GetValue(pBracketStart);
    e.BracketEnd = P.GetValue(pBracketEnd);
    e.BracketId = P.BracketId;
    e.VerbatimString = verbatim;
    e.ScriptType = P.ScriptType;
    e.ScriptStringId = P.ScriptStringId;
    // A second change at the same column replaces the first: a row that opens with a comment
    // must read as a comment from its first column on.
    if (out) {
      if (!out->List.empty() && out->List.back().cx == at)
        out->List.back() = e;
      else
        out->List.push_back(e);
    } else if (!Style.LineStyleList.empty() && Style.LineStyleList.back().cx == at) {
      Style.LineStyleList.back() = e;
    } else {
      Style.LineStyleList.push_back(e);
    }
  };
  record(p);

  auto at = [&](int q, const std::wstring& t) {
    return !t.empty() && q >= 0 && q + static_cast<int>(t.size()) <= len && S.compare(q, t.size(), t) == 0;
  };
  auto find = [&](int q, const std::wstring& t) -> int {
    if (t.empty() || q >= len) return -1;
    const size_t f = S.find(t, static_cast<size_t>(q));
    return f == std::wstring::npos || static_cast<int>(f + t.size()) > len ? -1 : static_cast<int>(f);
  };
  auto skipBlanks = [&] {
    while (p < len && IsBlank(S[p])) ++p;
  };
  auto escaped = [&](int q) {
    if (!O->esc) return false;
    int n = 0;
    while (q - 1 - n >= 0 && S[q - 1 - n] == O->esc) ++n;
    return (n & 1) != 0;
  };
  auto todoCheck = [&](int q, bool onlyFirst) {
    if (!(whole && threadSide) || todoItem) return;
    for (const wchar_t* w : {L"TODO", L"NOTE"}) {
      const int f = find(q, w);
      if (f < 0) continue;
      if (onlyFirst) {
        bool blanks = true;
        for (int k = 0; k < f && blanks; ++k) blanks = IsBlank(S[k]);
        if (!blanks) continue;
      }
      todoItem = true;
      if (todoId == 0) {
        static thread_local std::minstd_rand rng(12345u);
        todoId = 100 + static_cast<int>(rng() % 99900) + LineNo;
      }
      return;
    }
  };

  // The regular expression of a pattern block, from this side's cache.
  // The match of Pattern in the row from q: its start and length; anchored: only at q.
  // The host answers instead when this thread's hooks are set (the worker's twins on the
  // worker; a scan the GUI thread runs for the worker is the GUI thread's): taken once per row,
  // the row handed over at the first pattern.
  std::shared_ptr<const TRegExHooks> hostHooks;
  bool hostHooksTaken = false, hostSubjectGiven = false;
  // The first match of a pattern at or after a place is the first one for every later place up
  // to it: tests of a block start at place after place search the row once per match found.
  struct TSeen {
    const std::wstring* Pattern;
    int From, Found, Length;
  };
  std::vector<TSeen> seen;
  auto firstMatch = [&](const std::wstring& pattern, int q, int& mStart, int& mLen) {
    if (!hostHooksTaken) {
      hostHooks = GetRegExHooks(bThread);
      hostHooksTaken = true;
    }
    if (hostHooks) return HostRegExAt(*hostHooks, S, len, hostSubjectGiven, pattern, q, mStart, mLen);
    TPerlRegEx* re = cache.Get(pattern);
    if (!re) return false;
    try {
      if (re->GetSubject() != S) re->SetSubject(S);
      re->SetStop(len);
      re->SetStart(q + 1);
      if (!re->MatchAgain()) return false;
      mStart = re->GetMatchedOffset() - 1;
      mLen = re->GetMatchedLength();
      return true;
    } catch (...) {
      // A pattern that fails or runs over its limit counts as no match.
      return false;
    }
  };
  auto regexAt = [&](const std::wstring& pattern, int q, bool anchored, int& mStart, int& mLen) {
    if (!anchored) return firstMatch(pattern, q, mStart, mLen);
    // A pattern's own length says nothing of what it matches: "/\"/" opens a pattern block as
    // well as a longer row does.
    if (q >= len) return false;
    TSeen* s = nullptr;
    for (TSeen& x : seen)
      if (x.Pattern == &pattern) s = &x;
    if (!s || q < s->From || (s->Found >= 0 && s->Found < q)) {
      if (!s) {
        seen.push_back({&pattern, 0, -1, 0});
        s = &seen.back();
      }
      int ms = -1, ml = 0;
      if (!firstMatch(pattern, q, ms, ml)) ms = -1;
      *s = {&pattern, q, ms, ml};
    }
    if (s->Found != q) return false;
    mStart = q;
    mLen = s->Length;
    return true;
  };
  auto isPatternBlock = [&](const TBlock& b) { return !b.Name.empty() && b.Name[0] == L'#'; };
  // A literal block text that starts with n spaces matches only with exactly n spaces before q.
  auto literalAt = [&](const std::wstring& t, int q) {
    size_t n = 0;
    while (n < t.size() && t[n] == L' ') ++n;
    if (n == 0) return at(q, t);
    if (q < static_cast<int>(n)) return false;
    for (size_t k = 1; k <= n; ++k)
      if (S[q - k] != L' ') return false;
    if (q > static_cast<int>(n) && S[q - n - 1] == L' ') return false;
    return at(q, t.substr(n));
  };
  auto blockStartAt = [&](const TBlock& b, int q, int& mlen) {
    if (isPatternBlock(b)) {
      if (FHtml && !inScript) return false;
      int ms = 0;
      return regexAt(b.Start, q, true, ms, mlen) && mlen > 0;
    }
    size_t n = 0;
    while (n < b.Start.size() && b.Start[n] == L' ') ++n;
    mlen = static_cast<int>(b.Start.size() - n);
    return literalAt(b.Start, q);
  };
  auto blockEndAt = [&](const TBlock& b, int q) {
    if (b.Stop.empty()) return false;
    if (isPatternBlock(b)) {
      int ms = 0, ml = 0;
      return regexAt(b.Stop, q, true, ms, ml);
    }
    return literalAt(b.Stop, q);
  };
  auto openBlock = [&]() -> const TBlock* {
    return blockId >= 1 && blockId <= static_cast<int>(blocks.size()) ? blocks[blockId - 1].get() : nullptr;
  };
  auto popBlock = [&] {
    force = false;
    isLine = false;
    if (!Style.Block.Cache.empty()) {
      blockId = Style.Block.Cache.back();
      Style.Block.Cache.pop_back();
    } else {
      blockId = -1;
    }
  };
  // The place of the next "<" (or nearer block start) after q; -1 without a "<" ahead.
  auto nextTagPlace = [&](int q) {
    int lt = find(q + 1, L"<");
    if (lt < 0) return -1;
    for (const auto& b : blocks) {
      if (b->Start.empty() || isPatternBlock(*b)) continue;
      const int f = find(q + 1, b->Start);
      if (f >= 0 && f < lt) return f;
    }
    return lt;
  };

  // A quote that opens a hyperscript value in a tag of the host language: after "_=" (an
  // attribute named by an underscore alone) or "hs=" (after a blank or "-").
  auto hyperscriptOpens = [&](int q) {
    if (!multi || !inTag || inScript || P.ScriptType != scHtml || q < 2 || S[q - 1] != L'=') return false;
    auto edge = [&](int k) { return k < 0 || IsBlank(S[k]); };
    if (S[q - 2] == L'_') return edge(q - 3);
    return q >= 3 && S[q - 2] == L's' && S[q - 3] == L'h' && (edge(q - 4) || S[q - 4] == L'-');
  };

  int guardComment = -1, guardTag = -1, guardBlock = -1, guardString = -1, guardBrace = -1;
  bool skipOnce = false;
  bool rowEnds = false;
  // A line comment carried over a wrap continues through the whole row.
  if (inLineComment) p = len;
  if (O->nothing) p = len;
  // Runs of characters that start nothing are stepped over at once where the state allows it
  // (no markup, blocks or here-documents; see TScanOptions::plain).
  const bool plainRuns = !FHtml && !FXML && blocks.empty() && O->hereSym.empty();
  uint64_t plain[2] = {O->plain[0], O->plain[1]}, word[2] = {O->word[0], O->word[1]};
  for (const std::wstring* b : {&FLeftBraces, &FRightBraces})
    for (size_t k = 0; k < b->size() && k < 3; ++k)
      if (const wchar_t c = (*b)[k]; c < 128) {
        plain[c >> 6] &= ~(uint64_t{1} << (c & 63));
        word[c >> 6] &= ~(uint64_t{1} << (c & 63));
      }
  auto isPlain = [&](wchar_t c) { return c < 128 && ((plain[c >> 6] >> (c & 63)) & 1); };
  auto isWordStart = [&](wchar_t c) { return c < 128 && ((word[c >> 6] >> (c & 63)) & 1); };

  // Nesting scan of A comments; true when the comment closed. The next start and end are kept
  // until the position passes them, so a row of thousands of comment strings stays linear.
  int nextS = -2, nextE = -2;
  auto nestingScan = [&] {
    bool closed = false;
    for (;;) {
      if (nextS != -1 && nextS < p) nextS = find(p, O->startA);
      if (nextE != -1 && nextE < p) nextE = find(p, O->endA);
      const int s = nextS, e = nextE;
      if ((s < 0 && e < 0) || s == e) break;
      if (s >= 0 && (e < 0 || s < e)) {
        P.NestedCommentIndex = SaturatingIncrement(P.NestedCommentIndex);
        p = s + static_cast<int>(O->startA.size());
      } else {
        P.NestedCommentIndex = DecrementDepth(P.NestedCommentIndex);
        p = e + static_cast<int>(O->endA.size());
        if (P.NestedCommentIndex == 0) {
          commentStyle = 0;
          inComment = false;
          docComment = false;
          closed = true;
          break;
        }
      }
    }
    skipBlanks();
    if (closed) record(p);
    return closed;
  };

  while (p < len && !rowEnds) {
    if (halted()) return false;
    // 1.
    while (p < len && IsBlank(S[p])) {
      P.SetValue(pBracketStart, false);
      P.SetValue(pBracketEnd, false);
      ++p;
    }
    if (p >= len) break;
    P.SetValue(pBracketStart, false);
    P.SetValue(pBracketEnd, false);
    // What the steps below do at such a character: nothing but the string step's kind, and at
    // a letter the word run of the last step.
    if (plainRuns && !inComment && !inLineComment && bracketId < 0 && blockId == -1 && P.ScriptStringId < 0) {
      if (isPlain(S[p])) {
        while (p < len && isPlain(S[p])) ++p;
        if (O->lastQuote >= 0) P.Index = O->lastQuote;
        continue;
      }
      if (isWordStart(S[p])) {
        while (p < len && (IsTokenWordChar(S[p]) || IsBlank(S[p]))) ++p;
        if (O->lastQuote >= 0) P.Index = O->lastQuote;
        continue;
      }
    }
    // 2. A number run: no comment, string or block starts inside it.
    if (S[p] != O->digitSep && IsDigit(S[p]) && !inComment && bracketId < 0) {
      // The digit separator belongs to the number ("1'000'000" opens no character literal).
      while (p + 1 < len && (IsDigit(S[p + 1]) || S[p + 1] == L',' || S[p + 1] == L'-' || S[p + 1] == L'.' ||
                             S[p + 1] == L':' || (O->digitSep && S[p + 1] == O->digitSep)))
        ++p;
      if (O->digitSep && S[p] == O->digitSep && p > 0) --p;
    }
    const bool betweenTagsTest = !O->betweenTags && S[p] != L'<' && !inScript && !inTag && bracketId < 0 &&
                                 !inComment && P.ScriptStringId < 0;
    // 3.
    if ((FHtml || FXML) && betweenTagsTest && blockId == -1) {
      const int place = nextTagPlace(p);
      if (place > p) {
        p = place;
        continue;
      }
    }
    // 4. Brackets, once per position, outside comments and strings.
    if (whole && guardBrace != p && !inComment && bracketId < 0 && P.ScriptStringId < 0 && !inLineComment) {
      guardBrace = p;
      const wchar_t c = S[p];
      size_t place = FLeftBraces.find(c);
      int delta = 1;
      if (place == std::wstring::npos) {
        place = FRightBraces.find(c);
        delta = -1;
      }
      if (place != std::wstring::npos && place <= 2) {
        braces[place].push_back(c);
        (place == 0 ? b1 : place == 1 ? b2 : b3) += delta;
      }
    }
    // 5. An escape outside strings takes the next character with it.
    auto escapeOutside = [&] {
      if (O->esc && O->escOutside && bracketId < 0 && !inComment && !inLineComment && p + 1 < len && S[p] == O->esc) {
        const wchar_t n = S[p + 1];
        // Any escaped symbol is plain text: "\#" starts no comment, "\`" no code span.
        if (n == O->esc || n == O->quotes[0] || n == O->quotes[1] || n == L'/' || (!IsTokenWordChar(n) && !IsBlank(n))) {
          p += 2;
          return true;
        }
      }
      return false;
    };
    if (escapeOutside()) continue;
    // 6. Block comments. A closer ends the comment; with its "-line" form the rest of the row is
    // a line comment.
    auto closeCommentAt = [&](int e, const std::wstring& end, bool endLine) {
      commentStyle = 0;
      inComment = false;
      docComment = false;
      if (endLine) {
        inLineComment = true;
        record(e + 1);
        p = len;
        rowEnds = true;
      } else {
        p = e + static_cast<int>(end.size());
        skipBlanks();
        record(e + 1);
      }
    };
    // Inside a block whose colour wins (a raw string, a docstring, a fenced code block) and inside
    // a here-document, comment markers are text.
    const bool markersAreText = blockId == -2 || (force && blockId >= 1);
    if (O->commentsOK && guardComment != p && !inLineComment && bracketId < 0 && P.ScriptStringId < 0 &&
        !(FHtml && inTag) && !P.GetValue(pInUrl) && (inComment || !markersAreText)) {
      guardComment = p;
      bool handled = false;
      if (!inComment && at(p, O->startA)) {
        const int cstart = p;
        inComment = true;
        docComment = false;
        const std::wstring& doc = O->lastGroupDoc ? O->docA : O->docB;
        if (at(p, doc)) {
          const int docEnd = p + static_cast<int>(doc.size());
          if (docEnd == len || (docEnd < len && cstart + 3 < len && S[cstart + 3] == L' ')) docComment = true;
        }
        commentStyle = 1;
        p += static_cast<int>(O->startA.size());
        skipBlanks();
        todoCheck(p, false);
        record(p);
        handled = true;
        if (O->nested) {
          P.NestedCommentIndex = SaturatingIncrement(0);
          if (!nestingScan()) p = len;
        }
      } else if (!inComment && !O->startB.empty() && at(p, O->startB)) {
        inComment = true;
        commentStyle = 2;
        p += static_cast<int>(O->startB.size());
        skipBlanks();
        record(p);
        todoCheck(p, false);
        handled = true;
      } else if (inComment && commentStyle != 2) {
        if (O->nested) {
          if (!nestingScan()) p = len;
        } else {
          todoCheck(p, true);
          const int e = find(p, O->endA);
          if (e < 0) {
            p = len;
          } else {
            closeCommentAt(e, O->endA, O->endALine);
          }
        }
        handled = true;
      } else if (inComment && commentStyle == 2) {
        todoCheck(p, true);
        const int e = find(p, O->endB);
        if (e < 0) {
          p = len;
          handled = inScript;
        } else {
          closeCommentAt(e, O->endB, O->endBLine);
          handled = true;
        }
      }
      if (p >= len) break;
      if (handled || inComment) continue;
    }
    // 7.
    if (FHtml && inScript) inComment = inComment && !FHtml;
    // 8. Line comments.
    if ((!O->lcA.empty() || !O->lcB.empty()) && !markersAreText && P.ScriptStringId < 0 && !inComment && bracketId < 0 &&
        !(FHtml && !inScript && !FisDefault)) {
      auto ruleOk = [&](int rule) {
        if (rule == 2) return p == 0;
        if (rule == 1) {
          for (int k = 0; k < p; ++k)
            if (!IsBlank(S[k]) && S[k] != 0xB7) return false;
        }
        return true;
      };
      bool found = false;
      for (const auto& a : O->lcA)
        if (ruleOk(O->ruleA) && at(p, a)) found = true;
      if (!found)
        for (const auto& b : O->lcB)
          if (ruleOk(O->ruleB) && at(p, b)) found = true;
      // The comment escape right before the marker cancels it; "?" lets a marker count only
      // after a blank, so that the shell's "a#b" and "http://h/p#top" stay words.
      if (found && p > 0 && !O->commentEsc.empty()) {
        const wchar_t before = S[p - 1];
        if (before == O->commentEsc[0]) found = false;
        if (O->commentEsc == L"?" && before != L'\t' && before != L' ' && before != 0xA0) found = false;
      }
      if (found) {
        if (FHtml && inScript) {
          int e = -1;
          if (P.ScriptType == scASP) e = find(p, L"%>");
          else if (P.ScriptType == scPHP) e = find(p, L"?>");
          else if (hyper) e = find(p, std::wstring(1, P.HyperscriptEnd));
          else if (P.ScriptType == scJS || P.ScriptType == scHyperscript) {
            std::wstring low = S.substr(p);
            std::transform(low.begin(), low.end(), low.begin(), [](wchar_t c) { return std::towlower(c); });
            const size_t f = low.find(L"</script");
            e = f == std::wstring::npos ? -1 : p + static_cast<int>(f);
          }
          if (e >= 0) {
            inLineComment = true;
            record(p);
            p = e;
            inLineComment = false;
            inComment = false;
            record(p);
            continue;
          }
        }
        todoCheck(p, false);
        inLineComment = true;
        record(p);
        p = len;
        rowEnds = true;
        break;
      }
    }
    // 9. Tags and embedded scripts.
    if (FHtml && blockId == -1 && guardTag != p && !inComment && !inLineComment && !at(p, L"<<") && !at(p, L"<!--")) {
      guardTag = p;
      bool tagHandled = false;
      if (multi && (at(p, L"?>") || at(p, L"%>")) &&
          ((P.ScriptType == scPHP && S[p] == L'?') || (P.ScriptType == scASP && S[p] == L'%'))) {
        P.ScriptType = scNone;
        switchTo(scNone);
        bracketId = P.CachedBracketId;
        inTag = P.GetValue(pCachedInTag);
        if (P.ScriptType == scNone || P.ScriptType == scHtml) inScript = false;
        p += 2;
        skipBlanks();
        record(p);
        skipOnce = true;
        tagHandled = true;
      } else if (multi && (at(p, L"<?") || at(p, L"<%"))) {
        const TScriptType st = S[p + 1] == L'?' ? scPHP : scASP;
        P.ScriptType = st;
        Style.Block.Id = -1;
        blockId = -1;
        force = isLine = false;
        P.CachedBracketId = bracketId;
        P.SetValue(pCachedInTag, inTag);
        bracketId = -1;
        inScript = true;
        switchTo(st);
        p += 2;
        skipBlanks();
        record(p);
        tagHandled = true;
      } else if (!inTag && bracketId < 0 && P.ScriptStringId < 0 && S[p] == L'<') {
        int q = p + 1;
        if (q < len && S[q] == L'/') ++q;
        int e = q;
        while (e < len && !IsBlank(S[e]) && S[e] != L'/' && S[e] != L'<' && S[e] != L'>') ++e;
        std::wstring name = S.substr(p + 1, e - p - 1);
        std::wstring low = name;
        std::transform(low.begin(), low.end(), low.begin(), [](wchar_t c) { return std::towlower(c); });
        const std::wstring& cmp = FTagsCaseSensitive ? name : low;
        auto lookUp = [&] {
          int8_t nr = 0;
          const auto& tags = styles->GetTags();
          for (size_t g = 0; g < tags.size(); ++g) {
            const std::wstring bare = name[0] == L'/' ? name.substr(1) : name;
            if (tags[g]->KeyWords.IndexOf(bare) >= 0) {
              nr = static_cast<int8_t>(std::min<size_t>(g, 127));
              break;
            }
          }
          return nr;
        };
        TScriptType startType = scNone;
        if (multi && !name.empty() && blockId != -2) {
          if (cmp == L"script") {
            if (ContainsNoCase(S, e, 100, L"vbscript") || ContainsNoCase(S, e, 100, L"vb")) startType = scVB;
            else if (ContainsNoCase(S, e, 100, L"c#")) startType = scJS;
            else if (ContainsNoCase(S, e, 100, L"text/hyperscript")) startType = scHyperscript;
            else startType = FASPXLanguage == 2 ? scVB : scJS;
          } else if (cmp == L"style") {
            startType = scCSS;
          } else if (cmp == L"cfscript") {
            startType = scCF;
          } else if (cmp == L"svg") {
            // The SVG element: this side's set switches, never the other thread's.
            P.ScriptType = scSVG;
            blockId = -1;
            force = isLine = false;
            switchTo(scSVG);
          }
        }
        bool endTag = false;
        if (multi && inScript && !name.empty()) {
          const TScriptType cur = P.ScriptType;
          endTag = (cmp == L"/script" && (cur == scJS || cur == scVB || cur == scHyperscript || cur == scSVG)) ||
                   (cmp == L"/style" && cur == scCSS) || (cmp == L"/cfscript" && cur == scCF);
        }
        if (multi && cmp == L"/svg") {
          P.ScriptType = scHtml;
          switchTo(scHtml);
        }
        if (endTag) {
          Style.SetValue(kScriptClosed, true);
          blockId = -1;
          force = isLine = false;
          const bool inSvg = P.ScriptTypeOld == scSVG;
          P.ScriptType = scNone;
          switchTo(inSvg ? scSVG : scHtml);
          if (P.ScriptType == scNone || P.ScriptType == scHtml || P.ScriptType == scSVG) inScript = false;
          tagNr = lookUp();
          inTag = true;
          p = e;
          skipBlanks();
          record(p);
          tagHandled = true;
        } else if (startType != scNone) {
          tagNr = lookUp();
          inTag = true;
          p = e;
          record(p);
          inScript = true;
          // The switch sets the state's script type (scSVG for a script inside an SVG element).
          blockId = -1;
          force = isLine = false;
          switchTo(startType);
          skipBlanks();
          record(p);
          tagHandled = true;
        } else if (!inScript && !name.empty()) {
          tagNr = lookUp();
          inTag = true;
          p = e;
          skipBlanks();
          if (multi && P.ScriptType != scSVG) switchTo(scHtml);
          record(p);
          tagHandled = true;
        }
      }
      // Inside a tag: forward to its end, over quoted values. A hyperscript value is read up to
      // its own quote only: its text may hold ">" and "<" ("if x > 1", "<div/>"). The scan stops
      // at the opening quote of such a value, and, when embedded code in strings is read, at the
      // opening quote of a value holding "<?" or "<%", so that the string step opens them.
      if (inTag && bracketId < 0 && P.ScriptStringId < 0 && p < len) {
        bool inQuote = false;
        int firstQuote = -1, valueQuote = -1;
        int q = p;
        bool ended = false;
        for (; q < len; ++q) {
          const wchar_t c = S[q];
          if (hyper) {
            if (c == P.HyperscriptEnd || ((at(q, L"?>") || at(q, L"%>")) && q > p)) break;
            continue;
          }
          if (!inQuote && (at(q, L"?>") || at(q, L"%>") || c == L'<') && q > p) break;
          if (!inQuote && c == L'>') {
            inTag = false;
            ended = true;
            ++q;
            break;
          }
          if (!inQuote && !inScript && (c == L'"' || c == L'\'') && hyperscriptOpens(q)) break;
          if (inQuote && FAllowSyntaxInStrings && multi && (at(q, L"<?") || at(q, L"<%"))) {
            q = valueQuote;
            break;
          }
          if (!inScript && c == L'"') {
            inQuote = !inQuote;
            if (inQuote) valueQuote = q;
            if (firstQuote < 0) firstQuote = q;
          }
        }
        if (q >= len && inQuote && firstQuote >= 0) q = firstQuote;
        if (q > p || ended) {
          p = q;
          if (ended) {
            record(p);
            skipOnce = true;
          }
          tagHandled = true;
        }
      }
      if (p >= len) break;
      if (tagHandled && !skipOnce) continue;
    }
    // 10.
    if (skipOnce) {
      skipOnce = false;
      continue;
    }
    // 11. Text between tags of an HTML document.
    if (FHtml && betweenTagsTest) {
      const int place = nextTagPlace(p);
      if (place > p) {
        p = place;
        continue;
      }
      if (place < 0 && S[p] != L'<') {
        p = len;
        break;
      }
    }
    // 12. Here-documents, then blocks.
    if (guardBlock != p) {
      guardBlock = p;
      if (!O->hereSym.empty() && !inComment && !inLineComment && (!FHtml || inScript)) {
        if (blockId == -2) {
          if (!hereDoc.empty() && at(p, hereDoc)) {
            blockId = -1;
            force = isLine = false;
            bracketId = -1;
            hereDoc.clear();
            record(p);
            p = len;
            rowEnds = true;
            break;
          }
          // The rest of a here-document row is not read.
          p = len;
          break;
        }
        if ((blockId >= 0 || bracketId >= 0) && !hereDoc.empty()) hereDoc.clear();
        if (blockId < 0 && bracketId < 0 && at(p, O->hereSym)) {
          std::wstring rest = S.substr(p + O->hereSym.size(), len - p - O->hereSym.size());
          while (!rest.empty() && IsBlank(rest.front())) rest.erase(rest.begin());
          // The word loses its quotes ("EOT" and 'EOT' end at EOT) or a leading "-" (<<-EOT).
          std::wstring word = ExtractQuotedWord(rest);
          if (!word.empty() && (word[0] == L'"' || word[0] == L'\'')) {
            const wchar_t quote = word[0];
            word.erase(word.begin());
            if (!word.empty() && word.back() == quote) word.pop_back();
          } else if (!word.empty() && word[0] == L'-') {
            word.erase(word.begin());
          }
          while (!word.empty() && IsBlank(word.back())) word.pop_back();
          if (!word.empty()) {
            hereDoc = word;
            blockId = -2;
            force = isLine = false;
            record(p);
            p = len;
            rowEnds = true;
            break;
          }
        }
      }
      // C7 blocks.
      if (!blocks.empty() && !inLineComment && !inComment && blockId != -2 && bracketId < 0) {
        bool handled = false;
        if (P.ScriptStringId < 0) {
          for (size_t i = 0; i < blocks.size(); ++i) {
            const TBlock& b = *blocks[i];
            if (b.Start.empty()) continue;
            if (b.FirstOnLine && p != 0) continue;
            if (!b.OnlyAfter.empty()) {
              int k = p - 1;
              while (k >= 0 && IsBlank(S[k])) --k;
              if (k < 0 || b.OnlyAfter.find(S[k]) == std::wstring::npos) continue;
            }
            int mlen = 0;
            if (!blockStartAt(b, p, mlen)) continue;
            const TBlock* open = openBlock();
            if (blockId != -1 && open && (open->ForceColor || blockEndAt(*open, p))) break;
            isLine = b.LineBlock;
            const bool escapedStart = blockId == -1 && !O->blockEsc.empty() && p > 0 && S[p - 1] == O->blockEsc[0];
            if (open && !open->ForceColor) {
              if (Style.Block.Cache.size() < 127) Style.Block.Cache.push_back(static_cast<int8_t>(blockId));
            }
            if (!escapedStart) {
              blockId = static_cast<int>(std::min<size_t>(i + 1, 127));
              force = b.ForceColor || b.Stop.empty();
            }
            p += std::max(mlen, 1);
            skipBlanks();
            record(p);
            handled = true;
            break;
          }
        }
        if (const TBlock* open = openBlock(); open && p < len) {
          int e = -1, elen = 0;
          if (open->Stop.empty()) {
            int k = p;
            while (k < len) {
              const wchar_t c = S[k];
              if (IsBlank(c)) break;
              if (!O->endOpenBlockAt.empty() ? O->endOpenBlockAt.find(c) != std::wstring::npos
                                             : !(IsTokenWordChar(c) || c == L'#' || c == L'$' || c == L'%' || c == L'&'))
                break;
              ++k;
            }
            p = k;
            skipBlanks();
            popBlock();
            record(p);
            handled = true;
          } else {
            if (whole || open->ForceColor) {
              if (open->LineBlock && open->Stop == L"$") {
                e = -1;
              } else if (isPatternBlock(*open)) {
                int ms = 0, ml = 0;
                if (regexAt(open->Stop, p, false, ms, ml)) {
                  e = ms;
                  elen = ml;
                }
              } else {
                int q = p;
                for (;;) {
                  e = find(q, open->Stop);
                  if (e > 0 && !O->blockEsc.empty() && S[e - 1] == O->blockEsc[0]) {
                    q = e + 1;
                    continue;
                  }
                  break;
                }
                elen = static_cast<int>(open->Stop.size());
                if (e >= 0 && elen > 1)
                  while (at(e + 1, open->Stop)) ++e;
              }
            } else if (blockEndAt(*open, p)) {
              e = p;
              elen = static_cast<int>(open->Stop.size());
            }
            if (e >= 0) {
              p = e + std::max(elen, 1);
              popBlock();
              record(p);
              handled = true;
            } else if (open->ForceColor) {
              p = len;
              break;
            }
          }
        }
        if (handled) continue;
      }
    }
    // 13. Text between tags of an XML document.
    if (FXML && !FHtml && betweenTagsTest) {
      const int place = nextTagPlace(p);
      if (place > p) {
        p = place;
        continue;
      }
      if (place < 0 && S[p] != L'<') {
        p = len;
        break;
      }
    }
    // 14.
    if (escapeOutside()) continue;
    // 15. Strings. A hyperscript attribute value opens at its quote and ends at the same quote,
    // whichever quotes the set in force knows.
    if (bracketId < 0 && P.ScriptStringId < 0) {
      if (hyper && S[p] == P.HyperscriptEnd) {
        hyper = false;
        inScript = false;
        P.HyperscriptEnd = 0;
        switchTo(scHtml);
        inTag = true;
        ++p;
        record(p);
        continue;
      }
      if (!hyper && (S[p] == L'"' || S[p] == L'\'') && hyperscriptOpens(p)) {
        hyper = true;
        inScript = true;
        P.HyperscriptEnd = S[p];
        switchTo(scHyperscript);
        ++p;
        record(p);
        continue;
      }
    }
    const TBlock* inBlk = openBlock();
    if (guardString != p && (O->quotes[0] || O->quotes[1] || O->quotes[2]) && !inComment && !inLineComment &&
        blockId != -2 && !(inBlk && !inBlk->HighlightBlocks)) {
      guardString = p;
      bool handled = false;
      // With code in strings read, the quotes of a script (but ASP or PHP code) are tracked
      // without making their text a string, so that "<?" or "<%" inside opens its region.
      const bool scriptStrings = FAllowSyntaxInStrings && multi && inScript && !hyper && P.ScriptType != scASP &&
                                 P.ScriptType != scPHP;
      // In a tag, a string is read on up to a "<?" or "<%" in it: that region opens there.
      auto codeInString = [&](int from2, int close) {
        if (!(FAllowSyntaxInStrings && multi && inTag)) return -1;
        int e = find(from2, L"<?");
        if (e < 0) e = find(from2, L"<%");
        return e >= 0 && (close < 0 || e < close) ? e : -1;
      };
      for (int kind = 0; kind < 3 && !handled; ++kind) {
        const wchar_t q = O->quotes[kind];
        if (!q) continue;
        if (bracketId < 0) P.Index = static_cast<int8_t>(kind);
        if (scriptStrings && bracketId < 0) {
          if (S[p] != q || escaped(p) || (P.ScriptStringId >= 0 && P.ScriptStringId != kind)) continue;
          if (P.ScriptStringId == kind) {
            P.ScriptStringId = -1;
            P.SetValue(pBracketEnd, true);
          } else {
            P.ScriptStringId = static_cast<int8_t>(kind);
          }
          ++p;
          record(p);
          handled = true;
          continue;
        }
        const bool raw = kind == 2 && O->string2Raw;
        auto findClose = [&](int from2) {
          for (int k = from2; k < len; ++k)
            if (S[k] == q && (verbatim || raw || !escaped(k))) return k;
          return -1;
        };
        auto closeString = [&](int after) {
          p = after;
          bracketId = -1;
          P.BracketId = -1;
          P.SetValue(pBracketEnd, true);
          stringOnLine = false;
          verbatim = false;
          record(p);
        };
        if (bracketId == kind) {
          const int c = findClose(p);
          if (const int code = codeInString(p, c); code >= 0 && code > p) {
            p = code;
          } else if (c >= 0) {
            closeString(c + 1);
          } else {
            p = len;
            rowEnds = true;
          }
          handled = true;
        } else if (bracketId < 0 && S[p] == q) {
          if (escaped(p) && (O->escOutside)) continue;
          verbatim = O->verbatim && p > 0 && S[p - 1] == O->verbatim;
          bracketId = static_cast<int8_t>(kind);
          stringOnLine = O->stringLine;
          P.SetValue(pBracketStart, true);
          record(p);
          P.SetValue(pBracketStart, false);
          const int c = findClose(p + 1);
          if (const int code = codeInString(p + 1, c); code >= 0) {
            p = code;
          } else if (c >= 0) {
            closeString(c + 1);
          } else {
            p = len;
            rowEnds = true;
          }
          handled = true;
        }
      }
      if (rowEnds) break;
      if (handled) continue;
    }
    // 16. A word run.
    {
      const TBlock* open = openBlock();
      const int before = p;
      while (p < len && (IsTokenWordChar(S[p]) || IsBlank(S[p]))) {
        if (open && p > before && blockEndAt(*open, p)) break;
        // A block may start at the next word ("return r'\d'"): the steps run again there.
        if (!blocks.empty() && p > before && IsBlank(S[p - 1]) && !IsBlank(S[p])) break;
        ++p;
      }
      if (p == before && !(open && blockEndAt(*open, p))) ++p;
      if (p == before) ++p;
    }
  }
  if (halted()) return false;

  // Row end.
  P.SetValue(pInComment, inComment);
  const bool nextWrapped = whole && (FWordWrap || FForceWrap) && FLines->IsLineWrapped(LineNo + 1);
  if (whole && !nextWrapped) {
    // A row that ends in an escape character goes on into the next one where the syntax says so:
    // a string when the run of escapes is odd (an even run escapes itself), a line comment at
    // any run (a comment holds no escapes; C splices the row whatever stands before).
    int escapes = 0;
    while (O->esc && escapes < len && S[len - 1 - escapes] == O->esc) ++escapes;
    const bool stringGoesOn = stringOnLine && bracketId >= 0 && O->stringContinues && (escapes & 1) != 0 &&
                              !verbatim && !(bracketId == 2 && O->string2Raw);
    const bool commentGoesOn = inLineComment && O->lineCommentContinues && escapes > 0;
    if (stringOnLine && !stringGoesOn) bracketId = -1;
    // A string tracked in a script ends with its row as a string would.
    if (O->stringLine && P.ScriptStringId >= 0) P.ScriptStringId = -1;
    inLineComment = commentGoesOn;
    stringOnLine = stringGoesOn;
    if (isLine) {
      if (openBlock()) popBlock();
      isLine = false;
    }
  }
  P.SetValue(pInLineComment, inLineComment);
  P.SetValue(pInStringOnLine, stringOnLine);
  P.SetValue(pInScript, inScript);
  P.SetValue(pInHyperscript, hyper);
  P.SetValue(pInDocComment, docComment);
  P.SetValue(pVerbatimString, bracketId >= 0 && verbatim);
  P.CommentStyle = commentStyle;
  P.BracketId = bracketId;
  Style.Block.Force = force;
  Style.Block.Id = static_cast<int8_t>(std::clamp(blockId, -2, 127));
  Style.Block.IsLine = isLine;
  Style.Block.HereDocString = TCompactString(hereDoc);
  P.Brace1Level = b1;
  P.Brace2Level = b2;
  P.Brace3Level = b3;
  if (const TBlock* open = openBlock()) {
    Style.Block.HighlightKeywords = open->HighlightKeywords;
    Style.Block.HighlightSymbols = open->HighlightSymbols;
    Style.Block.HighlightBlocks = open->HighlightBlocks;
    Style.Block.HighlightNumbers = open->HighlightNumbers;
    Style.Block.HighlightStrings = open->HighlightStrings;
    Style.Block.HighlightChars = open->HighlightChars;
  }
  P.SetValue(pInTag, inTag);
  if (inTag) P.TagNr = tagNr;
  record(std::min(p, len));

  // The row's own fields, written in one step under the lock: into the row's attribute when it
  // has one (or the worker found a to-do item), else into the row table, so that tokenizing
  // gives no row an attribute object.
  if (whole) {
    int indent = -1;
    if (!S.empty()) {
      const int tab = std::max(FTabSize, 1);
      indent = 0;
      for (size_t i = 0; i < S.size() && IsBlank(S[i]); ++i) indent = S[i] == L'\t' ? (indent / tab + 1) * tab : indent + 1;
    }
    TMonitorGuard guard(FLines->GetLock());
    if (LineNo < FLines->GetCount()) {
      if (FLines->PeekLineAttribute(LineNo) || (threadSide && todoItem)) {
        if (FRowStates) FRowStates->DropFields(LineNo);
        TAttribute* a = FLines->GetLineAttribute(LineNo).get();
        a->Braces1 = TCompactString(braces[0]);
        a->Braces2 = TCompactString(braces[1]);
        a->Braces3 = TCompactString(braces[2]);
        a->Indent = indent;
        if (threadSide) {
          a->SetTodoItem(todoItem);
          a->TodoId = todoItem ? todoId : 0;
        }
        if (a->TempNodeLevel < 1) {
          a->SetTempNodeHead(false);
          a->SetTempNodeBegin(false);
          a->SetTempNodeEnd(false);
          a->SetTempNodeEndBefore(false);
          a->SetTempNodeClosed(false);
          a->TempNodeLevel = -1;
        }
        if (a->TempRgn_Level < 1) {
          a->SetTempRgn_Begin(false);
          a->SetTempRgn_End(false);
          a->SetTempRgn_Closed(false);
          a->TempRgn_Level = -1;
        }
      } else if (braces[0].empty() && braces[1].empty() && braces[2].empty() && indent == 0) {
        // What a row without an attribute reads anyway.
        if (FRowStates) FRowStates->DropFields(LineNo);
      } else {
        // A row without an attribute reads as the line reset, whose to-do and fold twins are
        // already what the writes above would leave.
        RowStates().SetFields(LineNo, braces, indent);
      }
      // Driven by GetUpStyle: the state goes into the table in the same locked step.
      if (out && !FClosing) {
        TRowStates& states = RowStates();
        if (FUpdate || !states.IsValid(LineNo)) states.Set(LineNo, Style, out->List);
        out->Stored = true;
      }
    }
  }
  // Spelling: the whole row at once (a plain-text syntax is only spell- and link-checked).
  if (whole && bCheckSpelling && !bThread) {
    TAttribute* a = GetLineAttributes(LineNo);
    a->SpellList.clear();
    SpellCheck(LineNo, 0, static_cast<int>(S.size()), *a);
  }
  // Links: only a row marked as one, or one whose line wraps on, has anything to check.
  if (whole && !bThread) {
    const TAttribute* own = FLines->PeekLineAttribute(LineNo);
    if ((own && own->GetURL()) || FLines->IsLineWrapped(LineNo + 1)) UrlCheck(LineNo, *GetLineAttributes(LineNo));
  }
  return false;
}
