// The line tokenizer and the stored row states: comments, strings, blocks and here-documents
// as the state list of a row records them; the search for a start row; the states kept equal to
// a fresh tokenization after edits and undo; the locking of row states between the threads;
// the embedded-language switching of each thread's own style pointer; pattern limits; hostile
// rows.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "search/PatternBlockStyles.h"
#include "platform/RegEx.h"

using memotest::Kinds;
using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// A C-like syntax: block and line comments, strings and characters with a backslash escape,
// one keyword group.
std::shared_ptr<TQvCustomMemoStyles> CStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetEscape(L"\\");
  auto kw = std::make_unique<TKeyWord>();
  kw->Name = L"Keywords";
  kw->KeyWords.Add(L"int");
  s->GetKeyWords().push_back(std::move(kw));
  return s;
}

// A syntax whose A comments nest ("(*" .. "*)").
std::shared_ptr<TQvCustomMemoStyles> NestedStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"Nested");
  s->SetCommentStartA(L"(*");
  s->SetCommentEndA(L"*)");
  s->SetAllowNestedComments(true);
  s->SetStringSymbol(L'1');
  return s;
}

// A syntax with here-documents, a pattern block and a literal block with an escape.
std::shared_ptr<TQvCustomMemoStyles> BlockStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"Blocks");
  s->SetHereDocSymbol(L"<<");
  s->SetStringSymbol(L'1');
  s->SetBlockEsc(L"\\");
  auto lit = std::make_unique<TBlock>();
  lit->Name = L"Sq";
  lit->Start = L"[[";
  lit->Stop = L"]]";
  lit->ForceColor = true;
  s->GetBlocks().push_back(std::move(lit));
  s->GetBlocks().push_back(PatternBlock());
  return s;
}

// The end state of every row, tokenized from scratch on a copy of the editor's text.
std::vector<TStyle> FreshStates(TQvCustomMemo& m, std::shared_ptr<TQvCustomMemoStyles> styles) {
  auto copy = NewMemo(m.GetMemoText());
  copy->SetSyntaxStyles(std::move(styles));
  std::vector<TStyle> out;
  for (int r = 0; r < copy->GetLines()->GetCount(); ++r) {
    TStyle s;
    copy->GetUpStyle(r, false, s);
    out.push_back(s);
  }
  return out;
}

// Compares what the editor's GetUpStyle gives for every row with a fresh tokenization.
void ExpectStatesFresh(TQvCustomMemo& m, std::shared_ptr<TQvCustomMemoStyles> styles) {
  const std::vector<TStyle> fresh = FreshStates(m, std::move(styles));
  ASSERT_EQ(static_cast<int>(fresh.size()), m.GetLines()->GetCount());
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    TStyle s;
    m.GetUpStyle(r, false, s);
    // The cached bit tells how the state was reached, not what it is.
    TStyle want = fresh[r];
    want.SetValue(0, false);
    s.SetValue(0, false);
    const std::wstring row = m.GetLines()->Get(r);
    auto show = [](const TStyle& t) {
      std::string o = std::to_string(t.Properties.FBooleanArray) + " c" + std::to_string(t.Properties.CommentStyle) +
                      " b" + std::to_string(t.Properties.BracketId) + " [";
      for (const TLineStyle& e : t.LineStyleList)
        o += std::to_string(e.cx) + (e.inComment ? "c" : "") + (e.inString ? "s" : "") + " ";
      return o + "] " + std::to_string(t.Properties.Brace1Level) + " " + std::to_string(t.Properties.Index);
    };
    EXPECT_TRUE(s == want) << "row " << r << ": " << std::string(row.begin(), row.end()) << "\n got  " << show(s)
                           << "\n want " << show(want);
  }
}


