// The row segmenter: walks one piece of a row from the state the row starts with and cuts it
// into comments, strings, symbols, keywords, numbers and plain runs, handing each segment to the
// emitter (TMemoRenderer::EmitSegment) with the state that classifies it. It stores no state:
// what it does to Style lives only for the row.
//
// Each recognizer answers one of four things: not mine (the next test runs), handled (the loop
// starts again at the new position), stop (the loop ends normally) or row done (the piece is
// finished). Positions here are 0-based indexes into the piece.
#include <algorithm>
#include <cwctype>

#include "memo/render/QvMemoRenderer.Options.h"
#include "memo/render/QvMemoRenderer.Segments.h"
#include "memo/syntax/QvMemoStyles.h"

using namespace rowflag;

namespace {

enum class TAnswer { NotMine, Handled, Stop, RowDone };

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0 || c == 0x00B7; }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
inline bool IsWordChar(wchar_t c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == L'_' || (c >= 0xC0 && c <= 0xFF) || c > 0xFF;
}
inline bool In(const std::wstring& Set, wchar_t c) { return c != 0 && Set.find(c) != std::wstring::npos; }
inline wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }
// The character a string delimiter stands for: "1" is the double quote, another digit none.
inline wchar_t QuoteOf(wchar_t c) { return c == L'1' ? L'"' : IsDigit(c) ? 0 : c; }

// D stands at S[I].
bool At(const wchar_t* S, int Len, int I, const std::wstring& D, bool Exact) {
  const int n = static_cast<int>(D.size());
  if (n == 0 || I < 0 || I + n > Len) return false;
  for (int k = 0; k < n; ++k)
    if (Exact ? S[I + k] != D[static_cast<size_t>(k)] : Lower(S[I + k]) != Lower(D[static_cast<size_t>(k)]))
      return false;
  return true;
}

// The first place from From where D stands, or -1.
int Find(const wchar_t* S, int Len, int From, const std::wstring& D, bool Exact) {
  if (D.empty()) return -1;
  for (int i = std::max(From, 0); i + static_cast<int>(D.size()) <= Len; ++i)
    if (At(S, Len, i, D, Exact)) return i;
  return -1;
}

std::wstring Upper(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return s;
}

// The character a regular expression's match must begin with when the expression starts with a
// plain or escaped character that is no letter or digit ("\$\{" begins with "$"); 0 when it
// does not say (letters compare without regard to case in these expressions).
wchar_t LeadOf(const std::wstring& Pattern) {
  if (Pattern.empty()) return 0;
  size_t n = 1;
  wchar_t c = Pattern[0];
  if (c == L'\\') {
    c = Pattern.size() > 1 ? Pattern[1] : 0;
    n = 2;
  } else if (wcschr(L"^$.|?*+()[]{}", c)) {
    return 0;
  }
  if (!c || IsAsciiLetter(c) || IsDigit(c) || c > 0x7F) return 0;
  // A quantifier after it makes it optional.
  if (Pattern.size() > n && wcschr(L"?*{", Pattern[n])) return 0;
  return c;
}

// The pieces of a "|"-separated delimiter list, without empty ones.
std::vector<std::wstring> Alternatives(const std::wstring& Value) {
  std::vector<std::wstring> out = BarList(Value);
  std::erase(out, std::wstring());
  return out;
}

}  // namespace

class TRowSegmenter {
 public:
  TRowSegmenter(TMemoRenderer& R, TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style,
                const TQvCustomMemoStyles& Styles)
      : R(R), P(P), V(R.FView), S(S), Len(Len), Style(Style), Pr(Style.Properties) {
    Base = P.RowS && S >= P.RowS && S <= P.RowS + P.LastIndex ? static_cast<int>(S - P.RowS) : 0;
    NoJoin = !V.HighlightMatchingWord.empty() && P.Line >= V.HighlightMatchingWordStart &&
             P.Line <= V.HighlightMatchingWordEnd;
    Multi = V.Html && V.HtmlMultiSyntax;
    const auto* options = dynamic_cast<const IMemoRenderOptions*>(&R.FSource);
    SyntaxInStrings = options && options->AllowSyntaxInStrings();
    Bind(Styles);
  }

  void Run() {
    if (!Pr.GetValue(InComment)) Pr.SetValue(InComment, Pr.GetValue(InLineComment));
    if (Multi) Bind(StylesOf(Pr.GetValue(InScript) || Pr.ScriptType == scSVG || Pr.ScriptType == scHyperscript
                                 ? Pr.ScriptType
                                 : scHtml));
    // A line comment carried into the row (a wrapped row, or a row its comment continues into)
    // is comment throughout, as the tokenizer reads it: no marker in it opens anything.
    if (Pr.GetValue(InLineComment) && Pr.CommentStyle <= 0 && !Pr.GetValue(InScript)) {
      EmitComment(0, Len);
      FlushSymbols();
      return;
    }
    TAnswer a = Loop();
    (void)a;
    FlushSymbols();
  }

  // A nested pass over part of the same row text (a script tag's attributes): its own position
  // and pending run, the outer pass's state; the outer text is only read, never copied over.
  void RunNested(int From, int Count) {
    FlushSymbols();
    // A row of script tags inside script tags' attributes nests once per tag: past a few
    // levels the attributes go out as they are, so that hostile rows cannot exhaust the stack.
    if (Depth >= kMaxNesting) {
      Emit(From, Count);
      FlushSymbols();
      return;
    }
    TRowSegmenter inner(R, P, S + From, Count, Style, *St);
    inner.Depth = Depth + 1;
    inner.InCssValue = InCssValue;
    inner.Loop();
    inner.FlushSymbols();
    InCssValue = inner.InCssValue;
    Bind(*inner.St, true);  // the expressions search this pass's text again
  }

 private:
  // Makes Styles the syntax in force: its lookups, delimiters and the piece as the subject of its
  // expressions. Binding the set already in force changes nothing.
  void Bind(const TQvCustomMemoStyles& Styles, bool Again = false) {
    if (St == &Styles && C && !Again) return;
    St = &Styles;
    C = &R.SyntaxCacheFor(Styles);
    ++C->SubjectGeneration;
    if (C->NeedSubject) C->SubjectText.assign(S, static_cast<size_t>(Len));
    Exact = St->GetKeywordCase();
    Escape = St->GetEscape().empty() ? 0 : St->GetEscape()[0];
    Delims[0] = QuoteOf(St->GetCharSymbol());
    Delims[1] = QuoteOf(St->GetStringSymbol());
    Delims[2] = QuoteOf(St->GetString2Symbol());
    RefreshInBlock();
    const TQvCustomMemoStyles* svg = V.Html ? R.FSource.ScriptStyles(scSVG) : nullptr;
    Markup = V.Html && (St == V.Styles || St == &StylesOf(scHtml) || (svg && St == svg));
  }
  // The set of an embedded language; the page's own set when none is loaded for it.
  const TQvCustomMemoStyles& StylesOf(TScriptType Type) const {
    const TQvCustomMemoStyles* s = Multi ? R.FSource.ScriptStyles(Type) : nullptr;
    if (!s && Multi && Type != scHtml) s = R.FSource.ScriptStyles(scHtml);
    return s ? *s : *V.Styles;
  }
  // Switches to the set of the state's region: its language inside a script region (or SVG, or
  // hyperscript), else the page's.
  void StylesFromState(TScriptType OpenedHere = scNone) {
    if (!Multi) return;
    if (Pr.GetValue(InScript)) Bind(StylesOf(OpenedHere != scNone ? OpenedHere : Pr.ScriptType));
    else if (Pr.ScriptType == scSVG || Pr.ScriptType == scHyperscript) Bind(StylesOf(Pr.ScriptType));
    else Bind(StylesOf(scHtml));
  }

  TAnswer Loop() {
    const bool html = V.Html;
    while (I < Len) {
      if (AtEdge()) return TAnswer::RowDone;
      DrawBlanks();
      if (I >= Len) return TAnswer::RowDone;
      TAnswer a;
      // The attribute area of a tag.
      if (html && Pr.GetValue(InTag) && !Pr.GetValue(IsTagName) && !Pr.GetValue(InScript) && Pr.BracketId < 0) {
        if (!St->GetBlocks().empty()) {
          a = DrawBlock();
          if (a == TAnswer::Handled) continue;
          if (a == TAnswer::RowDone) return a;
        }
        if (DrawTagAttributes()) return TAnswer::Stop;
        if (I >= Len) break;
        if (S[I] == L' ' || S[I] == L'\t') continue;
      }
      if (DrawEscape()) continue;
      a = DrawBlockComment();
      if (a == TAnswer::Handled) continue;
      if (a == TAnswer::RowDone) return a;
      if (I >= Len) break;
      if (S[I] == L' ' || S[I] == L'\t') continue;
      if (!Pr.GetValue(InComment)) {
        a = DrawLineComment();
        if (a == TAnswer::RowDone) return a;
        if (a == TAnswer::Handled) continue;
      }
      if (WideBlank()) {
        if (I >= Len) break;
        continue;
      }
      if (html) {
        if (DrawHtmlTag()) continue;
        if (WideBlank()) {
          if (I >= Len) break;
          continue;
        }
        if (DrawTextBetweenTags()) continue;
        if (WideBlank()) {
          if (I >= Len) break;
          continue;
        }
      } else if (IsDelimiterSyntax()) {
        if (DrawScriptDelimiter()) continue;
        if (I >= Len) break;
      }
      if (AtEdge()) return TAnswer::RowDone;
      if (!St->GetBlocks().empty()) {
        if (DrawHereDoc()) return TAnswer::Stop;
        a = DrawBlock();
        if (a == TAnswer::Handled) continue;
        if (a == TAnswer::RowDone) return a;
        if (Pr.GetValue(InScript) && !Pr.GetValue(InLineComment) && Pr.CommentStyle != 2)
          Pr.SetValue(InComment, false);
        if (WideBlank()) {
          if (I >= Len) break;
          continue;
        }
        if ((V.XML || html) && !InBlock && DrawTextBetweenTags()) continue;
        if (WideBlank()) {
          if (I >= Len) break;
          continue;
        }
      }
      if (!Pr.GetValue(InComment)) {
        if (DrawEscape()) continue;
        a = DrawString();
        if (a == TAnswer::Handled) continue;
        if (a == TAnswer::RowDone) return a;
        if (WideBlank()) {
          if (I >= Len) break;
          continue;
        }
      }
      int wordLen = 0;
      if (V.IsDefault || !html || St->GetAllowHighlightBetweenTags() || Pr.GetValue(InScript)) {
        DrawBlanks();
        if (I >= Len) break;
        if (DrawSymbol()) continue;
        if (WideBlank()) continue;
        wordLen = WordLength();
        if (wordLen > 0 && DrawKeyword(wordLen)) continue;
        if (WideBlank()) continue;
        if (DrawNumber()) continue;
        if (I >= Len) return TAnswer::RowDone;
      }
      if (AtEdge()) return TAnswer::RowDone;
      PlainRun(wordLen);
    }
    return TAnswer::Stop;
  }

