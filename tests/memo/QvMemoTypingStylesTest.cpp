// Typing automation that reads the syntax styles: braces and quotes closed with the styles'
// pairs, code blocks closed, HTML and XML end tags added after '>', the embedded language at a
// position and its style set, and Ctrl+Space.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/Timer.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

std::shared_ptr<TQvCustomMemoStyles> Styles(const std::wstring& braceStart = L"([{\"'",
                                            const std::wstring& braceEnd = L")]}\"'") {
  auto st = std::make_shared<TQvCustomMemoStyles>();
  st->SetAutoCloseBraceStart(braceStart);
  st->SetAutoCloseBraceEnd(braceEnd);
  return st;
}

// The tokenizer state of row Line from column 0 on, as the worker would leave it.
void SetRowState(TQvCustomMemo& m, int Line, const TLineStyle& State) {
  bool cached = false;
  TStyle style = m.GetLineStyle(Line, cached);
  style.LineStyleList.clear();
  TLineStyle s = State;
  s.cx = 0;
  style.LineStyleList.push_back(s);
  m.SetLineStyle(Line, style);
}

TEST(QvMemoTypingStyles, BracesCloseWithTheStylesPairs) {
  struct Case {
    const wchar_t* Row;
    int Col;
    const wchar_t* Typed;
    bool InComment;
    const wchar_t* Want;
    int WantCol;
  } cases[] = {
      {L"f", 1, L"(", false, L"f()", 2},           // closed, caret between
      {L"f", 1, L"()", false, L"f()", 3},          // the closer steps over
      {L"fx", 1, L"[", false, L"f[x", 2},          // before a word: only the opener
      {L"a b", 1, L"{", false, L"a{} b", 2},       // before a blank: closed
      {L"it", 2, L"'", false, L"it'", 3},          // an apostrophe after a letter
      {L"x = ", 4, L"''", false, L"x = ''", 6},    // a single quote of the styles closes and steps over
      {L"x = ", 4, L"(", true, L"x = (", 5},       // in a comment: typed, not closed
      {L"(x)", 2, L")", true, L"(x))", 3},         // in a comment a closer does not step over
      {L"x = ", 4, L"<", false, L"x = <", 5},      // not one of the styles' openers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << testing::PrintToString(std::wstring(c.Typed)) << " at " << c.Col);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetSyntaxStyles(Styles());
    m.SetAutoCloseBraces(true);
    TLineStyle state;
    state.inComment = c.InComment;
    SetRowState(m, 0, state);
    m.SetCursor(c.Col, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(c.WantCol, m.GetCurX());
  }
}

TEST(QvMemoTypingStyles, BracesStayOpenWithoutTheSwitchOrThePairs) {
  struct Case {
    bool Switch;
    const wchar_t* Start;
    const wchar_t* End;
  } cases[] = {{false, L"(", L")"}, {true, L"", L")"}, {true, L"(", L""}};
  for (const auto& c : cases) {
    auto f = NewMemoOnForm(L"f");
    TQvMemo& m = *f.Memo;
    m.SetSyntaxStyles(Styles(c.Start, c.End));
    m.SetAutoCloseBraces(c.Switch);
    m.SetAutoCloseBracesText(true);  // the variant without styles is not asked when styles are set
    m.SetCursor(1, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L"(");
    EXPECT_EQ(L"f(", m.GetMemoText());
  }
}

TEST(QvMemoTypingStyles, BlocksCloseAfterTheirOpener) {
  struct Case {
    const wchar_t* Row;
    const wchar_t* Opener;
    const wchar_t* Closer;
    const wchar_t* Typed;
    bool OnLine, TabAsSpaces;
    const wchar_t* Want;
    int WantX, WantY;
  } cases[] = {
      {L"if (x) ", L"{", L"}", L"{", false, false, L"if (x) {\r\n\t\r\n}", 1, 1},
      {L"\tif ", L"{", L"}", L"{", false, false, L"\tif {\r\n\t\t\r\n\t}", 2, 1},  // the row's indent is kept
      {L"  if ", L"{", L"}", L"{", false, true, L"  if {\r\n    \r\n  }", 4, 1},     // the inner tab as blanks
      {L"if ", L"{", L"}", L"{", true, false, L"if {}", 4, 0},                     // on the opener's row
      {L"x ", L"begin", L"end", L"begin", true, false, L"x beginend", 7, 0},       // a word opener
      {L"x", L"begin", L"end", L"begin", false, false, L"xbegin", 6, 0},           // the tail of a word: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Row)) << " " << c.OnLine);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    auto st = Styles();
    st->SetAutoCloseBlockStart(c.Opener);
    st->SetAutoCloseBlockEnd(c.Closer);
    m.SetSyntaxStyles(st);
    m.SetAutoCloseBlocks(true);
    m.SetAutoBlockOnLine(c.OnLine);
    m.SetTabOptions(c.TabAsSpaces, !c.TabAsSpaces);  // tabs kept as typed, or blanks
    ASSERT_EQ(c.TabAsSpaces, m.GetTabAsSpaces());
    m.SetCursor(static_cast<int>(std::wstring(c.Row).size()), 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(c.WantX, m.GetCurX());
    EXPECT_EQ(c.WantY, m.GetCurY());
  }
}

TEST(QvMemoTypingStyles, BlocksStayOpenBeforeTextAndInStrings) {
  struct Case {
    const wchar_t* Row;
    int Col;
    bool InString;
  } cases[] = {{L"if x", 3, false}, {L"s = ", 4, true}};
  for (const auto& c : cases) {
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    auto st = Styles();
    st->SetAutoCloseBlockStart(L"{");
    st->SetAutoCloseBlockEnd(L"}");
    m.SetSyntaxStyles(st);
    m.SetAutoCloseBlocks(true);
    TLineStyle state;
    state.inString = c.InString;
    SetRowState(m, 0, state);
    m.SetCursor(c.Col, 0, true);
    std::wstring want = c.Row;
    want.insert(static_cast<size_t>(c.Col), L"{");
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L"{");
    EXPECT_EQ(want, m.GetMemoText());
  }
}

// An HTML document whose rows are all inside a tag, typed into at the end of the last row.
TEST(QvMemoTypingStyles, EndTagsFollowAStartTag) {
  struct Case {
    const wchar_t* Text;
    const wchar_t* After;  // text right of the caret
    const wchar_t* Want;
  } cases[] = {
      {L"<div", L"", L"<div></div>"},
      {L"<a href=\"x\"", L"", L"<a href=\"x\"></a>"},
      {L"<p", L"<b>", L"<p></p><b>"},           // before another tag
      {L"<td\r\n  class=\"c\"", L"", L"<td\r\n  class=\"c\"></td>"},  // the tag started a row above
      {L"<br/", L"", L"<br/>"},                // closes itself
      {L"<br /", L"", L"<br />"},
      {L"</p", L"", L"</p>"},                  // an end tag
      {L"<!DOCTYPE html", L"", L"<!DOCTYPE html>"},
      {L"<?xml version=\"1.0\"?", L"", L"<?xml version=\"1.0\"?>"},
      {L"<p", L"x", L"<p>x"},                  // before text
      {L"<", L"", L"<>"},                      // no name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Text)));
    auto f = NewMemoOnForm(std::wstring(c.Text) + c.After);
    TQvMemo& m = *f.Memo;
    auto st = Styles(L"", L"");
    st->SetAutoCompleteTags(true);
    m.SetSyntaxStyles(st);
    m.SetIsHtml(true);
    TLineStyle inTag;
    inTag.inTag = true;
    const int last = m.GetLines()->GetCount() - 1;
    for (int i = 0; i <= last; ++i) SetRowState(m, i, inTag);
    m.SetCursor(m.GetLines()->GetLineLength(last) - static_cast<int>(std::wstring(c.After).size()), last, true);
    const int x = m.GetCurX();
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L">");
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(x + 1, m.GetCurX());  // the caret stays right after the '>'
  }
}

