// Find and word highlights of a screen row: once the renderer has drawn a row's text, the
// occurrences of the smart-highlight word, the highlight words, the last find-all results and the
// highlight selections are drawn once more over it in their kind's colours, a later kind over an
// earlier one. Positions in the match loop are 1-based like the line store's searches; a match
// is [P, E), E the position after its last character.
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/QvIniFiles.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/RegEx.h"

namespace {

// Finds the matching characters of a row and paints them again in other colours.
// PaintRowHighlights settles on one kind of highlight per call, gathers its texts and search mode,
// then walks the row from left to right for each text: next finds a candidate, the find filters
// and AcceptMatch judge it, the selection tests trim or drop it, and piece turns the rest into
// pixels for DrawMatchText. A regular expression leaves its matched text in regexMatch, which must
// be read before the next search replaces it. The HSL functions serve to vary the hue between the
// texts of a list.
struct THsl {
  double H = 0, S = 0, L = 0;  // degrees 0..360, 0..100, 0..100
};

// A grey has equal channels, so d is 0 and hue and saturation stay 0, which also avoids a division
// by zero. Pure red gives 0, 100, 50. The results are whole numbers, so a trip back through
// FromHsl can differ slightly from the start colour.
THsl ToHsl(TColor C) {
  const COLORREF c = ColorToRGB(C);
  const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl o;
  o.L = (mx + mn) / 2;
  const double d = mx - mn;
  if (d > 0) {
    o.S = o.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // With red largest and green below blue the quotient is negative, and adding 6 keeps the hue
    // within the circle: (255, 0, 128) gives about 5.5, which is 330 degrees.
    double h = mx == r ? (g - b) / d + (g < b ? 6 : 0) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
    o.H = h * 60;
  }
  o.H = std::round(o.H);
  o.S = std::round(o.S * 100);
  o.L = std::round(o.L * 100);
  return o;
}

// The three channels read one curve at points a third of a turn apart. H 120, S 100, L 50 gives p
// = 0 and q = 1, so green is full while red and blue are 0.
TColor FromHsl(double H, double S, double L) {
  // A hue past a full turn comes round again.
  H = std::fmod(H, 360.0);
  if (H < 0) H += 360;
  S /= 100;
  L /= 100;
  auto channel = [](double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  double r = L, g = L, b = L;
  if (S > 0) {
    const double q = L < 0.5 ? L * (1 + S) : L + S - L * S, p = 2 * L - q, h = H / 360;
    r = channel(p, q, h + 1.0 / 3);
    g = channel(p, q, h);
    b = channel(p, q, h - 1.0 / 3);
  }
  auto byte = [](double v) { return static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255)); };
  return static_cast<TColor>(RGB(byte(r), byte(g), byte(b)));
}

}  // namespace

// Turns the hue by an amount chosen by n and keeps the saturation and lightness of the colour
// mixed with the background. From n = 13 on the shift is 23 degrees times n, so 13 adds 299. One
// subtraction may not bring a large sum under 360; FromHsl wraps the rest. A grey mix has no hue
// to turn and looks the same for any n.
TColor TQvCustomMemo::RotatedHighlightColour(TColor Colour, int n) const {
  static constexpr int kShift[] = {0, 200, 300, 100, 350, 50, 250, 333, 66, 133, 286, 133, 233};
  const THsl base = ToHsl(BlendColorPercent(FBkColor, Colour, 50));
  double hue = base.H + (n >= 0 && n < 13 ? kShift[n] : 23.0 * n);
  if (hue > 360) hue -= 360;
  return FromHsl(hue, base.S, base.L);
}

// Judged by the editor's background, not by the highlight's own colour.
TColor TQvCustomMemo::HighlightContrastColour() const { return ToHsl(FBkColor).L <= 40 ? clWhite : clBlack; }

bool TQvCustomMemo::IsHighlightWordBreak(wchar_t C) const {
  if (C == L' ' || C == L'\t' || C == 0x00A0 || C == 0x00B7) return true;
  if (FCachedDelimiters.find(C) != std::wstring::npos) return true;
  if (FStyles && !FStyles->GetSyntaxName().empty() && (C == L'\'' || FStyles->GetSymbols().find(C) != std::wstring::npos))
    return true;
  return false;
}

