// The compact table of row states: what is stored reads back unchanged (end states shared between
// rows, change lists, row fields) through rewrites and compaction; and in an editor, after edits
// over a document of many row blocks, every row's stored state is the one a fresh tokenization
// gives, while tokenizing gives no row an attribute object.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/store/QvMemoRowStates.h"
#include "platform/Streams.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

TLineStyle Change(int cx, bool comment, bool string, int8_t bracket) {
  TLineStyle e;
  e.cx = cx;
  e.inComment = comment;
  e.inString = string;
  e.BracketId = bracket;
  return e;
}

// States unlike each other in every part the table encodes apart.
std::vector<TStyle> SampleStates() {
  std::vector<TStyle> out;
  TStyle plain;
  plain.Clear(true);
  out.push_back(plain);
  TStyle list = plain;
  list.LineStyleList = TCompactArray<TLineStyle>{Change(0, false, false, -1), Change(4, true, false, -1),
                                                 Change(300, false, true, 1), Change(-1, false, false, -1)};
  out.push_back(list);
  TStyle deep = plain;
  deep.Properties.Brace1Level = -3;
  deep.Properties.Brace2Level = 70000;
  deep.Properties.CommentStyle = 2;
  deep.Properties.SetValue(2, true);
  deep.Block.HereDocString = TCompactString(L"EOT");
  deep.Block.Cache = TCompactArray<int8_t>{3, -1, 127};
  deep.Block.Id = 5;
  deep.Block.HighlightStrings = true;
  deep.NodeSection = 12;
  deep.LineStyleList = TCompactArray<TLineStyle>{Change(1, true, false, -1)};
  out.push_back(deep);
  TStyle folds = plain;
  folds.NodeStyles.push_back(TNodeStyle{});
  folds.NodeStyles[0].sTag = L"div";
  folds.RegionStyles.push_back(TRegionStyle{});
  out.push_back(folds);
  return out;
}

TEST(QvMemoRowStates, StatesReadBackThroughRewritesAndCompaction) {
  const std::vector<TStyle> samples = SampleStates();
  TRowStates t;
  const int rows = 3000;
  // Row r holds sample (r + round) % n; every round rewrites every row, so most of the buffer
  // turns to waste and is compacted on the way.
  for (int round = 0; round < 6; ++round) {
    for (int r = 0; r < rows; ++r) t.Set(r, samples[(r + round) % samples.size()]);
    for (int r = 0; r < rows; ++r) {
      TStyle got;
      ASSERT_TRUE(t.Get(r, got, true));
      EXPECT_TRUE(got.GetValue(0)) << "row " << r;
      got.SetValue(0, false);
      ASSERT_TRUE(got == samples[(r + round) % samples.size()]) << "round " << round << " row " << r;
      TStyle bare;
      t.Get(r, bare, false);
      EXPECT_TRUE(bare.LineStyleList.empty());
    }
  }
  // Invalidated rows keep their values; truncated ones are gone.
  t.Invalidate(100);
  TStyle got;
  ASSERT_TRUE(t.Get(150, got, true));
  EXPECT_FALSE(got.GetValue(0));
  EXPECT_TRUE(t.IsValid(99));
  t.Truncate(120);
  EXPECT_FALSE(t.Get(150, got, true));
  EXPECT_TRUE(t.Get(119, got, true));
  EXPECT_FALSE(t.Get(-1, got, true));
}

TEST(QvMemoRowStates, RowFieldsAreTakenOnce) {
  TRowStates t;
  const std::wstring braces[3] = {L"()(", L"", L"}}{"};
  t.SetFields(7, braces, 4);
  const std::wstring other[3] = {L"[", L"", L""};
  t.SetFields(7, other, -1);  // a rescan replaces them
  std::wstring got[3];
  int indent = 0;
  ASSERT_TRUE(t.TakeFields(7, got, indent));
  EXPECT_EQ(L"[", got[0]);
  EXPECT_EQ(L"", got[2]);
  EXPECT_EQ(-1, indent);
  EXPECT_FALSE(t.TakeFields(7, got, indent));
  EXPECT_FALSE(t.TakeFields(3, got, indent));
}