  // The pending run is not drawn yet, so the edge is seen up to one joined run late.
  bool AtEdge() const { return !P.DocumentMap && P.SegmentRect.left >= P.SegmentRect.right; }

  // Blank check with U+00B7: true when the loop is to start again (past the end, or a blank).
  bool WideBlank() const { return I >= Len || S[I] == L' ' || S[I] == L'\t' || S[I] == 0x00B7; }

  // ---- Emission ----
  static bool IsBracket(wchar_t c) {
    return c == L'(' || c == L')' || c == L'{' || c == L'}' || c == L'[' || c == L']';
  }

  // What decides a segment's look; neighbours with the same one go out as one segment, which
  // saves the canvas most of its calls (words and the blanks between them, symbol runs, comment
  // and string text). Keywords and numbers stand alone, so does a bracket (its colour depends
  // on its level), and so does every word on rows where the matching word is highlighted (it
  // is compared with whole segments).
  struct TKey {
    uint32_t Flags = 0;
    int8_t Index = 0, BracketId = 0, BlockId = 0, CommentStyle = 0;
    bool Force = false, Markup = false;
    const TQvCustomMemoStyles* Styles = nullptr;
    bool operator==(const TKey&) const = default;
  };
  TKey KeyNow() const {
    return TKey{Pr.FBooleanArray, Pr.Index, Pr.BracketId, Style.Block.Id, Pr.CommentStyle, Style.Block.Force, Markup, St};
  }
  void SetKey(const TKey& K) {
    P.Styles = K.Styles;
    P.Markup = K.Markup;
    Pr.FBooleanArray = K.Flags;
    Pr.Index = K.Index;
    Pr.BracketId = K.BracketId;
    Style.Block.Id = K.BlockId;
    Pr.CommentStyle = K.CommentStyle;
    Style.Block.Force = K.Force;
  }

  void Emit(int From, int Count) {
    if (Count <= 0) return;
    const TKey key = KeyNow();
    constexpr uint32_t kAlone = (1u << IsKeyword) | (1u << IsNumber) | (1u << IsHexNumber) | (1u << IsTagName);
    const bool joinable = !NoJoin && !(Pr.FBooleanArray & kAlone) && !(Pr.GetValue(IsSymbol) && IsBracket(S[From]));
    if (PendingCount > 0 && joinable && PendingJoinable && key == PendingKey && PendingFrom + PendingCount == From &&
        PendingCount < kJoinLimit) {
      PendingCount += Count;
    } else {
      FlushSymbols();
      PendingFrom = From;
      PendingCount = Count;
      PendingKey = key;
      PendingJoinable = joinable;
    }
    Pr.FBooleanArray &= ~kSegmentMask;
  }

  void EmitSymbol(int From) {
    Pr.SetValue(IsSymbol, true);
    Pr.Index = 2;
    Emit(From, 1);
  }

  // Emits the pending run with the state it was made with.
  void FlushSymbols() {
    if (PendingCount <= 0) return;
    const int from = PendingFrom, count = PendingCount;
    PendingCount = 0;
    const TKey now = KeyNow();
    SetKey(PendingKey);
    R.EmitSegment(P, S, from, count, Style);
    SetKey(now);
  }

  void EmitComment(int From, int Count) {
    Pr.SetValue(InComment, true);
    Emit(From, Count);
  }

  // ---- Blanks and escapes ----
  void DrawBlanks() {
    int e = I;
    while (e < Len && IsBlank(S[e])) ++e;
    if (e > I) {
      Emit(I, e - I);
      I = e;
    }
  }

  bool DrawEscape() {
    if (!St->GetAllowEscapeOutsideString() || Pr.BracketId >= 0 || Pr.CommentStyle > 0 || I >= Len - 1) return false;
    if (Escape == 0 || S[I] != Escape) return false;
    const wchar_t n = S[I + 1];
    // Any escaped symbol is plain text, as the tokenizer takes it: "\#" starts no comment, "\`"
    // no block, "\'" no string.
    if (n == Escape || (n != 0 && (n == Delims[0] || n == Delims[1])) || n == L'/' ||
        (!IsWordChar(n) && !IsBlank(n))) {
      Emit(I, 2);
      I += 2;
      return true;
    }
    return false;
  }

  bool IsEscapedAt(int At) const {
    if (Escape == 0) return false;
    if (!St->GetAllowEscapeOutsideString() && Pr.BracketId < 0) return false;
    if (Pr.BracketId == 2 && St->GetString2NoEscape()) return false;
    int n = 0;
    for (int k = At - 1; k >= 0 && S[k] == Escape; --k) ++n;
    return n % 2 == 1;
  }

  // ---- Comments ----
  TAnswer DrawBlockComment() {
    if (I >= Len || Pr.BracketId >= 0) return TAnswer::NotMine;
    const std::wstring &sa = St->GetCommentStartA(), &ea = St->GetCommentEndA();
    const std::wstring &sb = St->GetCommentStartB(), &eb = St->GetCommentEndB();
    const bool haveA = !sa.empty() && !ea.empty();
    if (sb.empty() != eb.empty() || !haveA) return TAnswer::NotMine;
    const bool haveB = !sb.empty();
    if (Pr.CommentStyle > 0) {
      if (St->GetAllowNestedComments() && Pr.CommentStyle == 1) return DrawNestedComment(false);
      const bool a = Pr.CommentStyle == 1;
      const std::wstring& end = a ? ea : eb;
      const int e = (a || haveB) ? Find(S, Len, I, end, Exact) : -1;
      if (e < 0) {
        CommentText(I, Len);
        I = Len;
        return TAnswer::RowDone;
      }
      CommentText(I, e);
      if (a ? St->GetCommentEndA_Line() : St->GetCommentEndB_Line()) {
        EmitComment(e, Len - e);
        I = Len;
      } else {
        EmitComment(e, static_cast<int>(end.size()));
        I = e + static_cast<int>(end.size());
      }
      Pr.SetValue(InComment, false);
      Pr.SetValue(InDocComment, false);
      Pr.CommentStyle = 0;
      if (I >= Len) return TAnswer::RowDone;
    }
    if (At(S, Len, I, sa, Exact)) {
      Pr.SetValue(InDocComment, false);
      if (HasDocTags()) {
        auto docAt = [&](const std::wstring& d) {
          const int n = static_cast<int>(d.size());
          return At(S, Len, I, d, Exact) && (I + n >= Len || (I + 3 < Len && S[I + 3] == L' '));
        };
        Pr.SetValue(InDocComment, docAt(St->GetCommentDocA()) || docAt(St->GetCommentDocB()));
      }
      Pr.CommentStyle = 1;
      EmitComment(I, static_cast<int>(sa.size()));
      I += static_cast<int>(sa.size());
      if (St->GetAllowNestedComments()) return DrawNestedComment(true);
      return I >= Len ? TAnswer::RowDone : TAnswer::Handled;
    }
    if (haveB && At(S, Len, I, sb, Exact)) {
      Pr.CommentStyle = 2;
      EmitComment(I, static_cast<int>(sb.size()));
      I += static_cast<int>(sb.size());
      return I >= Len ? TAnswer::RowDone : TAnswer::Handled;
    }
    return TAnswer::NotMine;
  }

  // Nested comments of kind A: every start deepens, every end lifts, the comment ends at depth 0.
  TAnswer DrawNestedComment(bool Opened) {
    if (!Pr.GetValue(InComment) || Pr.CommentStyle != 1 || !St->GetAllowNestedComments()) return TAnswer::NotMine;
    const std::wstring &sa = St->GetCommentStartA(), &ea = St->GetCommentEndA();
    if (Opened) Pr.NestedCommentIndex = SaturatingIncrement(Pr.NestedCommentIndex);
    if (Pr.NestedCommentIndex <= 0) Pr.NestedCommentIndex = 1;
    while (I < Len && Pr.GetValue(InComment)) {
      const int e = Find(S, Len, I, ea, true), b = Find(S, Len, I, sa, true);
      if (b >= 0 && (e < 0 || b < e)) {
        Pr.NestedCommentIndex = SaturatingIncrement(Pr.NestedCommentIndex);
        EmitComment(I, b - I);
        EmitComment(b, static_cast<int>(sa.size()));
        I = b + static_cast<int>(sa.size());
      } else if (e >= 0) {
        --Pr.NestedCommentIndex;
        EmitComment(I, e - I);
        EmitComment(e, static_cast<int>(ea.size()));
        I = e + static_cast<int>(ea.size());
        if (Pr.NestedCommentIndex <= 0) {
          Pr.NestedCommentIndex = 0;
          Pr.SetValue(InComment, false);
          Pr.CommentStyle = 0;
        }
      } else {
        // No delimiter left on the row: the rest is comment.
        EmitComment(I, Len - I);
        I = Len;
      }
    }
    return I >= Len ? TAnswer::RowDone : TAnswer::Handled;
  }

