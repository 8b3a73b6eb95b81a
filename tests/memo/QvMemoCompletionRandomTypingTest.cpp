// Seeded random typing with completion on, over an HTML, a CSS and a Python document with their
// shipped syntaxes, through the window procedure. After each key that armed the completion
// timer the timer's handler runs at once, so lists open and close as they would while typing;
// now and then the test also opens a list of its own (entries with brackets, quotes, tags,
// placeholders and several rows), so the list's keys are walked whatever the collectors offer.
// A second editor with completion off types the same keys: every key typed while no list is
// open must leave both editors with the same text and caret; a key the open list takes must
// lose no typed character (only ")", "]" and "}" may close the list unsaid), a pick (Enter or
// Tab while the list is open, recorded) may change only the caret's row, and the second editor
// then takes the first one's text, so it is "completion off plus the picks". No exception may
// reach the application's error report.
//
// By hand: FENWIX_RANDOM_STEPS=<keys per document>, FENWIX_RANDOM_SEEDS=<seeds>,
// FENWIX_RANDOM_FIRST_SEED=<first seed> run it long or replay one seed; FENWIX_RANDOM_TRACE=1
// prints every key with the text it met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QvMemoCompletionKeys.h"
#include "ShippedSyntaxSpans.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

using completiontest::ListShown;
using completiontest::OpenList;
using completiontest::PressKeys;
using completiontest::TEntry;
using memotest::NewMemoOnForm;

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// FENWIX_RANDOM_TRACE=1 prints every key and the text before it.
bool Trace() { return std::getenv("FENWIX_RANDOM_TRACE") != nullptr; }

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == L'\r' ? '~' : c == L'\n' ? '/' : c < 128 ? static_cast<char>(c) : '?';
  return out;
}

struct TDocumentKind {
  const wchar_t* syx;
  const wchar_t* text;
};

const TDocumentKind kDocuments[] = {
    {L"html.syx",
     L"<html>\r\n<head><style>\r\nbody { color: red; }\r\n</style></head>\r\n<body>\r\n<div class=\"a\">\r\n"
     L"<p>text</p>\r\n</div>\r\n<script>\r\nvar list = [1, 2];\r\n</script>\r\n</body>\r\n</html>"},
    {L"css.syx", L"body {\r\n  margin: 0;\r\n  color: #333;\r\n}\r\n\r\na:hover { text-decoration: none; }\r\n"},
    {L"python.syx",
     L"import os\r\n\r\ndef name(items):\r\n    total = 0\r\n    for item in items:\r\n        total += item\r\n"
     L"    return total\r\n\r\nprint(name([1, 2]))\r\n"},
};

// Entries of the lists the test opens itself.
const std::vector<TEntry> kEntries = {
    {L"div"},          {L"<div></div>"},   {L"href=\"\""},  {L"color: "},  {L"print(?)"},
    {L"foo()"},        {L"Add(AItem)"},    {L"self"},       {L"items"},    {L"ul", L"<ul>\f<li>?</li>\f</ul>"},
    {L"total"},        {L"text-align: "},  {L"</p>"},       {L"name"},     {L"import"},
};

const std::wstring kLetters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::wstring kPunctuation = L"<>/;:=()[]{}\\+*.\"'-_!#&,?@$";

// One key, as PressKeys names it.
std::wstring RandomKey(std::mt19937& rng) {
  static const wchar_t* named[] = {L"{Enter}", L"{Tab}", L"{Back}", L"{Del}", L"{Left}",
                                   L"{Right}", L"{Up}",  L"{Down}", L"{Esc}", L"{Space}"};
  const int roll = static_cast<int>(rng() % 100);
  if (roll < 55) return std::wstring(1, kLetters[rng() % kLetters.size()]);
  if (roll < 72) return std::wstring(1, kPunctuation[rng() % kPunctuation.size()]);
  return named[rng() % (sizeof(named) / sizeof(named[0]))];
}

// The text with the caret, which may stand past its row's end.
std::wstring State(TQvCustomMemo& m) {
  return completiontest::Document(m) + L" @" + std::to_wstring(m.GetCurX()) + L"," + std::to_wstring(m.GetCurY());
}