// After an edit of one row the restyle stops where the state stops changing: the first row at
// or below the edited one stored with the end state it had makes every row below valid again,
// as it was. Any other kind of clear since the states were all valid, a change of the row count
// or a different end state leaves the rows below cleared.
TEST(QvMemoRowStates, AnEditOfOneRowMakesTheRowsBelowValidAgainWhereTheStateStopsChanging) {
  const std::vector<TStyle> samples = SampleStates();
  const TStyle& plain = samples[0];
  const TStyle& deep = samples[2];
  TStyle plainOtherList = samples[1];  // the plain end with a change list of its own
  constexpr int kRows = 50;
  const struct {
    const char* What;
    std::function<void(TRowStates&)> Edit;
    int Stored;          // the row then stored with its old end state (plain)
    const TStyle* With;  // the state stored there
    bool BelowValid;     // rows below it valid again
  } cases[] = {
      {"the edited row ends as before", [](TRowStates& t) { t.ClearedRow(9, 10, kRows); }, 10, &plainOtherList, true},
      {"a row below it ends as before", [](TRowStates& t) { t.ClearedRow(9, 10, kRows); }, 12, &plain, true},
      {"the edited row ends otherwise", [](TRowStates& t) { t.ClearedRow(9, 10, kRows); }, 10, &deep, false},
      {"a row above the edited one", [](TRowStates& t) { t.ClearedRow(5, 10, kRows); }, 7, &plain, false},
      {"two row edits: below the lower", [](TRowStates& t) {
         t.ClearedRow(20, 20, kRows);
         t.ClearedRow(9, 10, kRows);
       }, 20, &plain, true},
      {"two row edits: between them", [](TRowStates& t) {
         t.ClearedRow(20, 20, kRows);
         t.ClearedRow(9, 10, kRows);
       }, 15, &plain, false},
      {"a general clear before", [](TRowStates& t) {
         t.Cleared(30, kRows);
         t.ClearedRow(9, 10, kRows);
       }, 10, &plain, false},
      {"a general clear after", [](TRowStates& t) {
         t.ClearedRow(9, 10, kRows);
         t.Cleared(11, kRows);
       }, 10, &plain, false},
      {"rows added since", [](TRowStates& t) {
         t.ClearedRow(9, 10, kRows);
         t.Follow(kRows + 1);
       }, 10, &plain, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TRowStates t;
    t.Follow(kRows);
    for (int r = 0; r < kRows; ++r) t.Set(r, plain);
    c.Edit(t);
    const int rows = c.What == std::string("rows added since") ? kRows + 1 : kRows;
    // The restyle goes down from the first cleared row, storing what it computes.
    int first = 0;
    while (first < rows && t.IsValid(first)) ++first;
    for (int r = first; r < c.Stored; ++r) t.Set(r, deep);
    t.Set(c.Stored, *c.With);
    EXPECT_EQ(c.BelowValid, t.Converged());
    for (int r = c.Stored + 1; r < kRows; ++r) ASSERT_EQ(c.BelowValid, t.IsValid(r)) << "row " << r;
    EXPECT_EQ(c.BelowValid ? rows : c.Stored + 1, t.FirstInvalid(0, rows));
    // What the rows below read is what they had.
    TStyle got;
    ASSERT_TRUE(t.Get(kRows - 1, got, true));
    got.SetValue(0, false);
    EXPECT_TRUE(got == plain);
  }
}

TEST(QvMemoRowStates, ClearsFromARowReadAsIfEveryRowBelowHadBeenCleared) {
  // A clear marks the rows below it at once; writes below the mark settle the rows they pass.
  // A model clears row by row. After every step of a seeded mix of writes, clears, takes and
  // truncations, the table must read as the model: stored or not, valid or not, the same state,
  // the same fields.
  const std::vector<TStyle> samples = SampleStates();
  std::mt19937 rng(1215);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };
  struct TModelRow {
    int State = -1;  // sample number, -1 none
    bool Valid = false;
    int Fields = -1;  // indent standing for the fields, -1 none
  };
  std::vector<TModelRow> model(400);
  auto fieldsFor = [](int k, std::wstring(&b)[3]) {
    b[0] = std::wstring(static_cast<size_t>(k % 3), L'(');
    b[1] = L"";
    b[2] = std::to_wstring(k);
  };
  TRowStates t;
  int count = static_cast<int>(model.size());
  for (int step = 0; step < 4000; ++step) {
    const int op = pick(12);
    const int row = pick(count);
    if (op <= 3) {
      const int k = pick(static_cast<int>(samples.size()));
      t.Set(row, samples[static_cast<size_t>(k)]);
      model[static_cast<size_t>(row)].State = k;
      model[static_cast<size_t>(row)].Valid = true;
    } else if (op <= 5) {
      const int k = pick(1000);
      std::wstring b[3];
      fieldsFor(k, b);
      t.SetFields(row, b, k);
      model[static_cast<size_t>(row)].Fields = k;
    } else if (op == 6) {
      t.Invalidate(row);
      for (int r = row; r < count; ++r) model[static_cast<size_t>(r)].Valid = false;
    } else if (op <= 8) {
      // An edit: rows may come or go below the row, then the clear from it.
      const int newCount = pick(6) ? count : std::max(1, count + pick(41) - 20);
      for (int r = newCount; r < count; ++r) model[static_cast<size_t>(r)] = TModelRow();
      count = std::min(newCount, static_cast<int>(model.size()));
      t.Cleared(row, count);
      for (int r = row; r < count; ++r) {
        model[static_cast<size_t>(r)].Valid = false;
        model[static_cast<size_t>(r)].Fields = -1;
      }
    } else if (op == 9) {
      std::wstring b[3];
      int indent = 0;
      const bool had = model[static_cast<size_t>(row)].Fields >= 0;
      ASSERT_EQ(had, t.TakeFields(row, b, indent)) << "step " << step;
      if (had) EXPECT_EQ(model[static_cast<size_t>(row)].Fields, indent);
      model[static_cast<size_t>(row)].Fields = -1;
    } else if (op == 10 && pick(4) == 0) {
      const int keep = std::max(1, count - pick(30));
      t.Truncate(keep);
      for (int r = keep; r < count; ++r) model[static_cast<size_t>(r)] = TModelRow();
    } else {
      count = std::min(count + pick(5), static_cast<int>(model.size()));
    }
    for (int r = 0; r < static_cast<int>(model.size()); ++r) {
      const TModelRow& m = model[static_cast<size_t>(r)];
      TStyle got;
      ASSERT_EQ(m.State >= 0, t.Get(r, got, true)) << "step " << step << " row " << r;
      ASSERT_EQ(m.State >= 0 && m.Valid, t.IsValid(r)) << "step " << step << " row " << r;
      if (m.State >= 0) {
        ASSERT_EQ(m.Valid, got.GetValue(0)) << "step " << step << " row " << r;
        got.SetValue(0, false);
        ASSERT_TRUE(got == samples[static_cast<size_t>(m.State)]) << "step " << step << " row " << r;
      }
      std::wstring b[3], want[3];
      int indent = 0;
      ASSERT_EQ(m.Fields >= 0, t.PeekFields(r, b, indent)) << "step " << step << " row " << r;
      if (m.Fields >= 0) {
        fieldsFor(m.Fields, want);
        EXPECT_EQ(m.Fields, indent);
        EXPECT_EQ(want[0], b[0]);
        EXPECT_EQ(want[2], b[2]);
      }
    }
  }
}