  bool HasDocTags() const {
    const auto& groups = St->GetKeyWords();
    return !groups.empty() && !groups.back()->Name.empty() && groups.back()->Name[0] == L'?';
  }

  // Comment text From..To-1; in a documentation comment a tag ("@" or else "\") is split out.
  void CommentText(int From, int To) {
    if (To <= From) return;
    if (HasDocTags() && Pr.GetValue(InDocComment)) {
      int g = -1;
      for (int k = From; k < To && g < 0; ++k)
        if (S[k] == L'@') g = k;
      for (int k = From; k < To && g < 0; ++k)
        if (S[k] == L'\\') g = k;
      if (g >= 0) {
        EmitComment(From, g - From);
        const int next = std::clamp(DrawDocTag(g, To - 1), g, To);
        if (next == g) {
          EmitComment(g, To - g);
        } else {
          EmitComment(next, To - next);
        }
        Pr.SetValue(InComment, true);
        return;
      }
    }
    EmitComment(From, To - From);
  }

  void EmitKeyword(int From, int Count, int Group) {
    if (Count <= 0) return;
    Pr.SetValue(InComment, false);
    Pr.SetValue(IsKeyword, true);
    Pr.Index = static_cast<int8_t>(Group);
    Emit(From, Count);
    Pr.SetValue(InComment, true);
  }

  // A documentation tag at G within comment text ending at Last (inclusive); the new position.
  int DrawDocTag(int G, int Last) {
    if (G > Last) return G;
    const TKeyWord& group = *St->GetKeyWords().back();
    int c = Last;
    for (int k = G; k <= Last; ++k) {
      if (S[k] == L'[') {
        c = k - 1;
        break;
      }
      if (S[k] == L' ') {
        c = k - 1;
        break;
      }
    }
    const std::wstring tag(S + G, S + c + 1);
    std::wstring value;
    bool listed = false;
    for (int k = 0; k < group.KeyWords.GetCount(); ++k) {
      const std::wstring& entry = group.KeyWords.Get(k);
      const size_t eq = entry.find(L'=');
      if (entry.compare(0, eq, tag) == 0) {
        listed = true;
        value = eq == std::wstring::npos ? std::wstring() : entry.substr(eq + 1);
        break;
      }
    }
    if (!listed && group.Name.size() > 1 && group.Name[1] == L'!') return G;
    EmitKeyword(G, c - G + 1, 4);
    int result = c + 1;
    if (c >= Last) return result;
    std::wstring rest = value;
    wchar_t open = 0, close = 0;
    for (const wchar_t* pair : {L"{}", L"[]"}) {
      const size_t at = value.find(pair);
      if (at != std::wstring::npos) {
        open = pair[0];
        close = pair[1];
        rest = at + 3 <= value.size() ? value.substr(at + 3) : std::wstring();
        break;
      }
    }
    if (open) {
      int o = -1, e = -1;
      for (int k = c; k <= Last && o < 0; ++k)
        if (S[k] == open) o = k;
      for (int k = o + 1; o >= 0 && k <= Last && e < 0; ++k)
        if (S[k] == close) e = k;
      if (o >= 0 && e >= 0) {
        EmitComment(result, o - result);
        EmitKeyword(o, e - o + 1, 3);
        result = e + 1;
      }
    }
    if (!rest.empty() && result < Last) {
      int w = result;
      if (S[w] == L' ') {
        EmitComment(w, 1);
        ++w;
      }
      int e = w;
      while (e <= Last && S[e] != L' ') ++e;
      if (rest == L"$") e = Last + 1;
      const std::wstring word(S + w, S + e);
      if (e > w && (rest == L"*" || rest == L"$" || rest.find(word + L",") != std::wstring::npos)) {
        EmitKeyword(w, e - w, 2);
        return e;
      }
      return w;
    }
    return result;
  }

  TAnswer DrawLineComment() {
    if (Style.Block.Id > 0 && Style.Block.Force) return TAnswer::NotMine;
    if (V.Html && !Pr.GetValue(InScript) && !V.IsDefault) return TAnswer::NotMine;
    const bool script = Pr.GetValue(InScript);
    if ((Pr.CommentStyle > 0 && !script) || (Pr.CommentStyle == 2 && script)) return TAnswer::RowDone;
    for (int kind = 0; kind < 2; ++kind) {
      const auto& list = kind == 0 ? C->LineA : C->LineB;
      const int where = kind == 0 ? St->GetOnlyLineCommentIfFirstChar() : St->GetOnlyLineCommentIfFirstCharB();
      for (const std::wstring& d : list) {
        if (!At(S, Len, I, d, Exact)) continue;
        const TAnswer a = StartLineComment(where);
        if (a != TAnswer::NotMine) return a;
      }
    }
    return TAnswer::NotMine;
  }

  TAnswer StartLineComment(int Where) {
    if (Pr.BracketId >= 0) return TAnswer::NotMine;
    const int col = Base + I;  // the row column
    if (Where == 2 && col > 0) return TAnswer::NotMine;
    if (Where == 1)
      for (int k = 0; k < col; ++k)
        if (P.RowS[k] != L' ' && P.RowS[k] != L'\t' && P.RowS[k] != 0x00B7) return TAnswer::NotMine;
    const std::wstring& esc = St->GetCommentEsc();
    if (col > 0 && !esc.empty() && P.RowS) {
      const wchar_t before = P.RowS[col - 1];
      if (before == esc[0]) return TAnswer::NotMine;
      if (esc == L"?" && before != L'\t' && before != L' ' && before != 0x00A0) return TAnswer::NotMine;
    }
    Pr.SetValue(InComment, true);
    Pr.SetValue(InLineComment, true);
    // In a script region of a page the end of the region ends the comment too.
    if ((V.Html && Pr.GetValue(InScript)) || V.IsDefault) {
      const wchar_t* end = nullptr;
      switch (Pr.ScriptType) {
        case scASP: end = L"%>"; break;
        case scPHP: end = L"?>"; break;
        case scJS:
        case scHyperscript: end = L"</script"; break;
        default: break;
      }
      const int d = end ? Find(S, Len, I, end, false) : -1;
      if (d >= 0) {
        Emit(I, d - I);
        I = d;
        Pr.SetValue(InComment, false);
        Pr.SetValue(InLineComment, false);
        return TAnswer::Handled;
      }
    }
    Emit(I, Len - I);
    I = Len;
    return TAnswer::RowDone;
  }

  // ---- Blocks and here-documents ----
  const TBlock* BlockOf(int Id) const {
    const auto& blocks = St->GetBlocks();
    return Id > 0 && Id <= static_cast<int>(blocks.size()) ? blocks[static_cast<size_t>(Id - 1)].get() : nullptr;
  }
  void RefreshInBlock() { InBlock = BlockOf(Style.Block.Id) != nullptr; }
  void CopySwitches(const TBlock& B) {
    Style.Block.HighlightKeywords = B.HighlightKeywords;
    Style.Block.HighlightSymbols = B.HighlightSymbols;
    Style.Block.HighlightBlocks = B.HighlightBlocks;
    Style.Block.HighlightNumbers = B.HighlightNumbers;
    Style.Block.HighlightStrings = B.HighlightStrings;
    Style.Block.HighlightChars = B.HighlightChars;
  }
  // Ends the block in force: the enclosing one (or none) comes back with its switches.
  void PopBlock() {
    Style.Block.IsLine = false;
    int8_t outer = -1;
    if (!Style.Block.Cache.empty()) {
      outer = Style.Block.Cache.back();
      Style.Block.Cache.pop_back();
    }
    Style.Block.Id = outer;
    Style.Block.Force = false;
    if (const TBlock* b = BlockOf(outer)) CopySwitches(*b);
    RefreshInBlock();
  }

  // A delimiter that begins with blanks counts only after exactly that many blanks in the row;
  // its length here is that of its text after them.
  bool SpacedAt(const std::wstring& D, int At, int& Length) const {
    size_t k = 0;
    while (k < D.size() && D[k] == L' ') ++k;
    if (k == D.size()) return false;
    const std::wstring rest = D.substr(k);
    if (!::At(S, Len, At, rest, true)) return false;
    Length = static_cast<int>(rest.size());
    if (k == 0) return true;
    const int col = Base + At;
    if (col < static_cast<int>(k) || !P.RowS) return false;
    for (size_t j = 1; j <= k; ++j)
      if (P.RowS[col - static_cast<int>(j)] != L' ') return false;
    return col == static_cast<int>(k) || P.RowS[col - static_cast<int>(k) - 1] != L' ';
  }

  // The compiled expression of a block's start (Stop false) or stop; null when it failed once.
  TPerlRegEx* BlockRegEx(size_t K, bool Stop) {
    auto& list = C->BlockRegs;
    if (list.size() < St->GetBlocks().size()) list.resize(St->GetBlocks().size());
    auto& slot = list[K];
    if (slot.Broken) return nullptr;
    auto& re = Stop ? slot.Stop : slot.Start;
    if (!re) re = NewKeywordRegEx(Stop ? St->GetBlocks()[K]->Stop : St->GetBlocks()[K]->Start, TPerlRegExOptions{preCaseLess});
    if (slot.Generation != C->SubjectGeneration) {
      slot.Generation = C->SubjectGeneration;
      slot.SubjectSet = 0;
    }
    const unsigned bit = Stop ? 2u : 1u;
    if (!(slot.SubjectSet & bit)) {
      re->SetSubject(C->SubjectText);
      slot.SubjectSet |= bit;
    }
    return re.get();
  }

