// The style set: its defaults, completion entries by kind letter, the companion file beside the
// syntax file, the worker thread's deep copy, the editor's style slots, and the small lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/Exception.h"

namespace {

// Checks the style set of the memo and the small containers around it, from construction through
// copying to release. One group of tests builds sets in memory and follows them through Clone and
// the editor's slots, where ownership decides when a set dies. Another group writes a real ini
// file beside a syntax path, loads menus, key lists, hints and sections from it, and compares the
// flattened result with one expected string. The helpers here turn lists into such strings, so a
// wrong order, a missing entry or an extra one all fail the same comparison.
std::wstring Names(const TStrings& l) {
  std::wstring out;
  for (int i = 0; i < l.GetCount(); ++i) out += (i ? L"," : L"") + l.Get(i);
  return out;
}

// Null and '-' give no entry at all, while an unlisted letter such as 'Z' still gives one, with
// image number -1. Digits map to 10 plus their value, so '9' gives 19. Upper and lower case
// differ: 'l' is image 0 but 'L' is -1.
TEST(QvMemoStyles, CreateBitmapGivesTheImageOfEachKindLetter) {
  struct Case {
    wchar_t ch;
    bool entry;
    int nr;
  };
  const Case cases[] = {
      {0, false, 0},      {L'-', false, 0},   {L'l', true, 0},   {L'c', true, 9},   {L'0', true, 10},
      {L'9', true, 19},   {L'x', true, 20},   {L'w', true, 27},  {L'Z', true, -1},  {L'L', true, -1},
      {L'd', true, -1},   {L't', true, 7},    {L'u', true, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    std::unique_ptr<TQvBitmap> b = TQvCustomMemoStyles::CreateBitmap(c.ch);
    ASSERT_EQ(b != nullptr, c.entry);
    // An expected null has no fields to compare. A mismatch has already left the test at the
    // ASSERT, so b is never dereferenced while null.
    if (!b) continue;
    EXPECT_EQ(b->nr, c.nr);
    EXPECT_EQ(b->ch, c.ch);
    EXPECT_TRUE(b->sValue.empty());
  }
}

TEST(QvMemoStyles, ConstructorsSetTheirDefaultsAndTheCompanionFile) {
  TQvCustomMemoStyles plain;
  EXPECT_EQ(plain.GetSynIni(), nullptr);
  EXPECT_EQ(plain.GetNumericChars(), L"0123456789");
  EXPECT_EQ(plain.GetHint1Color(), 0u);
  EXPECT_EQ(plain.GetNumberStyle().GetTextColor(), clFuchsia);
  EXPECT_EQ(plain.GetNumberStyle().GetStyle(), TFontStyles(TFontStyle::fsBold));
  EXPECT_EQ(plain.GetFoldMarkStyle().GetBkColor(), clRed);
  EXPECT_EQ(plain.GetHintParameter().GetHintCharDelimiter(), L';');
  EXPECT_EQ(plain.GetHintParameter().GetHintCharWriteDelimiter(), L',');

  // The companion's path is the syntax path with its extension replaced: php.syx leads to php.ini
  // in the same folder. The default constructor has no path, hence the null reader above.
  TQvCustomMemoStyles fromFile(nullptr, L"C:\\x\\php.syx");
  ASSERT_NE(fromFile.GetSynIni(), nullptr);
  EXPECT_EQ(fromFile.GetSynIni()->GetFileName(), L"C:\\x\\php.ini");
  EXPECT_EQ(fromFile.GetSyntaxPathName(), L"C:\\x\\php.syx");
  EXPECT_EQ(fromFile.GetHint3ColorBk(), clNone);
  EXPECT_EQ(fromFile.GetLineHighlightBorderColor(), clNone);
  EXPECT_EQ(fromFile.GetScriptType(), scNone);
}

// The worker's set must share nothing with the GUI set: neither a list the loader frees nor a
// field either thread writes.
TEST(QvMemoStyles, CloneSharesNoListOrGroupWithTheOriginal) {
  TQvCustomMemoStyles s(nullptr, L"C:\\x\\c.syx");
  s.SetSymbols(L"+-");
  s.SetScriptType(scCSS);
  s.GetStringStyle().SetTextColor(clGreen);
  auto kw = std::make_unique<TKeyWord>();
  kw->Name = L"Types";
  kw->KeyWords.Add(L"int");
  s.GetKeyWords().push_back(std::move(kw));
  auto block = std::make_unique<TBlock>();
  block->Name = L"Doc";
  s.GetBlocks().push_back(std::move(block));
  s.GetNodes().push_back(std::make_unique<TNodes>());
  s.GetNodeIdList().Add(L"begin");
  s.GetRgn_Start().Add(L"#region");

  std::unique_ptr<TQvCustomMemoStyles> c = s.Clone();
  EXPECT_EQ(c->GetSymbols(), L"+-");
  EXPECT_EQ(c->GetScriptType(), scCSS);
  EXPECT_EQ(c->GetStringStyle().GetTextColor(), clGreen);
  ASSERT_EQ(c->GetKeyWords().size(), 1u);
  // Pointers are compared here because a shared group would pass every check on its contents.
  EXPECT_NE(c->GetKeyWords()[0].get(), s.GetKeyWords()[0].get());
  EXPECT_EQ(c->GetKeyWords()[0]->KeyWords.IndexOf(L"int"), 0);
  EXPECT_NE(c->GetBlocks()[0].get(), s.GetBlocks()[0].get());
  EXPECT_NE(c->GetSynIni(), s.GetSynIni());

  // Writing to the clone shows what pointer checks cannot: the original keyword list must still
  // hold only "int", and its node ids only "begin".
  c->SetScriptType(scJS);
  c->GetKeyWords()[0]->KeyWords.Add(L"long");
  c->GetNodeIdList().Add(L"end");
  EXPECT_EQ(s.GetScriptType(), scCSS);
  EXPECT_EQ(s.GetKeyWords()[0]->KeyWords.GetCount(), 1);
  EXPECT_EQ(s.GetNodeIdList().GetCount(), 1);
  EXPECT_EQ(c->GetRgn_Start().Get(0), L"#region");
}

TEST(QvMemoStyles, EditorSlotsKeepSharedSetsAliveAndIgnoreValuesWhileClosing) {
  std::unique_ptr<TQvMemo> m = memotest::NewMemo();
  auto html = std::make_shared<TQvCustomMemoStyles>();
  html->SetSyntaxName(L"HTML");
  TQvCustomMemoStyles* raw = html.get();
  m->SetSyntaxStyles(html);
  m->SetHtmlStyle(html);
  m->SetSyntaxStylesThread(html->Clone());
  // Drops the test's own reference, so from here on only the editor's slots keep the set alive.
  // The raw pointer serves to identify it.
  html.reset();
  EXPECT_TRUE(m->GetStylesLoaded());
  EXPECT_EQ(m->GetSyntaxName(), L"HTML");
  EXPECT_NE(m->GetSyntaxStylesThread(), raw);

  // A plain load replaces the editor's set; the HTML slot still holds a live set.
  m->SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
  ASSERT_EQ(m->GetHtmlStyle(), raw);
  EXPECT_EQ(m->GetHtmlStyle()->GetSyntaxName(), L"HTML");

  // Taking the set moves it out of the slot, which is why the slot reads null and the editor no
  // longer counts as loaded.
  std::shared_ptr<TQvCustomMemoStyles> taken = m->TakeSyntaxStyles();
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(m->GetSyntaxStyles(), nullptr);
  EXPECT_FALSE(m->GetStylesLoaded());

  // Puts the editor into its closing state; the setters below must then leave their slots as they
  // are.
  m->StopTimersAndThreads(false);
  m->SetSyntaxStyles(taken);
  m->SetHtmlStyleCSS(taken);
  m->SetSyntaxStylesThread(taken);
  m->SetASPLanguage(L"vbscript.syx");
  EXPECT_EQ(m->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(m->GetHtmlStyleCSS(), nullptr);
  // Compared with the new set and not with null, because this slot was filled with a clone
  // earlier.
  EXPECT_NE(m->GetSyntaxStylesThread(), taken.get());
  EXPECT_TRUE(m->GetASPLanguage().empty());
}

TEST(QvMemoStyles, FreeSyntaxStylesReleasesEverySlotOnce) {
  std::unique_ptr<TQvMemo> m = memotest::NewMemo();
  auto code = std::make_shared<TQvCustomMemoStyles>();
  m->SetHtmlStyleASP(code);
  m->SetHtmlStyleJS(code);
  auto hs = std::make_shared<TQvCustomMemoStyles>();
  std::weak_ptr<TQvCustomMemoStyles> hsWatch = hs;
  m->SetHtmlStyleHyperscriptField(std::move(hs));
  m->SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
  m->SetSyntaxStylesThread(std::make_shared<TQvCustomMemoStyles>());
  std::weak_ptr<TQvCustomMemoStyles> watch = code;
  // The weak pointer does not own the set, but this local one does. Without the reset the set
  // would outlive FreeSyntaxStyles and the expiry check would fail.
  code.reset();
  m->FreeSyntaxStyles();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(m->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(m->GetSyntaxStylesThread(), nullptr);
  EXPECT_EQ(m->GetHtmlStyleJS(), nullptr);
  // The hyperscript set goes too: a later page without one must not read its values with it.
  EXPECT_EQ(m->GetHtmlStyleHyperscript(), nullptr);
  EXPECT_TRUE(hsWatch.expired());
}

// The vector's size is room, not content: after nine additions it is 20 while LinePosCount is 9.
// Readers must stop at LinePosCount.
TEST(QvSyntaxSmallLists, SyncRowGrowsTenAtATimeThreeBeforeFull) {
  TSyncRow row;
  EXPECT_EQ(row.LinePositions.size(), 10u);
  for (int i = 1; i <= 8; ++i) row.AddLinePos(i * 3);
  EXPECT_EQ(row.LinePositions.size(), 10u);
  row.AddLinePos(99);
  EXPECT_EQ(row.LinePositions.size(), 20u);
  EXPECT_EQ(row.LinePosCount, 9);
  EXPECT_EQ(row.LinePositions[0], 3);
  EXPECT_EQ(row.LinePositions[8], 99);
}

// The list runs 5,7 then 5,6,7 then 5,6,7,8 then 4,6,7,8 and ends as 4,6,8. Inserting at an index
// equal to the count appends, so the refused insert uses 5 on a list of three.
TEST(QvSyntaxSmallLists, IntListKeepsOrderAndRefusesBadIndexes) {
  TIntList l;
  l.Add(5);
  l.Add(7);
  l.Insert(1, 6);
  l.Insert(3, 8);
  l.SetInteger(0, 4);
  l.Delete(2);
  ASSERT_EQ(l.GetCount(), 3);
  EXPECT_EQ(l.GetInteger(0), 4);
  EXPECT_EQ(l.GetInteger(1), 6);
  EXPECT_EQ(l.GetInteger(2), 8);
  EXPECT_THROW(l.GetInteger(3), EListError);
  EXPECT_THROW(l.Insert(5, 1), EListError);
  EXPECT_THROW(l.Delete(-1), EListError);
}

// ---- The companion file ----

// A style set for t.syx in a fresh folder whose t.ini holds Ini (written as UTF-16 with its mark).
struct TCompanion {
  explicit TCompanion(const std::wstring& Ini, const std::wstring& SyntaxName = L"t") {
    // The ini is written before the style set is created, so the set finds it whenever it reads.
    testsupport::WriteBytes(Dir.File(L"t.ini"), "\xFF\xFE" + testsupport::Utf16LE(Ini));
    Styles = std::make_unique<TQvCustomMemoStyles>(nullptr, Dir.File(L"t.syx"));
    Styles->SetSyntaxName(SyntaxName);
  }
  // Declared before Styles because members are destroyed in reverse order: the style set goes
  // first, then the folder holding its file.
  testsupport::TempDir Dir;
  std::unique_ptr<TQvCustomMemoStyles> Styles;
};

// "label=value/details:kind" per entry; the kind "-" for an entry without object.
std::wstring Entries(const TStringList& l) {
  std::wstring out;
  for (int i = 0; i < l.GetCount(); ++i) {
    const auto* b = dynamic_cast<const TQvBitmap*>(l.GetObject(i));
    out += (i ? L" " : L"") + l.Get(i) + L"=" +
           (b ? b->sValue + L"/" + b->sDetails + L":" + std::wstring(1, b->ch) : std::wstring(L"-"));
  }
  return out;
}

TEST(QvMemoStylesCompanion, UserMenuLinesSplitIntoLabelValueAndKind) {
  // In each line the label ends at the bar and the kind follows the plus sign. Without a bar the
  // text is the label, with kind '0', as for "bold". Blanks after the plus are skipped and the
  // first letter counts, so "+ abc " gives 'a'.
  TCompanion c(L"[UserMenu]\r\nimg=img|<img src=\"?\">+x\r\nb=bold\r\n\u00BBcolor=\u00BBcolor|#+k\r\n"
               L"&amp;=&amp;|&amp;+e\r\nk=kind|v+ abc \r\nm=minus|v+-\r\nn=plus|a+b\r\n");
  TStringList items(true);
  c.Styles->LoadUserMenu(items, false, false, false);
  EXPECT_EQ(Entries(items),
            L"img=<img src=\"?\">/:x bold=/:0 \u00BBcolor=#/Open a color dialog to select a color value.:k "
            L"&amp;=&amp;/Entity names or entity numbers can be used to display reserved HTML characters.\\n\\n"
            L"Ampersand & = &amp;:e kind=v/:a minus=- plus=a/:b");
  c.Styles->LoadUserMenu(items, true, false, false);
  EXPECT_EQ(Entries(items), L"img=img src=\"?\">/:x bold=/:0 kind=/:a minus=- plus=/:b");
}

TEST(QvMemoStylesCompanion, KeyListsIncludeOtherListsAndFallBackToWildcardKeys) {
  // Items are separated by "##", and "@more" is replaced in place by that list's items. Unlike the
  // user menu, "+ abc " gives kind 'c' here, and text without a bar becomes the value with an
  // empty label. The bare "self" in @loop has no @, so it comes out as such an entry. The
  // TagComplete list comes back sorted by character code, which puts 'B' before 'a'; AutoComplete
  // keeps the file's order.
  TCompanion c(L"[AutoComplete]\r\nk=a|alpha+v##@more##b|beta+f\r\n@more=m|mu+ abc \r\n"
               L"*.floor()=f|floor+m\r\nself=x|1+v##@self##@loop\r\n@loop=y|2+v##self\r\n"
               L"noBar=justvalue+p##+\r\n"
               L"[TagComplete]\r\ndiv*=z|zz+t##B|bb+t##a|aa+t\r\n");
  struct Case {
    const wchar_t* Section;
    const wchar_t* Key;
    const wchar_t* Expected;
  } cases[] = {
      {L"AutoComplete", L"k", L"a=alpha/:v m=mu/:c b=beta/:f"},
      {L"AutoComplete", L"Math.floor(x)", L"f=floor/:m"},
      {L"AutoComplete", L"", L""},
      {L"AutoComplete", L"missing", L""},
      // A list including itself, directly or round a loop, is read once.
      {L"AutoComplete", L"self", L"x=1/:v y=2/:v =self/:0"},
      {L"AutoComplete", L"noBar", L"=justvalue/:p =/:0"},
      {L"TagComplete", L"div", L"B=bb/:t a=aa/:t z=zz/:t"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Key);
    TStringList items(true);
    c.Styles->LoadKeyList(k.Section, k.Key, items);
    EXPECT_EQ(Entries(items), k.Expected);
  }
}

// The same line is read differently by syntax name. For css the label is also the value and the
// text after the bar becomes the details; for php that text is the value and the details stay
// empty.
TEST(QvMemoStylesCompanion, CssKeyListsPutTheValueIntoTheDetails) {
  TCompanion c(L"[AutoComplete]\r\n@position=absolute|positioned box+9\r\n", L"css");
  TStringList items(true);
  c.Styles->LoadKeyList(L"AutoComplete", L"@position", items);
  EXPECT_EQ(Entries(items), L"absolute=absolute/positioned box:9");
  TCompanion other(L"[AutoComplete]\r\n@position=absolute|positioned box+9\r\n", L"php");
  items.Clear();
  other.Styles->LoadKeyList(L"AutoComplete", L"@position", items);
  EXPECT_EQ(Entries(items), L"absolute=positioned box/:9");
}

TEST(QvMemoStylesCompanion, HintsSectionsAndNoCompanionFile) {
  TCompanion c(L"[Hints]\r\nfoo=foo(a; b)\r\nbar=bar()\r\n[Words]\r\none=1\r\ntwo=2\r\n");
  c.Styles->LoadHintList();
  // Hints keep the whole "key=value" line, whereas LoadSection returns bare keys and discards what
  // the list held, here "old".
  EXPECT_EQ(Names(c.Styles->GetHintParameter().GetParameters()), L"foo=foo(a; b),bar=bar()");
  TStringList keys;
  keys.Add(L"old");
  c.Styles->LoadSection(L"Words", keys);
  EXPECT_EQ(Names(keys), L"one,two");

  // Without a companion file each load returns without touching the caller's list, so "kept"
  // survives.
  TQvCustomMemoStyles none;
  TStringList items(true);
  items.Add(L"kept");
  none.LoadUserMenu(items, false, false, false);
  none.LoadKeyList(L"AutoComplete", L"k", items);
  none.LoadSection(L"Words", items);
  none.LoadHintList();
  EXPECT_EQ(Names(items), L"kept");
}

// A pattern from a syntax file that backtracks exponentially must give up within the limit.
TEST(QvMemoStylesCompanion, KeywordPatternsRunWithAMatchLimit) {
  std::unique_ptr<TPerlRegEx> re = NewKeywordRegEx(L"(a+)+$", TPerlRegExOptions());
  // The final 'b' rules out a match, and 21 letters can be split among the nested repeats in over
  // a million ways. Reaching the limit must throw, so that it cannot be mistaken for a plain "no
  // match".
  re->SetSubject(std::wstring(21, L'a') + L"b");
  EXPECT_THROW(re->Match(), ERegularExpressionError);
  // The same object must work again after the failure, once it has a new subject.
  re->SetSubject(L"xx aaa");
  EXPECT_TRUE(re->Match());
}

}  // namespace
