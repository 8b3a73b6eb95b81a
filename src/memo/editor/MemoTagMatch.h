// Finding the tag pair of an HTML or XML document around a position: the start tag with its
// closing ">" or "/>", and its end tag; or a "<?".."?>" / "<%".."%>" pair. It reads the document
// through a narrow source (rows and the tokenizer's state changes of a row) so it runs without a
// window: the editor answers the source from its store, the tests from tables.
#pragma once

#include <string>
#include <vector>

#include "memo/editor/MemoRowSource.h"
#include "memo/store/QvMemoTypes.h"

// The pair found; columns are 1-based, rows from 0; -1 rows and 0 lengths mean none.
// StartLen is the length of the name after "<" (of a delimiter, its length minus one); StartEnd
// is the ">" (length 1) or "/>" (length 2) that ends the start tag; End is the end tag's "<"
// with the name's length + 3, or repeats StartEnd for a tag that is its own end.
struct TTagPair {
  int StartY = -1, StartX = -1, StartLen = 0;
  int StartEndY = -1, StartEndX = -1, StartEndLen = 0;
  int EndY = -1, EndX = -1, EndLen = 0;
  bool operator==(const TTagPair&) const = default;
};

// Rows and their states are all the tag search reads.
using ITagSource = IRowSource;

struct TTagQuery {
  int X = 0, Y = 0;  // the caret: column (between X-1 and X) and row
  bool Html = false;  // an HTML document: void elements are their own end, scripts are not tags
  bool Xml = false;   // an XML document: names compare exactly, "<!" and "<?" are no tags
};

// HTML elements that take no end tag (the lower-cased name).
bool IsVoidElement(const std::wstring& Name);

// The pair the caret stands in; Found false when it stands in no tag (or in one whose end or
// partner is missing: a start tag without its end tag keeps its own parts with End none).
struct TTagFound {
  bool Found = false;
  TTagPair Pair;
};
TTagFound FindTagPair(const ITagSource& Source, const TTagQuery& Query);