  void TraceError(const wchar_t* Where, const std::exception& E) {
    std::wstring msg = Where;
    for (const char* c = E.what(); *c; ++c) msg += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    R.FSource.DebugWrite(msg);
  }

  // The length of a match that begins exactly at At; 0 none; -1 the expression failed (the
  // block is then never tried again).
  int IsBlockRegEx(size_t K, bool Stop, int At) {
    const std::wstring& pattern = Stop ? St->GetBlocks()[K]->Stop : St->GetBlocks()[K]->Start;
    if (pattern.empty() || At >= Len) return 0;
    TPerlRegEx* re = BlockRegEx(K, Stop);
    if (!re) return -1;
    // The first match of a start at or after a place is the first one for every later place up
    // to it: the row is searched once per start found, not once per place tested.
    if (!Stop) {
      if (StartsFor != St || StartsGeneration != C->SubjectGeneration) {
        Starts.assign(St->GetBlocks().size(), TStartSeen{});
        StartsFor = St;
        StartsGeneration = C->SubjectGeneration;
      }
      const TStartSeen& s = Starts[K];
      if (s.From >= 0 && s.From <= At && (s.Found < 0 || s.Found >= At)) return s.Found == At ? s.Length : 0;
    }
    try {
      re->SetStart(At + 1);
      re->SetStop(Len);
      const bool found = re->MatchAgain();
      const int offset = found ? re->GetMatchedOffset() - 1 : -1;
      const int length = found ? re->GetMatchedLength() : 0;
      if (!Stop) Starts[K] = TStartSeen{At, offset, length};
      return found && offset == At ? length : 0;
    } catch (const std::exception& e) {
      TraceError(L"DrawSegments.IsBlockRegEx() 1 - ", e);
      C->BlockRegs[K].Broken = true;
      return -1;
    }
  }

  // The first match at or after From (its position, its length in Length), or -1.
  int FindBlockRegEx(size_t K, int From, int& Length) {
    const std::wstring& pattern = St->GetBlocks()[K]->Stop;
    Length = 0;
    if (pattern.empty() || From >= Len) return -1;
    TPerlRegEx* re = BlockRegEx(K, true);
    if (!re) return -1;
    try {
      re->SetStart(From + 1);
      re->SetStop(Len);
      if (!re->MatchAgain()) return -1;
      Length = re->GetMatchedLength();
      return re->GetMatchedOffset() - 1;
    } catch (const std::exception& e) {
      TraceError(L"DrawSegments.FindBlockRegEx() - ", e);
      C->BlockRegs[K].Broken = true;
      return -1;
    }
  }

  TAnswer DrawBlock() {
    const auto& blocks = St->GetBlocks();
    if (blocks.empty()) return TAnswer::NotMine;
    if (!St->GetOnlyHighlightInBlock() && (Pr.GetValue(InComment) || Pr.BracketId >= 0)) return TAnswer::NotMine;
    const int current = Style.Block.Id;
    const TBlock* inForce = BlockOf(current);
    const std::wstring& esc = St->GetBlockEsc();
    int sel = 0, startLen = 0, stopLen = 0;
    bool startMatch = false, stopMatch = false;
    for (size_t k = 0; k < blocks.size() && sel == 0; ++k) {
      const TBlock& b = *blocks[k];
      const bool regex = !b.Name.empty() && b.Name[0] == L'#';
      bool sm = false, em = false;
      int sl = 0, el = 0;
      if (regex) {
        sl = IsBlockRegEx(k, false, I);
        if (sl < 0) continue;
        // Only the block in force can end here; an end expression may read far ahead.
        el = static_cast<int>(k) + 1 == current ? IsBlockRegEx(k, true, I) : 0;
        if (el < 0) continue;
        sm = sl > 0;
        em = el > 0;
      } else {
        sm = SpacedAt(b.Start, I, sl);
        em = !(b.LineBlock && b.Stop == L"$") && SpacedAt(b.Stop, I, el);
      }
      if (sm && b.FirstOnLine && Base + I > 0 && P.RowS)
        for (int j = 0; j < Base + I && sm; ++j)
          if (P.RowS[j] != L'\t' && P.RowS[j] != L' ' && P.RowS[j] != 0x00A0) sm = false;
      if (sm && !b.OnlyAfter.empty()) {
        int j = Base + I - 1;
        while (j >= 0 && P.RowS && (P.RowS[j] == L' ' || P.RowS[j] == L'\t' || P.RowS[j] == 0x00B7)) --j;
        sm = j >= 0 && P.RowS && In(b.OnlyAfter, P.RowS[j]);
      }
      const int id = static_cast<int>(k) + 1;
      // Inside a block that takes no others (HighlightBlocks off) none opens, as the tokenizer,
      // which reads such a block to its end at once, sees none there.
      const bool chosen = (sm && !inForce) || (em && id == current) ||
                          (sm && inForce && !Style.Block.Force && Style.Block.HighlightBlocks);
      if (!chosen) continue;
      if (current == -1 && I > 0 && !esc.empty() && S[I - 1] == esc[0]) return TAnswer::NotMine;
      if (current == -2 && I > 0 && S[I - 1] == L'\\') continue;
      sel = id;
      startMatch = sm;
      stopMatch = em;
      startLen = sl;
      stopLen = el;
    }
    if (sel == 0) {
      if (!inForce) return TAnswer::NotMine;
      sel = current;
      startMatch = false;
    }
    const TBlock& b = *blocks[static_cast<size_t>(sel - 1)];
    const bool forceFlag = b.Stop.empty() ? true : b.ForceColor;
    if (startMatch && !Style.Block.Force && !(sel == current && stopMatch)) {
      if (current > 0 || current == -2) Style.Block.Cache.push_back(static_cast<int8_t>(current));
      Style.Block.Id = static_cast<int8_t>(sel);
      Style.Block.Force = forceFlag;
      Style.Block.IsLine = b.LineBlock;
      CopySwitches(b);
      RefreshInBlock();
      Emit(I, std::max(startLen, 1));
      I += std::max(startLen, 1);
      if (I >= Len) return TAnswer::RowDone;
      if (!forceFlag) return TAnswer::Handled;
      return ForcedContent(sel, b);
    }
    if (sel == current && stopMatch) {
      Emit(I, std::max(stopLen, 1));
      I += std::max(stopLen, 1);
      PopBlock();
      return TAnswer::Handled;
    }
    if (forceFlag && sel == current) return ForcedContent(sel, b);
    return TAnswer::NotMine;
  }

  TAnswer ForcedContent(int Sel, const TBlock& B) {
    const bool regex = !B.Name.empty() && B.Name[0] == L'#';
    const std::wstring& esc = St->GetBlockEsc();
    int h = -1, stopLen = static_cast<int>(B.Stop.size());
    if (regex) {
      // From the position itself, as the tokenizer searches: a start that takes the text up to
      // its stop leaves the stop right here, and a row that continues the block may begin with it.
      h = FindBlockRegEx(static_cast<size_t>(Sel - 1), I, stopLen);
    } else if (B.LineBlock && B.Stop == L"$") {
      h = Len - 1;  // the row's last position; the search below never runs again
      stopLen = 1;
    } else if (!B.Stop.empty()) {
      // A stop right after the block's escape does not count; the search always moves on.
      for (int from = I; from < Len;) {
        const int at = Find(S, Len, from, B.Stop, true);
        if (at < 0) break;
        if (at > 0 && !esc.empty() && S[at - 1] == esc[0]) {
          from = at + 1;
          continue;
        }
        h = at;
        break;
      }
    }
    if (h < I) {
      if (B.Stop.empty()) {
        int e = I;
        const std::wstring& ends = St->GetEndOpenBlockAt();
        if (ends.empty()) {
          while (e < Len && (IsAsciiLetter(S[e]) || IsDigit(S[e]) || wcschr(L"#$%&_", S[e]))) ++e;
        } else {
          while (e < Len && !(S[e] == L'\t' || S[e] == L' ' || S[e] == 0x00B7 || In(ends, S[e]))) ++e;
        }
        Emit(I, e - I);
        I = e;
        PopBlock();
        return TAnswer::Handled;
      }
      Style.Block.Id = static_cast<int8_t>(Sel);
      Emit(I, Len - I);
      I = Len;
      return TAnswer::RowDone;
    }
    // A run of stops ends with its last one (four quotes end a three-quote block with the last
    // three). Not for an expression: its first match is the stop, as the tokenizer takes it, and
    // an expression that takes the block's text up to its stop matches again one place further.
    if (stopLen > 1 && !regex) {
      int n = 0;
      while (h + 1 < Len && SpacedAt(B.Stop, h + 1, n)) ++h;
    }
    Emit(I, h - I);
    const int stop = std::min(stopLen, Len - h);
    Emit(h, stop);
    I = h + stop;
    PopBlock();
    return TAnswer::Handled;
  }

  bool DrawHereDoc() {
    if (Pr.GetValue(InLineComment) || Pr.GetValue(InComment) || St->GetScriptType() != scPHP) return false;
    if (Style.Block.Id == -1 && Pr.BracketId < 0 && At(S, Len, I, L"<<<", false)) {
      std::wstring id(S + I + 3, S + Len);
      if (!id.empty() && id[0] == L'\'') {
        id.erase(0, 1);
        if (!id.empty() && id.back() == L'\'') id.pop_back();
      }
      if (I + 3 >= Len) return false;
      Style.Block.HereDocString = TCompactString(id);
      Style.Block.Id = -2;
      Style.Block.Force = Style.Block.IsLine = false;
      RefreshInBlock();
      Pr.SetValue(IsNumber, true);
      Emit(I, Len - I);
      I = Len;
      return true;
    }
    if (Style.Block.Id == -2 && !Style.Block.HereDocString.empty()) {
      const std::wstring id(Style.Block.HereDocString.str());
      if (At(S, Len, I, id, true)) {
        Pr.BracketId = -1;
        Pr.SetValue(IsNumber, true);
        Emit(I, static_cast<int>(id.size()));
        I += static_cast<int>(id.size());
        Style.Block.Id = -1;
        Style.Block.Force = Style.Block.IsLine = false;
        Style.Block.HereDocString = TCompactString();
        RefreshInBlock();
      }
    }
    return false;
  }