TEST(QvMemoTypingStyles, EndTagsNeedATagAndTheSwitch) {
  struct Case {
    bool Html, InTag, InBlock, TagBlock, AutoTags, EndTagsAtCompletion;
    const wchar_t* Want;
  } cases[] = {
      {true, true, false, false, true, false, L"<b></b>"},
      {true, true, false, false, false, true, L"<b></b>"},   // the editor's own switch
      {true, true, false, false, false, false, L"<b>"},      // neither switch
      {true, false, false, false, true, false, L"<b>"},      // not in a tag
      {false, true, false, false, true, false, L"<b>"},      // a tag state outside HTML
      {false, false, true, true, true, false, L"<b></b>"},   // XML: inside a block "<" .. ">"
      {false, false, true, false, true, false, L"<b>"},      // inside another block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Html << c.InTag << c.InBlock << c.TagBlock << c.AutoTags
                                    << c.EndTagsAtCompletion);
    auto f = NewMemoOnForm(L"<b");
    TQvMemo& m = *f.Memo;
    auto st = Styles(L"", L"");
    st->SetAutoCompleteTags(c.AutoTags);
    auto block = std::make_unique<TBlock>();
    block->Start = c.TagBlock ? L"<" : L"<%";
    block->Stop = c.TagBlock ? L">" : L"%>";
    st->GetBlocks().push_back(std::move(block));
    m.SetSyntaxStyles(st);
    m.SetIsHtml(c.Html);
    m.SetEndTagsAtCompletion(c.EndTagsAtCompletion);
    TLineStyle state;
    state.inTag = c.InTag;
    state.inBlock = c.InBlock;
    SetRowState(m, 0, state);
    m.SetCursor(2, 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L">");
    EXPECT_EQ(c.Want, m.GetMemoText());
  }
}

