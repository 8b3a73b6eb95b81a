#pragma once
// A set of row numbers kept as runs of consecutive rows: the rows a job has seen since it last
// started over. The rows seen come a screen at a time, so a handful of runs covers them, where a
// flag per row cost a byte for every row of the document (a hundred megabytes for a gigabyte of
// short lines) whether any row was seen or not.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class TRowRuns {
 public:
  bool Contains(int Row) const {
    const auto it = After(Row);
    return it != FRuns.begin() && Row < std::prev(it)->second;
  }
  // Adds Row; false when it was in the set already.
  bool Insert(int Row) {
    auto next = After(Row);
    if (next != FRuns.begin()) {
      auto prev = std::prev(next);
      if (Row < prev->second) return false;
      if (Row == prev->second) {
        ++prev->second;
        // The run now touches the next one: the two become one.
        if (next != FRuns.end() && next->first == prev->second) {
          prev->second = next->second;
          FRuns.erase(next);
        }
        return true;
      }
    }
    if (next != FRuns.end() && next->first == Row + 1) {
      next->first = Row;
      return true;
    }
    FRuns.insert(next, {Row, Row + 1});
    return true;
  }
  // Empties the set and gives its memory back.
  void Clear() { std::vector<std::pair<int, int>>().swap(FRuns); }
  size_t RunCount() const { return FRuns.size(); }
  size_t Bytes() const { return FRuns.capacity() * sizeof(FRuns[0]); }

 private:
  // The first run that starts after Row.
  std::vector<std::pair<int, int>>::iterator After(int Row) {
    return std::upper_bound(FRuns.begin(), FRuns.end(), Row, [](int r, const auto& run) { return r < run.first; });
  }
  std::vector<std::pair<int, int>>::const_iterator After(int Row) const {
    return std::upper_bound(FRuns.begin(), FRuns.end(), Row, [](int r, const auto& run) { return r < run.first; });
  }
  std::vector<std::pair<int, int>> FRuns;  // [first, end) of each run, in order, none touching
};
