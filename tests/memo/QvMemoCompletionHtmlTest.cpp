// Completion in HTML pages and style sheets on a hidden editor loaded with the shipped html.syx
// and css.syx (with their data files): which entries the collectors list for the context at the
// caret, where a pick begins, when nothing is collected, and the CSS context scanner. A "|" in a
// case's text marks the caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/syntax/QvMemoStyles.h"

using memotest::NewMemo;

namespace {

std::string Narrow(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

// An editor holding Text without its "|", the caret at the "|", the shipped syntax Syx loaded
// and every row tokenized.
std::unique_ptr<TQvMemo> Editor(const std::wstring& Text, const std::wstring& Syx) {
  const size_t bar = Text.find(L'|');
  std::wstring text = Text;
  text.erase(bar, 1);
  auto m = NewMemo(text);
  spans::LoadShipped(*m, Syx);
  spans::Settle(*m);
  int row = 0, col = 0;
  for (size_t i = 0; i < bar; ++i) {
    if (text[i] == L'\n') {
      ++row;
      col = 0;
    } else if (text[i] != L'\r') {
      ++col;
    }
  }
  m->SetCursor(col, row, false);
  return m;
}

enum TRequest { Automatic, Explicit, Word };

// The flags a caller sets before collecting: the typing timer anchors an automatic list at the
// caret; the explicit and word requests start without an anchor.
void Request(TQvMemo& m, TRequest Kind) {
  m.SetSpaceComplete(Kind == Explicit);
  m.SetWordComplete(Kind == Word);
  m.GetAutoCompletion().WordComplete = Kind == Word;
  m.SetAutoCompleteDot(Kind == Automatic);
  m.SetDotPoint(POINT{m.GetCurX(), m.GetCurY()});
}

bool Has(TQvMemo& m, const std::wstring& Entry) { return m.GetAutoCompleteList().IndexOf(Entry) >= 0; }

// What a pick of Entry inserts: its value when it carries one, else its text.
std::wstring ValueOf(TQvMemo& m, const std::wstring& Entry) {
  TStringList& list = m.GetAutoCompleteList();
  const int i = list.IndexOf(Entry);
  if (i < 0) return L"(missing)";
  const auto* bitmap = dynamic_cast<const TQvBitmap*>(list.GetObject(i));
  return bitmap && !bitmap->sValue.empty() ? bitmap->sValue : Entry;
}

struct TListCase {
  const wchar_t* Text;
  TRequest Kind;
  bool EndTags;
  std::vector<std::wstring> Present, Absent;
  int DotX;  // expected FDotPoint column (its row is the caret's); -1: not checked
};

bool Collect(TQvMemo& m, bool bCss) { return bCss ? m.CollectCSSCompletion(false) : m.CollectHTMLCompletion(false); }

void CheckCases(const std::wstring& Syx, const std::vector<TListCase>& Cases, bool bCss) {
  for (const TListCase& c : Cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, Syx);
    m->SetEndTagsAtCompletion(c.EndTags);
    Request(*m, c.Kind);
    EXPECT_TRUE(Collect(*m, bCss));
    for (const std::wstring& e : c.Present) EXPECT_TRUE(Has(*m, e)) << Narrow(e);
    for (const std::wstring& e : c.Absent) EXPECT_FALSE(Has(*m, e)) << Narrow(e);
    if (c.DotX >= 0) {
      EXPECT_EQ(c.DotX, m->GetDotPoint().x);
    }
    EXPECT_EQ(m->GetCurY(), m->GetDotPoint().y);
  }
}

}  // namespace

TEST(QvMemoCompletionHtml, TagsAttributesAndValuesFollowTheCaret) {
  CheckCases(L"html.syx",
             {
                 // The a tag's own attributes and the global ones; the pick replaces "hr".
                 {L"<a hr|", Automatic, false, {L"href", L"target", L"class", L"onclick"}, {L"div", L"_blank"}, 3},
                 {L"<A HR|", Automatic, false, {L"href"}, {}, 3},  // tag names without case
                 {L"<p>x</p><a id=\"k\" ta|", Automatic, false, {L"target"}, {L"div"}, 18},
                 // A tag running over rows is known from the row states.
                 {L"<div\r\n  cla|", Automatic, false, {L"class"}, {L"href"}, 2},
                 // Right after the opening quote: the values of that attribute, at the caret.
                 {L"<a target=\"|", Automatic, false, {L"_blank", L"_top"}, {L"href"}, 11},
                 {L"<p dir=\"|\">", Explicit, false, {L"rtl", L"auto"}, {L"class"}, 8},
                 // After a closing quote the next attribute follows.
                 {L"<a target=\"_blank\"|", Automatic, false, {L"href"}, {L"_blank"}, 18},
                 // Closing tags after "</"; void elements have none.
                 {L"<div></|", Automatic, false, {L"div", L"a"}, {L"br", L"img"}, 7},
                 // A tag name being typed: tag names, or with end tags when nothing follows
                 // (whether the pick takes the "<" too is the anchor walk's matter).
                 {L"<di|", Automatic, false, {L"div", L"dialog"}, {L"href"}, -1},
                 {L"<di|", Automatic, true, {L"div"}, {L"href"}, -1},
                 {L"<|", Automatic, true, {L"div", L"br"}, {}, -1},
                 // Ctrl+Space in text: every tag (with its end tag), inserted at the caret.
                 {L"<p>text |", Explicit, false, {L"div", L"span"}, {L"href"}, 8},
                 // An entity being typed is replaced from its "&".
                 {L"a &am|", Explicit, false, {L"div"}, {}, 2},
             },
             false);
}