TEST(QvMemoTokenizer, RowsReadAsCommentsStringsAndCode) {
  struct Case {
    const wchar_t* Text;
    int Row;
    const char* Want;
  } cases[] = {
      // A block comment counts from its text (after the start and blanks) to the second
      // character of its end.
      {L"a /* b */ c", 0, ".....ccc..."},
      {L"x = \"a\\\"b\"; y", 0, "....ssssss..."},  // an escaped quote does not close
      {L"x = \"a\\\\\" y", 0, "....sssss.."},       // two escapes: the quote closes
      {L"x // rest", 0, "..ccccccc"},
      {L"a /* open\r\nstill */ b", 1, "ccccccc..."},
      {L"s = \"/* no\" c", 0, "....sssssss.."},     // a comment start inside a string
      {L"// \"q\"", 0, "cccccc"},
      {L"12--3 x", 0, "......."},                     // a number run swallows what follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Want));
    auto m = NewMemo(c.Text);
    m->SetSyntaxStyles(CStyles());
    EXPECT_EQ(c.Want, Kinds(*m, c.Row));
  }
}

TEST(QvMemoTokenizer, CommentOnOneRowRecordsItsStartAndItsEnd) {
  auto m = NewMemo(L"a /* b */ c");
  m->SetSyntaxStyles(CStyles());
  TStyle s;
  m->GetUpStyle(0, false, s);
  // One entry where the comment text begins (after the start and its blanks), one at the
  // second character of the end string.
  std::vector<std::pair<int, bool>> got;
  for (const TLineStyle& e : s.LineStyleList) got.emplace_back(e.cx, e.inComment);
  const std::vector<std::pair<int, bool>> want{{0, false}, {5, true}, {8, false}, {11, false}};
  EXPECT_EQ(want, got);
  // The first column of the comment's entry already answers 1.
  EXPECT_EQ(1, m->IsCommentOrString(0, 5));
}

