// The compact containers of the row attribute: every sequence of edits leaves the same elements
// as std::vector would, each element is destroyed exactly once, an empty container holds no
// heap block, copies are deep, and the string reads and compares like a std::wstring.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "memo/store/CompactArray.h"
#include "memo/store/QvMemoTypes.h"

namespace {

// Replays scripted edits on a TCompactArray and on a std::vector and requires the same contents
// from both. Scripts() holds the edit lists and Apply runs one edit on either container, so the
// tests with tracked elements and with plain ints share them. Tracked elements count themselves in
// one static counter, so a test that uses them has to end with it at zero. The string tests build
// the same text by several routes and compare it with its std::wstring, and the last test checks a
// TStyle made of these containers. Both types must stay one pointer wide, which leaves no room in
// the object for a size or capacity beside it.
static_assert(sizeof(TCompactArray<int>) == sizeof(void*));
static_assert(sizeof(TCompactString) == sizeof(void*));

// An element that counts the live objects and carries a heap-allocated value, so that a missed
// destruction, a double one or a read of a moved-from or destroyed element shows.
struct TTracked {
  // Constructors add one, the move constructor included, and the destructor takes one off. A
  // moved-from element therefore still counts until it is destroyed.
  static inline int Live = 0;
  std::wstring Text;