bool TQvCustomMemo::AcceptMatch(int Line, int P, int E, int LineLen, bool Finds, bool Selections,
                                const THighlightExpressionOption* Expression) const {
  if (Expression && !Expression->MatchWholeWord) return true;
  const std::wstring& row = FLines->Get(Line);
  auto at = [&](int Pos) { return Pos >= 1 && Pos <= static_cast<int>(row.size()) ? row[static_cast<size_t>(Pos - 1)] : L'\0'; };
  if (!Finds && !Selections) {
    // A text such as <b> brings its own borders, so the characters beside it are not tested.
    const bool wholeTag = P > 0 && E - 1 <= LineLen && at(P) == L'<' && at(E - 1) == L'>';
    if (!wholeTag) {
      if (P >= 2 && !IsHighlightWordBreak(at(P - 1))) return false;
      if (E <= LineLen && !IsHighlightWordBreak(at(E))) return false;
    }
  }
  if (Finds) {
    const TFindAllSettings& f = FFindAllSettings;
    // StartX and EndX count from 0, P and E from 1: with StartX 3 and EndX 8 a match must lie in
    // positions 4 to 8, so E is at most 9. A column area applies this on each of its rows, a
    // running one just on its first and last.
    if (f.bSelection && f.bColumn) return f.StartX < P && E <= f.EndX + 1;
    if (f.bSelection) {
      if (Line == f.StartY && !(f.StartX < P)) return false;
      if (Line == f.EndY && !(E <= f.EndX + 1)) return false;
    } else if (f.bCursor && Line == f.StartY && !(f.StartX < P)) {
      return false;
    }
  }
  return true;
}

void TQvCustomMemo::DrawMatchText(TCanvas& Canvas, const std::wstring& Text, int Left, int Right, const RECT& Rect,
                                  TColor Back, TColor Fore) {
  if (Text.empty() || Right <= Left) return;
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(Back);
  Canvas.Font().SetColor(Fore);
  Canvas.Font().SetStyle(0);
  std::wstring shown = Text;
  if (FShowSpaces) std::replace(shown.begin(), shown.end(), L' ', wchar_t(0x00B7));
  std::replace(shown.begin(), shown.end(), L'\t', L' ');
  HDC dc = Canvas.Lock();
  SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, ColorToRGB(Back));
  SetTextColor(dc, ColorToRGB(Fore));
  const RECT clip{Left, Rect.top, Right, Rect.bottom};
  ExtTextOutW(dc, Left + 1, Rect.top + FTextLead, ETO_CLIPPED | ETO_OPAQUE, &clip, shown.data(),
              static_cast<UINT>(shown.size()), nullptr);
}