  // ---- Tags and embedded languages ----
  bool InScriptNow() const { return Pr.GetValue(InScript); }
  bool InHereDoc() const { return Style.Block.Id == -2; }
  bool BlockInForce() const { return InBlock || Style.Block.Id == -2; }
  bool IsDelimiterSyntax() const { return C->DelimiterSyntax; }
  void ResetBlock() {
    Style.Block.Id = -1;
    Style.Block.Force = Style.Block.IsLine = false;
    RefreshInBlock();
  }
  int FindChar(wchar_t Ch, int From) const {
    for (int k = std::max(From, 0); k < Len; ++k)
      if (S[k] == Ch) return k;
    return -1;
  }

  // The N characters at At are Name (exactly, or ignoring case unless tag names compare exactly).
  bool TagNameEquals(const wchar_t* Name, int At, int N) const {
    const int n = static_cast<int>(wcslen(Name));
    if (n != N || At < 0 || At + N > Len) return false;
    for (int k = 0; k < N; ++k) {
      const wchar_t c = S[At + k], w = Name[k];
      if (c == w) continue;
      if (V.TagsCaseSensitive || Lower(c) != Lower(w)) return false;
    }
    return true;
  }

  // A script delimiter (IsSymbol with Index 3); the segment flags it borrows come back after.
  void EmitDelimiter(int From, int Count) {
    const bool symbol = Pr.GetValue(IsSymbol);
    const int8_t index = Pr.Index;
    Pr.SetValue(IsSymbol, true);
    Pr.Index = 3;
    Emit(From, Count);
    Pr.SetValue(IsSymbol, symbol);
    Pr.Index = index;
  }

  // The name of N characters at At opens an embedded language: the state takes its type.
  bool IsScriptTagStart(int At, int N) {
    if (!Multi || InHereDoc()) return false;
    const TScriptType before = Pr.ScriptType;
    TScriptType type = scNone;
    bool old = false;
    if (TagNameEquals(L"script", At, N)) {
      // The language from the tag's attributes, read ignoring case over the next characters.
      const int to = std::min(Len, At + N + 100);
      auto has = [&](const wchar_t* W) { return Find(S, to, At + N, W, false) >= 0; };
      if (has(L"vbscript") || has(L"vb")) type = scVB;
      else if (has(L"c#")) type = scJS;
      else if (has(L"text/hyperscript")) type = scHyperscript;
      else type = V.ASPXLanguage == 2 ? scVB : scJS;
      old = true;
    } else if (TagNameEquals(L"style", At, N)) {
      type = scCSS;
      old = true;
    } else if (TagNameEquals(L"<%", At, N)) {
      type = scASP;
    } else if (TagNameEquals(L"<?", At, N)) {
      type = scPHP;
    } else if (TagNameEquals(L"cfscript", At, N)) {
      type = scCF;
    } else if (TagNameEquals(L"svg", At, N)) {
      // SVG is no script region: its own set colours the element's content until "/svg".
      const TQvCustomMemoStyles* svg = R.FSource.ScriptStyles(scSVG);
      if (svg && svg != St) {
        Pr.ScriptType = scSVG;
        Pr.ScriptTypeOld = scHtml;
        Bind(*svg);
      }
      ResetBlock();
      return false;
    } else {
      return false;
    }
    // A delimiter inside a script region returns to that region when it closes.
    if (old) Pr.ScriptTypeOld = before;
    else Pr.ScriptTypeOld = InScriptNow() && before != scHtml && before != scSVG ? before : scHtml;
    Pr.ScriptType = type;
    ResetBlock();
    return true;
  }

  // The N characters at At close the embedded language in force (no state change).
  bool ClosesScript(int At, int N) const {
    if (!Multi || InHereDoc()) return false;
    switch (Pr.ScriptType) {
      case scASP: return TagNameEquals(L"%>", At, N);
      case scPHP: return TagNameEquals(L"?>", At, N);
      case scJS:
      case scVB:
      case scHyperscript: return TagNameEquals(L"/script", At, N);
      case scCSS: return TagNameEquals(L"/style", At, N);
      case scCF: return TagNameEquals(L"/cfscript", At, N);
      default: return false;
    }
  }

  // Leaves the SVG element: the page's set comes back.
  void LeaveSvg() {
    Pr.ScriptType = scHtml;
    Bind(StylesOf(scHtml));
    ResetBlock();
  }

  bool DrawHtmlTag() {
    if (Pr.BracketId >= 0 || I >= Len) return false;
    if (St->GetOnlyHighlightInBlock() && !Pr.GetValue(InTag) && S[I] != L'<' && !BlockInForce()) return false;
    if (At(S, Len, I, L"<%--", true)) return false;  // an ASP comment
    // An ASP or PHP region opens.
    if (Multi && I + 1 < Len && S[I] == L'<' && (S[I + 1] == L'?' || S[I + 1] == L'%') && IsScriptTagStart(I, 2)) {
      int n = 2;
      if (At(S, Len, I, L"<?php", false)) n = 5;
      else if (At(S, Len, I, L"<?=", false)) n = 3;
      Pr.CachedBracketId = Pr.BracketId;
      Pr.SetValue(TagBeforeScript, Pr.GetValue(InTag));
      Pr.SetValue(InScript, true);
      Bind(StylesOf(Pr.ScriptType));
      EmitDelimiter(I, n);
      I += n;
      return true;
    }
    // It closes.
    if (Multi && I + 1 < Len && S[I + 1] == L'>' && (S[I] == L'?' || S[I] == L'%') && ClosesScript(I, 2)) {
      ResetBlock();
      Pr.BracketId = Pr.CachedBracketId >= 0 && Pr.CachedBracketId <= 2 ? Pr.CachedBracketId : -1;
      Pr.SetValue(InTag, Pr.GetValue(TagBeforeScript));
      EmitDelimiter(I, 2);
      I += 2;
      const TScriptType back = Pr.ScriptTypeOld;
      if (back != scNone && back != scHtml && back != scSVG && back != scASP && back != scPHP) {
        Pr.ScriptType = back;  // the script region the delimiter stood in
      } else {
        Pr.ScriptType = back == scSVG ? scSVG : scHtml;
        Pr.SetValue(InScript, false);
      }
      StylesFromState();
      if (Pr.ScriptStringId >= 0) {
        Pr.BracketId = Pr.ScriptStringId;
        Pr.ScriptStringId = -1;
      }
      return true;
    }
    if (S[I] != L'<' && S[I] != L'>') return false;
    const int start = I;
    TScriptType opened = scNone;
    int nameLen = 0;
    if (S[I] == L'<' && (!InScriptNow() || (I + 1 < Len && S[I + 1] == L'/'))) {
      int e = I + 1;
      if (e < Len && S[e] == L'/') ++e;
      while (e < Len && S[e] != 0x00B7 && S[e] != L' ' && S[e] != L'\t' && S[e] != L'/' && S[e] != L'<' && S[e] != L'>')
        ++e;
      nameLen = e - (I + 1);
    }
    if (nameLen > 0) {
      const int at = I + 1;
      const TQvCustomMemoStyles* svg = R.FSource.ScriptStyles(scSVG);
      const bool closeSvg = TagNameEquals(L"/svg", at, nameLen);
      const TQvCustomMemoStyles* tagSet = &StylesOf(scHtml);
      if (svg && !closeSvg &&
          (Pr.ScriptType == scSVG || (InScriptNow() && Pr.ScriptTypeOld == scSVG)))
        tagSet = svg;
      const bool closes = InScriptNow() && ClosesScript(at, nameLen);
      int group = -1;
      if (!InScriptNow() || closes) {
        // A closing tag's name is looked up without its "/".
        const int skip = S[at] == L'/' ? 1 : 0;
        std::wstring name(S + at + skip, S + at + nameLen);
        const bool exact = V.TagsCaseSensitive;
        if (!exact) std::transform(name.begin(), name.end(), name.begin(), Lower);
        TMemoRenderer::TSyntaxCache& tc = R.SyntaxCacheFor(*tagSet);
        const auto& sets = exact ? tc.TagsExact : tc.TagsLower;
        for (size_t g = 0; g < sets.size() && group < 0; ++g)
          if (!name.empty() && sets[g].find(std::wstring_view(name)) != sets[g].end()) group = static_cast<int>(g);
      }
      if (closeSvg && Pr.ScriptType == scSVG) LeaveSvg();
      if (group >= 0) {
        Pr.SetValue(IsTagName, true);
        Pr.SetValue(InTag, true);
        Pr.TagNr = static_cast<int8_t>(std::min(group, 127));
        Pr.Index = Pr.TagNr;
        Pr.SetValue(InScript, false);
        if (IsScriptTagStart(at, nameLen)) {
          opened = Pr.ScriptType;
          Emit(I, 1 + nameLen);
          I += 1 + nameLen;
          // The tag's attributes are the markup's, segmented by a pass of their own.
          const int w = FindChar(L'>', I);
          if (w < 0) {
            RunNested(I, Len - I);
            I = Len;
          } else if (w > I) {
            RunNested(I, w - I);
            I = w;
          }
        } else {
          if (closes) {
            ResetBlock();
            Pr.ScriptType = Pr.ScriptTypeOld == scSVG ? scSVG : scHtml;
          }
          Bind(Pr.ScriptTypeOld == scSVG && svg ? *svg : StylesOf(scHtml));
          if (!closes && Pr.ScriptType != scSVG) Pr.ScriptType = scHtml;
          Emit(I, 1 + nameLen);
          I += 1 + nameLen;
        }
      }
    }
    if (I < Len) {
      if (S[I] == L'>' && (!InScriptNow() || opened != scNone || Pr.GetValue(InTag))) {
        if (Pr.GetValue(InTag)) {
          Pr.SetValue(IsTagName, true);
          Pr.Index = Pr.TagNr;
        }
        Emit(I, 1);
        Pr.SetValue(InTag, false);
        Pr.SetValue(IsTagName, false);
        Pr.Index = -1;
        ++I;
        if (opened != scNone) {
          Pr.SetValue(InScript, true);
          Bind(StylesOf(opened));
        }
        return true;
      }
      if (S[I] == L'<' && I > start && (!InScriptNow() || opened != scNone) && Pr.GetValue(InTag)) {
        if (opened != scNone) {
          Pr.SetValue(InScript, true);
          Bind(StylesOf(opened));
        }
        return true;
      }
    }
    if (opened != scNone) {
      // The tag of a script region continues on the next row: the region is open from here.
      Pr.SetValue(InScript, true);
      Bind(StylesOf(opened));
      return true;
    }
    if (I < Len) {
      const TScriptType t = Pr.ScriptType;
      if (InScriptNow()) {
        Pr.SetValue(InScript, !(t == scNone || t == scHtml || t == scSVG || t == scHyperscript));
      }
      StylesFromState();
    }
    return I > start;
  }

