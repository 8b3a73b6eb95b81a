// Spell checking: how rows are cut into words for the dictionary and where the marks land, the
// word at the caret and its replacement with undo, the worker's spelling pass over the visible
// rows, the underlines on screen, and the shared dictionary (missing pieces, two threads).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/editor/SpellDictionary.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeWorkerScope;
using memotest::TMemoOnForm;

namespace {

using TMarks = std::vector<std::pair<int, int>>;  // (nx, nl) of each mark, in order

TMarks MarksOf(const TAttribute& a) {
  TMarks out;
  for (const TSpellRec& r : a.SpellList) out.emplace_back(r.nx, r.nl);
  return out;
}

TMarks MarksOfRow(TQvCustomMemo& m, int row) {
  std::vector<TSpellRec> list;
  m.GetLines()->GetSpellList(row, list);
  TMarks out;
  for (const TSpellRec& r : list) out.emplace_back(r.nx, r.nl);
  return out;
}

// Checking allowed; the words in Bad are misspelt; every word asked is recorded.
struct TRecorder {
  std::set<std::wstring> Bad;
  std::vector<std::wstring> Asked;
  void Connect(TQvCustomMemo& m) {
    m.SetOnAllowSpellCheck([](TObject*, bool& allow) { allow = true; });
    m.SetOnSpellCheck([this](TObject*, const std::wstring& w, TStringList* list, bool& bad) {
      EXPECT_EQ(list, nullptr);
      Asked.push_back(w);
      bad = Bad.count(w) > 0;
    });
  }
};

std::wstring LibraryPath() {
  return testsupport::WinePath(FENWIX_BIN_DIR) + L"\\" + TBEHunspell::DefaultLibraryName();
}
std::wstring DictFolder() { return testsupport::WinePath(FENWIX_DICT_DIR); }

// The way the main window connects an editor to its dictionary.
void Connect(TQvCustomMemo& m, TSpellDictionary& d) {
  m.SetOnAllowSpellCheck([&d](TObject*, bool& allow) { allow = d.GetLoaded(); });
  m.SetOnSpellCheck([&d](TObject*, const std::wstring& w, TStringList*, bool& bad) { bad = d.IsMisspelt(w); });
}

// Serves the worker's synchronous calls, and the sent message that announces each of them.
void Serve() {
  if (!TThread::CheckSynchronize(1)) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Runs the spelling pass on a thread of its own while this (GUI) thread serves its calls.
bool RunPass(TMemoWorkerLink& Link) {
  std::atomic<bool> done{false};
  bool result = false;
  std::thread t([&] {
    result = TQvCustomMemo::SpellPassFromThread(Link);
    done = true;
  });
  while (!done) Serve();
  t.join();
  return result;
}

}  // namespace

// ---- Cutting a span into words ---------------------------------------------------------------

TEST(QvMemoSpell, SpansAreCutIntoTheWordsTheDictionaryIsAsked) {
  struct TCase {
    const wchar_t* Text;
    std::vector<std::wstring> Asked;
  };
  const TCase cases[] = {
      {L"don't stop", {L"don't", L"stop"}},           // the apostrophe joins a contraction
      {L"'quoted' 'tis ok", {L"ok"}},                // framed or led by one: not asked
      {L"abc123def", {L"abc", L"def"}},              // digits end words
      {L"1234 56", {}},                              // digits only: nothing
      {L"\u201Cwrod\u201D", {L"wrod"}},              // typographic quotes are delimiters here
      {L"http://www.example.com/path", {L"http", L"www", L"example", L"com", L"path"}},
      {L"NASA said HELLO", {L"NASA", L"said", L"HELLO"}},  // capitals are the dictionary's concern
      {L"a_b-c+d=e", {L"a", L"b", L"c", L"d", L"e"}},
      {L"\tx\u00A0y  ", {L"x\u00A0y"}},              // a no-break space is inside a word
      {L"", {}},
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(std::wstring(L"#") + c.Text);
    TRecorder rec;
    rec.Connect(*m);
    TAttribute a;
    m->SpellCheck(0, 2, static_cast<int>(wcslen(c.Text)), a);
    EXPECT_EQ(rec.Asked, c.Asked) << "span \"" << testing::PrintToString(std::wstring(c.Text)) << "\"";
    EXPECT_TRUE(a.SpellList.empty());
  }
}

TEST(QvMemoSpell, MarksCarryTheWordsColumnInTheRowAndTheirLength) {
  // The span starts at column 10; "wrod" stands at column 5 of the span, so at 14 of the row.
  auto m = NewMemo(L"123456789oky wrod fine tset\u201D");
  TRecorder rec;
  rec.Bad = {L"wrod", L"tset"};
  rec.Connect(*m);
  TAttribute a;
  a.SpellList.push_back(TSpellRec{2, 1, -1, -1});  // the caller empties; SpellCheck only appends
  m->SpellCheck(0, 10, 100, a);                     // cut at the row's end
  EXPECT_EQ(MarksOf(a), (TMarks{{1, 2}, {14, 4}, {24, 4}}));
  for (const TSpellRec& r : a.SpellList) EXPECT_EQ(std::make_pair(r.x1, r.x2), std::make_pair(-1, -1)) << "not measured";

  // A span that cuts a word asks only its part; user delimiters end words too.
  rec.Asked.clear();
  a.SpellList.clear();
  m->SetUserDelimiters(L"k");
  m->SpellCheck(0, 10, 3, a);
  EXPECT_EQ(rec.Asked, (std::vector<std::wstring>{L"o", L"y"}));
}

TEST(QvMemoSpell, EntityNamesAreSkippedOnlyInMarkup) {
  auto m = NewMemo(L"a&nbsp;b &amp x");
  TRecorder rec;
  rec.Connect(*m);
  TAttribute a;
  m->SpellCheck(0, 1, 100, a);
  EXPECT_EQ(rec.Asked, (std::vector<std::wstring>{L"a", L"nbsp", L"b", L"amp", L"x"}));
  m->SetIsHtml(true);
  rec.Asked.clear();
  m->SpellCheck(0, 1, 100, a);
  EXPECT_EQ(rec.Asked, (std::vector<std::wstring>{L"a", L"b", L"x"}));
  // The "&" must lie inside the span: a span starting right after it checks the name.
  rec.Asked.clear();
  m->SpellCheck(0, 3, 4, a);
  EXPECT_EQ(rec.Asked, (std::vector<std::wstring>{L"nbsp"}));
}

TEST(QvMemoSpell, WithCheckingOffNothingIsAskedAndTheListIsEmptied) {
  auto m = NewMemo(L"wrod one\r\ntwo");
  TRecorder rec;
  rec.Bad = {L"wrod"};
  m->SetOnSpellCheck([&](TObject*, const std::wstring& w, TStringList*, bool& bad) {
    rec.Asked.push_back(w);
    bad = true;
  });
  TAttribute a;
  a.SpellList.push_back(TSpellRec{4, 1, -1, -1});
  // No OnAllowSpellCheck: off.
  EXPECT_FALSE(m->GetAllowSpellCheck());
  m->SpellCheck(0, 1, 8, a);
  EXPECT_TRUE(a.SpellList.empty());
  EXPECT_TRUE(rec.Asked.empty());
  m->GetLineAttributes(1)->SpellList.push_back(TSpellRec{3, 1, -1, -1});
  m->UpdateSpellCheck();
  EXPECT_FALSE(m->GetLineAttributes(0)->GetSpellCheck());
  EXPECT_EQ(MarksOfRow(*m, 1), (TMarks{{1, 3}})) << "nothing is dropped while checking is off";

  // Allowed, but no one to ask: also emptied.
  m->SetOnAllowSpellCheck([](TObject*, bool& allow) { allow = true; });
  m->SetOnSpellCheck(nullptr);
  a.SpellList.push_back(TSpellRec{4, 1, -1, -1});
  m->SpellCheck(0, 1, 8, a);
  EXPECT_TRUE(a.SpellList.empty());

  // Rows and spans outside the text ask nothing.
  rec.Connect(*m);
  m->SpellCheck(5, 1, 8, a);
  m->SpellCheck(0, 0, 8, a);
  m->SpellCheck(0, 50, 8, a);
  EXPECT_TRUE(rec.Asked.empty());
  EXPECT_TRUE(a.SpellList.empty());

  // Switched on, UpdateSpellCheck drops every row's marks and flags every row.
  m->UpdateSpellCheck();
  for (int row : {0, 1}) {
    EXPECT_TRUE(m->GetLineAttributes(row)->GetSpellCheck()) << row;
    EXPECT_TRUE(MarksOfRow(*m, row).empty()) << row;
  }
}

// ---- The word at the caret -------------------------------------------------------------------

TEST(QvMemoSpell, WordAtAPositionAndItsSelection) {
  auto m = NewMemo(L"say \u201Chelo\u201D now, don't x&amp;");
  struct TCase {
    int X;
    std::wstring Word;
    int SelStart, SelEnd;  // -1: the selection is left alone
  };
  const TCase cases[] = {
      {0, L"say", 0, 3},
      {2, L"say", 0, 3},
      {3, L"", -1, -1},                                // on a blank
      {6, L"\u201Chelo\u201D", 4, 10},                  // the quotes stay with the caret's word
      {17, L"don't", 16, 21},
      {14, L"", -1, -1},                               // on the comma
      {22, L"x", 22, 23},                              // the "&" ends the word before it
      {25, L"amp", 24, 27},
      {27, L"", -1, -1},                               // on the semicolon
      {28, L"", -1, -1},                               // at the row's end
      {40, L"", -1, -1},                               // past it
  };
  for (const TCase& c : cases) {
    m->SetCursor(c.X, 0, false);
    m->SetSelectionSilent(1, 0, 2, 0);
    EXPECT_EQ(m->SpellWordAt(c.X, 0, false), c.Word) << "x " << c.X;
    EXPECT_EQ(m->SpellWordAtCursor(true), c.Word) << "x " << c.X;
    int sx, sy, ex, ey;
    m->GetSelection(sx, sy, ex, ey);
    if (c.SelStart < 0) {
      EXPECT_EQ(std::make_pair(sx, ex), std::make_pair(1, 2)) << "x " << c.X;
    } else {
      EXPECT_EQ(std::make_pair(sx, ex), std::make_pair(c.SelStart, c.SelEnd)) << "x " << c.X;
      EXPECT_EQ(m->GetCurX(), c.X) << "the caret stays";
    }
  }
  EXPECT_EQ(m->SpellWordAt(0, 7, true), L"") << "a row outside the text";

  // In markup the entity name is no word.
  m->SetIsHtml(true);
  EXPECT_EQ(m->SpellWordAt(25, 0, true), L"");
  EXPECT_EQ(m->SpellWordAt(22, 0, false), L"x");
}

TEST(QvMemoSpell, ReplacingTheWordAtTheCaretIsOneUndoStep) {
  auto m = NewMemo(L"one wrod here\r\nnext line");
  m->SetCursor(6, 0, false);
  m->SpellReplaceWordAtCursor(L"word");
  EXPECT_EQ(m->GetMemoText(), L"one word here\r\nnext line");
  m->Undo();
  EXPECT_EQ(m->GetMemoText(), L"one wrod here\r\nnext line");
  m->Redo();
  EXPECT_EQ(m->GetMemoText(), L"one word here\r\nnext line");
  m->Undo();
  EXPECT_EQ(m->GetMemoText(), L"one wrod here\r\nnext line");

  // On a delimiter the selection there is replaced instead; with none, nothing happens.
  m->SetCursor(3, 0, false);
  m->SetSelectionSilent(0, 1, 4, 1);
  m->SpellReplaceWordAtCursor(L"last");
  EXPECT_EQ(m->GetMemoText(), L"one wrod here\r\nlast line");
  m->SetCursor(3, 0, true);
  m->SpellReplaceWordAtCursor(L"zzz");
  EXPECT_EQ(m->GetMemoText(), L"one wrod here\r\nlast line");
}

// ---- The worker's pass, the dictionary, the underlines -------------------------------------------

class QvMemoSpellDict : public testing::Test {
 protected:
  void SetUp() override {
    FDict.SetLibraryPath(LibraryPath());
    std::wstring error;
    ASSERT_TRUE(FDict.Open(DictFolder(), L"en_US", &error)) << testing::PrintToString(error);
  }
  // Readies a shown editor: its worker link, the dictionary connected and every row waiting
  // for a check.
  std::shared_ptr<TMemoWorkerLink> Flagged(TQvMemo& m) {
    m.GetHandle();
    m.SuspendThread(false);
    std::shared_ptr<TMemoWorkerLink> link = TQvMemoTestPeer::Link(m);
    Connect(m, FDict);
    m.UpdateSpellCheck();
    return link;
  }
  TSpellDictionary FDict;
};

TEST_F(QvMemoSpellDict, ThePassMarksTheVisibleFlaggedRowsOfAFixture) {
  TFakeWorkerScope workers;
  const std::wstring text =
      L"The quick brwon fox jumps over teh lazy dog.\r\n"
      L"Visit http://www.example.com/recieve today.\r\n"
      L"NASA said HELLO and WROD to room42lampp.\r\n"
      L"\"Don't\" say \u201Cdefinately\u201D twice.\r\n"
      L"Every word here is fine.\r\n"
      L"Below the view: mispeled.";
  TMemoOnForm f = NewMemoOnForm(text, 400, 5 * 16 + 4);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  m.SuspendThread(false);
  ASSERT_EQ(m.GetLastVisibleLine(), 4);
  std::shared_ptr<TMemoWorkerLink> link = TQvMemoTestPeer::Link(m);
  ASSERT_TRUE(link);
  Connect(m, FDict);

  EXPECT_FALSE(RunPass(*link)) << "a loaded text is not flagged";
  m.UpdateSpellCheck();
  EXPECT_TRUE(RunPass(*link));
  EXPECT_EQ(MarksOfRow(m, 0), (TMarks{{11, 5}, {32, 3}}));
  // Without a syntax a link is plain text: its pieces are words like any other.
  EXPECT_EQ(MarksOfRow(m, 1), (TMarks{{7, 4}, {14, 3}, {30, 7}}));
  EXPECT_EQ(MarksOfRow(m, 2), (TMarks{{21, 4}, {35, 5}}));
  EXPECT_EQ(MarksOfRow(m, 3), (TMarks{{14, 10}}));
  EXPECT_EQ(MarksOfRow(m, 4), TMarks{});
  for (int row = 0; row <= 4; ++row) EXPECT_FALSE(m.GetLineAttributes(row)->GetSpellCheck()) << row;
  EXPECT_TRUE(m.GetLineAttributes(5)->GetSpellCheck()) << "below the view: left for later";
  EXPECT_EQ(MarksOfRow(m, 5), TMarks{});

  // An edit flags its row again; the next pass checks only that one.
  std::atomic<int> asked{0};
  m.SetOnSpellCheck([&](TObject*, const std::wstring& w, TStringList*, bool& bad) {
    ++asked;
    bad = FDict.IsMisspelt(w);
  });
  m.SetCursor(0, 4, true);
  m.InsertText(L"Okay wrold. ");
  EXPECT_TRUE(m.GetLineAttributes(4)->GetSpellCheck());
  EXPECT_TRUE(RunPass(*link));
  EXPECT_EQ(MarksOfRow(m, 4), (TMarks{{6, 5}}));
  EXPECT_EQ(asked.load(), 7);
  EXPECT_EQ(MarksOfRow(m, 0), (TMarks{{11, 5}, {32, 3}}));

  // Halted (an edit in progress), or checking switched off: the pass does nothing.
  m.UpdateSpellCheck();
  m.SetHaltBkThread(true);
  EXPECT_FALSE(RunPass(*link));
  m.SetHaltBkThread(false);
  FDict.Close();
  EXPECT_FALSE(RunPass(*link));
  EXPECT_TRUE(m.GetLineAttributes(0)->GetSpellCheck());
}

TEST_F(QvMemoSpellDict, MarksOfARowEditedDuringTheCheckAreDropped) {
  TFakeWorkerScope workers;
  TMemoOnForm f = NewMemoOnForm(L"a brwon fox\r\nteh end", 400, 5 * 16 + 4);
  TQvMemo& m = *f.Memo;
  std::shared_ptr<TMemoWorkerLink> link = Flagged(m);
  // The worker stops inside the check of row 0 until the GUI thread has edited that row.
  std::atomic<bool> inside{false}, edited{false};
  m.SetOnSpellCheck([&](TObject*, const std::wstring& w, TStringList*, bool& bad) {
    if (w == L"fox") {
      inside = true;
      while (!edited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bad = FDict.IsMisspelt(w);
  });
  std::atomic<bool> done{false};
  std::thread t([&] {
    TQvCustomMemo::SpellPassFromThread(*link);
    done = true;
  });
  while (!inside) Serve();
  m.SetCursor(0, 0, true);
  m.InsertText(L"x");
  edited = true;
  while (!done) Serve();
  t.join();
  EXPECT_EQ(MarksOfRow(m, 0), TMarks{}) << "the marks were for the old text";
  EXPECT_TRUE(m.GetLineAttributes(0)->GetSpellCheck()) << "checked again by the next pass";
  EXPECT_EQ(MarksOfRow(m, 1), (TMarks{{1, 3}}));
}

// A zoom or another font drops the marks (their places are measured anew); the next pass must
// bring them back, not only on rows edited since.
TEST_F(QvMemoSpellDict, AFontChangeDropsTheMarksUntilTheNextPassBringsThemBack) {
  TFakeWorkerScope workers;
  TMemoOnForm f = NewMemoOnForm(L"a brwon fox\r\nteh end\r\nall fine", 400, 5 * 16 + 4);
  TQvMemo& m = *f.Memo;
  std::shared_ptr<TMemoWorkerLink> link = Flagged(m);
  ASSERT_TRUE(RunPass(*link));
  ASSERT_EQ(MarksOfRow(m, 0), (TMarks{{3, 5}}));
  for (int step : {2, -1}) {
    SCOPED_TRACE(step);
    m.SetFontIncreaseValue(step);
    EXPECT_EQ(MarksOfRow(m, 0), TMarks{});
    EXPECT_TRUE(RunPass(*link));
    EXPECT_EQ(MarksOfRow(m, 0), (TMarks{{3, 5}}));
    EXPECT_EQ(MarksOfRow(m, 1), (TMarks{{1, 3}}));
    EXPECT_EQ(MarksOfRow(m, 2), TMarks{});
  }
}

TEST_F(QvMemoSpellDict, MarksAreUnderlinedBelowTheirWordsOnly) {
  TMemoOnForm f = NewMemoOnForm(L"quick brwon fox\r\nfine", 400, 120);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  font.SetQuality(TFontQuality::fqNonAntialiased);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);
  m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  m.SetHighlightLine(false);
  m.SetRightMargin(0);
  const TColor spell = 0x00C000;
  m.SetSpellLineColor(spell);
  auto shoot = [&] {
    auto bmp = std::make_shared<TBitmap>();
    m.PaintTo(*bmp);
    return bmp;
  };
  shoot();  // the first frame settles the font, whose change drops every row's marks
  m.GetLineAttributes(0)->SpellList.push_back(TSpellRec{5, 7, -1, -1});
  const int G = m.GetGutterWidth(), W = m.GetCellSize().W, H = m.GetCellSize().H;
  // The spell-coloured pixels of a row: their x range and the rows of the row band they use.
  struct TFound {
    int Left = 1 << 30, Right = -1, Top = 1 << 30, Bottom = -1, Count = 0;
  };
  auto find = [&](TBitmap& bmp, int row) {
    TFound r;
    for (int y = row * H; y < (row + 1) * H; ++y)
      for (int x = 0; x < bmp.GetWidth(); ++x)
        if ((bmp.GetPixel(x, y) & 0xFFFFFF) == spell) {
          r.Left = std::min(r.Left, x);
          r.Right = std::max(r.Right, x);
          r.Top = std::min(r.Top, y);
          r.Bottom = std::max(r.Bottom, y);
          ++r.Count;
        }
    return r;
  };
  auto bmp = shoot();
  ASSERT_EQ(MarksOfRow(m, 0), (TMarks{{7, 5}})) << "painting keeps the marks";
  TFound u = find(*bmp, 0);
  const int colX = G + 1;  // x of column 0
  EXPECT_EQ(u.Left, colX + 6 * W) << "starts under the word's first character";
  EXPECT_GE(u.Right, colX + 11 * W - 2);
  EXPECT_LT(u.Right, colX + 11 * W) << "ends under its last";
  EXPECT_EQ(u.Top, H - 3) << "a zigzag along the row's bottom";
  EXPECT_EQ(u.Bottom, H - 1);
  EXPECT_GE(u.Count, 5 * W - 1);
  EXPECT_EQ(find(*bmp, 1).Count, 0) << "a row without marks";

  // Scrolled three columns: the underline moves with its word.
  TQvMemoTestPeer::LeftCol(m) = 3;
  bmp = shoot();
  u = find(*bmp, 0);
  EXPECT_EQ(u.Left, colX + 3 * W);

  // Marks gone: nothing is drawn.
  TQvMemoTestPeer::LeftCol(m) = 0;
  m.GetLineAttributes(0)->SpellList.clear();
  bmp = shoot();
  EXPECT_EQ(find(*bmp, 0).Count, 0);
}

TEST(QvMemoSpellDictionary, MissingLibraryOrDictionaryLeavesSpellingOff) {
  testsupport::TempDir dir;
  struct TCase {
    std::wstring Library, Folder, Language;
    const wchar_t* ErrorPart;
  };
  const TCase cases[] = {
      {dir.Path() + L"\\NoSuch.dll", DictFolder(), L"en_US", L"NoSuch.dll"},
      {LibraryPath(), DictFolder(), L"xx_XX", L"xx_XX.aff"},
      {LibraryPath(), dir.Path(), L"en_US", L"en_US.aff"},
  };
  for (const TCase& c : cases) {
    TSpellDictionary d;
    d.SetLibraryPath(c.Library);
    std::wstring error;
    EXPECT_FALSE(d.Open(c.Folder, c.Language, &error));
    EXPECT_NE(error.find(c.ErrorPart), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_FALSE(d.GetLoaded());
    EXPECT_EQ(d.GetLanguage(), L"");
    EXPECT_FALSE(d.IsMisspelt(L"wrod"));
    EXPECT_TRUE(d.Suggest(L"wrod").empty());
    EXPECT_FALSE(d.Add(L"wrod"));

    // An editor connected to it marks nothing and asks nothing.
    auto m = NewMemo(L"wrod teh");
    Connect(*m, d);
    m->UpdateSpellCheck();
    EXPECT_FALSE(m->GetLineAttributes(0)->GetSpellCheck());
    TAttribute a;
    m->SpellCheck(0, 1, 8, a);
    EXPECT_TRUE(a.SpellList.empty());
  }
  // A failed open after a good one leaves spelling off, not the old dictionary on.
  TSpellDictionary d;
  d.SetLibraryPath(LibraryPath());
  ASSERT_TRUE(d.Open(DictFolder() + L"\\", L"en_US"));
  EXPECT_EQ(d.GetLanguage(), L"en_US");
  EXPECT_TRUE(d.IsMisspelt(L"wrod"));
  EXPECT_FALSE(d.Open(DictFolder(), L"xx_XX"));
  EXPECT_FALSE(d.IsMisspelt(L"wrod"));
}

TEST_F(QvMemoSpellDict, TwoThreadsGetCorrectAnswersFromOneDictionary) {
  const std::vector<std::pair<std::wstring, bool>> words = {
      {L"hello", false}, {L"wrod", true},  {L"quick", false},   {L"brwon", true},
      {L"don't", false}, {L"teh", true},   {L"HELLO", false},   {L"recieve", true},
      {L"NASA", false},  {L"lampp", true}, {L"dictionary", false}, {L"definately", true},
  };
  // The worker checks words while the window asks for suggestions and adds a word.
  std::atomic<int> wrong{0};
  auto checker = [&] {
    for (int round = 0; round < 150; ++round)
      for (const auto& [word, misspelt] : words)
        if (FDict.IsMisspelt(word) != misspelt) ++wrong;
  };
  std::atomic<int> badSuggestions{0};
  auto suggester = [&] {
    for (int round = 0; round < 6; ++round) {
      const std::vector<std::wstring> s = FDict.Suggest(L"wrod");
      if (std::find(s.begin(), s.end(), L"word") == s.end()) ++badSuggestions;
      FDict.Add(L"fenwixish");
      for (const auto& [word, misspelt] : words)
        if (FDict.IsMisspelt(word) != misspelt) ++wrong;
    }
  };
  std::thread a(checker), b(checker), c(suggester);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(badSuggestions.load(), 0);
  EXPECT_FALSE(FDict.IsMisspelt(L"fenwixish"));
}
