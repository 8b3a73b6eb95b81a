// URLs at a position, over soft-wrapped rows, and the hand-cursor test.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

// A URL needs a scheme: mailto counts, while a bare www host yields an empty string. The scheme
// matches in any case and comes back as written. The query characters ? and & stay in the URL, but
// a comma or closing bracket ends it.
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

// The line break falls inside the host name, so neither row holds the whole URL.
TEST(QvMemoUrls, ContinuedOverAWrappedRow) {
  auto m = NewMemo(L"go http://exam\r\nple.com/p now");
  m->SetAllowURLClick(true);
  // This flag makes row 1 a continuation of row 0; the lookups below join the two rows because of
  // it.
  m->GetLines()->GetLineAttribute(1)->SetWrapped(true);
  // Only row 0 is passed in, yet the URL mark must also reach the row that continues it.
  m->UrlCheck(0, *m->GetLines()->GetLineAttribute(0));
  EXPECT_TRUE(m->GetLines()->GetLineAttribute(1)->GetURL());
  EXPECT_EQ(L"http://example.com/p", m->GetURLStringAt(5, 0));
  // Asked from the second row, the lookup has to go back to row 0 for the start of the URL.
  EXPECT_EQ(L"http://example.com/p", m->GetURLStringAt(2, 1));
  std::wstring clicked;
  m->SetOnURLClick([&](TObject*, const std::wstring& url) { clicked = url; });
  EXPECT_TRUE(m->TestforURLClick(5, 0));
  EXPECT_EQ(L"http://example.com/p", clicked);
  // Column 0 lies on "go", outside the URL, so the click is not taken even though the row contains
  // one.
  EXPECT_FALSE(m->TestforURLClick(0, 0));
}

// The row text is passed in directly, so the memo can stay empty. Column 14 lies in the second
// URL, which shows that the search goes on after the first.
TEST(QvMemoUrls, HandCursorOverEitherOfTwoUrls) {
  auto m = NewMemo();
  m->SetAllowURLClick(true);
  const std::wstring row = L"http://a.b ftp://c.d x";
  TAttribute plain;
  EXPECT_TRUE(m->TestURLAtPos(row, 2, plain));
  EXPECT_TRUE(m->TestURLAtPos(row, 14, plain));
  EXPECT_FALSE(m->TestURLAtPos(row, 21, plain));
  // Column 2 passed above; with URL clicks off the same position must fail.
  m->SetAllowURLClick(false);
  EXPECT_FALSE(m->TestURLAtPos(row, 2, plain));
}

TEST(QvMemoUrls, ScriptTagTokenAtTheCaret) {
  struct Case {
    const char* Name;
    std::wstring Row;
    int X;
    std::wstring Want;
    // Counted from 1, while X counts from 0: in "echo 1 ?>" the caret stands at 7, before the
    // question mark, and the token start is reported as 8. An empty result reports 0.
    int WantX;
  } cases[] = {
      {"inside an opening tag", L"<?php echo", 2, L"<?php", 1},
      {"on the closing tag", L"echo 1 ?>", 7, L"?>", 8},
      {"an echo tag stays whole", L"<?= $x ?>", 2, L"<?=", 1},
      {"asp echo", L"a <%= b %>", 4, L"<%=", 3},
      {"before a blank the character on the left counts", L"x <?php ", 7, L"<?php", 3},
      {"a word ends at a stop character", L"foo.bar", 1, L"foo", 1},
      {"beyond the row", L"ab", 5, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row);
    TQvMemoTestPeer::SetSelectionFields(*m, c.X, 0, c.X, 0);
    // Starts at a value no case expects, so the 0 of the empty result must have been written by
    // the call.
    int x = -1;
    EXPECT_EQ(c.Want, m->TagAtCursor(x));
    EXPECT_EQ(c.WantX, x);
  }
}

