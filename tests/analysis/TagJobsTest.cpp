// The element trees of HTML, XML and JSON documents: entries and their depth, the row of each
// entry, the hand-over to the host, no scan without a host, dropped results for changed rows,
// and hostile documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobsTestSupport.h"
#include "analysis/TagJobs.h"

using analysis::ApplyTags;
using analysis::CheckTags;
using analysis::TagJobWanted;
using analysis::TTagDocKind;
using analysis::TTagResult;
using jobstest::Narrow;
using jobstest::TJobEditor;

namespace {

// The entries with each TAB shown as ">".
std::vector<std::string> Entries(const TTagResult& r) {
  std::vector<std::string> out;
  for (const std::wstring& e : r.Entries) out.push_back(Narrow(e));
  return out;
}

// Runs one scan to its end on the test's thread. The editor lives only for this call, so the
// entries leave it as copied narrow strings.
std::vector<std::string> Scan(const std::wstring& Text, TTagDocKind Kind) {
  TJobEditor e(Text);
  const TTagResult r = CheckTags(*e.Link, Kind, nullptr);
  EXPECT_TRUE(r.Complete);
  return Entries(r);
}

using V = std::vector<std::string>;

}  // namespace

// As the fold pass: a scan whose editor closes under it ends there.
TEST(TagJobs, AScanWhoseEditorClosesUnderItEndsThere) {
  TJobEditor e(L"<html>\r\n<body>\r\n<p>one</p>\r\n<p>two</p>\r\n</body>\r\n</html>");
  int rows = 0;
  // The callback answers false each time, so the incomplete result has to come from the link
  // closed on the second call and not from the callback's answer.
  const TTagResult r = CheckTags(*e.Link, TTagDocKind::Html, [&] {
    if (++rows == 2) e.Link->Close();
    return false;
  });
  EXPECT_FALSE(r.Complete);
}

// Each ">" in a wanted entry is one level of depth. In the void-tag case p opens level 1, br, img
// and wbr stay there without opening a level 2, and the closing p brings span back to level 0. A
// script or style element gives no entry itself, nor does anything inside it, and closers with
// nothing open leave the depth at 0. An unclosed quote ends with its row, so the b on the next row
// is still found, one level down.
TEST(TagJobs, HtmlEntriesAndDepths) {
  const struct {
    const char* Name;
    const wchar_t* Text;
    V Want;
  } cases[] = {
      {"quoted class", L"<body>\r\n<div class=\"main\">\r\n<p>x</p>\r\n</div>\r\n</body>",
       {"body", ">div class=\"main\"", ">>p"}},
      {"void tags open no level", L"<p>a<br>b<img src=\"x.png\">c<wbr>d</p>\r\n<span>",
       {"p", ">br", ">img src=\"x.png\"", ">wbr", "span"}},
      {"self-closed p", L"<p/>\r\n<b>", {"p", "b"}},
      {"closing br closes a level", L"<div>\r\n</br>\r\n<i>", {"div", "i"}},
      {"script content", L"<script>if (a < b && c <d) x();</script>\r\n<b>", {"b"}},
      {"script over rows", L"<script>\r\nif (a <b) {}\r\n</script><i>", {"i"}},
      {"style", L"<style>a<b{}</style><u>", {"u"}},
      {"comment over rows", L"<!-- <a>\r\n<b> -->\r\n<c>", {"c"}},
      {"doctype", L"<!DOCTYPE html>\r\n<html>", {"!DOCTYPE", "html"}},
      {"unbalanced closers", L"</div></div></div>\r\n<p>", {"p"}},
      {"unclosed quote", L"<a href=\"x\r\n<b>", {"a href=\"x", ">b"}},
      {"empty", L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Want, Scan(c.Text, TTagDocKind::Html));
  }
}

// The declaration and self-closed elements open no level, so both items sit at depth 1 under root.
// An entry holds only what stands on the tag's first row: the a whose attribute follows on the
// next row is listed as plain "a", yet its level still opens for c. A tag cut off by the end of
// the text is listed too.
TEST(TagJobs, XmlEntriesAndDepths) {
  const struct {
    const char* Name;
    const wchar_t* Text;
    V Want;
  } cases[] = {
      {"declaration, attributes, self-closed",
       L"<?xml version=\"1.0\"?>\r\n<root a=\"1\">\r\n<item/>\r\n<item b='2'/>\r\n</root>\r\n<end>",
       {"?xml version=\"1.0\"", "root a=\"1\"", ">item", ">item b='2'", "end"}},
      {"tag over rows", L"<a\r\n  b=\"1\">\r\n<c/>\r\n</a>\r\n<d\r\n  e=\"2\"/>\r\n<f>",
       {"a", ">c", "d", "f"}},
      {"comment", L"<!-- <x> -->\r\n<y>", {"y"}},
      {"unterminated tag at the end", L"<a\r\n  b=\"1\"", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Want, Scan(c.Text, TTagDocKind::Xml));
  }
}