std::shared_ptr<TQvCustomMemoStyles> CStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetEscape(L"\\");
  return s;
}

// Every row's stored state (it must be valid) against a tokenization of a copy of the text,
// row by row from the top.
void ExpectStoredStatesFresh(TQvCustomMemo& m) {
  auto copy = NewMemo(m.GetMemoText());
  copy->SetSyntaxStyles(CStyles());
  ASSERT_EQ(copy->GetLines()->GetCount(), m.GetLines()->GetCount());
  int wrong = 0;
  for (int r = 0; r < m.GetLines()->GetCount() && wrong < 5; ++r) {
    bool cached = false;
    TStyle got = m.GetLineStyle(r, cached);
    got.SetValue(0, false);
    TStyle want;
    copy->GetUpStyle(r, false, want);
    want.SetValue(0, false);
    if (!cached || !(got == want)) {
      ++wrong;
      const std::wstring row = m.GetLines()->Get(r);
      auto show = [](const TStyle& t) {
        std::string o = std::to_string(t.FBooleanArray) + " " + std::to_string(t.Properties.FBooleanArray) + " n" +
                        std::to_string(t.NodeSection) + " i" + std::to_string(t.Properties.Index) + " b" +
                        std::to_string(t.Properties.Brace1Level) + "," + std::to_string(t.Properties.Brace2Level) +
                        "," + std::to_string(t.Properties.Brace3Level) + " blk" + std::to_string(t.Block.Id) + " [";
        for (const TLineStyle& e : t.LineStyleList)
          o += std::to_string(e.cx) + (e.inComment ? "c" : "") + (e.inString ? "s" : "") + " ";
        return o + "] " + std::to_string(t.NodeStyles.size()) + std::to_string(t.RegionStyles.size());
      };
      ADD_FAILURE() << "row " << r << (cached ? "" : " not valid") << ": " << std::string(row.begin(), row.end())
                    << "\n got  " << show(got) << "\n want " << show(want);
    }
  }
}