  // The attribute area of a tag up to a quote, "<" or ">"; true (stop) when it runs to the row's
  // end.
  bool DrawTagAttributes() {
    int q = I;
    while (q < Len && S[q] != L'"' && S[q] != L'\'' && S[q] != L'>' && S[q] != L'<') ++q;
    if (q >= Len) {
      Emit(I, Len - I);
      I = Len;
      return true;
    }
    Emit(I, q - I);
    I = q;
    // An attribute "_" or "hs" holds hyperscript up to its closing quote.
    if (V.Html && (S[q] == L'"' || S[q] == L'\'') && q > 2 && S[q - 1] == L'=') {
      auto enter = [&] {
        Pr.SetValue(InHyperscript, true);
        Pr.ScriptType = scHyperscript;
        Pr.HyperscriptEnd = S[q];
        Pr.SetValue(InScript, true);
        Bind(StylesOf(scHyperscript));
      };
      if (S[q - 2] == L'_') {
        enter();
        Emit(q, 1);
        I = q + 1;
      } else if (q >= 4 && Lower(S[q - 3]) == L'h' && Lower(S[q - 2]) == L's' &&
                 (S[q - 4] == L' ' || S[q - 4] == L'-')) {
        Emit(q, 1);
        enter();
        I = q + 1;
      }
    }
    return false;
  }

  // Text between tags: plain, with its character entities as keywords of group 0.
  bool DrawTextBetweenTags() {
    if (V.IsDefault || St->GetAllowHighlightBetweenTags() || I >= Len) return false;
    if (S[I] == L'<' || InScriptNow() || Pr.GetValue(InTag) || Pr.GetValue(InComment) || Pr.BracketId >= 0 ||
        BlockInForce())
      return false;
    int b = -1;
    for (const auto& blk : St->GetBlocks()) {
      if (blk->Start.empty()) continue;
      b = Find(S, Len, I, blk->Start, true);
      if (b >= 0) break;
    }
    int l = FindChar(L'<', I);
    if (b >= 0 && l >= 0 && b < l) l = b;
    const int r = FindChar(L'>', I);
    int e = -1;
    const bool one = (l >= 0) != (r >= 0);
    if (l < 0 && r < 0 && b < 0) {
      e = Len;
    } else if (one) {
      const int w = l >= 0 ? l : r;
      if (w > I) e = w;
    } else if (l > I && r > I) {
      e = std::min(l, r);
    }
    if (e < 0) return false;
    const int limit = e == Len ? Len - 1 : e;
    int from = I;
    for (;;) {
      int amp = -1;
      for (int k = from; k < limit; ++k)
        if (S[k] == L'&') {
          amp = k;
          break;
        }
      if (amp < 0) break;
      Emit(from, amp - from);
      int k = amp + 1;
      bool entity = false;
      for (; k < e; ++k) {
        const wchar_t c = S[k];
        if (c == L';') {
          entity = true;
          break;
        }
        if (c == L' ' || c == L'\t' || (c == 0x00B7 && !one)) break;
      }
      if (!entity) {
        // No entity: the rest of the run is plain.
        Emit(amp, e - amp);
        from = e;
        break;
      }
      Pr.SetValue(IsKeyword, true);
      Pr.Index = 0;
      Emit(amp, k - amp + 1);
      from = k + 1;
    }
    Emit(from, e - from);
    I = e;
    return true;
  }

  // "<?", "<?php", "<?=", "<%" and their ends in the ASP and PHP syntaxes outside a page.
  bool DrawScriptDelimiter() {
    if (Pr.BracketId >= 0 || I >= Len) return false;
    if (St->GetOnlyHighlightInBlock() && !Pr.GetValue(InTag) && S[I] != L'<' && !BlockInForce()) return false;
    if (At(S, Len, I, L"<%--", true)) return false;
    if (S[I] == L'<' && I + 1 < Len && (S[I + 1] == L'?' || S[I + 1] == L'%')) {
      // The long forms count only with more of the row after them.
      int n = 2;
      if (At(S, Len, I, L"<?php", false) && I + 5 < Len) n = 5;
      else if (At(S, Len, I, L"<?=", false) && I + 3 < Len) n = 3;
      Pr.SetValue(InScript, true);
      EmitDelimiter(I, n);
      I += n;
      return true;
    }
    if (I + 1 < Len && S[I + 1] == L'>' && (S[I] == L'?' || S[I] == L'%')) {
      EmitDelimiter(I, 2);
      I += 2;
      if (Pr.ScriptStringId >= 0) {
        Pr.BracketId = Pr.ScriptStringId;
        Pr.ScriptStringId = -1;
      }
    }
    return false;
  }

  // ---- Strings ----
  TAnswer DrawString() {
    if (Style.Block.Id == -2 && !Style.Block.HereDocString.empty()) return TAnswer::NotMine;
    if (InBlock && !Style.Block.HighlightStrings && !Style.Block.HighlightChars) return TAnswer::NotMine;
    if (SyntaxInStrings && V.Html && ScriptInString()) return TAnswer::Handled;
    if (Pr.BracketId < 0) {
      bool opened = false;
      for (int kind = 0; kind < 3 && !opened; ++kind) {
        const wchar_t d = Delims[kind];
        if (d == 0 || S[I] != d || IsEscapedAt(I)) continue;
        if (InBlock && (kind == 0 ? !Style.Block.HighlightChars : !Style.Block.HighlightStrings)) continue;
        if (Pr.GetValue(InHyperscript) && Pr.ScriptType == scHyperscript && d == Pr.HyperscriptEnd) {
          // The hyperscript attribute value ends: back in the tag.
          Emit(I, 1);
          Pr.SetValue(InHyperscript, false);
          Pr.ScriptType = scHtml;
          Pr.SetValue(InScript, false);
          Pr.SetValue(IsTagName, true);
          Pr.SetValue(InTag, true);
          Pr.Index = Pr.TagNr;
          Bind(StylesOf(scHtml));
          ++I;
          return TAnswer::Handled;
        }
        Pr.BracketId = static_cast<int8_t>(kind);
        Pr.Index = static_cast<int8_t>(kind == 2 ? 1 : kind);
        Pr.SetValue(StringOnLine, St->GetStringLine());
        const wchar_t verbatim = St->GetVerbatimStringStart();
        Pr.SetValue(VerbatimString, verbatim != 0 && I > 0 && S[I - 1] == verbatim);
        Emit(I, 1);
        ++I;
        opened = true;
      }
      if (!opened) return TAnswer::NotMine;
    }
    const int kind = std::clamp<int>(Pr.BracketId, 0, 2);
    Pr.Index = static_cast<int8_t>(kind == 2 ? 1 : kind);
    const wchar_t d = Delims[kind];
    int b = I;
    for (;; ++b) {
      while (b < Len && S[b] != d) ++b;
      if (b >= Len || d == 0 || Pr.GetValue(VerbatimString) || !IsEscapedAt(b)) break;
    }
    if (b >= Len || d == 0) {
      StringText(I, Len - I, d);
      I = Len;
      return TAnswer::RowDone;
    }
    StringText(I, b - I, d);
    Emit(b, 1);
    I = b + 1;
    Pr.BracketId = -1;
    Pr.SetValue(StringOnLine, false);
    Pr.SetValue(VerbatimString, false);
    return TAnswer::Handled;
  }

  // A string that holds "<?" or "<%" before its delimiter comes again: the string's opening
  // (or its text so far) goes out, and the delimiter opens its language inside the string; the
  // string is parked in ScriptStringId until the language's region closes.
  bool ScriptInString() {
    if (Len <= 4 || !Multi) return false;
    {
      for (int kind = 0; kind < 3; ++kind) {
        const wchar_t d = Delims[kind];
        if (InBlock && (kind == 0 ? !Style.Block.HighlightChars : !Style.Block.HighlightStrings)) continue;
        const bool inForce = Pr.BracketId == kind;
        if (!inForce && (d == 0 || S[I] != d)) continue;
        const int from = inForce ? I : I + 1;
        // The nearer of the two delimiters.
        int a = Find(S, Len, from, L"<?", true);
        const int b = Find(S, a < 0 ? Len : a, from, L"<%", true);
        if (b >= 0) a = b;
        if (a < I) continue;
        // The string closes before the delimiter: nothing to open inside it.
        if (d != 0 && std::find(S + from, S + a, d) != S + a) continue;
        Pr.BracketId = static_cast<int8_t>(kind);
        Pr.Index = static_cast<int8_t>(kind == 2 ? 1 : kind);
        Pr.SetValue(StringOnLine, St->GetStringLine());
        if (I < a) {
          Emit(I, 1);
          Emit(I + 1, a - I - 1);
          I = a;
        }
        Pr.ScriptStringId = static_cast<int8_t>(kind);
        Pr.SetValue(InScript, true);
        Pr.BracketId = -1;
        Pr.SetValue(StringOnLine, false);
        return true;
      }
    }
    return false;
  }