  // The text marks elements that a resize made without a value, so they can't be mistaken for
  // scripted ones such as "value 3".
  TTracked() : Text(L"default") { ++Live; }
  explicit TTracked(int V) : Text(L"value " + std::to_wstring(V)) { ++Live; }
  TTracked(const TTracked& O) : Text(O.Text) { ++Live; }
  // The source gets a known wrong text instead of an unspecified one, so a container that keeps a
  // moved-from slot differs from the model. Being noexcept, it lets std::vector move rather than
  // copy when it grows.
  TTracked(TTracked&& O) noexcept : Text(std::move(O.Text)) { ++Live; O.Text = L"moved"; }
  TTracked& operator=(const TTracked&) = default;
  // Live stays as it is, since assignment neither creates nor destroys an object. Moving an
  // element onto itself leaves "moved" in it, so a container that shifts by zero places, for
  // example when erasing an empty range, shows up.
  TTracked& operator=(TTracked&& O) noexcept {
    Text = std::move(O.Text);
    O.Text = L"moved";
    return *this;
  }
  ~TTracked() { --Live; }
  bool operator==(const TTracked&) const = default;
};

// The Own kinds pass a reference to an element of the same container: opPushOwn takes its index in
// A, opInsertOwn the position in A and the source index in B. opEraseRange erases from A up to,
// but not including, B.
enum TOpKind { opPush, opPushOwn, opEmplace, opInsert, opInsertOwn, opErase, opEraseRange, opResize, opResizeFill,
               opPopBack, opClear, opReserve };
struct TOp {
  TOpKind Kind;
  // Operands an edit doesn't use stay 0, so {opClear} alone is a complete entry.
  int A = 0;
  int B = 0;
};

// Applies one edit to either container; A and B are values or indices as the edit needs.
template <class C>
void Apply(C& c, const TOp& op) {
  using T = typename C::value_type;
  // Nothing is checked here: a script must keep its indices valid for the contents at that point,
  // because a bad index or a pop from an empty std::vector is undefined.
  switch (op.Kind) {
    // T(op.A) is the number itself for int and "value 1" for a TTracked made from 1, so one script
    // serves both element types.
    case opPush: c.push_back(T(op.A)); break;
    case opPushOwn: c.push_back(c[static_cast<size_t>(op.A)]); break;  // the element lives in the block that may move
    case opEmplace: c.emplace_back(op.A); break;
    case opInsert: c.insert(c.begin() + op.A, T(op.B)); break;
    // The insert shifts the very element it copies from. With 1, 2 the edit {0, 1} must give 2, 1,
    // 2; reading the source after the shift would pick up the wrong value.
    case opInsertOwn: c.insert(c.begin() + op.A, c[static_cast<size_t>(op.B)]); break;
    case opErase: c.erase(c.begin() + op.A); break;
    case opEraseRange: c.erase(c.begin() + op.A, c.begin() + op.B); break;
    case opResize: c.resize(static_cast<size_t>(op.A)); break;
    // The value matters only when the array grows: 1 resized to 4 with 9 gives 1, 9, 9, 9, and
    // then to 2 with 8 gives 1, 9.
    case opResizeFill: c.resize(static_cast<size_t>(op.A), T(op.B)); break;
    case opPopBack: c.pop_back(); break;
    case opClear: c.clear(); break;
    case opReserve: c.reserve(static_cast<size_t>(op.A)); break;
  }
}

struct TScript {
  const char* Name;
  std::vector<TOp> Ops;
};

const std::vector<TScript>& Scripts() {
  // Indices refer to the contents left by the edits before them. In "erase first, middle, last", 1
  // to 5 becomes 2, 3, 4, 5, then 2, 4, 5, then 2, 4.
  static const std::vector<TScript> scripts = {
      {"growth through many reallocations", {{opPush, 1}, {opPush, 2}, {opPush, 3}, {opPush, 4}, {opPush, 5},
                                             {opPush, 6}, {opPush, 7}, {opPush, 8}, {opPush, 9}, {opEmplace, 10}}},
      {"push of an own element when full", {{opPush, 1}, {opPushOwn, 0}, {opPushOwn, 1}, {opPushOwn, 0}}},
      {"insert at front, middle, end", {{opPush, 1}, {opPush, 2}, {opInsert, 0, 7}, {opInsert, 2, 8}, {opInsert, 4, 9}}},
      {"insert of an own element", {{opPush, 1}, {opPush, 2}, {opInsertOwn, 0, 1}, {opInsertOwn, 3, 0}}},
      {"erase first, middle, last", {{opPush, 1}, {opPush, 2}, {opPush, 3}, {opPush, 4}, {opPush, 5},
                                     {opErase, 0}, {opErase, 1}, {opErase, 2}}},
      {"erase a range and an empty range", {{opPush, 1}, {opPush, 2}, {opPush, 3}, {opPush, 4},
                                            {opEraseRange, 1, 3}, {opEraseRange, 1, 1}}},
      {"erase everything", {{opPush, 1}, {opPush, 2}, {opEraseRange, 0, 2}}},
      {"erase the last one", {{opPush, 1}, {opErase, 0}}},
      {"resize up, down, to nothing", {{opResize, 3}, {opResize, 5}, {opResize, 2}, {opResize, 0}}},
      {"resize with a value", {{opPush, 1}, {opResizeFill, 4, 9}, {opResizeFill, 2, 8}}},
      {"pop back to empty", {{opPush, 1}, {opPush, 2}, {opPopBack}, {opPopBack}}},
      {"clear, then use again", {{opPush, 1}, {opPush, 2}, {opClear}, {opPush, 3}}},
      {"reserve keeps the elements", {{opPush, 1}, {opReserve, 50}, {opPush, 2}, {opReserve, 1}}},
      {"reserve on empty, then fill", {{opReserve, 4}, {opPush, 1}, {opPush, 2}}},
  };
  return scripts;
}

// Copies the texts, not the elements, so Live isn't disturbed and a failed comparison prints
// readable values.
std::vector<std::wstring> Texts(const auto& c) {
  std::vector<std::wstring> out;
  for (const TTracked& t : c) out.push_back(t.Text);
  return out;
}

TEST(CompactArrayTest, EditsMatchStdVectorAndDestroyEveryElementOnce) {
  for (const TScript& script : Scripts()) {
    SCOPED_TRACE(script.Name);
    {
      // Both containers live in an inner block, so that their destructors have run before Live is
      // compared with zero.
      std::vector<TTracked> model;
      TCompactArray<TTracked> a;
      for (size_t i = 0; i < script.Ops.size(); ++i) {
        SCOPED_TRACE("after edit " + std::to_string(i));
        Apply(model, script.Ops[i]);
        Apply(a, script.Ops[i]);
        // Stops at the first difference, because later indices may not be valid in an array that
        // no longer matches the model.
        ASSERT_EQ(Texts(a), Texts(model));
        EXPECT_EQ(a.empty(), model.empty());
        EXPECT_GE(a.capacity(), a.size());
        // A reserve on an empty array is the one edit that may leave a block without elements.
        if (a.empty() && script.Ops[i].Kind != opReserve) {
          EXPECT_EQ(a.data(), nullptr) << "an emptied array keeps its block";
          EXPECT_EQ(a.capacity(), 0u);
        }
      }
      if (!a.empty()) {
        EXPECT_EQ(a.front(), model.front());
        EXPECT_EQ(a.back(), model.back());
      }
      // Model and array share the counter. The growth script ends with 10 elements, so 20 must be
      // alive here.
      EXPECT_EQ(TTracked::Live, static_cast<int>(2 * model.size()));
    }
    EXPECT_EQ(TTracked::Live, 0);
    // Resetting keeps a miscount in one script from failing the scripts after it.
    TTracked::Live = 0;
  }
}

TEST(CompactArrayTest, TrivialElementsMatchStdVector) {
  for (const TScript& script : Scripts()) {
    SCOPED_TRACE(script.Name);
    std::vector<int> model;
    TCompactArray<int> a;
    for (const TOp& op : script.Ops) Apply(model, op);
    for (const TOp& op : script.Ops) Apply(a, op);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), model);  // resize value-initialises to 0
  }
}

