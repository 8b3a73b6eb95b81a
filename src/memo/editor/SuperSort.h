#pragma once
// The line sorting engine: reorders rows StartAtLine..EndAtLine of a line store in place by a
// key taken from each row (the whole row, a column range or a delimited field), compared as
// text in the shell's logical order or as a number. It knows nothing of selections, undo or
// macros: the sort commands decide the rows, record the step and drop duplicates.
//
// Every row's key is worked out once; the rows are then ordered by a stable merge sort over
// the keys (rows with equal keys keep their order, in both directions), which needs no more
// than a consistent answer from the comparison and no recursion deeper than the log of the
// row count. The rows move whole, text and attribute, all in one rewrite of the store's blocks;
// the sort gives back where each row came from, so callers record the order without marking
// the rows themselves.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class TQvMemoStrings;
struct TRowChars;

enum TSuperSortOptions { srtDescending = 0, srtIgnoreCase = 1, srtIgnoreBlank = 2, srtEvalNumeric = 3 };
using TSuperSortOptionSet = unsigned;
constexpr TSuperSortOptionSet SortOption(TSuperSortOptions o) {
  return 1u << static_cast<unsigned>(o);
}

class TSuperSort {
 public:
  // The decimal separator of the user's locale.
  TSuperSort();

  int GetStartAtLine() const { return FStartAtLine; }
  void SetStartAtLine(int Value) { FStartAtLine = Value; }
  int GetEndAtLine() const { return FEndAtLine; }
  void SetEndAtLine(int Value) { FEndAtLine = Value; }
  int GetTabSize() const { return FTabSize; }
  void SetTabSize(int Value) { FTabSize = Value; }
  // The decimal separator numeric keys are read with.
  wchar_t GetDecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(wchar_t Value) { FDecimalSeparator = Value; }

  // With it set, a sort by text keys also finds the rows of its range that equal a row placed
  // before them in the new order (empty rows never do), from what the sort learnt of its keys:
  // rows that are the same text have the same key. RepeatsFound tells whether the last sort
  // found them (a numeric sort does not); Repeats gives them ascending, as rows of the store in
  // their new places.
  void SetFindRepeats(bool Value) { FFindRepeats = Value; }
  bool RepeatsFound() const { return FRepeatsFound; }
  const std::vector<int>& Repeats() const { return FRepeats; }

  // Sorts the rows of the range. The switches are parsed first: a bad "-K" or "-F" raises
  // before any row moves. An empty store is left alone. Returns the new order: for each row of
  // the range from its start, the offset in the range it had before (empty when there were no
  // rows to sort).
  std::vector<int> SortStrings(TQvMemoStrings& StringList, const std::vector<std::wstring>& Switches,
                               TSuperSortOptionSet Options);

  // ---- The pieces of a sort, for callers that check keys ahead and for tests ----
  // Takes the options and the switches ("-K start,end", "-F field", "-D delimiter"; names in
  // any case, others ignored); raises on a bad "-K" or "-F".
  void Prepare(const std::vector<std::wstring>& Switches, TSuperSortOptionSet Options);
  std::wstring TextKey(const std::wstring& Row) const;
  double NumericKey(const std::wstring& Row) const;
  // The new order of Rows (for each new position, the index of the row that goes there).
  std::vector<int> SortOrder(const std::vector<std::wstring>& Rows) const;

 private:
  // The keys of a row's text; the text key also added to the end of Out.
  std::wstring MakeTextKey(std::wstring_view Row) const;
  void AppendTextKey(std::wstring_view Row, std::wstring& Out) const;
  // The same written in Out's width, from a row of either width as the store keeps it; false
  // when a character of the key does not fit Out.
  template <class C, class R>
  bool AppendKey(std::basic_string_view<R> Row, std::basic_string<C>& Out) const;
  // Where a row kept a byte a character holds its text key as it is, [From, To); false when the
  // key differs from every part of the row (case raised, tabs expanded, a field).
  bool KeyPart(const TRowChars& Row, size_t& From, size_t& To) const;
  double MakeNumericKey(std::wstring_view Row) const;
  std::vector<int> OrderOfNumbers(const std::vector<double>& Keys) const;
  void FindRepeats(const TQvMemoStrings& StringList, int First, const std::vector<int>& Order,
                   const std::vector<int>& Tied);

  int FStartAtLine = 0, FEndAtLine = -1, FTabSize = 8;
  wchar_t FDecimalSeparator = L'.';
  bool FDescending = false, FIgnoreCase = false, FIgnoreBlank = false, FEvalNumeric = false;
  bool FIsPositional = false, FIsDelimited = false;
  int FStartPos = -1, FEndPos = -1, FFieldNum = -1;
  wchar_t FDelimiter = L' ';
  bool FFindRepeats = false, FRepeatsFound = false;
  // While a sort makes its keys: whole-row keys keep their tabs, compared as expanded.
  bool FKeepTabs = false;
  std::vector<int> FRepeats;
};

// The order of Keys by the shell's logical comparison (StrCmpLogicalW), descending when asked,
// equal keys in their given order: for each new position, the index of the key that goes there.
// A cheap model of the comparison gives a first order; the real comparison then checks each
// neighbouring pair and merges where the model was wrong, so that the real comparison alone
// decides the result while being called about once per key on keys the model orders right.
std::vector<int> LogicalOrder(const std::vector<std::wstring>& Keys, bool bDescending);

