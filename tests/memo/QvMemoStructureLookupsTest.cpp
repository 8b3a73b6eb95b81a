// Lookups over fold heads set by hand (as the fold pass would mark them): the function list with
// its nesting paths, the method around the caret, the class of a method, the head row of the
// enclosing method and selecting the current procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;

namespace {

struct TFold {
  int Head, End;
  TCEListItemType Kind;
  int Id, Level;
};

// Rows of a small C++-like file and its folds.
const wchar_t* const kSource =
    L"class Outer {\r\n"        // 0
    L"  void Inner(int a) {\r\n"  // 1
    L"    a++;\r\n"             // 2
    L"  }\r\n"                  // 3
    L"  int Other() {\r\n"      // 4
    L"  }\r\n"                  // 5
    L"};\r\n"                   // 6
    L"void A::m(int x) {\r\n"   // 7
    L"  obj.call(1);\r\n"       // 8
    L"}\r\n"                    // 9
    L"int tail;\r\n"            // 10
    L"";                        // 11

const std::vector<TFold> kFolds = {
    {0, 6, ceClass, 1, 1}, {1, 3, ceMethod, 2, 2}, {4, 5, ceMethod, 3, 2}, {7, 9, ceMethod, 4, 1}};

memotest::TMemoOnForm Structured() {
  auto f = NewMemoOnForm(kSource);
  TQvMemo& m = *f.Memo;
  auto styles = std::make_shared<TQvCustomMemoStyles>();
  styles->SetSyntaxName(L"Cpp");
  styles->SetList_Class_Separator(L"::");
  m.SetSyntaxStyles(styles);
  for (const TFold& d : kFolds) {
    TAttribute* h = m.GetLineAttributes(d.Head);
    h->SetNodeHead(true);
    h->ceListItem = d.Kind;
    h->NodeTopIdNr = d.Id;
    h->NodeLevel = static_cast<int8_t>(d.Level);
    TAttribute* e = m.GetLineAttributes(d.End);
    e->SetNodeEnd(true);
    e->NodeTopIdNr = d.Id;
  }
  return f;
}

TEST(StructureLookups, FunctionListNamesNestingPaths) {
  auto f = Structured();
  TStringList list(false);
  f.Memo->GetFunctionList(list);
  ASSERT_EQ(4, list.GetCount());
  // A method name keeps its parameters unless it holds the class separator.
  const std::vector<std::wstring> want = {L"Outer", L"Outer : Inner(int a)", L"Outer : Other()", L"A::m"};
  const std::vector<int> levels = {0, 1, 1, 0};
  for (int i = 0; i < list.GetCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(want[static_cast<size_t>(i)], list.Get(i));
    auto* o = dynamic_cast<TFunctionListObject*>(list.GetObject(i));
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(levels[static_cast<size_t>(i)], o->Level);
    EXPECT_EQ(kFolds[static_cast<size_t>(i)].Head, o->Line);
  }
  // Without a syntax there is no list.
  f.Memo->SetSyntaxStyles(std::shared_ptr<TQvCustomMemoStyles>());
  f.Memo->GetFunctionList(list);
  EXPECT_EQ(0, list.GetCount());
}

TEST(StructureLookups, MethodAroundTheCaret) {
  auto f = Structured();
  TQvMemo& m = *f.Memo;
  struct {
    int Caret, Id, Line;
  } cases[] = {{2, 2, 1}, {3, 2, 1}, {5, 3, 4}, {8, 4, 7}, {10, -1, -1}, {0, -1, -1}, {6, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caret);
    m.SetCursor(0, c.Caret, true);
    int line = 99, level = 99;
    EXPECT_EQ(c.Id, m.GetCurrentMethodID(line, level));
    EXPECT_EQ(c.Line, line);
  }
}

TEST(StructureLookups, ClassOfAMethodAndStartRows) {
  auto f = Structured();
  TQvMemo& m = *f.Memo;
  struct {
    int Row;
    const wchar_t* Class;
  } classes[] = {{8, L"obj"}, {7, L"A"}, {2, L"Outer"}, {1, L"Outer"}, {0, L"Outer"}};
  for (const auto& c : classes) {
    SCOPED_TRACE(c.Row);
    EXPECT_EQ(std::wstring(c.Class), m.FindMethodClass(c.Row));
  }
  // No class head at or above the row.
  auto g = NewMemoOnForm(L"plain(1)\r\nrow");
  EXPECT_EQ(L"", g.Memo->FindMethodClass(1));

  struct {
    int Row, Want;
  } starts[] = {{2, 1}, {4, 1}, {8, 7}, {11, 7}, {1, 0}, {0, 0}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.Row);
    EXPECT_EQ(c.Want, m.FindMethodStartLine(c.Row));
  }
  EXPECT_EQ(-1, g.Memo->FindMethodStartLine(1));
}

TEST(StructureLookups, CurrentProcedure) {
  auto f = Structured();
  TQvMemo& m = *f.Memo;
  m.SetCursor(2, 8, true);
  EXPECT_TRUE(m.acnSelectCurrentProcedure());
  int sx, sy, ex, ey;
  m.GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(0, sx);
  EXPECT_EQ(7, sy);
  EXPECT_EQ(1, ex);
  EXPECT_EQ(9, ey);
  // Above the first method: nothing found, the selection stays.
  auto g = NewMemoOnForm(L"a\r\nb");
  g.Memo->SetSelection2(0, 0, 1, 0, false, false);
  EXPECT_FALSE(g.Memo->acnSelectCurrentProcedure());
  g.Memo->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(1, ex);
}

}  // namespace
