// URLs at a position, over soft-wrapped rows, and the hand-cursor test.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(QvMemoUrls, UrlAtAPosition) {
  struct Case {
    const char* Name;
    std::wstring Row;
    int X;
    std::wstring Want;
  } cases[] = {
      {"followed by a comma", L"see http://a.org/x?q=1&r=2, then", 10, L"http://a.org/x?q=1&r=2"},
      {"in brackets, any case", L"(HTTPS://b.net)", 3, L"HTTPS://b.net"},
      {"mail", L"to mailto:me@x.y now", 12, L"mailto:me@x.y"},
      {"no scheme", L"www.example.com", 3, L""},
      {"on a blank", L"http://a.org b", 13, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row);
    EXPECT_EQ(c.Want, m->GetURLStringAt(c.X, 0));
  }
}

TEST(QvMemoUrls, ContinuedOverAWrappedRow) {
  auto m = NewMemo(L"go http://exam\r\nple.com/p now");
  m->SetAllowURLClick(true);
  m->GetLines()->GetLineAttribute(1)->SetWrapped(true);
  m->UrlCheck(0, *m->GetLines()->GetLineAttribute(0));
  EXPECT_TRUE(m->GetLines()->GetLineAttribute(1)->GetURL());
  EXPECT_EQ(L"http://example.com/p", m->GetURLStringAt(5, 0));
  EXPECT_EQ(L"http://example.com/p", m->GetURLStringAt(2, 1));
  std::wstring clicked;
  m->SetOnURLClick([&](TObject*, const std::wstring& url) { clicked = url; });
  EXPECT_TRUE(m->TestforURLClick(5, 0));
  EXPECT_EQ(L"http://example.com/p", clicked);
  EXPECT_FALSE(m->TestforURLClick(0, 0));
}

TEST(QvMemoUrls, HandCursorOverEitherOfTwoUrls) {
  auto m = NewMemo();
  m->SetAllowURLClick(true);
  const std::wstring row = L"http://a.b ftp://c.d x";
  TAttribute plain;
  EXPECT_TRUE(m->TestURLAtPos(row, 2, plain));
  EXPECT_TRUE(m->TestURLAtPos(row, 14, plain));
  EXPECT_FALSE(m->TestURLAtPos(row, 21, plain));
  m->SetAllowURLClick(false);
  EXPECT_FALSE(m->TestURLAtPos(row, 2, plain));
}

}  // namespace
