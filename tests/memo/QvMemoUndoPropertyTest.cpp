// Random sequences of edits, undos, redos, saves and clears, checked against a model of the
// history after every step: the text is the text the model expects, "modified" tells whether
// the text differs from the saved one, and undoing everything restores the text the history
// starts from.
//
// With insertions only (every inserted character unique within a sequence) two different
// places in the history never have the same text, so "modified" must equal "text differs from
// the saved text" exactly. With erasing as well, a text can come back to the saved one by new
// edits, and then only the safe direction holds: a text that differs is always modified.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <sstream>

#include "QvMemoUndoTestHost.h"

using namespace undotest;

namespace {

struct TPropertyCase {
  const char* name;
  bool insertOnly;
  int limit;    // small limits trim the history as it grows
  bool groups;  // macro groups (only without trimming: the model counts a group as one step)
  unsigned seed;
};

// The history as the test sees it: the text after each step from the start, the number of list
// items each step made, and the current step.
struct TModel {
  std::vector<std::wstring> states{L""};
  std::vector<int> items;
  size_t cur = 0;

  void Reset(const std::wstring& text) {
    states = {text};
    items.clear();
    cur = 0;
  }
  // An edit or group that the list inserted (result 0) or merged into its newest step (-1).
  void Edit(const std::wstring& text, int itemsAdded, bool merged) {
    if (merged) {
      states[cur] = text;
      return;
    }
    states.resize(cur + 1);
    items.resize(cur);
    states.push_back(text);
    items.push_back(itemsAdded);
    ++cur;
  }
  // Drops the oldest steps the list trimmed away.
  void Trim(int listCount) {
    while (std::accumulate(items.begin(), items.end(), 0) > listCount) {
      if (--items.front() == 0) {
        items.erase(items.begin());
        states.erase(states.begin());
        --cur;
      }
    }
  }
  int UndonePos() const { return std::accumulate(items.begin() + static_cast<long>(cur), items.end(), 0); }
};

class UndoProperty : public testing::TestWithParam<TPropertyCase> {};

}  // namespace

TEST_P(UndoProperty, ModifiedMatchesTheTextAndUndoingEverythingRestoresTheStart) {
  const TPropertyCase p = GetParam();
  std::mt19937 rng(p.seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr int kSequences = 2000;
  constexpr int kSteps = 40;

  for (int seq = 0; seq < kSequences; ++seq) {
    TTestHost h;
    if (p.limit != 100) h.List.SetLimit(p.limit);
    TModel model;
    std::wstring saved;
    wchar_t next = 0x100;  // every inserted character is new within the sequence
    int typeEnd = -1;       // where the last typing ended, to provoke merging
    std::wostringstream log;

    auto fresh = [&](int n) {
      std::wstring s;
      for (int i = 0; i < n; ++i) s += next++;
      return s;
    };
    auto size = [&] { return static_cast<int>(h.Text.size()); };
    // One edit; returns the list's answer.
    auto edit = [&]() -> int {
      const int kind = pick(0, p.insertOnly ? 1 : 2);
      if (kind == 0) {
        const int at = (typeEnd >= 0 && typeEnd <= size() && pick(0, 2) > 0) ? typeEnd : pick(0, size());
        log << L" t" << at;
        const int r = h.Type(at, fresh(1));
        typeEnd = h.CurX;
        return r;
      }
      typeEnd = -1;
      if (kind == 1 || size() == 0) {
        const int at = pick(0, size());
        log << L" i" << at;
        return h.Insert(at, fresh(pick(1, 3)));
      }
      const int at = pick(0, size() - 1);
      const int n = pick(1, std::min(3, size() - at));
      log << L" x" << at << L"," << n;
      return h.Erase(at, n);
    };
    auto fail = [&](const std::string& what) {
      ADD_FAILURE() << p.name << ", sequence " << seq << ": " << what << "\nsteps:"
                    << testing::PrintToString(log.str());
    };
    auto check = [&]() -> bool {
      if (h.Text != model.states[model.cur]) return fail("text is not the model's"), false;
      const bool differs = h.Text != saved;
      if (differs && !h.List.GetModified()) return fail("changed text reported unmodified"), false;
      if (p.insertOnly && !differs && h.List.GetModified()) return fail("saved text reported modified"), false;
      if (h.List.GetPos() != model.UndonePos()) return fail("position is not the model's"), false;
      if (h.List.GetIsPerforming() || !h.Messages.empty()) return fail("an undo or redo failed"), false;
      return true;
    };

    for (int step = 0; step < kSteps; ++step) {
      const int roll = pick(0, 99);
      if (roll < 45) {
        const int r = edit();
        model.Edit(h.Text, 1, r == -1);
        model.Trim(h.List.GetCount());
      } else if (roll < 65) {
        log << L" u";
        h.List.Undo();
        if (model.cur > 0) --model.cur;
        typeEnd = -1;
      } else if (roll < 80) {
        log << L" r";
        h.List.Redo();
        if (model.cur + 1 < model.states.size()) ++model.cur;
        typeEnd = -1;
      } else if (roll < 88) {
        log << L" s";
        h.List.MarkSaved();
        saved = h.Text;
      } else if (roll < 92) {
        log << L" c";
        h.List.Clear();
        model.Reset(h.Text);
      } else if (p.groups) {
        log << L" g(";
        int added = 1;
        AddBracket(h, ukMacroStart);
        for (int n = pick(1, 3); n > 0; --n)
          if (edit() == 0) ++added;
        AddBracket(h, ukMacroEnd);
        log << L" )";
        model.Edit(h.Text, added + 1, false);
        typeEnd = -1;
      } else {
        continue;
      }
      if (!check()) return;
    }

    // Undo everything: back at the start of the history; redo everything: back at its end.
    for (int guard = 0; h.List.GetPos() < h.List.GetCount() && guard < 1000; ++guard) {
      log << L" U";
      h.List.Undo();
      if (model.cur > 0) --model.cur;
      if (!check()) return;
    }
    if (model.cur != 0) return fail("undo stopped before the start");
    for (int guard = 0; h.List.GetPos() > 0 && guard < 1000; ++guard) {
      log << L" R";
      h.List.Redo();
      if (model.cur + 1 < model.states.size()) ++model.cur;
      if (!check()) return;
    }
    if (model.cur + 1 != model.states.size()) return fail("redo stopped before the end");
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoProperty,
                         testing::Values(TPropertyCase{"insertions with groups", true, 100000, true, 1001},
                                         TPropertyCase{"insertions and erasing with groups", false, 100000,
                                                       true, 2002},
                                         TPropertyCase{"insertions with a limit of 10", true, 10, false, 3003},
                                         TPropertyCase{"insertions and erasing with a limit of 10", false, 10,
                                                       false, 4004}),
                         [](const testing::TestParamInfo<TPropertyCase>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