// A set changed in place is read with its new settings from the next tokenization on: what
// the scan keeps about a set must follow it.
TEST(QvMemoTokenizer, ASetChangedInPlaceIsReadWithItsNewSettings) {
  struct Case {
    const char* Name;
    std::function<void(TQvCustomMemoStyles&)> Change;
    const char* Want;
  } cases[] = {
      {"line comment", [](TQvCustomMemoStyles& s) { s.SetLineCommentA(L"#"); }, ".........ccc"},
      {"string quote", [](TQvCustomMemoStyles& s) { s.SetStringSymbol(L'`'); }, "..sss.cccccc"},
      {"block comment",
       [](TQvCustomMemoStyles& s) {
         s.SetCommentStartA(L"`");
         s.SetCommentEndA(L"'");
       },
       "...ccccccccc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"a `b` // # c");
    auto st = CStyles();
    m->SetSyntaxStyles(st);
    EXPECT_EQ("......cccccc", Kinds(*m, 0));
    c.Change(*st);
    m->ClearLineStylesFrom(0);
    EXPECT_EQ(c.Want, Kinds(*m, 0));
  }
}

TEST(QvMemoTokenizer, LineCommentRuleCountsIndentedCommentsOnlyWithRuleOne) {
  for (int rule : {0, 1, 2}) {
    SCOPED_TRACE(rule);
    auto m = NewMemo(L"  // c\r\nx // d");
    auto st = CStyles();
    st->SetOnlyLineCommentIfFirstChar(rule);
    m->SetSyntaxStyles(st);
    EXPECT_EQ(rule == 2 ? "......" : "..cccc", Kinds(*m, 0));
    EXPECT_EQ(rule == 0 ? "..cccc" : "......", Kinds(*m, 1));
  }
}

TEST(QvMemoTokenizer, NestedCommentsCloseAtTheirOwnDepthAndSaturate) {
  auto m = NewMemo(L"(* a (* b *) c *) d\r\n(* x");
  m->SetSyntaxStyles(NestedStyles());
  EXPECT_EQ("...ccccccccccccccc.", Kinds(*m, 0));
  TStyle s;
  m->GetUpStyle(1, false, s);
  EXPECT_EQ(1, s.Properties.NestedCommentIndex);
  // 200 starts on one row: the depth stays at 127 instead of wrapping to a negative number.
  std::wstring deep;
  for (int i = 0; i < 200; ++i) deep += L"(* ";
  auto d = NewMemo(deep);
  d->SetSyntaxStyles(NestedStyles());
  d->GetUpStyle(0, false, s);
  EXPECT_EQ(127, s.Properties.NestedCommentIndex);
  EXPECT_TRUE(s.Properties.GetValue(2));
}

TEST(QvMemoTokenizer, HereDocumentsAndBlocks) {
  struct Case {
    const wchar_t* Text;
    int Row;
    int8_t WantId;  // block id at the end of the row
  } cases[] = {
      {L"x <<EOT\r\nbody EOT more\r\ny", 0, -2},
      {L"x <<EOT\r\nbody\r\nEOT\r\ny", 1, -2},
      {L"x <<EOT\r\nbody\r\nEOT\r\ny", 2, -1},   // the word ends it at the row start
      {L"x <<\"END\"\r\nEND", 1, -1},          // a quoted word loses its quotes
      {L"x <<'END' tail\r\nEND", 0, -2},       // so does one in apostrophes, before more text
      {L"x <<'END' tail\r\nEND", 1, -1},
      {L"x <<\"E N\r\nE N", 0, -2},            // an unclosed quote: the rest of the row
      {L"x <<\"E N\r\nE N", 1, -1},
      {L"x <<-END\r\nEND", 0, -2},             // a leading "-" is no part of the word
      {L"x <<-END\r\nEND", 1, -1},
      {L"x << END more\r\nEND", 0, -2},        // the first word after the blanks
      {L"x << END more\r\nEND", 1, -1},
      {L"x <<\"\"\r\ny", 0, -1},               // an empty word opens nothing
      {L"a [[ b\r\nc ]] d", 0, 1},
      {L"a [[ b\r\nc ]] d", 1, -1},
      {L"a \\[[ b", 0, -1},                      // an escaped start does not open
      {L"q ${ab} z", 0, -1},                     // a pattern block opens and closes on the row
      {L"q ${ab", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << " " << std::string(c.Text, c.Text + wcslen(c.Text)));
    auto m = NewMemo(c.Text);
    m->SetSyntaxStyles(BlockStyles());
    TStyle s;
    m->GetUpStyle(c.Row, false, s);
    EXPECT_EQ(c.WantId, s.Block.Id);
  }
}

TEST(QvMemoTokenizer, ClearStyleKeepsTheHereDocumentWordButNoBlock) {
  auto m = NewMemo(L"x");
  TStyle s;
  s.Block.HereDocString = TCompactString(std::wstring(L"EOT"));
  s.Block.Id = -2;
  s.Properties.FBooleanArray = 0xFFFFFFFFu;
  s.Properties.Brace1Level = 4;
  m->ClearStyle(s, true);
  EXPECT_EQ(L"EOT", s.Block.HereDocString.str());
  EXPECT_EQ(-1, s.Block.Id);
  EXPECT_EQ((1u << 14) | (1u << 16), s.Properties.FBooleanArray);
  EXPECT_EQ(0, s.Properties.Brace1Level);
  EXPECT_EQ(-1, s.Properties.BracketId);
}

TEST(QvMemoTokenizer, BracesAreCountedAndCollectedOutsideCommentsAndStrings) {
  auto m = NewMemo(L"f(a[1], { \"(\" /* ) */ }\r\n) ]");
  m->SetSyntaxStyles(CStyles());
  TStyle s;
  m->GetUpStyle(0, false, s);
  EXPECT_EQ(1, s.Properties.Brace1Level);
  EXPECT_EQ(0, s.Properties.Brace2Level);
  EXPECT_EQ(0, s.Properties.Brace3Level);
  EXPECT_EQ(L"(", m->GetLineAttributes(0)->Braces1.str());
  EXPECT_EQ(L"{}", m->GetLineAttributes(0)->Braces2.str());
  m->GetUpStyle(1, false, s);
  EXPECT_EQ(0, s.Properties.Brace1Level);
  EXPECT_EQ(-1, s.Properties.Brace3Level);
}

TEST(QvMemoTokenizer, StartRowIsTheNearestCachedRowOrABlankOneAfterAHundred) {
  // Rows 0..4 keep their states after ClearLineStylesFrom(5); the rescan starts at row 5 from
  // the state of row 4, so a fake state planted in row 4 carries on.
  std::wstring text;
  for (int i = 0; i < 12; ++i) text += L"x\r\n";
  auto m = NewMemo(text + L"x");
  m->SetSyntaxStyles(CStyles());
  TStyle s;
  m->GetUpStyle(12, false, s);
  bool cached = false;
  TStyle planted = m->GetLineStyle(4, cached);
  planted.Properties.SetValue(2, true);  // in a comment
  planted.Properties.CommentStyle = 1;
  m->SetLineStyle(4, planted);
  m->ClearLineStylesFrom(5);
  m->GetLineStyle(4, cached);
  EXPECT_TRUE(cached);
  m->GetUpStyle(10, false, s);
  EXPECT_TRUE(s.Properties.GetValue(2));

  // 150 uncached rows with a blank one at row 20: the search stops there and starts from the
  // stale state of the row below it.
  std::wstring many;
  for (int i = 0; i < 150; ++i) many += (i == 20 ? L"" : L"y") + std::wstring(L"\r\n");
  auto b = NewMemo(many + L"y");
  b->SetSyntaxStyles(CStyles());
  TStyle stale;
  b->ClearStyle(stale, true);
  stale.Properties.Brace2Level = 7;
  b->SetLineStyle(21, stale);
  b->ClearLineStylesFrom(0);
  b->GetUpStyle(130, false, s);
  EXPECT_EQ(7, s.Properties.Brace2Level);
}

TEST(QvMemoTokenizer, StatesMatchAFreshTokenizationAfterEditsAndUndo) {
  auto f = NewMemoOnForm(L"int a;\r\nchar *s = \"x\";\r\nint b; /* c */\r\nint d;\r\n// e\r\nint f;");
  TQvMemo& m = *f.Memo;
  m.SetSyntaxStyles(CStyles());
  TFakeKeyboard kb;
  auto settle = [&] {
    TStyle s;
    m.GetUpStyle(m.GetLines()->GetCount() - 1, false, s);
  };
  settle();
  // Type "/*" at the start of row 1: every row below turns into a comment.
  m.SetCursor(0, 1, true);
  kb.Type(m.GetHandle(), L"/*");
  ExpectStatesFresh(m, CStyles());
  EXPECT_EQ(1, m.IsCommentOrString(2, 2));
  EXPECT_EQ(0, m.IsCommentOrString(3, 2));
  // Delete the "*/" of row 2: the comment runs on.
  const std::wstring row2 = m.GetLines()->Get(2);
  const int close = static_cast<int>(row2.find(L"*/"));
  m.SetSelection2(close, 2, close + 2, 2, false, false);
  kb.Press(m.GetHandle(), VK_DELETE);
  ExpectStatesFresh(m, CStyles());
  EXPECT_EQ(1, m.IsCommentOrString(3, 2));
  // Break the string of row 1 with a line break.
  m.SetCursor(13, 1, true);
  kb.Type(m.GetHandle(), L"\r");
  ExpectStatesFresh(m, CStyles());
  // Undo everything: the states are those of the original text again.
  while (m.CanUndo()) m.Undo();
  ExpectStatesFresh(m, CStyles());
  EXPECT_EQ(0, m.IsCommentOrString(3, 2));
}

TEST(QvMemoTokenizer, QueriesOfRowsNeverTokenizedGiveTheDefault) {
  auto m = NewMemo(L"a /* b");
  TLineStyle st;
  m->GetSyntaxStateAt(0, 3, st);
  EXPECT_TRUE(st == TLineStyle());  // no syntax
  m->SetSyntaxStyles(CStyles());
  m->GetSyntaxStateAt(0, 3, st);
  EXPECT_EQ(-1, st.cx);  // nothing recomputed
  EXPECT_EQ(-1, st.BracketId);
  EXPECT_EQ(0, m->IsCommentOrString(0, 3));
}

// The worker writes row states under the store's lock; so must every reader and writer.
TEST(QvMemoTokenizer, RowStateWritesAndReadsWaitForTheStoreLock) {
  auto m = NewMemo(L"a\r\nb");
  m->SetSyntaxStyles(CStyles());
  TStyle s;
  m->ClearStyle(s, true);
  struct Op {
    const char* Name;
    std::function<void()> Run;
  } ops[] = {
      {"SetLineStyleFromThread", [&] { m->SetLineStyleFromThread(1, s); }},
      {"GetLineStyle", [&] {
         bool c = false;
         m->GetLineStyle(1, c);
       }},
      {"GetUpLineStyle", [&] {
         TStyle t;
         m->GetUpLineStyle(1, 0, -1, t, false);
       }},
  };
  for (Op& op : ops) {
    SCOPED_TRACE(op.Name);
    std::atomic<bool> done{false};
    std::thread t;
    {
      TMonitorGuard guard(m->GetLines()->GetLock());
      t = std::thread([&] {
        op.Run();
        done = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      EXPECT_FALSE(done.load());
    }
    t.join();
    EXPECT_TRUE(done.load());
  }
}

// An HTML set with JS and SVG sub-sets.
struct THtmlSets {
  std::shared_ptr<TQvCustomMemoStyles> Html, Js, Svg;
};
THtmlSets HtmlSets() {
  THtmlSets h;
  h.Html = std::make_shared<TQvCustomMemoStyles>();
  h.Html->SetSyntaxName(L"HTML");
  h.Html->SetCommentStartA(L"<!--");
  h.Html->SetCommentEndA(L"-->");
  h.Html->SetStringSymbol(L'1');
  h.Js = CStyles();
  h.Js->SetSyntaxName(L"JavaScript");
  h.Svg = std::make_shared<TQvCustomMemoStyles>();
  h.Svg->SetSyntaxName(L"SVG");
  h.Svg->SetStringSymbol(L'1');
  return h;
}

TEST(QvMemoTokenizer, EmbeddedScriptsSwitchOnlyTheirOwnSidesStyles) {
  auto m = NewMemo(L"<p>x</p>\r\n<script>\r\nvar a; // c\r\n</script>\r\n<svg>\r\n<script>\r\n/* j */\r\n</script>\r\n</svg>");
  THtmlSets h = HtmlSets();
  m->SetHtmlStyle(h.Html);
  m->SetHtmlStyleJS(h.Js);
  m->SetHtmlStyleSVG(h.Svg);
  m->SetSyntaxStyles(h.Html);
  auto workerSet = std::shared_ptr<TQvCustomMemoStyles>(h.Html->Clone());
  m->SetSyntaxStylesThread(workerSet);
  TQvMemoTestPeer::Html(*m) = true;
  TQvMemoTestPeer::HtmlMultiSyntax(*m) = true;
  TStyle s;
  m->GetUpStyle(2, false, s);
  EXPECT_TRUE(s.Properties.GetValue(10));  // in the script
  EXPECT_EQ(scJS, s.Properties.ScriptType);
  EXPECT_EQ(1, m->IsCommentOrString(2, 9));  // the JS line comment
  m->GetUpStyle(3, false, s);
  EXPECT_FALSE(s.Properties.GetValue(10));
  EXPECT_TRUE(s.GetValue(2));  // the closing script tag was met
  // Inside the SVG element the JS block keeps scSVG, so only the closing svg tag ends it.
  m->GetUpStyle(6, false, s);
  EXPECT_EQ(scSVG, s.Properties.ScriptType);
  m->GetUpStyle(8, false, s);
  EXPECT_EQ(scHtml, s.Properties.ScriptType);
  // The GUI scan met the svg tag: the worker's set is untouched.
  EXPECT_EQ(workerSet.get(), m->GetSyntaxStylesThread());
}

// An HTML page with JS, PHP and SVG sub-sets (and a hyperscript set when asked), embedded
// languages switched.
std::unique_ptr<TQvMemo> HtmlPage(const std::wstring& text, bool codeInStrings, bool hyperscriptSet = false) {
  auto m = NewMemo(text);
  THtmlSets h = HtmlSets();
  h.Html->SetString2Symbol(L'\'');
  h.Js->SetStringLine(true);
  auto php = CStyles();
  php->SetSyntaxName(L"PHP");
  m->SetHtmlStyle(h.Html);
  m->SetHtmlStyleJS(h.Js);
  m->SetHtmlStylePHP(php);
  m->SetHtmlStyleSVG(h.Svg);
  if (hyperscriptSet) {
    auto hs = std::make_shared<TQvCustomMemoStyles>();
    hs->SetSyntaxName(L"Hyperscript");
    hs->SetLineCommentA(L"--");
    hs->SetStringSymbol(L'\'');
    m->SetHtmlStyleHyperscriptField(hs);
  }
  m->SetSyntaxStyles(h.Html);
  m->SetSyntaxStylesThread(std::shared_ptr<TQvCustomMemoStyles>(h.Html->Clone()));
  TQvMemoTestPeer::Html(*m) = true;
  TQvMemoTestPeer::HtmlMultiSyntax(*m) = true;
  m->SetAllowSyntaxInStrings(codeInStrings);
  return m;
}

// The script type the stored state gives at a column, after tokenizing every row.
TScriptType ScriptTypeAt(TQvCustomMemo& m, int row, int col) {
  TStyle s;
  m.GetUpStyle(m.GetLines()->GetCount() - 1, false, s);
  TLineStyle st;
  m.GetSyntaxStateAt(row, col, st);
  return st.ScriptType;
}

TEST(QvMemoTokenizer, HyperscriptValuesAreScriptUpToTheirOwnQuote) {
  struct Case {
    const char* Name;
    const wchar_t* Text;
    bool HyperscriptSet;
    int Row, Col;           // a column inside (or outside) the value
    TScriptType WantType;   // the script type there
    int EndRow;             // the row whose end state is checked
    bool WantInValue;       // that row ends inside the value
    wchar_t WantQuote;      // and the quote that will end it
    bool WantInTag;
    const char* WantKinds;  // comments and strings of the last row (nullptr: not checked)
  } cases[] = {
      {"a value on one row", L"<b _=\"on click toggle .x\">Go</b>", false, 0, 10, scHyperscript, 0, false, 0, false,
       nullptr},
      {"after the value the host again", L"<b _=\"on click\" id=x>Go</b>", false, 0, 17, scHtml, 0, false, 0, false,
       nullptr},
      {"'>' and '<' inside the value", L"<b _=\"if a > 1 put <p/> into me\">\r\n<!-- c -->", false, 0, 25,
       scHyperscript, 0, false, 0, false, ".....ccc.."},
      {"a value over rows", L"<div _=\"on click\r\n  toggle .x\">\r\n<!-- c -->", false, 1, 4, scHyperscript, 0,
       true, L'"', true, ".....ccc.."},
      {"its end row leaves tag and value", L"<div _=\"on click\r\n  toggle .x\">\r\nz", false, 1, 4, scHyperscript,
       1, false, 0, false, nullptr},
      {"hs= with single quotes", L"<a hs='on click log \"x\"\r\n  halt'>\r\n<!-- c -->", false, 0, 9,
       scHyperscript, 0, true, L'\'', true, ".....ccc.."},
      {"data-hs= counts", L"<a data-hs=\"log 1\r\nhalt\">", false, 0, 14, scHyperscript, 0, true, L'"', true,
       nullptr},
      {"a name only ending in _ does not", L"<a x_=\"log 1\">", false, 0, 9, scHtml, 0, false, 0, false, nullptr},
      {"with its own set", L"<div _=\"on click\r\n  toggle .x\">", true, 1, 4, scHyperscript, 0, true, L'"', true,
       nullptr},
      {"a line comment of the set ends at the quote", L"<div _=\"on click\r\n-- note\" id=x>\r\n<!-- c -->", true,
       1, 2, scHyperscript, 1, false, 0, false, ".....ccc.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = HtmlPage(c.Text, false, c.HyperscriptSet);
    EXPECT_EQ(c.WantType, ScriptTypeAt(*m, c.Row, c.Col));
    TStyle s;
    m->GetUpStyle(c.EndRow, false, s);
    EXPECT_EQ(c.WantInValue, s.Properties.GetValue(16));
    EXPECT_EQ(c.WantInValue, s.Properties.GetValue(10));  // a script region
    if (c.WantInValue) {
      EXPECT_EQ(c.WantQuote, s.Properties.HyperscriptEnd);
    }
    EXPECT_EQ(c.WantInTag, s.Properties.GetValue(5));
    if (c.WantKinds) {
      EXPECT_EQ(c.WantKinds, Kinds(*m, m->GetLines()->GetCount() - 1));
    }
  }
  // The comment of the set ends at the value's quote, not at the row end.
  auto m = HtmlPage(L"<div _=\"on click\r\n-- note\" id=x>", false, true);
  EXPECT_EQ("ccccccc.......", Kinds(*m, 1));
}

// A script of a language without a loaded set still ends at its closing tag or marker.
TEST(QvMemoTokenizer, ScriptsWithoutALoadedSetEndAtTheirCloser) {
  struct Case {
    const char* Name;
    const wchar_t* Open;
    const wchar_t* Close;
  } cases[] = {
      {"hyperscript", L"<script type=\"text/hyperscript\">", L"</script>"},
      {"VBScript", L"<script language=\"vbscript\">", L"</script>"},
      {"ColdFusion", L"<cfscript>", L"</cfscript>"},
      {"ASP", L"<%", L"%>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = HtmlPage(std::wstring(c.Open) + L"\r\nx = 1\r\n" + c.Close + L"\r\n<!-- c -->", false);
    TStyle s;
    m->GetUpStyle(1, false, s);
    EXPECT_TRUE(s.Properties.GetValue(10));
    m->GetUpStyle(2, false, s);
    EXPECT_FALSE(s.Properties.GetValue(10));
    EXPECT_EQ(".....ccc..", Kinds(*m, 3));
  }
}

// With code in strings read, "<?" and "<%" inside a script's strings and inside tag values open
// their regions; without it those strings are plain strings.
TEST(QvMemoTokenizer, CodeInStringsOnlyWhenAllowed) {
  struct Case {
    const char* Name;
    bool Allow;
    const wchar_t* Text;
    int Row, Col;
    TScriptType WantType;
    const char* WantKinds;  // of Row (nullptr: not checked)
  } cases[] = {
      {"script string, off", false, L"<script>\r\nv = \"<?= $a ?>\";", 1, 9, scJS, "....sssssssssss."},
      {"script string, on", true, L"<script>\r\nv = \"<?= $a ?>\";", 1, 9, scPHP, "................"},
      {"after the string the script again", true, L"<script>\r\nv = \"<?= $a ?>\"; // c", 1, 16, scJS,
       ".................cccc"},
      {"another quote inside is text", true, L"<script>\r\nv = \"it's\"; // c", 1, 11, scJS, "............cccc"},
      {"an escaped quote does not close", true, L"<script>\r\nv = \"a\\\"; // no\";", 1, 11, scJS,
       "................."},
      {"a tracked string ends with its row", true, L"<script>\r\nv = \"abc\r\n// c", 2, 0, scJS, "cccc"},
      {"tag value, off", false, L"<a href=\"<?= $u ?>\">x</a>", 0, 13, scHtml, nullptr},
      {"tag value, on", true, L"<a href=\"<?= $u ?>\">x</a>", 0, 13, scPHP, nullptr},
      {"tag value over rows, on", true, L"<a title=\"x\r\nx <?= $u ?> y\">z</a>", 1, 6, scPHP,
       "ssss........ss......"},
      {"tag value over rows, off", false, L"<a title=\"x\r\nx <?= $u ?> y\">z</a>", 1, 6, scHtml,
       "ssssssssssssss......"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = HtmlPage(c.Text, c.Allow);
    EXPECT_EQ(c.WantType, ScriptTypeAt(*m, c.Row, c.Col));
    if (c.WantKinds) {
      EXPECT_EQ(c.WantKinds, Kinds(*m, c.Row));
    }
    // The page ends outside every string and tag.
    TStyle s;
    m->GetUpStyle(m->GetLines()->GetCount() - 1, false, s);
    EXPECT_EQ(-1, s.Properties.BracketId);
  }
}

// The worker's scan switches between its own copies of the embedded languages' sets: it never
// makes a set of the GUI thread its current one, nor writes the script type of one.
TEST(QvMemoTokenizer, TheWorkersScanSwitchesOnlyBetweenItsOwnSets) {
  auto m = NewMemo(L"<p>x</p>\r\n<script>\r\nvar a; // c\r\n</script>\r\n<svg>\r\n<script>\r\n/* j */\r\n</script>\r\n</svg>");
  THtmlSets h = HtmlSets();
  m->SetHtmlStyle(h.Html);
  m->SetHtmlStyleJS(h.Js);
  m->SetHtmlStyleSVG(h.Svg);
  m->SetSyntaxStyles(h.Html);
  m->SetSyntaxStylesThread(std::shared_ptr<TQvCustomMemoStyles>(h.Html->Clone()));
  TQvMemoTestPeer::Html(*m) = true;
  TQvMemoTestPeer::HtmlMultiSyntax(*m) = true;
  m->SetHaltBkThread(false);  // a halted worker's scan gives up at once
  for (auto* g : {h.Html.get(), h.Js.get(), h.Svg.get()}) g->SetScriptType(scCF);  // nothing a scan writes
  TStyle s;
  m->ClearStyle(s, true);
  std::vector<int> types;
  for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
    SCOPED_TRACE(r);
    m->GetUpLineStyleFromThread(r, 0, -1, s, false, false, false, true);
    types.push_back(s.Properties.ScriptType);
    for (auto* g : {h.Html.get(), h.Js.get(), h.Svg.get()}) {
      EXPECT_NE(g, m->GetSyntaxStylesThread());
      EXPECT_EQ(scCF, g->GetScriptType());
    }
  }
  // The worker's reading is the GUI's.
  std::vector<int> gui;
  for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
    m->GetUpStyle(r, false, s);
    gui.push_back(s.Properties.ScriptType);
  }
  EXPECT_EQ(gui, types);
  EXPECT_EQ(int{scJS}, types[2]);
  EXPECT_EQ(int{scSVG}, types[6]);
}

TEST(QvMemoTokenizer, FreeingTheStylesReleasesASharedSetOnce) {
  auto m = NewMemo(L"x");
  THtmlSets h = HtmlSets();
  std::weak_ptr<TQvCustomMemoStyles> html = h.Html, js = h.Js;
  m->SetHtmlStyle(h.Html);
  m->SetHtmlStyleASP(h.Js);
  m->SetHtmlStyleJS(h.Js);
  m->SetSyntaxStyles(h.Js);  // a sub-syntax is current
  h = THtmlSets();
  m->FreeSyntaxStyles();
  EXPECT_TRUE(html.expired());
  EXPECT_TRUE(js.expired());
  EXPECT_EQ(nullptr, m->GetSyntaxStyles());
  EXPECT_EQ(nullptr, m->GetHtmlStyleASP());
}

TEST(QvMemoTokenizer, PatternsOverTheirMatchLimitCountAsNoMatch) {
  // A pattern that backtracks exponentially on a row that almost matches: within PCRE2's own
  // limit it fails after millions of steps, within the editor's it gives up early.
  TPerlRegEx re;
  re.SetRegEx(L"(a+)+[bc]");
  re.SetSubject(std::wstring(20, L'a'));
  EXPECT_FALSE(re.Match());
  re.SetMatchLimit(TQvCustomMemo::kUserPatternMatchLimit);
  EXPECT_THROW(re.Match(), ERegularExpressionError);
  // In a syntax the block simply does not open.
  auto st = std::make_shared<TQvCustomMemoStyles>();
  st->SetSyntaxName(L"Slow");
  auto b = std::make_unique<TBlock>();
  b->Name = L"#slow";
  b->Start = L"(a+)+[bc]";
  b->Stop = L"c";
  st->GetBlocks().push_back(std::move(b));
  auto m = NewMemo(std::wstring(20, L'a'));
  m->SetSyntaxStyles(st);
  TStyle s;
  m->GetUpStyle(0, false, s);
  EXPECT_EQ(-1, s.Block.Id);
}

TEST(QvMemoTokenizer, HostileRowsNeverStopTheScan) {
  struct Case {
    const char* Name;
    std::wstring Row;
  } cases[] = {
      {"1 MB of text", std::wstring(1 << 20, L'x')},
      {"1 MB of comment starts", [] {
         std::wstring r;
         while (r.size() < (1u << 20)) r += L"/*";
         return r;
       }()},
      {"1 MB of quotes", std::wstring(1 << 20, L'"')},
      {"1 MB of brackets", std::wstring(1 << 20, L'(')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row + L"\r\nnext");
    m->SetSyntaxStyles(CStyles());
    TStyle s;
    m->GetUpStyle(1, false, s);
    EXPECT_FALSE(s.LineStyleList.empty());
  }
  std::wstring nested;
  for (int i = 0; i < 100000; ++i) nested += L"(*";
  auto m = NewMemo(nested);
  m->SetSyntaxStyles(NestedStyles());
  TStyle s;
  m->GetUpStyle(0, false, s);
  EXPECT_EQ(127, s.Properties.NestedCommentIndex);
}

}  // namespace
