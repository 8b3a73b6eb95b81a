// The document as the bracket and tag matchers read it: its rows and the tokenizer's state
// changes within a row. Tests answer it from tables; the editor from its store and the row
// states it caches (TMemoRowSource).
#pragma once

#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"

class TQvCustomMemo;

class IRowSource {
 public:
  virtual ~IRowSource() = default;
  virtual int RowCount() const = 0;
  virtual std::wstring Row(int row) const = 0;
  // The tokenizer's state changes within the row (each valid from its column cx on); empty
  // without a syntax, when nothing is taken as comment or string.
  virtual std::vector<TLineStyle> RowStates(int row) const = 0;
};

// The editor's answer to a matcher's source interface Base (an IRowSource). The editor's type
// is a parameter so that this header needs only its declaration.
template <class Base, class TMemo = TQvCustomMemo>
class TMemoRowSource : public Base {
 public:
  explicit TMemoRowSource(TMemo& Memo) : FMemo(Memo) {}
  int RowCount() const override { return FMemo.GetLines()->GetCount(); }
  std::wstring Row(int row) const override { return FMemo.GetLines()->Get(row); }
  std::vector<TLineStyle> RowStates(int row) const override {
    if (!FMemo.GetSyntaxStyles()) return {};
    bool cached = false;
    const auto style = FMemo.GetLineStyle(row, cached);
    return {style.LineStyleList.begin(), style.LineStyleList.end()};
  }

 protected:
  TMemo& FMemo;
};