// The position goes in and the place where the backward scan stopped comes out through the same
// two variables. For "<b>x</b>" from 7 that is 5, the opening bracket of the end tag; for
// "<b>text" it is 3, the bracket that closes the tag. Column 0 with row -1 means the scan ran past
// the start of the text.
TEST(QvMemoUrls, TagEnclosingAPosition) {
  struct Case {
    const char* Name;
    std::wstring Text;
    int X, Y;  // 1-based position, row
    bool Html;
    std::wstring Want;
    int WantX, WantY;
  } cases[] = {
      {"inside the attributes of a start tag", L"<p>\r\n<div class=\"a\">", 10, 1, true, L"div", 1, 1},
      {"on an earlier row", L"<table id=x\r\n  width=2>", 5, 1, true, L"table", 1, 0},
      {"inside an end tag the name keeps its slash", L"<b>x</b>", 7, 0, false, L"/b", 5, 0},
      {"a comment opener", L"a <!--note", 9, 0, true, L"!--", 3, 0},
      {"after a closed tag nothing encloses", L"<b>text", 6, 0, true, L"", 3, 0},
      {"script tags are passed over", L"<?php x", 7, 0, true, L"", 0, -1},
      {"without markup mode the scan runs to the start", L"<b x", 4, 0, false, L"b", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    m->SetIsHtml(c.Html);
    // The call overwrites both arguments, so it gets copies and the case keeps its input.
    int x = c.X, y = c.Y;
    EXPECT_EQ(c.Want, m->TagFromCursor(x, y));
    EXPECT_EQ(c.WantX, x);
    EXPECT_EQ(c.WantY, y);
  }
}

TEST(QvMemoUrls, TagEnclosingAPositionFollowsTheSyntaxState) {
  // Outside markup mode the row's syntax state decides: HTML stops the scan at a tag, a
  // comment or a string does not.
  struct Case {
    const char* Name;
    TLineStyle State;
    std::wstring Want;
    int WantY;
  } cases[] = {
      {"in HTML", [] { TLineStyle s; s.cx = 0; s.ScriptType = scHtml; return s; }(), L"b", 0},
      {"in an HTML comment", [] { TLineStyle s; s.cx = 0; s.ScriptType = scHtml; s.inComment = true; return s; }(),
       L"b", -1},
      {"in script", [] { TLineStyle s; s.cx = 0; s.ScriptType = scJS; return s; }(), L"b", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"<b x");
    TQvMemoTestPeer::StylesLoaded(*m) = true;
    // Gives the row a single hand-made state starting at column 0, so the outcome depends on
    // ScriptType and inComment alone.
    m->GetLines()->GetLineAttribute(0)->Style.LineStyleList = TCompactArray<TLineStyle>{c.State};
    int x = 4, y = 0;
    EXPECT_EQ(c.Want, m->TagFromCursor(x, y));
    // The name is b in all three cases, so only the row tells them apart: 0 when the scan stopped
    // at the tag, -1 when it ran on past the first row.
    EXPECT_EQ(c.WantY, y);
  }
}

// Blanks belong to a path inside quotes or after a drive letter: from caret 22 the search crosses
// the blank in "Program Files" back to C. In "load ./rel/file.h now" the blank before the dot ends
// it instead. On the right, the comma and ":12" stay out.
TEST(QvMemoUrls, FilePathAroundTheCaret) {
  struct Case {
    const char* Name;
    std::wstring Row;
    int X;
    std::wstring Want;
  } cases[] = {
      {"a quoted path with blanks", L"open \"my docs/a b.txt\" now", 12, L"my docs/a b.txt"},
      {"a drive letter path with a blank on its left", L"see C:\\Program Files\\x.txt, ok", 22,
       L"C:\\Program Files\\x.txt"},
      {"the extension ends the path", L"at ./dir/file.cpp:12", 10, L"./dir/file.cpp"},
      {"a path after a blank", L"load ./rel/file.h now", 9, L"./rel/file.h"},
      {"a relative path keeps its dots", L"x ../up/a.h", 5, L"../up/a.h"},
      {"an unclosed quote starts the path", L"\"abc.txt", 3, L"abc.txt"},
      {"nothing on a blank row", L"   ", 1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row);
    TQvMemoTestPeer::SetSelectionFields(*m, c.X, 0, c.X, 0);
    EXPECT_EQ(c.Want, m->GetFilepathUnderCursor());
  }
}

}  // namespace