  // String text: in a PHP string in double quotes (with syntax in strings allowed) each "$"
  // variable takes the colours of the first block that starts with "$"; an escaped "$" stays
  // string text.
  void StringText(int From, int Count, wchar_t Delimiter) {
    if (Count <= 0) return;
    const bool php = Pr.ScriptType == scPHP || St->GetScriptType() == scPHP;
    int block = 0;
    if (SyntaxInStrings && php && Delimiter == L'"') {
      const auto& blocks = St->GetBlocks();
      for (size_t k = 0; k < blocks.size() && block == 0; ++k)
        if (blocks[k]->Start == L"$") block = static_cast<int>(k) + 1;
    }
    if (block == 0) {
      Emit(From, Count);
      return;
    }
    const int end = From + Count;
    int i = From;
    while (i < end) {
      const wchar_t* dollar = std::find(S + i, S + end, L'$');
      const int c = static_cast<int>(dollar - S);
      if (c >= end) {
        Emit(i, end - i);
        return;
      }
      if (c > 0 && S[c - 1] == L'\\') {
        Emit(i, c + 1 - i);
        i = c + 1;
        continue;
      }
      Emit(i, c - i);
      int e = c + 1;
      while (e < end && IsWordChar(S[e])) ++e;
      const int8_t bracket = Pr.BracketId;
      const int blockId = Style.Block.Id;
      Style.Block.Id = block;
      Pr.BracketId = -1;
      Emit(c, e - c);
      Style.Block.Id = blockId;
      Pr.BracketId = bracket;
      i = e;
    }
  }

  // ---- Symbols, keywords, numbers ----
  bool DrawSymbol() {
    if (St->GetOnlyHighlightInBlock() && !InBlock) return false;
    if (InBlock && !Style.Block.HighlightSymbols) return false;
    if (I >= Len) return false;
    const wchar_t c = S[I];
    bool words = true;
    if (St->GetOnlyHighlightInBlock() && InBlock && Lower(St->GetSyntaxName()[0]) == L'c' &&
        Upper(St->GetSyntaxName()) == L"CSS") {
      if (c == L':' && !InCssValue) InCssValue = true;
      else if (c == L';' && InCssValue) InCssValue = false;
      words = false;
    }
    if (words && C->IsSymbol(c)) {
      const std::wstring* lists[] = {&St->GetSymbolWordsA(), &St->GetSymbolWordsB(), &St->GetSymbolWordsC()};
      for (int k = 0; k < 3; ++k) {
        const std::wstring& list = *lists[k];
        if (list.empty()) continue;
        const size_t first = list.find_first_not_of(L' ');
        if (first == std::wstring::npos) continue;
        const size_t firstEnd = list.find(L' ', first);
        const int n = static_cast<int>((firstEnd == std::wstring::npos ? list.size() : firstEnd) - first);
        int run = 0;
        while (run < n && I + run < Len && C->IsSymbol(S[I + run]) && !C->IsNumeric(S[I + run])) ++run;
        if (run != n) continue;
        if (list.find(L" " + std::wstring(S + I, S + I + n) + L" ") == std::wstring::npos) continue;
        Pr.SetValue(IsSymbol, true);
        Pr.Index = static_cast<int8_t>(10 + k);
        Emit(I, n);
        I += n;
        return true;
      }
    }
    if (!C->IsSymbol(c)) return false;
    if (St->GetNumbersAsSymbols() && C->IsNumeric(c)) {
      Pr.SetValue(IsSymbol, false);
      Pr.SetValue(IsNumber, true);
      Emit(I, 1);
    } else {
      EmitSymbol(I);
    }
    ++I;
    return true;
  }

  int WordLength() const {
    int e = I;
    while (e < Len && !IsBlank(S[e]) && !C->IsSymbol(S[e])) ++e;
    int w = e - I;
    if (w == 0 || w > 50) return 0;
    auto cut = [&](const std::wstring& d, bool FromHere) {
      if (d.empty()) return;
      const int at = Find(S, I + w, FromHere ? I : I + 1, d, true);
      if (at >= 0 && at - I < w) w = at - I;
    };
    for (const auto& b : St->GetBlocks()) {
      if (!b->Name.empty() && b->Name[0] == L'#') {
        // An expression's text is not what it matches; a plain first character of it ends the
        // word before it, so that the block can open there ("x${y}").
        const wchar_t lead = LeadOf(b->Start);
        for (int k = I + 1; lead && k < I + w; ++k)
          if (S[k] == lead) {
            w = k - I;
            break;
          }
        continue;
      }
      if (!b->Start.empty()) {
        // A start that begins inside the word counts though it runs on past the word's end.
        const int limit = std::min(Len, I + w + static_cast<int>(b->Start.size()) - 1);
        const int at = Find(S, limit, I, b->Start, true);
        const std::wstring& be = St->GetBlockEsc();
        if (at >= 0 && !(at > 0 && !be.empty() && S[at - 1] == be[0]) && at - I < w) w = at - I;
      }
      if (b->Stop != b->Start) cut(b->Stop, false);
    }
    int tested = 0;
    auto comment = [&](const std::wstring& d) {
      if (tested >= 4 || d.empty()) return;
      ++tested;
      if (std::any_of(d.begin(), d.end(), [](wchar_t c) { return IsWordChar(c) || c == L' ' || c == L'\t'; })) return;
      const int at = Find(S, I + w, I + 1, d, true);
      const std::wstring& esc = St->GetCommentEsc();
      if (at >= 0 && !(!esc.empty() && S[at - 1] == esc[0]) && at - I < w) w = at - I;
    };
    if (St->GetOnlyLineCommentIfFirstChar() == 0)
      for (const auto& d : C->LineA) comment(d);
    if (St->GetOnlyLineCommentIfFirstCharB() == 0)
      for (const auto& d : C->LineB) comment(d);
    comment(St->GetCommentStartA());
    comment(St->GetCommentStartB());
    // Every quote ends the word, as it ends the tokenizer's word run: "x'y'" and "$'\n'" open
    // their strings at the quote.
    for (wchar_t d : {Escape, Delims[1], Delims[0], Delims[2]}) {
      if (d == 0) continue;
      for (int k = I + 1; k < I + w; ++k)
        if (S[k] == d) {
          w = k - I;
          break;
        }
    }
    return w;
  }

  bool DrawKeyword(int W) {
    if (Style.Block.Id == -2 || (InBlock && !Style.Block.HighlightKeywords) || (InBlock && Style.Block.Force))
      return false;
    if (InCssValue) return false;
    // The word in the syntax's own buffer, which keeps its room from word to word.
    std::wstring& word = C->Word;
    word.clear();
    if (W >= 1) {
      word.assign(S + I, S + I + W);
      if (!C->CaseSensitive) std::transform(word.begin(), word.end(), word.begin(), Lower);
    }
    for (size_t k = 0; k < C->Groups.size(); ++k) {
      TMemoRenderer::TSyntaxCache::TGroup& g = C->Groups[k];
      if (St->GetOnlyHighlightInBlock() && !InBlock && !g.OnlyInBlocks) continue;
      int n = 0;
      if (g.Plain) {
        if (W >= 1 && g.Words.find(std::wstring_view(word)) != g.Words.end()) n = W;
      } else if (g.Regex && !g.Broken) {
        n = RegexAt(g);
      }
      if (n > 0) {
        Pr.SetValue(IsKeyword, true);
        Pr.Index = static_cast<int8_t>(k);
        Emit(I, n);
        I += n;
        return true;
      }
    }
    return false;
  }

  // The length of the group's match that begins exactly at I, or 0.
  int RegexAt(TMemoRenderer::TSyntaxCache::TGroup& g) {
    if (g.Generation != C->SubjectGeneration) {
      g.Generation = C->SubjectGeneration;
      g.From = g.Found = -1;
    }
    // The first match at or after a place stays the first one for every later place up to it.
    if (g.From < 0 || g.From > I || (g.Found >= 0 && g.Found < I)) {
      const bool first = g.From < 0;
      try {
        if (first) g.Re->SetSubject(C->SubjectText);
        g.Re->SetStart(I + 1);
        g.Re->SetStop(Len);
        g.From = I;
        g.Found = -1;
        if (g.Re->MatchAgain() && g.Re->GetMatchedLength() > 0) {
          g.Found = g.Re->GetMatchedOffset() - 1;
          g.FoundLen = g.Re->GetMatchedLength();
        }
        // A match of nothing at I says nothing of later places: search again from there.
        if (g.Found < 0) g.Found = -1;
      } catch (const std::exception& e) {
        std::wstring msg;
        for (const char* s = e.what(); *s; ++s) msg += static_cast<wchar_t>(static_cast<unsigned char>(*s));
        R.FSource.DebugWrite((first ? L"GetUpStyleFromThread.DrawKeyword() - " : L"DrawSegments.DrawKeyword() 2 - ") +
                             msg);
        g.Broken = true;
        return 0;
      }
    }
    return g.Found == I ? g.FoundLen : 0;
  }