TEST(QvMemoRowStates, StoredStatesMatchAFreshTokenizationAfterEditsOverManyBlocks) {
  // 900 rows: several row blocks, with strings, line comments and one block comment.
  std::wstring text;
  for (int i = 0; i < 900; ++i) {
    text += i % 7 == 0 ? L"  char *s = \"a { b\"; // note (" : L"\tint v = f(a, 'x') + 1;";
    if (i == 400) text += L" /* open";
    if (i == 420) text += L" close */";
    text += L"\r\n";
  }
  text += L"end";
  auto f = NewMemoOnForm(text);
  TQvMemo& m = *f.Memo;
  m.SetSyntaxStyles(CStyles());
  m.SetSmartPaste(false);
  TFakeKeyboard kb;
  // Row by row from the top, as scrolling through the document paints it (one call for the
  // last row may start at a blank row below stale ones).
  auto settle = [&] {
    TStyle s;
    for (int r = 0; r < m.GetLines()->GetCount(); ++r) m.GetUpStyle(r, false, s);
  };
  auto rowText = [&](int r) { return m.GetLines()->Get(r); };
  struct Edit {
    const char* Name;
    std::function<void()> Run;
  } edits[] = {
      {"type a comment opener", [&] {
         m.SetCursor(0, 150, true);
         kb.Type(m.GetHandle(), L"/*");
       }},
      {"delete the only closer", [&] {
         const int close = static_cast<int>(rowText(420).find(L"*/"));
         m.SetSelection2(close, 420, close + 2, 420, false, false);
         kb.Press(m.GetHandle(), VK_DELETE);
       }},
      {"break a string", [&] {
         const int quote = static_cast<int>(rowText(700).find(L'"'));
         m.SetCursor(quote + 2, 700, true);
         kb.Type(m.GetHandle(), L"\r");
       }},
      {"paste rows that close the comment", [&] {
         m.SetCursor(0, 300, true);
         m.SmartPasteText(L"x */ y\r\n\"open\r\n// z\r\n", false, false, -1, false);
       }},
      {"delete the tab that starts a row", [&] {
         m.SetCursor(0, 390, true);
         kb.Press(m.GetHandle(), VK_DELETE);
         EXPECT_EQ(L'i', rowText(390)[0]);
       }},
      {"delete the opener of the string", [&] {
         const int quote = static_cast<int>(rowText(301).find(L'"'));
         m.SetCursor(quote + 1, 301, true);
         kb.Press(m.GetHandle(), VK_BACK);
         EXPECT_EQ(std::wstring::npos, rowText(301).find(L'"'));
       }},
      {"delete a whole row", [&] {
         const int rows = m.GetLines()->GetCount();
         m.SetCursor(0, 200, true);
         m.DeleteCurrentLine();
         EXPECT_EQ(rows - 1, m.GetLines()->GetCount());
       }},
      {"undo everything", [&] {
         while (m.CanUndo()) m.Undo();
       }},
  };
  settle();
  ExpectStoredStatesFresh(m);
  for (Edit& e : edits) {
    SCOPED_TRACE(e.Name);
    e.Run();
    settle();
    ExpectStoredStatesFresh(m);
  }
  EXPECT_EQ(text, m.GetMemoText());
}

// A read document: tokenizing it makes no attribute objects, and a row's brackets and indent
// are in its attribute once something asks for it.
TEST(QvMemoRowStates, TokenizingAReadDocumentMakesNoAttributes) {
  auto m = NewMemo();
  const std::string bytes = "int f(a) {\r\n    x = \"(\"; /* ( */ g[1];\r\n}\r\n";
  TMemoryStream in;
  in.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  in.Seek(0, soBeginning);
  m->GetLines()->SetCodePage(1252);
  m->GetLines()->LoadFromFile(L"", true, &in);
  ASSERT_EQ(4, m->GetLines()->GetCount());
  m->SetSyntaxStyles(CStyles());
  TStyle s;
  m->GetUpStyle(3, false, s);
  EXPECT_EQ(0, m->GetLines()->GetOwnAttributeCount());
  struct Row {
    int Row;
    const wchar_t* Braces1;
    const wchar_t* Braces2;
    const wchar_t* Braces3;
    int Indent;
  } rows[] = {
      {0, L"()", L"{", L"", 0},
      {1, L"", L"", L"[]", 4},
      {2, L"", L"}", L"", 0},
      {3, L"", L"", L"", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Row);
    TAttribute* a = m->GetLineAttributes(r.Row);
    EXPECT_EQ(r.Braces1, a->Braces1.str());
    EXPECT_EQ(r.Braces2, a->Braces2.str());
    EXPECT_EQ(r.Braces3, a->Braces3.str());
    EXPECT_EQ(r.Indent, a->Indent);
  }
}

}  // namespace