void TQvCustomMemo::PaintRowHighlights(TCanvas& Canvas, int Line, const RECT& Rect, int TextOrigin, bool Finds,
                                       bool CaseSensitive, bool Selections, bool SmartWord, bool DocMap,
                                       bool Expressions) {
  if (FClosing || !FLines || Line < 0 || Line >= FLines->GetCount()) return;
  if (Expressions) {
    // The kind is chosen by the first flag in the order expressions, finds, smart word, selections.
    if (!FHighlightExpressionList || FHighlightExpressionList->GetCount() == 0) return;
    Finds = SmartWord = Selections = false;
  }
  int SX = 0, SY = 0, EX = 0, EY = 0;
  GetSelection(SX, SY, EX, EY);
  const bool hasSelection = HasSelection();
  if (hasSelection && SY != EY && Line > SY && Line < EY && !FColumnMode) return;  // wholly selected
  // A column selection covers only part of a row, so its rows are not left early; matches are
  // fitted around the block further down.
  const bool inBlock = hasSelection && FColumnMode && SY <= Line && Line <= EY;
  const TFindAllSettings& fs = FFindAllSettings;
  if (Finds && ((fs.bSelection && (Line < fs.StartY || Line > fs.EndY)) || (fs.bCursor && Line < fs.StartY))) return;
  const int LineLen = FLines->GetLineLength(Line);
  if (LineLen == 0) return;

  // The kind: its texts, its search and its colours.
  std::vector<std::wstring> texts;
  TColor back = FAutoHighlightWordsColor, fore = FAutoHighlightWordsColorText;
  bool rotate = false;
  enum TSearch { kExact, kNoCase, kRegEx } search = kExact;
  // Expressions: each entry's own search and colours (null options: the highlight words' look).
  std::vector<const THighlightExpressionOption*> options;
  if (Expressions) {
    for (int i = 0; i < FHighlightExpressionList->GetCount(); ++i) {
      texts.push_back(FHighlightExpressionList->Get(i));
      options.push_back(dynamic_cast<const THighlightExpressionOption*>(FHighlightExpressionList->GetObject(i)));
    }
    search = kNoCase;
  } else if (Finds) {
    if (fs.bFindReplace && !FSearchHighlightEnabled) return;
    if (FHighlightFinds && FHighlightFinds->GetCount() > 0) texts.push_back(FHighlightFinds->Get(0));
    search = fs.bRegEx ? kRegEx : fs.bCase ? kExact : kNoCase;
    if (!fs.bFindReplace) back = FHighlightFindColor, fore = FHighlightFindColorText;
  } else if (SmartWord) {
    texts.push_back(FAutoHighlightWordString);
    search = CaseSensitive || fs.bCase ? kExact : kNoCase;
  } else if (Selections) {
    if (FHighlightSelections)
      for (int i = 0; i < FHighlightSelections->GetCount(); ++i) texts.push_back(FHighlightSelections->Get(i));
    search = fs.bCase ? kExact : kNoCase;
    rotate = true;
    back = FHighlightSelectionColor;
  } else {
    if (FHighlightWords)
      for (int i = 0; i < FHighlightWords->GetCount(); ++i) texts.push_back(FHighlightWords->Get(i));
    rotate = true;
    back = FHighlightWordsColor;
  }
  const int findRows = Finds && FHighlightFinds ? FHighlightFinds->GetCount() : 0;
  const TAttributeRef attrRef = FLines->GetLineAttribute(Line);
  const TAttribute* attr = attrRef.get();

  std::wstring regexMatch;
  // Regular expressions go to the host's search when it has one, else to our own, with the
  // limit that keeps a runaway pattern from stalling the paint (it then matches nothing).
  std::unique_ptr<TPerlRegEx> re;
  bool regexCase = false;
  auto regexAt = [&](const std::wstring& T, int From) -> int {
    if (FLines->GetOnRegExFind()) return FLines->WRegexPosAt(Line, T, From, regexMatch);
    try {
      if (!re) {
        // Built at the first search that needs it and kept for the rest of the row; the pattern is
        // set again only when it or the case option changes.
        re = std::make_unique<TPerlRegEx>();
        re->SetMatchLimit(kUserPatternMatchLimit);
        re->SetSubject(FLines->Get(Line));
      }
      TPerlRegExOptions o;
      if (!regexCase) o.Include(preCaseLess);
      if (re->GetRegEx() != T || !(re->GetOptions() == o)) {
        re->SetOptions(o);
        re->SetRegEx(T);
      }
      re->SetStart(From);
      if (!re->MatchAgain()) return -1;
      regexMatch = re->GetMatchedText();
      return re->GetMatchedOffset();
    } catch (const std::exception&) {
      return -1;  // a bad expression highlights nothing
    }
  };
  auto next = [&](const std::wstring& T, int From) {
    // No match is 0 here and -1 from our own regex search, which is why the loop tests for P > 0.
    if (From > LineLen) return 0;
    switch (search) {
      case kRegEx: return regexAt(T, From);
      case kNoCase: return FLines->WNCPosAt(Line, T, From);
      default: return FLines->WPosAt(Line, T, From, false);
    }
  };

  for (size_t n = 0; n < texts.size(); ++n) {
    int E = 1, findId = 0;
    std::wstring T = texts[n];
    // A find text of several rows is matched row by row through FindId. Id 1 takes the first text;
    // id 2 takes the second, provided the row above has id 1. Otherwise the text stays empty and
    // the row gets no highlight.
    if (Finds && findRows >= 2) {
      findId = attr ? attr->FindId : 0;
      T.clear();
      if (findId == 1) {
        T = FHighlightFinds->Get(0);
      } else if (findId >= 2 && Line > 0 && findId - 1 < findRows) {
        const TAttributeRef above = FLines->GetLineAttribute(Line - 1);
        if (above && above->FindId == findId - 1) T = FHighlightFinds->Get(findId - 1);
      }
    }
    if (T.empty()) return;
    if (T.back() == 0x007F) T.pop_back();
    if (T.empty()) return;
    TColor entryBack = rotate ? RotatedHighlightColour(back, static_cast<int>(n)) : back;
    TColor entryFore = rotate ? HighlightContrastColour() : fore;
    const THighlightExpressionOption* option = Expressions ? options[n] : nullptr;
    if (Finds) regexCase = fs.bCase;
    if (Expressions) {
      search = option && option->MatchRegEx ? kRegEx : option && option->MatchCase ? kExact : kNoCase;
      regexCase = option && option->MatchCase;
      entryBack = option ? option->BackgroundColor : RotatedHighlightColour(FHighlightWordsColor, static_cast<int>(n));
      entryFore = option ? option->TextColor : HighlightContrastColour();
    }

    // A piece [A, B): 0 drawn (or empty), 1 left of the view (go on after it), 2 right of it.
    auto piece = [&](int A, int B, TColor Back, TColor Fore) {
      // TextPoints gets columns counted from 0 and leaves pixel offsets in the same variables.
      int x1 = A - 1, x2 = B - 1, x3 = B - 2;
      TextPoints(Line, x1, x2, x3, DocMap);
      if (x3 < x1 && x3 < x2) x2 = x3;
      int left = TextOrigin + x1 - 1, right = TextOrigin + x2 - 1;
      if (right < left) std::swap(left, right);
      if (right < Rect.left) return 1;
      if (left > Rect.right) return 2;
      // With TextOrigin 10 and offsets 30 and 50 the piece spans 39 to 59, widened to 60 because
      // the text itself starts one pixel in, at 40.
      ++right;
      const std::wstring text = WStringAt(Line, A, B - A, false);
      // The text keeps the place the renderer gave it: one pixel right of the piece's start.
      if (!text.empty()) DrawMatchText(Canvas, text, left, right, Rect, Back, Fore);
      return 0;
    };

    bool wrapUsed = false;
    // The first FindWrapLen characters are painted without a search, and the search starts behind
    // them: a length of 4 paints 1 to 4 and goes on at 5.
    if (Finds && attr && attr->GetWrapped() && attr->FindWrapLen > 0) {
      const int r = piece(1, attr->FindWrapLen + 1, back, fore);
      if (r == 2) return;
      E = attr->FindWrapLen + 1;
    }
    int P = next(T, E);
    // A later row of a find text must match from its first character to continue the row above.
    if (Finds && findId >= 2 && P > 1) return;
    int guard = 0;
    // The second condition lets the loop run once more after the last match, for the tail that
    // starts at FindWrapPos. The guard bounds the number of rounds.
    while ((P > 0 || (Finds && !wrapUsed && attr && attr->FindWrapPos > 0)) && ++guard < 100000) {
      if (Finds && P > 0) {
        const bool reject = (fs.bWord && !IsWholeWordAt(Line, P, static_cast<int>(T.size()))) ||
                            (fs.bSkipTags && IsTagStartAt(Line, P)) ||
                            (fs.bSkipStrings && IsCommentOrString(Line, P) == 2) ||
                            (fs.bSkipComments && IsCommentOrString(Line, P) == 1);
        if (reject) {
          // Going on at P + 1, not behind the rejected match, still finds an occurrence that
          // overlaps it.
          P = next(T, P + 1);
          continue;
        }
      }
      if (Finds && P <= 0) {
        // The tail runs from FindWrapPos to the row's end: position 35 in a row of 40 gives [35,
        // 41). wrapUsed keeps it from being taken twice.
        P = attr->FindWrapPos;
        E = LineLen + 1;
        wrapUsed = true;
      } else if (E <= LineLen) {
        const bool regex = search == kRegEx;
        // A pattern's length says nothing about its match: \d+ finding 2024 at 7 must give E = 11.
        E = P + (regex ? static_cast<int>(regexMatch.size()) : static_cast<int>(T.size()));
      }
      bool skip = !AcceptMatch(Line, P, E, LineLen, Finds, Selections, option);
      bool entryDone = false;
      if (!skip && hasSelection) {
        // Selection columns as 1-based positions: SX + 1 is the first selected one.
        if (Line == SY || inBlock) {
          if ((inBlock || Line == EY) && P > SX && E < EX) entryDone = true;
          else if (!inBlock && Line < EY && P > SX) entryDone = true;
          else if ((inBlock || Line == EY) && P <= SX && SX < E && E <= EX) E = SX + 1;
          else if (!inBlock && Line < EY && E > SX) E = SX + 1;
        }
        if (!entryDone && P != E && (Line == EY || inBlock)) {
          if (!inBlock && Line != SY && E < EX) {
            skip = true;
          } else if (SX < P && P <= EX) {
            E = EX + 1;
            P = next(T, E);
            continue;
          }
        }
      }
      if (entryDone) break;
      // The first row's match has to reach the row's end to go on below: in a row of 20, a text of
      // 5 at position 10 is skipped.
      if (!skip && Finds && findRows >= 2 && findId == 1 && P + static_cast<int>(T.size()) < LineLen) skip = true;
      if (!skip) {
        int r = 0;
        // The selection lies inside the match, so the parts on both sides are drawn and the middle
        // keeps its selected look. Match [3, 15) with SX 5 and EX 9 gives [3, 6) and [10, 15).
        if (hasSelection && ((Line == SY && SY == EY) || inBlock) && P <= SX && E > EX) {
          r = piece(P, SX + 1, entryBack, entryFore);
          if (r != 2) r = piece(EX + 1, E, entryBack, entryFore);
        } else if (P != E) {
          r = piece(P, E, entryBack, entryFore);
        }
        // Matches come from left to right, so once one starts right of the view the later ones are
        // out of sight too.
        if (r == 2) break;
      }
      // An empty regex match would be found again at the same place, so the search is moved one
      // character on.
      if (E == P) ++E;
      if (wrapUsed && P == attr->FindWrapPos && E > LineLen) break;
      P = next(T, E);
    }
  }
}