TEST(QvMemoTypingStyles, StyleSetOfAScriptType) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  auto own = Styles();
  auto html = Styles(), js = Styles(), css = Styles(), hs = Styles();
  m.SetSyntaxStyles(own);
  m.SetHtmlStyle(html);
  m.SetHtmlStyleJS(js);
  m.SetHtmlStyleCSS(css);
  m.SetHtmlStyleHyperscriptField(hs);
  struct Case {
    int Type;
    TQvCustomMemoStyles* Want;
  } cases[] = {
      {scJS, js.get()},           {scCSS, css.get()},       {scHyperscript, hs.get()},
      {scHtml, html.get()},       {scNone, html.get()},     {scJS | 128, js.get()},  // the high bit is ignored
      {scPHP, own.get()},         {scSVG, own.get()},       // not loaded: the editor's own
      {10, own.get()},            {127, own.get()},         // no such language
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(c.Want, m.SyntaxStylesFromScriptType(c.Type));
  }
}

TEST(QvMemoTypingStyles, ScriptTypeAtAPosition) {
  struct Case {
    TScriptType State;
    const wchar_t* Row;
    int X;
    TScriptType Want;
  } cases[] = {
      {scJS, L"var x;", 3, scJS},
      {static_cast<TScriptType>(scJS | 128), L"var x;", 3, scJS},
      {scHtml, L"<p style=\"color: red\">x</p>", 14, scCSS},    // inside the style value
      {scHtml, L"<p STYLE='color: red'>x</p>", 14, scCSS},
      {scHtml, L"<p style=\"color: red\">x</p>", 23, scHtml},   // after the tag
      {scHtml, L"<p title=\"color: red\">x</p>", 14, scHtml},   // another attribute
      {scHtml, L"<p data-style=\"a\">", 16, scHtml},
      {scHtml, L"style=\"a\"", 8, scHtml},                       // not in a tag
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Row)) + " " + std::to_string(c.X));
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetSyntaxStyles(Styles());
    TLineStyle state;
    state.ScriptType = c.State;
    SetRowState(m, 0, state);
    EXPECT_EQ(c.Want, m.ScriptTypeAt(0, c.X));
  }
}

TEST(QvMemoTypingStyles, CtrlSpaceTypesNoSpace) {
  struct Case {
    bool Shortcuts, Active;
    const wchar_t* Want;
  } cases[] = {{true, true, L"ab"}, {true, false, L"a b"}, {false, true, L"a b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Shortcuts << c.Active);
    auto f = NewMemoOnForm(L"ab");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(c.Shortcuts);
    m.GetAutoCompletion().Active = c.Active;
    m.SetCursor(1, 0, true);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), VK_SPACE, ssCtrl, L' ');
    EXPECT_EQ(c.Want, m.GetMemoText());
    kb.Type(m.GetHandle(), L"x");  // the next key types again
    EXPECT_NE(std::wstring::npos, m.GetMemoText().find(L'x'));
  }
}

// Which typed characters start the completion timer (what it shows is decided when it fires).
TEST(QvMemoTypingStyles, CompletionTimerStartsOnItsCharacters) {
  struct Case {
    const char* Name;
    const wchar_t* Row;
    const wchar_t* Typed;
    bool Html, InTag, WordComplete;
    bool Want;
  } cases[] = {
      {"HTML: a tag opens", L"", L"<", true, false, false, true},
      {"HTML: a blank in a tag", L"<p", L" ", true, true, false, true},
      {"HTML: a blank outside tags", L"p", L" ", true, false, false, false},
      {"HTML: a quote after = in a tag", L"<p a=", L"\"", true, true, false, true},
      {"HTML: an end tag's slash", L"<", L"/", true, true, false, true},
      {"plain: a tag is no trigger", L"", L"<", false, false, false, false},
      {"plain: an arrow", L"p-", L">", false, false, false, true},
      {"plain: a lone >", L"p", L">", false, false, false, false},
      {"word completion: a letter", L"ab", L"c", false, false, true, true},
      {"word completion: a symbol of the styles", L"ab", L";", false, false, true, false},
      {"word completion: a blank", L"ab", L" ", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    auto st = Styles(L"", L"");
    st->SetSymbols(L";.,");
    m.SetSyntaxStyles(st);
    m.SetIsHtml(c.Html);
    m.SetWordCompleteActive(c.WordComplete);
    TLineStyle state;
    state.inTag = c.InTag;
    SetRowState(m, 0, state);
    m.SetCursor(static_cast<int>(std::wstring(c.Row).size()), 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    TTimer* timer = TQvMemoTestPeer::AutoCompleteTimer(m);
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(c.Want, timer->GetEnabled());
  }
}

}  // namespace