TEST(QvMemoCompletionHtml, TagEntriesCarryTheirEndTagsOnlyWhereTheyFit) {
  const struct {
    const wchar_t* Text;
    bool EndTags;
    const wchar_t* Entry;
    const wchar_t* Value;
  } cases[] = {
      {L"<di|", true, L"div", L"<div>?</div>"},
      {L"<di| x", true, L"div", L"<div>?</div>"},
      {L"<di|<p>", true, L"div", L"<div>?</div>"},
      {L"<b|", true, L"br", L"<br? />"},          // a void element has no end tag
      {L"<di|", false, L"div", L"div"},            // the setting off: the name only
      {L"<di|v", true, L"div", L"div"},            // a name goes on right of the caret
      {L"</di|", true, L"div", L"div>"},           // a closing tag being typed
      {L"<div></|", true, L"div", L"div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, L"html.syx");
    m->SetEndTagsAtCompletion(c.EndTags);
    Request(*m, Automatic);
    ASSERT_TRUE(m->CollectHTMLCompletion(false));
    EXPECT_EQ(c.Value, ValueOf(*m, c.Entry));
  }
}

TEST(QvMemoCompletionHtml, TheHostIsAskedWithTheAttributeAndItsEntriesJoin) {
  struct TAsked {
    std::wstring Key;
    bool UserMenu;
  };
  const struct {
    const wchar_t* Text;
    TRequest Kind;
    std::vector<TAsked> Asked;
    int DotX;
    bool Anchored;
  } cases[] = {
      // href has no fixed values: the host's entries are the list, inserted at the caret (an
      // explicit request in a tag is anchored too).
      {L"<a href=\"|", Automatic, {{L"href", false}}, 9, true},
      {L"<a href=\"|", Explicit, {{L"href", false}}, 9, true},
      // A bracket group's contents are left out of the key; one without partner stays.
      {L"<a x[1]=\"|", Automatic, {{L"x[]", false}}, 9, true},
      {L"<a x[1=\"|", Automatic, {{L"x[1", false}}, 8, true},
      // Ctrl+Space in text: the host adds its whole menu; the list filters what is typed.
      {L"text |", Explicit, {{L"", true}}, 5, false},
      // In attribute names the host is not asked.
      {L"<a hr|", Automatic, {}, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, L"html.syx");
    std::vector<TAsked> asked;
    m->SetOnGetAutoCompletionList([&](TObject*, const std::wstring& Key, TStringList& List, bool bUserMenu) {
      asked.push_back({Key, bUserMenu});
      List.Add(L"host-entry");
    });
    Request(*m, c.Kind);
    ASSERT_TRUE(m->CollectHTMLCompletion(false));
    ASSERT_EQ(c.Asked.size(), asked.size());
    for (size_t i = 0; i < asked.size(); ++i) {
      EXPECT_EQ(c.Asked[i].Key, asked[i].Key);
      EXPECT_EQ(c.Asked[i].UserMenu, asked[i].UserMenu);
    }
    EXPECT_EQ(!c.Asked.empty(), Has(*m, L"host-entry"));
    EXPECT_EQ(c.DotX, m->GetDotPoint().x);
    EXPECT_EQ(c.Anchored, m->GetAutoCompleteDot());
  }
}

TEST(QvMemoCompletionHtml, WordRequestsListTheDocumentsWords) {
  auto m = Editor(L"alphabet alpine\r\n<p>al|", L"html.syx");
  Request(*m, Word);
  ASSERT_TRUE(m->CollectHTMLCompletion(false));
  EXPECT_TRUE(Has(*m, L"alphabet"));
  EXPECT_TRUE(Has(*m, L"alpine"));
  EXPECT_FALSE(Has(*m, L"div"));  // words only, no tags
  EXPECT_EQ(3, m->GetDotPoint().x);
}

TEST(QvMemoCompletionHtml, NothingIsCollectedWhereNoListBelongs) {
  enum TSetting { ActiveOff, Vetoed, NoEmmet, Plain };
  const struct {
    const wchar_t* Text;
    const wchar_t* Syx;
    TSetting Setting;
    const wchar_t* Asked;  // the token the host's veto saw
    bool Ends;             // the request ends without a list and without an anchor
  } cases[] = {
      // Completion switched off: an automatic request collects nothing.
      {L"<a hr|", L"html.syx", ActiveOff, L"", false},
      {L"<a target=\"|", L"html.syx", ActiveOff, L"", false},
      {L"</|", L"html.syx", ActiveOff, L"", false},
      {L"<di|", L"html.syx", ActiveOff, L"", false},
      {L"p { color: re| }", L"css.syx", ActiveOff, L"", false},
      // The host vetoes an automatic list, asked with the tag name or the property.
      {L"<a hr|", L"html.syx", Vetoed, L"a", true},
      {L"p { color: re| }", L"css.syx", Vetoed, L"color:", true},
      // Nothing typed in text (and no Emmet entries wanted), or in a rule.
      {L"<p>x</p> |", L"html.syx", NoEmmet, L"", true},
      {L"p { | }", L"css.syx", Plain, L"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, c.Syx);
    m->GetAutoCompletion().Active = c.Setting != ActiveOff;
    m->SetAutoCompleteIncludeEmmet(c.Setting != NoEmmet);
    std::wstring asked;
    if (c.Setting == Vetoed) {
      m->SetOnBeforeAutoCompletion([&](TObject*, const std::wstring& Token, bool& Show) {
        asked = Token;
        Show = false;
      });
    }
    Request(*m, Automatic);
    const bool shown = Collect(*m, std::wstring(c.Syx) == L"css.syx");
    EXPECT_EQ(0, m->GetAutoCompleteList().GetCount());
    EXPECT_EQ(c.Asked, asked);
    if (c.Ends) {
      EXPECT_FALSE(shown);
      EXPECT_FALSE(m->GetAutoCompleteDot());
    }
  }
  // Explicit requests are not put to the host.
  auto m = Editor(L"<a hr|", L"html.syx");
  bool asked = false;
  m->SetOnBeforeAutoCompletion([&](TObject*, const std::wstring&, bool& Show) {
    asked = true;
    Show = false;
  });
  Request(*m, Explicit);
  EXPECT_TRUE(m->CollectHTMLCompletion(false));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(Has(*m, L"href"));
}

TEST(QvMemoCompletionHtml, TheCaretsPlaceInATag) {
  const struct {
    const wchar_t* Text;
    bool InTag, AfterOpen;
  } cases[] = {
      {L"<di|", true, true},
      {L"<|", true, true},
      {L"</di|", true, true},
      {L"<a hr|", true, false},
      {L"<div\r\n  cla|", true, false},  // by the row state only
      {L"<p>te|", false, false},
      {L"<p>|", false, false},  // right after a tag's end
      {L"a < b|", false, false},
      {L"|", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, L"html.syx");
    EXPECT_EQ(c.InTag, m->IsInTagAtCaret());
    EXPECT_EQ(c.AfterOpen, m->IsAfterTagOpen());
  }
}

TEST(QvMemoCompletionCss, PropertiesAndTheirValues) {
  CheckCases(L"css.syx",
             {
                 // The values of the property being written, replaced from the value's start.
                 {L"p { color: re| }", Automatic, false, {L"red", L"rebeccapurple", L"inherit"}, {L"color"}, 11},
                 {L"p {\r\n  display: |", Automatic, false, {L"flex", L"none"}, {L"red"}, 11},
                 // A property name being typed: the property names.
                 {L"p { col| }", Automatic, false, {L"color", L"column-count"}, {L"red"}, 4},
                 {L"col|", Automatic, false, {L"color"}, {}, 0},
                 // Ctrl+Space at an empty place: every property, anchored at the caret.
                 {L"p { | }", Explicit, false, {L"color", L"margin", L"display"}, {L"red"}, 4},
                 {L"p { color: red; | }", Explicit, false, {L"color"}, {L"red"}, 16},
                 // Ctrl+Space after a property: its values.
                 {L"p { color: | }", Explicit, false, {L"red"}, {L"margin"}, 11},
                 // An unknown property has no values: the property names instead.
                 {L"p { colr: | }", Explicit, false, {L"color"}, {}, 10},
             },
             true);
  // The explicit request at an empty place is anchored and served.
  auto m = Editor(L"p { | }", L"css.syx");
  Request(*m, Explicit);
  ASSERT_TRUE(m->CollectCSSCompletion(false));
  EXPECT_TRUE(m->GetAutoCompleteDot());
  EXPECT_FALSE(m->GetSpaceComplete());
  EXPECT_EQ(L"", m->GetUserMenuListString());
  // Explicit with a partly typed name: filtered by it from its start.
  auto partial = Editor(L"p { marg| }", L"css.syx");
  Request(*partial, Explicit);
  ASSERT_TRUE(partial->CollectCSSCompletion(false));
  EXPECT_EQ(L"marg", partial->GetUserMenuListString());
  EXPECT_EQ(4, partial->GetDotPoint().x);
  // A word request: the document's words and the property names, from the word's start.
  auto words = Editor(L"/* colorful */\r\np { colo|", L"css.syx");
  Request(*words, Word);
  ASSERT_TRUE(words->CollectCSSCompletion(false));
  EXPECT_TRUE(Has(*words, L"colorful"));
  EXPECT_TRUE(Has(*words, L"color"));
  EXPECT_EQ(L"colo", words->GetUserMenuListString());
  EXPECT_EQ(4, words->GetDotPoint().x);
}

TEST(QvMemoCompletionCss, StyleAttributesOfAPageOfferTheSameLists) {
  CheckCases(L"html.syx",
             {
                 {L"<p style=\"col|", Automatic, false, {L"color", L"column-count"}, {L"red", L"href"}, 10},
                 {L"<a href=\"http://x\" style=\"col|", Automatic, false, {L"color"}, {L"red"}, 26},
                 {L"<p style=\"margin: 0; color: re|\">", Automatic, false, {L"red"}, {L"color"}, 28},
                 {L"<style>\r\np { col|", Automatic, false, {L"color"}, {}, 4},
             },
             true);
}

TEST(QvMemoCompletionCss, PropertyAndValueAtTheCaret) {
  const struct {
    const wchar_t* Text;
    const wchar_t* Syx;
    const wchar_t* Property;
    const wchar_t* Value;
  } cases[] = {
      {L"p { color: re|", L"css.syx", L"color:", L"re"},
      {L"p { color:|", L"css.syx", L"color:", L""},
      {L"  margin: 0 au|", L"css.syx", L"margin:", L"au"},
      {L"font-family: a,b|", L"css.syx", L"font-family:", L"b"},
      {L"-webkit-box-shadow: no|", L"css.syx", L"-webkit-box-shadow:", L"no"},
      {L"p { col|", L"css.syx", L"", L"col"},
      {L"a { x: 1; bo|", L"css.syx", L"", L"bo"},
      {L"  : re|", L"css.syx", L"", L"re"},  // a colon without a name before it
      {L"|", L"css.syx", L"", L""},
      {L"<p style=\"col|", L"html.syx", L"", L"col"},
      {L"<p STYLE=\"col|", L"html.syx", L"", L"col"},
      {L"<a href=\"http://x\" style=\"col|", L"html.syx", L"", L"col"},
      {L"<p style=\"color: re|", L"html.syx", L"color:", L"re"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    auto m = Editor(c.Text, c.Syx);
    std::wstring property = L"stale", value = L"stale";
    m->CSSPropertyAtCursor(property, value);
    EXPECT_EQ(c.Property, property);
    EXPECT_EQ(c.Value, value);
  }
}

// A caret past its row's end (virtual space) reads nothing, and no request changes the text.
TEST(QvMemoCompletionHtml, ACaretBeyondTheRowEndsTextIsLeftAlone) {
  const struct {
    const wchar_t* Text;
    const wchar_t* Syx;
  } cases[] = {
      {L"<a hr", L"html.syx"},
      {L"<a target=\"", L"html.syx"},
      {L"p { color: re", L"css.syx"},
      {L"", L"css.syx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Text));
    {
      auto m = Editor(std::wstring(c.Text) + L"|", c.Syx);
      m->SetCursor(40, 0, false);
      std::wstring property = L"stale", value = L"stale";
      m->CSSPropertyAtCursor(property, value);
      EXPECT_EQ(L"", property);
      EXPECT_EQ(L"", value);
      for (TRequest kind : {Automatic, Explicit, Word}) {
        for (bool bCss : {false, true}) {
          Request(*m, kind);
          Collect(*m, bCss);
        }
      }
      EXPECT_EQ(c.Text, m->GetLines()->GetTextStr());
    }
  }
}