// Where two texts part, with some text around it.
std::string Around(const std::wstring& x, const std::wstring& y) {
  size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "..." + Narrow(x.substr(from, 120)) + "\n  against ..." + Narrow(y.substr(from, 120));
}

size_t CountOf(const std::wstring& s, wchar_t c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

std::vector<std::wstring> RowsOf(TQvCustomMemo& m) {
  std::vector<std::wstring> rows;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) rows.push_back(m.GetLines()->Get(i));
  return rows;
}

// Catches what reaches the application's error report (an exception that escaped a window
// procedure) while it lives.
class TErrorReports {
 public:
  TErrorReports() {
    FOld = Application->GetOnException();
    Application->SetOnException([this](TObject*, const std::exception& e) {
      Messages.push_back("exception escaped: " + UTF8Encode(ExceptionMessage(e)));
    });
  }
  ~TErrorReports() { Application->SetOnException(FOld); }
  TErrorReports(const TErrorReports&) = delete;
  TErrorReports& operator=(const TErrorReports&) = delete;
  std::vector<std::string> Messages;

 private:
  TExceptionEvent FOld;
};

struct TWalk {
  std::vector<std::string> Failures;
  std::vector<std::string> Steps;
  int Picks = 0, ListKeys = 0, TimerFired = 0;
};

void Fail(TWalk& w, int step, const std::string& what) {
  if (w.Failures.size() < 5) w.Failures.push_back("step " + std::to_string(step) + ": " + what);
}