TEST(CompactArrayTest, CopiesAreDeepAndMovesLeaveNoBlock) {
  {
    TCompactArray<TTracked> a;
    for (int i = 0; i < 5; ++i) a.emplace_back(i);
    TCompactArray<TTracked> copy(a);
    ASSERT_EQ(copy, a);
    // Equal contents alone would also hold for two arrays sharing a block, so the addresses are
    // compared too.
    EXPECT_NE(copy.data(), a.data());
    copy[0].Text = L"changed";
    EXPECT_EQ(a[0].Text, L"value 0");
    EXPECT_NE(copy, a);

    copy = a;  // assignment over existing elements
    EXPECT_EQ(copy, a);
    // The reference hides the self-assignment from compiler warnings. An assignment that freed its
    // block before reading the source would lose the elements here.
    const TCompactArray<TTracked>& self = copy;
    copy = self;
    EXPECT_EQ(copy, a);

    TCompactArray<TTracked> moved(std::move(copy));
    EXPECT_EQ(moved, a);
    EXPECT_EQ(copy.data(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(copy.empty());

    TCompactArray<TTracked> target;
    // The move assignment has to destroy this element; if it were missed, Live would be 6 instead
    // of 5 at the end of the block.
    target.emplace_back(99);
    target = std::move(moved);
    EXPECT_EQ(target, a);
    EXPECT_EQ(moved.data(), nullptr);  // NOLINT(bugprone-use-after-move)

    const TCompactArray<TTracked> empty;
    target = empty;
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(target.data(), nullptr);
    // Only the five elements of a are left: copy and moved gave theirs away, and target was
    // emptied.
    EXPECT_EQ(TTracked::Live, 5);
  }
  EXPECT_EQ(TTracked::Live, 0);
  TTracked::Live = 0;
}

TEST(CompactArrayTest, Equality) {
  TCompactArray<int> reservedEmpty;
  reservedEmpty.reserve(8);
  const struct {
    TCompactArray<int> A, B;
    bool Equal;
  } cases[] = {
      {{}, {}, true},
      {{}, reservedEmpty, true},
      {{1, 2}, {1, 2}, true},
      {{1}, {1, 2}, false},
      {{1, 2}, {1, 3}, false},
      {{}, {0}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(cases[i].A == cases[i].B, cases[i].Equal);
    // Both directions are needed: a comparison that looped over the left side's size alone would
    // find {1} equal to {1, 2} one way round.
    EXPECT_EQ(cases[i].B == cases[i].A, cases[i].Equal);
    EXPECT_EQ(cases[i].A != cases[i].B, !cases[i].Equal);
  }
}

TEST(CompactStringTest, HoldsAndComparesLikeAWideString) {
  const struct {
    const char* Name;
    std::wstring Text;
  } cases[] = {
      {"empty", L""},
      {"one character", L"X"},
      {"a word", L"EOT"},
      {"an embedded null", std::wstring(L"a\0b", 3)},
      {"non-ASCII", L"\u00E9\u4E2D\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCompactString fromString(c.Text);
    const TCompactString fromView{std::wstring_view(c.Text)};
    TCompactString assigned;
    assigned = c.Text;
    const TCompactString* built[] = {&fromString, &fromView, &assigned};
    for (const TCompactString* s : built) {
      EXPECT_EQ(s->size(), c.Text.size());
      EXPECT_EQ(s->empty(), c.Text.empty());
      // The terminator must be readable for the empty text as well.
      EXPECT_EQ(s->c_str()[s->size()], L'\0');
      // With the embedded null this only holds if the stored length is used; stopping at the first
      // null would give "a" instead of three characters.
      EXPECT_EQ(s->str(), c.Text);
      EXPECT_EQ(std::wstring(s->begin(), s->end()), c.Text);
      EXPECT_TRUE(*s == c.Text);
      EXPECT_TRUE(c.Text == *s);
      EXPECT_TRUE(*s == std::wstring_view(c.Text));
      EXPECT_FALSE(*s != c.Text);
      // The whole text is a prefix of the longer one, so the lengths have to be compared too.
      EXPECT_FALSE(*s == c.Text + L"!");
      EXPECT_TRUE(*s != (L"!" + c.Text));
    }
    const std::wstring converted = fromString;
    const std::wstring_view view = fromString;
    EXPECT_EQ(converted, c.Text);
    EXPECT_EQ(view, c.Text);
    // Empty strings are left out, as they need no copy of their own and may point to the same
    // terminator.
    if (!c.Text.empty()) {
      EXPECT_NE(fromString.c_str(), fromView.c_str());  // each holds its own copy
    }
  }
}

TEST(CompactStringTest, CopyMoveClearAndLiterals) {
  TCompactString s = L"first";
  EXPECT_TRUE(s == L"first");
  EXPECT_TRUE(L"first" == s);
  EXPECT_TRUE(s != L"firs");

  TCompactString copy = s;
  s = L"second";  // replacing one leaves the copy alone
  EXPECT_EQ(copy, L"first");
  EXPECT_EQ(s, L"second");
  EXPECT_NE(copy, s);
  const TCompactString& self = copy;
  copy = self;
  EXPECT_EQ(copy, L"first");

  TCompactString moved = std::move(copy);
  EXPECT_EQ(moved, L"first");
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy, L"");

  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.c_str()[0], L'\0');
  // The cast selects the pointer form of the assignment; a null pointer has to give an empty
  // string and not be read as text.
  s = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(s.empty());
}

// The attribute types built from these containers: copies own their data and the defaulted
// comparisons see every element.
TEST(CompactArrayTest, StyleCopiesAndComparesThroughTheContainers) {
  TStyle a;
  a.Block.HereDocString = L"EOT";
  a.Block.Cache = {1, 2};
  a.LineStyleList.resize(2);
  a.NodeStyles.push_back(TNodeStyle{});
  a.NodeStyles[0].sTag = L"div";
  TStyle b = a;
  EXPECT_EQ(b, a);
  b.NodeStyles[0].sTag = L"span";
  EXPECT_NE(b, a);
  EXPECT_EQ(a.NodeStyles[0].sTag, L"div");
  // Making b equal again before each change ties the next inequality to the one member changed.
  b = a;
  b.Block.HereDocString = L"END";
  EXPECT_NE(b, a);
  b = a;
  // The last element is changed, so a comparison that looked only at the first would miss it.
  b.LineStyleList[1].cx = 5;
  EXPECT_NE(b, a);

  // The fields laid out after Block survive an assignment of Block alone.
  TStyle c;
  // Marker values in the neighbouring fields reveal an assignment of Block that writes past its
  // own end.
  c.FBooleanArray = 0xBEEF;
  c.NodeSection = 42;
  c.Properties.FBooleanArray = 7;
  c.Block = a.Block;
  EXPECT_EQ(c.Block, a.Block);
  EXPECT_EQ(c.FBooleanArray, 0xBEEF);
  EXPECT_EQ(c.NodeSection, 42);
  EXPECT_EQ(c.Properties.FBooleanArray, 7u);
  c.Block = TBlockStyle();
  EXPECT_EQ(c.FBooleanArray, 0xBEEF);
  EXPECT_EQ(c.NodeSection, 42);
}

}  // namespace
