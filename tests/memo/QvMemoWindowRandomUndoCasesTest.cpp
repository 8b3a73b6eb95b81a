// Cases the seeded random walk through the window procedure found where an undo or a redo gave
// back the wrong text, each reduced to the few steps that show it: the step's undo gives back
// exactly the text before it, its redo the text after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/QvMemoStrings.h"
#include "platform/Clipbrd.h"
#include "platform/Streams.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// The whole text as saving writes it: each row's own line break, wrapped rows joined.
std::wstring Text(TQvCustomMemo& m) {
  std::wstring out;
  TQvMemoStrings* lines = m.GetLines();
  const int count = lines->GetCount();
  for (int i = 0; i < count; ++i) {
    out += lines->Get(i);
    if (i + 1 >= count) break;
    const std::unique_ptr<TAttribute> next = lines->GetLineAttributeObject(i + 1);
    if (next->GetWrapped()) continue;
    switch (lines->GetSysTextType()) {
      case sttUnix: out += L'\n'; break;
      case sttMac: out += L'\r'; break;
      case sttWindows: out += L"\r\n"; break;
      default: {
        const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
        out += cr && !lf ? L"\r" : lf && !cr ? L"\n" : L"\r\n";
        break;
      }
    }
  }
  return out;
}

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) {
    if (c == L'\r') out += "\\r";
    else if (c == L'\n') out += "\\n";
    else if (c == L'\t') out += "\\t";
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// The rows as they stand, "|" between them.
std::string Rows(TQvCustomMemo& m) {
  std::string out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) out += (i ? "|" : "") + Narrow(m.GetLines()->Get(i));
  return out;
}

// Loads Bytes as a UTF-8 file, each row keeping its own line break.
void LoadFile(TQvMemo& m, const std::string& Bytes) {
  std::vector<uint8_t> bytes(Bytes.begin(), Bytes.end());
  TBytesStream stream(bytes);
  m.GetLines()->SetCodePage(65001);
  m.GetLines()->LoadFromFile(L"mixed.txt", true, &stream);
}

// A step and what it must do: Want the text after it (empty: not named); one undo gives back
// the text before it and one redo the text after it, also when Between (run after the step)
// changed the wrapping or the mode.
struct TCase {
  const char* Name;
  std::wstring Text;
  std::function<void(TQvMemo&, TFakeKeyboard&)> Setup, Step;
  std::wstring Want = {};
  std::function<void(TQvMemo&, TFakeKeyboard&)> Between = {};
};

void RunCases(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text, 400, 320);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetAutoIndent(false);
    TFakeKeyboard kb;
    c.Setup(m, kb);
    const std::wstring before = Text(m);
    c.Step(m, kb);
    const std::wstring after = Text(m);
    if (!c.Want.empty()) {
      EXPECT_EQ(Narrow(c.Want), Narrow(after));
    }
    if (c.Between) c.Between(m, kb);
    m.Undo();
    EXPECT_EQ(Narrow(before), Narrow(Text(m)));
    m.Redo();
    EXPECT_EQ(Narrow(after), Narrow(Text(m)));
    // Under word wrap the rows are those the text wraps into.
    if (m.GetWordWrap()) {
      const std::string rows = Rows(m);
      m.SetWordWrap(false);
      m.SetWordWrap(true);
      EXPECT_EQ(Rows(m), rows) << "the rows after the redo are not the text's wrapped rows";
    }
  }
}

}  // namespace

// Under word wrap a line of spaces and one character can break into a row of spaces alone and
// a row with the character; a line with text and many spaces after it into a row with the text
// and a row of spaces alone. Neither line is blank: removing blank lines keeps both, and blank
// lines that do break into several rows go whole and come back whole.
TEST(QvMemoWindowRandomUndo, BlankLineRemovalUnderWordWrapTakesWholeLines) {
  const std::wstring spaces(70, L' ');
  const std::wstring text = L"a\r\n" + spaces + L".\r\n\r\nb" + spaces + L"\r\n" + spaces + spaces + L"\r\nc";
  const std::wstring cleaned = L"a\r\n" + spaces + L".\r\nb" + spaces + L"\r\nc";
  const auto wrapped = [](TQvMemo& m, TFakeKeyboard&) {
    m.SetWordWrap(true);
    ASSERT_GT(m.GetLines()->GetCount(), 6) << "the long lines break into several rows";
  };
  RunCases({
      {"deleting blank lines", text, wrapped, [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteBlankLines(); }, cleaned},
      {"compressing blank lines", text, wrapped, [](TQvMemo& m, TFakeKeyboard&) { m.CompressLines(false); },
       cleaned},
  });
}

// Blanks a changed row loses when the caret leaves it go back at the end of its line, also when
// word wrap has since broken the line into several rows, and a redo takes them off there again.
TEST(QvMemoWindowRandomUndo, TrailingBlanksComeBackAtTheLinesEndUnderWordWrap) {
  const std::wstring line = L"one two three four five six seven eight nine ten";
  for (const std::wstring& blanks : {std::wstring(L"  "), std::wstring(40, L' ')}) {
    SCOPED_TRACE(std::to_string(blanks.size()) + " blanks");
    RunCases({
        {"caret leaving the row", L"x\r\n" + line + L"\r\ny",
         [&](TQvMemo& m, TFakeKeyboard& kb) {
           m.SetCursor(static_cast<int>(line.size()), 1, true);
           kb.Type(m.GetHandle(), blanks);
           kb.Press(m.GetHandle(), VK_HOME);  // the caret leaves from the line's first part
         },
         [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_UP); }, L"x\r\n" + line + L"\r\ny",
         [](TQvMemo& m, TFakeKeyboard&) {
           m.SetWordWrap(true);
           ASSERT_GT(m.GetLines()->GetCount(), 3) << "the long line breaks into several rows";
         }},
    });
  }
}