// A member that holds an object or array is listed by its bare key with the bracket pair, as in "c
// : []", and its contents go one level deeper, while a plain member such as "b": 1 keeps its
// quotes. Brackets inside a string, even after an escaped quote, change no depth. In the
// unbalanced case the four closers are ignored and the last brace gives an entry at depth 0.
TEST(TagJobs, JsonEntriesAndDepths) {
  const struct {
    const char* Name;
    const wchar_t* Text;
    V Want;
  } cases[] = {
      {"objects, arrays and values",
       L"{\"a\": {\"b\": 1, \"c\": [true, null]}, \"d\": \"x y\", \"e\": -1, \"f\": false}",
       {"{}", ">a : {}", ">>\"b\": 1", ">>c : []", ">>>true", ">>>null", ">\"d\": \"x y\"", ">false"}},
      {"over rows", L"{\r\n  \"list\": [\r\n    1,\r\n    {\"k\": \"v\"}\r\n  ]\r\n}",
       {"{}", ">list : []", ">>{}", ">>>\"k\": \"v\""}},
      {"quotes and brackets in strings", L"{\"a\\\"[\": \"{]\"}", {"{}", ">\"a\\\"[\": \"{]\""}},
      {"unbalanced", L"]]}}{", {"{}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Want, Scan(c.Text, TTagDocKind::Json));
  }
}

TEST(TagJobs, RowsRecordTheLastEntryThatStartsOnThem) {
  TJobEditor e(L"<html>\r\ntext\r\n<a><b>\r\n</b></a>");
  const TTagResult r = CheckTags(*e.Link, TTagDocKind::Html, nullptr);
  // Each pair is a row and the entry's number counted from 1. The entries are html, a and b: row 0
  // gets 1, and row 2, where both a and b start, keeps b's 3. Row 1 has no pair.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}), r.TagIds);

  bool called = false;
  e.Memo->SetOnUpdateCodeExplorerTagsList([&](TObject*, const TStringList& ls, bool bNew, bool& bReturn) {
    called = true;
    EXPECT_EQ(3, ls.GetCount());
    EXPECT_TRUE(bNew);
    bReturn = true;
  });
  e.Memo->GetLineAttributes(1)->TagId = 7;  // left from an earlier tree
  e.Memo->SetIsHtml(true);
  e.Memo->SetUpdateCodeExplorerTags(true);
  EXPECT_EQ(TTagDocKind::Html, analysis::TakeTagRequest(*e.Memo));
  EXPECT_TRUE(ApplyTags(*e.Memo, r, true));
  EXPECT_TRUE(called);
  EXPECT_FALSE(e.Memo->GetUpdateCodeExplorerTags());
  // A 0 marks a row on which no entry starts. Row 1 held 7 before, so applying a result has to
  // reset the rows it has no pair for, not only write the ones it has.
  const int want[] = {1, 0, 3, 0};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(want[row], e.Memo->GetLineAttributes(row)->TagId) << row;
  EXPECT_EQ(3, e.Memo->GetCodeExplorerTagsList().GetCount());
}

// The scan takes the request when it starts: one made while it runs (an edit that leaves the
// text as it was, a new document kind, the JSON timer) stays for the next scan, whatever the
// host answers; a host that does not take the tree is asked again.
TEST(TagJobs, ARequestMadeWhileTheScanRanOutlivesItsResult) {
  // The request is expected to be set afterwards if one was made since the scan or if the host
  // refused the tree; only the third case has neither.
  const struct {
    const char* Name;
    bool RequestDuringScan;
    bool HostTakes;
    bool RequestAfter;
  } cases[] = {
      {"request during the scan, tree taken", true, true, true},
      {"request during the scan, tree refused", true, false, true},
      {"no request since, tree taken", false, true, false},
      {"no request since, tree refused", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(L"<html>\r\n<a></a>");
    e.Memo->SetIsHtml(true);
    e.Memo->SetOnUpdateCodeExplorerTagsList(
        [&](TObject*, const TStringList&, bool, bool& bReturn) { bReturn = c.HostTakes; });
    e.Memo->SetUpdateCodeExplorerTags(true);
    // Taking the request clears the flag, so a flag found set at the end was raised later, by a
    // new request or by the refused tree.
    ASSERT_EQ(TTagDocKind::Html, analysis::TakeTagRequest(*e.Memo));
    EXPECT_FALSE(e.Memo->GetUpdateCodeExplorerTags());
    const TTagResult r = CheckTags(*e.Link, TTagDocKind::Html, nullptr);
    // The scan runs on this thread, so a request made between its start and the hand-over is
    // placed here, after the flag was taken and before the result is applied.
    if (c.RequestDuringScan) e.Memo->SetUpdateCodeExplorerTags(true);
    EXPECT_EQ(c.HostTakes, ApplyTags(*e.Memo, r, true));
    EXPECT_EQ(c.RequestAfter, e.Memo->GetUpdateCodeExplorerTags());
  }
}

TEST(TagJobs, AnEmptyDocumentHandsOverAnEmptyTree) {
  TJobEditor e(L"");
  // With this leftover in the list, the count of 0 seen by the handler shows that the old tree was
  // replaced. The host has to be called even though there are no entries, or it would go on
  // showing the old ones.
  e.Memo->GetCodeExplorerTagsList().Add(L"old");
  int calls = 0;
  e.Memo->SetOnUpdateCodeExplorerTagsList([&](TObject*, const TStringList& ls, bool, bool& bReturn) {
    ++calls;
    EXPECT_EQ(0, ls.GetCount());
    bReturn = true;
  });
  EXPECT_TRUE(ApplyTags(*e.Memo, CheckTags(*e.Link, TTagDocKind::Html, nullptr), false));
  EXPECT_EQ(1, calls);
}

// Without a host listening there is no tree to build: the request is cleared instead of being
// served again and again.
TEST(TagJobs, NoHandlerNoScan) {
  TJobEditor e(L"{\"a\": 1}", L"JSON.syx");
  ASSERT_TRUE(e.Memo->GetIsJSON());
  e.Memo->SetUpdateCodeExplorerTags(true);
  // Asking is not a pure query: with no handler set, this call also drops the pending request.
  EXPECT_EQ(TTagDocKind::None, TagJobWanted(*e.Memo));
  EXPECT_FALSE(e.Memo->GetUpdateCodeExplorerTags());

  e.Memo->SetOnUpdateCodeExplorerTagsList([](TObject*, const TStringList&, bool, bool& bReturn) { bReturn = true; });
  e.Memo->SetUpdateCodeExplorerTags(true);
  EXPECT_EQ(TTagDocKind::Json, TagJobWanted(*e.Memo));
  // With a handler the question leaves the request standing; it is TakeTagRequest that clears it.
  EXPECT_TRUE(e.Memo->GetUpdateCodeExplorerTags());

  // The kind comes from the editor's document flags and not from the text: "<a>" alone gives None
  // until the editor is told that it is HTML.
  TJobEditor plain(L"<a>");
  plain.Memo->SetOnUpdateCodeExplorerTagsList([](TObject*, const TStringList&, bool, bool&) {});
  EXPECT_EQ(TTagDocKind::None, TagJobWanted(*plain.Memo));
  plain.Memo->SetIsHtml(true);
  EXPECT_EQ(TTagDocKind::Html, TagJobWanted(*plain.Memo));
}

TEST(TagJobs, AResultForChangedRowsIsDroppedAndRequestedAgain) {
  TJobEditor e(L"<a>\r\n<b>");
  bool called = false;
  e.Memo->SetOnUpdateCodeExplorerTagsList([&](TObject*, const TStringList&, bool, bool&) { called = true; });
  const TTagResult r = CheckTags(*e.Link, TTagDocKind::Html, nullptr);
  e.Memo->GetLines()->Put(1, L"<c>");
  // Cleared by hand so that the request found below can only come from ApplyTags refusing the
  // outdated result.
  e.Memo->SetUpdateCodeExplorerTags(false);
  EXPECT_FALSE(ApplyTags(*e.Memo, r, true));
  EXPECT_FALSE(called);
  EXPECT_TRUE(e.Memo->GetUpdateCodeExplorerTags());

  // A scan of a suspended editor must report itself incomplete, so that its entries are not taken
  // for the whole tree.
  e.Memo->SuspendThread(true);
  EXPECT_FALSE(CheckTags(*e.Link, TTagDocKind::Html, nullptr).Complete);
}

TEST(TagJobs, HostileDocumentsEndWithoutFailing) {
  std::wstring binary;
  // 7919 is odd, so the remainders run through all 256 values, NUL and the line break characters
  // among them, before they repeat.
  for (int i = 0; i < 5000; ++i) binary += static_cast<wchar_t>((i * 7919) % 256);
  std::wstring manyOpen;
  for (int i = 0; i < 20000; ++i) manyOpen += L"<d>";
  const std::wstring big = std::wstring(1 << 20, L'<');
  std::wstring tags;
  for (int i = 0; i < 1 << 17; ++i) tags += L"<a <b ";
  std::wstring colons;
  for (int i = 0; i < 1 << 17; ++i) colons += i % 2 ? L"a=a{" : L"1:1:";
  // Row 0 nests 262144 arrays and then goes on with as many quotes; row 1 is nothing but opening
  // braces.
  const std::wstring bigJson = std::wstring(1 << 18, L'[') + std::wstring(1 << 18, L'"') + L"\r\n" +
                                std::wstring(1 << 18, L'{');
  // Every text is scanned as every kind, also where the two do not match, which makes 18 scans,
  // each on a new editor.
  for (const std::wstring* text : std::vector<const std::wstring*>{&binary, &manyOpen, &big, &bigJson, &colons, &tags})
    for (TTagDocKind kind : {TTagDocKind::Html, TTagDocKind::Xml, TTagDocKind::Json}) {
      TJobEditor e(*text);
      TTagResult r;
      ASSERT_NO_THROW(r = CheckTags(*e.Link, kind, nullptr));
      EXPECT_TRUE(r.Complete);
      // The 262144 brackets of the JSON text alone would pass this limit if each gave an entry.
      // Reaching a limit still counts as a complete scan.
      EXPECT_LE(r.Entries.size(), 100000u);
      for (const std::wstring& entry : r.Entries) ASSERT_LE(entry.size(), 2000u);
    }
}