void Walk(uint32_t seed, const TDocumentKind& doc, int steps, TWalk& w, const TErrorReports& reports) {
  std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(doc.text[1]));
  auto fa = NewMemoOnForm(doc.text);
  auto fb = NewMemoOnForm(doc.text);
  fa.Form->Show();
  fb.Form->Show();
  TQvMemo& a = *fa.Memo;
  TQvMemo& b = *fb.Memo;
  ASSERT_TRUE(spans::LoadShipped(a, doc.syx));
  ASSERT_TRUE(spans::LoadShipped(b, doc.syx));
  for (TQvMemo* m : {&a, &b}) m->SetAutoIndent(true);
  a.GetAutoCompletion().Active = true;
  a.SetWordCompleteActive(seed % 2 == 0);
  b.GetAutoCompletion().Active = false;
  b.SetWordCompleteActive(false);
  TTimer* timer = TQvMemoTestPeer::AutoCompleteTimer(a);
  memotest::TFakeKeyboard kb;

  size_t reported = reports.Messages.size();
  for (int step = 0; step < steps && w.Failures.empty(); ++step) {
    const bool open = ListShown(a);
    if (!open && rng() % 12 == 0) {
      // A list of the test's own, anchored at the caret or at the start of the typed word.
      const int x = a.GetCurX();
      const int tokenLength =
          static_cast<int>(a.TokenAtLeftOfXY(x, a.GetCurY(), false, true, std::wstring()).size());
      OpenList(a, kEntries, rng() % 2 ? x : x - tokenLength);
      w.Steps.push_back("open list");
      continue;
    }
    // An open list is picked from now and then, as a user does.
    const std::wstring key = open && rng() % 4 == 0 ? (rng() % 2 ? L"{Enter}" : L"{Tab}") : RandomKey(rng);
    w.Steps.push_back(Narrow(key) + (open ? " (list open)" : ""));
    if (Trace()) std::fprintf(stderr, "%d: %s %s\n", step, w.Steps.back().c_str(), Narrow(completiontest::Document(a)).c_str());
    if (w.Steps.size() > 40) w.Steps.erase(w.Steps.begin());

    if (!open) {
      if (State(b) != State(a)) {
        // Both start again from the same text (and freshly computed row states).
        const std::wstring text = a.GetLines()->GetText();
        const int x = a.GetCurX(), y = a.GetCurY();
        for (TQvMemo* m : {&a, &b}) {
          TQvMemoTestPeer::SetText(*m, text);
          m->SetCursor(x, y, true);
        }
      }
      PressKeys(kb, a.GetHandle(), key);
      PressKeys(kb, b.GetHandle(), key);
      if (State(a) != State(b))
        Fail(w, step, "key " + Narrow(key) + " with no list open, with completion on and off:\n  " +
                          Around(State(a), State(b)));
    } else {
      ++w.ListKeys;
      const std::vector<std::wstring> rowsBefore = RowsOf(a);
      const std::wstring textBefore = a.GetLines()->GetText();
      const int caretRow = a.GetCurY();
      PressKeys(kb, a.GetHandle(), key);
      const std::wstring textAfter = a.GetLines()->GetText();
      const std::vector<std::wstring> rowsAfter = RowsOf(a);
      if (key == L"{Enter}" || key == L"{Tab}") {
        ++w.Picks;
        // The pick changes the caret's row (and adds the rows of a text of several rows).
        const size_t below = rowsBefore.size() - static_cast<size_t>(caretRow) - 1;
        const bool aboveKept = std::equal(rowsBefore.begin(), rowsBefore.begin() + caretRow, rowsAfter.begin());
        const bool belowKept = rowsAfter.size() >= below + static_cast<size_t>(caretRow) &&
                               std::equal(rowsBefore.end() - static_cast<std::ptrdiff_t>(below), rowsBefore.end(),
                                          rowsAfter.end() - static_cast<std::ptrdiff_t>(below));
        if (!aboveKept || !belowKept) Fail(w, step, "a pick changed other rows: " + Narrow(textAfter));
      } else if (key == L"{Space}") {
        // (More than one where the caret stood past the row's end.)
        if (CountOf(textAfter, L' ') <= CountOf(textBefore, L' ')) Fail(w, step, "Space into the open list:\n  " + Around(textBefore, textAfter));
      } else if (key.size() == 1) {
        const wchar_t c = key[0];
        const bool closer = c == L')' || c == L']' || c == L'}';
        // Typed, or stepped over where the same character closed a pair already.
        const std::wstring caretRowText = a.GetLines()->Get(a.GetCurY());
        const bool typed = CountOf(textAfter, c) > CountOf(textBefore, c) ||
                           (a.GetCurX() > 0 && a.GetCurX() <= static_cast<int>(caretRowText.size()) &&
                            caretRowText[static_cast<size_t>(a.GetCurX() - 1)] == c);
        const bool brought = a.GetLastPickedText().find(c) != std::wstring::npos;
        if (closer ? textAfter != textBefore : !typed && !brought)
          Fail(w, step, "typed " + Narrow(key) + " into the open list:\n  " + Around(textBefore, textAfter));
      } else if (key == L"{Esc}" || key == L"{Up}" || key == L"{Down}" || key == L"{Left}" || key == L"{Right}") {
        if (textAfter != textBefore) Fail(w, step, Narrow(key) + " changed the text");
      }
    }
    if (timer && timer->GetEnabled()) {
      ++w.TimerFired;
      a.AutoCompleteTimerTimer(timer);
    }
    if (ListShown(b)) Fail(w, step, "a list opened with completion off");
    // An exception is named with the step that raised it, so the walk can be replayed to it.
    if (reports.Messages.size() > reported) Fail(w, step, reports.Messages.back());
    reported = reports.Messages.size();
  }
}

}  // namespace

TEST(QvMemoCompletionRandomTyping, NoTypedKeyIsLost) {
  const int steps = EnvInt("FENWIX_RANDOM_STEPS", 1700);
  const int seeds = EnvInt("FENWIX_RANDOM_SEEDS", 1);
  const uint32_t first = static_cast<uint32_t>(EnvInt("FENWIX_RANDOM_FIRST_SEED", 1));
  TErrorReports reports;
  for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); ++seed) {
    for (const TDocumentKind& doc : kDocuments) {
      TWalk w;
      Walk(seed, doc, steps, w, reports);
      std::ostringstream s;
      s << "seed " << seed << " in " << Narrow(doc.syx) << ": " << w.Picks << " picks, " << w.ListKeys
        << " keys into open lists, " << w.TimerFired << " timer runs";
      if (!w.Failures.empty()) {
        s << "\n";
        for (const std::string& f : w.Failures) s << f << "\n";
        s << "last keys:";
        for (const std::string& k : w.Steps) s << " [" << k << "]";
        ADD_FAILURE() << s.str();
      }
      EXPECT_GT(w.Picks, 0) << s.str();
    }
  }
  EXPECT_EQ(std::vector<std::string>{}, reports.Messages);
}