// The answer of the shell's logical comparison of A and B (its sign in Result) where the
// comparison's own rules fix it, so that no call is needed: texts that are the same are equal,
// and texts that first differ inside a run of ASCII digits on both sides (or where both start
// one) are ordered by the runs' values when those differ, numbers being compared by value.
// False where the locale's text comparison has a say.
bool LogicalOrderKnown(std::wstring_view A, std::wstring_view B, int& Result);

// How many places from From on (before To) Pred holds for, Pred holding for a leading part of
// them and not after: steps of 1, 2, 4, ... then halving, so a count c costs about 2 log c calls.
// Whatever Pred answers, the count is within [0, To - From].
template <class Pred>
size_t LeadingCount(size_t From, size_t To, Pred&& pred) {
  size_t good = 0, step = 1;
  // good: places known to hold; the search ends at the first place that does not.
  while (From + good < To && pred(From + good)) {
    good += step;
    step *= 2;
  }
  // Between the last place that held (good - step/2, or none) and good, which failed or is To.
  size_t lo = step > 1 ? good - step / 2 + 1 : 0, hi = std::min(good, To - From);
  while (lo < hi) {
    const size_t m = lo + (hi - lo) / 2;
    if (pred(From + m))
      lo = m + 1;
    else
      hi = m;
  }
  return lo;
}

// A stable merge sort that makes use of order already present: the indexes of Order are cut
// into runs that Less keeps in order, and neighbouring runs are merged until one is left. An
// Order already in order costs one Less per index; whatever Less answers, the result is a
// permutation of Order.
//
// Ahead(soon, next), when given, is told of the indexes the search for runs reaches soon: one
// sixteen places ahead, one eight, so that what Less reads of them can be fetched into the
// cache early (an order found some other way visits its items all over memory).
template <class Less, class Ahead>
void NaturalMerge(std::vector<int>& Order, Less&& less, Ahead&& ahead) {
  const size_t n = Order.size();
  if (n < 2) return;
  // The start of every run, and n.
  std::vector<size_t> starts{0};
  constexpr size_t kFar = 16, kNear = 8;
  for (size_t i = 1; i < n; ++i) {
    if (i + kFar < n) ahead(Order[i + kFar], Order[i + kNear]);
    if (less(Order[i], Order[i - 1])) starts.push_back(i);
  }
  starts.push_back(n);
  // Room for merging only when there is something to merge (fresh memory costs).
  std::vector<int> b(starts.size() > 2 ? n : 0);
  while (starts.size() > 2) {
    // Runs [starts[r], starts[r + 1]) merged in pairs; an odd one out is copied as it is.
    const size_t runs = starts.size() - 1;
    std::vector<size_t> next;
    next.reserve(runs / 2 + 2);
    for (size_t r = 0; r < runs; r += 2) {
      const size_t lo = starts[r], mid = starts[r + 1], hi = r + 1 < runs ? starts[r + 2] : mid;
      size_t i = lo, j = mid, k = lo;
      // After kGallop items in a row from one side, the rest that side gives before the
      // other's next item is found by a search instead of one by one: runs that a few items
      // out of place cut apart merge with a few calls of Less, not one per item.
      constexpr int kGallop = 7;
      int fromLeft = 0, fromRight = 0;
      while (i < mid && j < hi) {
        if (less(Order[j], Order[i])) {
          b[k++] = Order[j++];
          fromLeft = 0;
          if (++fromRight >= kGallop && j < hi) {
            const size_t take = LeadingCount(j, hi, [&](size_t p) { return less(Order[p], Order[i]); });
            for (const size_t e = j + take; j < e;) b[k++] = Order[j++];
            fromRight = 0;
          }
        } else {
          b[k++] = Order[i++];
          fromRight = 0;
          if (++fromLeft >= kGallop && i < mid) {
            const size_t take = LeadingCount(i, mid, [&](size_t p) { return !less(Order[j], Order[p]); });
            for (const size_t e = i + take; i < e;) b[k++] = Order[i++];
            fromLeft = 0;
          }
        }
      }
      while (i < mid) b[k++] = Order[i++];
      while (j < hi) b[k++] = Order[j++];
      next.push_back(lo);
    }
    next.push_back(n);
    Order.swap(b);
    starts.swap(next);
  }
}

template <class Less>
void NaturalMerge(std::vector<int>& Order, Less&& less) {
  NaturalMerge(Order, less, [](int, int) {});
}

// A stable merge sort of the indexes 0..n-1 by Less(a, b) (true: a goes before b). Less need
// not be a strict order: whatever it answers, the result is a permutation, and equal items
// keep their order. Bottom-up: runs of 1, 2, 4, ... rows merged; no recursion.
template <class Less>
std::vector<int> StableMergeOrder(int n, Less&& less) {
  std::vector<int> a(static_cast<size_t>(n > 0 ? n : 0)), b(a.size());
  for (int i = 0; i < n; ++i) a[static_cast<size_t>(i)] = i;
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int i = lo, j = mid, k = lo;
      // An item of the right run goes first only when it is strictly before the left one.
      while (i < mid && j < hi) {
        if (less(a[static_cast<size_t>(j)], a[static_cast<size_t>(i)]))
          b[static_cast<size_t>(k++)] = a[static_cast<size_t>(j++)];
        else
          b[static_cast<size_t>(k++)] = a[static_cast<size_t>(i++)];
      }
      while (i < mid) b[static_cast<size_t>(k++)] = a[static_cast<size_t>(i++)];
      while (j < hi) b[static_cast<size_t>(k++)] = a[static_cast<size_t>(j++)];
    }
    a.swap(b);
  }
  return a;
}