  bool DrawNumber() {
    if (Style.Block.Id == -2 || (InBlock && !Style.Block.HighlightNumbers)) return false;
    const std::wstring& sep = St->GetDigitSeparator();
    if (!sep.empty() && S[I] == sep[0]) return false;
    int t = I;
    while (t < Len) {
      const wchar_t c = S[t];
      if (IsBlank(c) || wcschr(L"()[]{}=+*/<>\"", c) || (c == L'-' && t > I)) break;
      ++t;
    }
    const wchar_t c0 = S[I];
    if (!C->StartsNumber(c0) && c0 != L'.' && c0 != L'-') return false;
    const bool hex = !C->NoHex.empty() && At(S, Len, I, C->NoHex, false);
    auto allowed = [&](wchar_t c) {
      if (c == L'-' || C->ContinuesNumber(c)) return true;
      if (hex) return (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f') || c == L'_';
      return c == L'.' || c == L'_' || (!sep.empty() && c == sep[0]);
    };
    int j = hex ? I + static_cast<int>(C->NoHex.size()) : I;
    const int limit = std::min(t, Len - 1);
    while (j <= limit && allowed(S[j])) ++j;
    int last = j - 1;
    if (last < I || (last == I && wcschr(L"*+,-./", S[I]))) return false;
    if (hex) {
      if (!(last == Len - 1 || !IsWordChar(S[last + 1]))) return false;
      Pr.SetValue(IsHexNumber, true);
    } else {
      Pr.SetValue(IsNumber, true);
    }
    Pr.SetValue(IsSymbol, false);
    if (!sep.empty() && S[last] == sep[0] && last > I) --last;
    if (!hex && (S[last] == L'e' || S[last] == L'E') && last > I) --last;
    Emit(I, last - I + 1);
    I = last + 1;
    return true;
  }

  // ---- Plain runs ----
  void PlainRun(int WordLen) {
    // Runs beyond Latin are taken whole (with their blanks and digits), so that complex scripts
    // reach the shaping engine in few pieces.
    const bool wide = S[I] > 0xFF;
    int e = wide ? I : I + WordLen;
    if (wide || WordLen == 0) {
      auto takes = [&](wchar_t c) {
        if (wide) return c > 0xFF || c == L'\t' || c == L' ' || c == 0x00B7 || (!InBlock && IsDigit(c));
        return IsAsciiLetter(c) || c == L'_' || (c >= 0xC0 && c <= 0xFF) || c > 0xFF || (!InBlock && IsDigit(c));
      };
      const TBlock* block = InBlock ? St->GetBlocks()[static_cast<size_t>(Style.Block.Id - 1)].get() : nullptr;
      while (e < Len && takes(S[e])) {
        if (block && !block->Stop.empty() && At(S, Len, e, block->Stop, true)) break;
        ++e;
      }
    }
    if (e <= I) e = I + 1;
    Emit(I, std::min(e, Len) - I);
    I = std::min(e, Len);
  }

  TMemoRenderer& R;
  TMemoRowPaint& P;
  const TMemoPaintView& V;
  const TQvCustomMemoStyles* St = nullptr;  // the syntax in force
  TMemoRenderer::TSyntaxCache* C = nullptr;  // its prepared lookups
  const wchar_t* S;
  const int Len;
  TStyle& Style;
  TStyleProperties& Pr;
  int I = 0, Base = 0;
  int Depth = 0;  // nesting of the pass (script tags' attributes)
  static constexpr int kMaxNesting = 4;
  bool Exact = false, InBlock = false, InCssValue = false, Multi = false, Markup = false;
  bool SyntaxInStrings = false;  // the source's setting (IMemoRenderOptions)
  wchar_t Escape = 0;
  wchar_t Delims[3] = {0, 0, 0};
  static constexpr int kJoinLimit = 256;  // the edge test sees a joined run only once it is out
  int PendingFrom = 0, PendingCount = 0;
  TKey PendingKey;
  // Per block of the set in force: the first match of its start at or after From (Found -1
  // none), for the subject of one generation.
  struct TStartSeen {
    int From = -1, Found = -1, Length = 0;
  };
  std::vector<TStartSeen> Starts;
  const TQvCustomMemoStyles* StartsFor = nullptr;
  unsigned StartsGeneration = 0;
  bool PendingJoinable = false, NoJoin = false;
};

TMemoRenderer::TSyntaxCache& TMemoRenderer::SyntaxCacheFor(const TQvCustomMemoStyles& St) {
  // The view's own set follows the editor's keyword case; an embedded language's its own.
  const bool caseSensitive = &St == FView.Styles ? FView.CaseSensitive : St.GetKeywordCase();
  for (auto& slot : FSyntaxCaches)
    if (slot->Styles == &St && slot->CaseSensitive == caseSensitive && slot->GroupCount == St.GetKeyWords().size() &&
        slot->Delimiters == St.GetSymbols() && slot->Numeric == St.GetNumericChars())
      return *slot;
  // A set met again with other settings is prepared anew in its slot; a page uses a handful of
  // sets, so the oldest slot goes once there are more.
  std::unique_ptr<TSyntaxCache>* slot = nullptr;
  for (auto& s : FSyntaxCaches)
    if (s->Styles == &St) slot = &s;
  if (!slot) {
    constexpr size_t kSlots = 12;
    if (FSyntaxCaches.size() >= kSlots) FSyntaxCaches.erase(FSyntaxCaches.begin());
    FSyntaxCaches.push_back(nullptr);
    slot = &FSyntaxCaches.back();
  }
  *slot = std::make_unique<TSyntaxCache>();
  TSyntaxCache& c = **slot;
  const TQvCustomMemoStyles* st = &St;
  c.Styles = st;
  c.CaseSensitive = caseSensitive;
  c.GroupCount = st->GetKeyWords().size();
  c.Groups.resize(c.GroupCount);
  for (size_t k = 0; k < c.GroupCount; ++k) {
    const TKeyWord& kw = *st->GetKeyWords()[k];
    TSyntaxCache::TGroup& g = c.Groups[k];
    if (!kw.Name.empty() && kw.Name[0] == L'?') continue;  // documentation tags are no keywords
    g.OnlyInBlocks = kw.Name.rfind(L"#_", 0) == 0 || kw.Name.rfind(L"_", 0) == 0;
    if (kw.RegEx) {
      if (kw.sRegEx.empty()) continue;
      g.Regex = true;
      g.Re = NewKeywordRegEx(kw.sRegEx, c.CaseSensitive ? TPerlRegExOptions{} : TPerlRegExOptions{preCaseLess});
    } else {
      g.Plain = true;
      for (int i = 0; i < kw.KeyWords.GetCount(); ++i) {
        std::wstring w = kw.KeyWords.Get(i);
        if (!c.CaseSensitive) std::transform(w.begin(), w.end(), w.begin(), Lower);
        g.Words.insert(std::move(w));
      }
    }
  }
  const std::wstring num = Upper(st->GetNumericChars());
  c.NoStart = num + st->GetHexIdentifier();
  c.No = num + L"E";
  c.NoHex = Upper(st->GetHexIdentifier());
  c.Delimiters = st->GetSymbols();
  c.Numeric = st->GetNumericChars();
  for (int ch = 1; ch < 256; ++ch) {
    const wchar_t w = static_cast<wchar_t>(ch);
    uint8_t k = 0;
    if (In(c.Delimiters, w)) k |= TSyntaxCache::kSymbol;
    if (In(c.Numeric, w)) k |= TSyntaxCache::kNumeric;
    if (In(c.NoStart, w)) k |= TSyntaxCache::kNoStart;
    if (In(c.No, static_cast<wchar_t>(std::towupper(w)))) k |= TSyntaxCache::kNo;
    c.Class[ch] = k;
  }
  c.LineA = Alternatives(st->GetLineCommentA());
  c.LineB = Alternatives(st->GetLineCommentB());
  for (const auto& t : st->GetTags()) {
    TSyntaxCache::TWordSet exact, lower;
    for (int i = 0; i < t->KeyWords.GetCount(); ++i) {
      std::wstring w = t->KeyWords.Get(i);
      exact.insert(w);
      std::transform(w.begin(), w.end(), w.begin(), Lower);
      lower.insert(std::move(w));
    }
    c.TagsExact.push_back(std::move(exact));
    c.TagsLower.push_back(std::move(lower));
  }
  const std::wstring name = Upper(st->GetSyntaxName());
  c.DelimiterSyntax = name == L"ASP" || name == L"PHP";
  c.NeedSubject = std::any_of(c.Groups.begin(), c.Groups.end(), [](const TSyntaxCache::TGroup& g) { return g.Regex; }) ||
                  std::any_of(st->GetBlocks().begin(), st->GetBlocks().end(),
                              [](const auto& b) { return !b->Name.empty() && b->Name[0] == L'#'; });
  return c;
}

void TMemoRenderer::DrawSegments(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  if (Len <= 0) return;
  const TQvCustomMemoStyles* st = FView.SyntaxColours ? FView.Styles : nullptr;
  // Without a syntax, and for a link the caller cut out, the whole piece is one segment.
  if (!st || st->GetSyntaxName().empty() || (P.IsUrl && FView.AllowURLClick)) {
    P.Styles = nullptr;
    P.Markup = false;
    // The lit brackets of the row are segments of their own, so that they take the pair's
    // colours (a syntax's segmenter cuts every bracket out by itself).
    int cuts[2], n = 0;
    if (P.Mode == dmScreen && !P.DocumentMap && !(P.IsUrl && FView.AllowURLClick) && !st)
      for (const auto& [x, y] : {std::pair{FView.LeftBraceX, FView.LeftBraceY}, std::pair{FView.RightBraceX, FView.RightBraceY}})
        if (y == P.Line && x - 1 - P.Column >= 0 && x - 1 - P.Column < Len) cuts[n++] = x - 1 - P.Column;
    if (n == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    if (n == 2 && cuts[0] == cuts[1]) n = 1;
    int from = 0;
    for (int k = 0; k < n; ++k) {
      EmitSegment(P, S, from, cuts[k] - from, Style);
      EmitSegment(P, S, cuts[k], 1, Style);
      from = cuts[k] + 1;
    }
    EmitSegment(P, S, from, Len - from, Style);
    return;
  }
  TRowSegmenter(*this, P, S, Len, Style, *st).Run();
}
