// When a completion list opens and what it holds. Collection runs on hidden editors (a python
// syntax whose companion file holds key lists and a user menu, written for each test), with a
// host that records what it is asked for; a few cases show the popup on a shown form and reach
// it through the window procedure, the timer and the commands.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Timer.h"

using memotest::NewMemo;
using memotest::Place;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// Each key before "=" names a list whose entries are parted by "##"; the text before an entry's
// first "|" is what the lists in these tests show. A plain key such as "os." is found by the word
// typed, "dictionary." by the kind of value a variable was given, and a name in parentheses by a
// variable's declared type. The expected lists follow the order written here.
const wchar_t kCompanion[] =
    L"[AutoComplete]\r\n"
    L"os.=path|path+v##getcwd|getcwd()+f##getenv|getenv()+f\r\n"
    L"dictionary.=keys|keys()+f##values|values()+f\r\n"
    L"(StringBuilder).=append|append()+f##toString|toString()+f\r\n"
    L"[UserMenu]\r\n1=print|print()+f\r\n2=len|len()+f\r\n";

// The shipped python syntax beside a companion file of our own.
struct TPythonSyntax {
  // Both files get the same base name in one folder, which is how the companion belongs to its
  // syntax. The companion is written as UTF-16 with its byte order mark in front.
  TPythonSyntax() {
    testsupport::WriteBytes(Dir.File(L"python.syx"),
                            testsupport::ReadBytes(spans::SyntaxFolder() + L"python.syx"));
    testsupport::WriteBytes(Dir.File(L"python.ini"), "\xFF\xFE" + testsupport::Utf16LE(kCompanion));
  }
  // A fatal assertion leaves just this function, so a test goes on after a failed load, with the
  // failure reported.
  void LoadInto(TQvCustomMemo& m) const {
    TQvSyntax loader;
    loader.LoadStyleFromFile(&m, Dir.File(L"python.syx"), L"python", 1, L"");
    ASSERT_NE(nullptr, m.GetSyntaxStyles());
  }
  testsupport::TempDir Dir;
};

// The separator is a blank, so the expected strings work for entries that hold none. An empty list
// gives an empty string.
std::wstring Joined(const TStrings& l) {
  std::wstring r;
  for (int i = 0; i < l.GetCount(); ++i) r += (i ? L" " : L"") + l.Get(i);
  return r;
}

// The host: records each token it is asked for ("token/1" with bUserMenu) and answers from
// Answers (entries separated by blanks; abbreviations for "#emmet#").
struct THost {
  // The callback keeps a pointer to this object, so the host must stay alive and in place for as
  // long as the editor may ask it.
  void Attach(TQvCustomMemo& m) {
    m.SetOnGetAutoCompletionList(
        [this](TObject*, const std::wstring& Token, TStringList& List, bool bUserMenu) {
          // The token is noted before the answer is looked up, so a request the host knows nothing
          // about shows up in Asked too.
          Asked += (Asked.empty() ? L"" : L" ") + Token + (bUserMenu ? L"/1" : L"/0");
          const auto answer = Answers.find(Token);
          if (answer == Answers.end()) return;
          std::wstring entry;
          // The blank added at the end closes the last entry. "div dialog" thus gives two entries;
          // two blanks in a row would give an empty one between them.
          for (wchar_t c : answer->second + L" ") {
            if (c != L' ') {
              entry += c;
              continue;
            }
            auto* b = new TQvBitmap();
            // Marks the entries given for the abbreviation token, so they can be told from the
            // host's other answers in the same list.
            b->IsEmmet = Token == L"#emmet#";
            List.AddObject(entry, b);
            entry.clear();
          }
        });
  }
  std::wstring Asked;
  std::map<std::wstring, std::wstring> Answers;
};

// The ways a list is asked for, each standing for one set of flags in Request below.
enum TRequest { Auto, Explicit, Word, Abbreviations };

// Sets the flags the callers set: the timer anchors an automatic list at the caret.
void Request(TQvCustomMemo& m, TRequest r) {
  // Clears what an earlier request on the same editor may have left. The fields of
  // GetAutoCompletion are set below but not cleared, so a test that reuses an editor resets those
  // itself.
  m.SetAutoCompleteDot(false);
  m.SetSpaceComplete(false);
  m.SetWordComplete(false);
  switch (r) {
    case Auto:
      m.SetAutoCompleteDot(true);
      // Takes the caret as it stands, so the text and caret must be placed before the request is
      // made.
      m.SetDotPoint(POINT{m.GetCurX(), m.GetCurY()});
      break;
    case Explicit:
      m.SetSpaceComplete(true);
      break;
    case Word:
      m.SetWordComplete(true);
      m.GetAutoCompletion().WordComplete = true;
      break;
    case Abbreviations:
      m.SetSpaceComplete(true);
      m.GetAutoCompletion().Abbreviations = true;
      break;
  }
}

// A shown form holding a python editor with Marked placed in it.
memotest::TMemoOnForm ShownPython(const TPythonSyntax& Syntax, const std::wstring& Marked) {
  // The form is shown last, once the editor has its syntax, text and caret. The caller has to keep
  // the returned object while it uses the editor.
  memotest::TMemoOnForm f = NewMemoOnForm();
  Syntax.LoadInto(*f.Memo);
  Place(*f.Memo, Marked);
  f.Form->Show();
  return f;
}

// Reads the popup's own list box, which holds the entries left after filtering, and not the
// collected list. Rows in it do not show that the popup is open; PopupShown tells that.
std::vector<std::wstring> Shown(TQvCustomMemo& m) {
  std::vector<std::wstring> r;
  TListBox& list = m.GetFormAutoCompletion().List();
  for (int i = 0; i < list.GetCount(); ++i) r.push_back(list.GetItems().Get(i));
  return r;
}

bool PopupShown(TQvCustomMemo& m) {
  return m.GetFormAutoCompletion().GetVisible();
}

using TTexts = std::vector<std::wstring>;

}  // namespace

TEST(QvMemoCompletionCollect, TheContextAtTheCaretDecidesTheListItsFilterAndAnchor) {
  TPythonSyntax python;
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    TRequest Req;
    bool Result;
    const wchar_t* Entries;
    const wchar_t* Prefix;
    // The anchor is where the text that filters the list begins: 3 for both "os." and "os.ge", and
    // 8 for "x = new Fo", the place of the "F".
    int DotX;  // -1: no anchor expected
    const wchar_t* Asked;
    wchar_t CharB = 0;  // the syntax's second trigger character
  };
  // Collection returns the list unfiltered and the filter beside it: "os.ge" still gives "path"
  // along with the prefix "ge", and "pri" still gives "len". Word completion puts the user menu in
  // front of the document's words. For a dictionary the host is asked for "s." first and for
  // "dictionary." after that.
  const TCase cases[] = {
      {"a dot lists the keys of the word before it", L"import os\nos.|", Auto, true, L"path getcwd getenv",
       L"", 3, L"os./0 #emmet#/1"},
      {"asked for after a dot: the text after it filters", L"os.ge|", Explicit, true, L"path getcwd getenv",
       L"ge", 3, L"os./0 #emmet#/1"},
      {"a dictionary's members by the value given above", L"s = {'a': 1}\ns.|", Auto, true, L"keys values",
       L"dictionary.", 2, L"s./0 dictionary./0 #emmet#/1"},
      {"word completion at a row start takes the word typed", L"println printer\npri|", Word, true,
       L"print len printer println", L"pri", -1, L"#emmet#/1"},
      {"word completion ignores the rest of the row", L"printer\npri| = 1", Word, true, L"print len printer",
       L"pri", -1, L"#emmet#/1"},
      {"asked for at an empty place: the user menu at the caret", L"x = |", Explicit, true, L"print len", L"",
       -1, L"/1 #emmet#/1"},
      {"nothing known leaves no anchor", L"zz.|", Auto, false, L"", L"", -1, L"zz./0 #emmet#/1"},
      {"unbalanced brackets are looked up as typed", L"f(a.b)).|", Auto, false, L"", L"", -1,
       L"f(a.b))./0 #emmet#/1"},
      {"abbreviations: the letters typed filter them", L"x = di|", Abbreviations, true, L"div dialog", L"di",
       4, L"#emmet#/1"},
      {"a keyword and a blank look up the word typed after them", L"x = new Fo|", Explicit, true,
       L"File Form", L"fo", 8, L"new /0 #emmet#/1", L' '},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    python.LoadInto(*m);
    // Zero leaves the syntax without a second trigger. The last case sets a blank, so that "new "
    // is looked up as a token and "Fo" becomes the filter, in lower case.
    m->GetSyntaxStyles()->SetAutoCompleteCharB(c.CharB);
    THost host;
    host.Answers = {{L"#emmet#", L"div dialog"}, {L"new ", L"File Form"}};
    host.Attach(*m);
    Place(*m, c.Text);
    Request(*m, c.Req);
    EXPECT_EQ(c.Result, m->CollectCompletionList(false));
    // The host's abbreviations join every list; only the collector's own entries are compared.
    std::wstring entries = Joined(m->GetAutoCompleteList());
    // "div dialog" is ten characters long and stands at the end of the joined list. Cutting it
    // leaves the blank before it, which TrimRight takes off. A request for abbreviations keeps
    // them, as they are its result.
    if (c.Req != Abbreviations && entries.ends_with(L"div dialog")) entries.resize(entries.size() - 10);
    EXPECT_EQ(c.Entries, TrimRight(entries));
    EXPECT_EQ(c.Prefix, m->GetCompletionPrefix());
    // Request turns the anchor flag on for an automatic list, so a case that expects -1 there also
    // shows that a failed collection turns it off.
    EXPECT_EQ(c.DotX >= 0, m->GetAutoCompleteDot());
    if (c.DotX >= 0) {
      EXPECT_EQ(c.DotX, m->GetDotPoint().x);
    }
    // Compares the order of the requests as well as their tokens: the context's own token comes
    // first and the abbreviations last, with the user menu flag set.
    EXPECT_EQ(c.Asked, host.Asked);
  }
}

TEST(QvMemoCompletionCollect, RequestFlagsAfterCollection) {
  TPythonSyntax python;
  // Asked for at an empty place: the user menu mode stays for the popup; the filter of an
  // explicit request is kept; word completion leaves the user menu off.
  auto m = NewMemo();
  // One editor serves all three steps on purpose, so each begins with the flags the one before has
  // left.
  python.LoadInto(*m);
  Place(*m, L"x = |");
  Request(*m, Explicit);
  m->CollectCompletionList(false);
  EXPECT_TRUE(m->GetAutoCompletion().UserMenu);
  EXPECT_EQ(4, m->GetDotPoint().x);

  Place(*m, L"os.ge|");
  // The first step left the user menu mode on. It is cleared by hand, because Request does not
  // touch it.
  m->GetAutoCompletion().UserMenu = false;
  Request(*m, Explicit);
  m->CollectCompletionList(false);
  EXPECT_EQ(L"ge", m->GetUserMenuListString());
  EXPECT_EQ(L"os.", m->GetAutoCompletionToken());

  Place(*m, L"println\npri|");
  m->SetSpaceComplete(false);
  // Set on purpose, so that finding it off below shows that collecting for word completion clears
  // it.
  m->GetAutoCompletion().UserMenu = true;
  Request(*m, Word);
  m->CollectCompletionList(false);
  EXPECT_FALSE(m->GetAutoCompletion().UserMenu);
  // The word "pri" begins at the row's start, so its anchor is column 0.
  EXPECT_EQ(0, m->GetDotPoint().x);
}

TEST(QvMemoCompletionCollect, ClassMembersComeFromTheVariablesDeclaration) {
  TPythonSyntax python;
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    bool HostAsked;  // OnClassCompletionEntry assigned
    bool Result;
    const wchar_t* Entries;
  } cases[] = {
      {"type before the name", L"StringBuilder sb = new StringBuilder();\nsb.|", true, true,
       L"append toString"},
      {"type after a colon", L"  sb: stringbuilder\nsb.|", true, true, L"append toString"},
      {"no declaration", L"sb = make()\nsb.|", true, false, L""},
      {"a name inside another word is no declaration", L"xsb = StringBuilder()\nsb.|", true, false, L""},
      {"without the host's event", L"StringBuilder sb\nsb.|", false, false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    python.LoadInto(*m);
    int entries = 0;
    // Having the event assigned is what allows the search for a declaration, even though it is not
    // called here: "StringBuilder sb" finds nothing in the case without it.
    if (c.HostAsked)
      m->SetOnClassCompletionEntry(
          [&](TObject*, const std::wstring&, const std::wstring&, int, int, bool&) { ++entries; });
    Place(*m, c.Text);
    Request(*m, Auto);
    EXPECT_EQ(c.Result, m->CollectCompletionList(false));
    // No host list is attached, so there are no abbreviations to strip. The key "(StringBuilder)."
    // is found from "stringbuilder" as well, so the type's case does not matter.
    EXPECT_EQ(c.Entries, Joined(m->GetAutoCompleteList()));
    EXPECT_EQ(0, entries);  // no method heading above: the host is not asked
    // Request had set this flag. It is off after a successful search too, unlike the lists by key
    // such as "os.".
    EXPECT_FALSE(m->GetAutoCompleteDot());
  }
}

// In css and less a colon left of the caret means that a value is being typed, and the host is
// then not asked for abbreviations. A colon to the right does not count, and in another syntax
// neither does one to the left. The styles need just a name here, since the rule goes by that.
TEST(QvMemoCompletionCollect, EmmetEntriesOnlyWhereAbbreviationsCanStand) {
  struct TCase {
    const char* Name;
    const wchar_t* Syntax;
    const wchar_t* Text;
    bool Include, Keep;
    bool Asked;
  } cases[] = {
      {"css: a property name", L"css", L"a { col|", true, false, true},
      {"css: a value", L"css", L"a { color: r|", true, false, false},
      {"less: a value", L"less", L"a { color: r|", true, false, false},
      {"css: a colon right of the caret", L"css", L"a { col|: red", true, false, true},
      {"another syntax with a colon", L"python", L"x: i|", true, false, true},
      {"switched off", L"python", L"x|", false, false, false},
      {"a list kept", L"python", L"x|", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    auto styles = std::make_shared<TQvCustomMemoStyles>();
    styles->SetSyntaxName(c.Syntax);
    m->SetSyntaxStyles(styles);
    m->SetAutoCompleteIncludeEmmet(c.Include);
    THost host;
    host.Attach(*m);
    Place(*m, c.Text);
    // Gives the case with Keep something to keep. Where the list is kept, the host must not be
    // asked to add to it.
    m->GetAutoCompleteList().Add(L"kept");
    m->CollectCompletionList(c.Keep);
    EXPECT_EQ(c.Asked, host.Asked.find(L"#emmet#") != std::wstring::npos)
        << testing::PrintToString(host.Asked);
  }
}

TEST(QvMemoCompletionCollect, TheTimerCompletesOnlyOutsideCommentsAndStrings) {
  TPythonSyntax python;
  struct TCase {
    const char* Name;
    const wchar_t* Text;
    bool Asked;
  } cases[] = {
      {"code", L"os.|", true},
      {"a line comment", L"# os.|", false},
      {"a string", L"x = 'os.|", false},
      {"a lone dot", L"x .|", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = ShownPython(python, c.Text);
    TQvMemo& m = *f.Memo;
    // With the language server in step, the timer hands the request to the event below, so
    // counting its calls tells whether the context was accepted.
    m.SetLSPSyncronized(true);
    int asked = 0;
    m.SetOnMemoCompletionLSP([&](TObject*) { ++asked; });
    spans::Settle(m);  // as painting leaves the rows after a key
    // Runs the timer's handler directly, so the result does not depend on waiting for the
    // interval.
    m.AutoCompleteTimerTimer(nullptr);
    EXPECT_EQ(c.Asked ? 1 : 0, asked);
  }
  // A hidden editor completes nothing where a word stands at the caret, and opens no popup
  // (so keeps no anchor) elsewhere.
  auto m = NewMemo();
  python.LoadInto(*m);
  m->SetLSPSyncronized(true);
  int asked = 0;
  m->SetOnMemoCompletionLSP([&](TObject*) { ++asked; });
  Place(*m, L"os.|");
  m->AutoCompleteTimerTimer(nullptr);
  EXPECT_EQ(0, asked);
  // Without the server the editor would collect its own list. The caret now stands behind a blank,
  // not at a word, and the flag has to be off afterwards.
  m->SetLSPSyncronized(false);
  Place(*m, L"import os\nos. |");
  m->AutoCompleteTimerTimer(nullptr);
  EXPECT_FALSE(m->GetAutoCompleteDot());
}

TEST(QvMemoCompletionCollect, ANegativeDelayTurnsAutomaticListsOff) {
  auto m = NewMemo();
  TTimer* timer = TQvMemoTestPeer::AutoCompleteTimer(*m);
  ASSERT_NE(nullptr, timer);
  m->SetAutoCompletionDelay(250);
  EXPECT_TRUE(m->GetAutoCompletion().Active);
  EXPECT_EQ(250, m->GetAutoCompletion().Delay);
  EXPECT_EQ(250u, timer->GetInterval());
  // The negative value is not stored: the delay and the timer's interval both become 0, and Active
  // alone tells that lists are off. The positive delay above switches them on.
  m->SetAutoCompletionDelay(-1);
  EXPECT_FALSE(m->GetAutoCompletion().Active);
  EXPECT_EQ(0, m->GetAutoCompletion().Delay);
  EXPECT_EQ(0u, timer->GetInterval());
}

// Which typed characters start the timer, and the request kind they leave for it (both flags
// stand set before the key).
TEST(QvMemoCompletionCollect, TypedTriggersSetTheRequestKind) {
  struct TCase {
    const char* Name;
    const wchar_t* Row;
    wchar_t Typed;
    bool Html, Active, WordActive, Macro;
    // What stands after the key. As both flags are true before it, false means that the key
    // cleared the flag, and in the cases that do not start the timer both stay as they were.
    bool Armed, WordComplete, UserMenu;
  } cases[] = {
      {"the syntax's trigger", L"x", L'$', false, true, false, false, true, false, true},
      {"a dot keeps word completion", L"os", L'.', false, true, true, false, true, true, true},
      {"a server's trigger", L"a", L':', false, true, false, false, true, false, true},
      {"a server's trigger in HTML", L"a", L':', true, true, false, false, true, true, true},
      {"word completion takes a letter", L"pr", L'i', false, true, true, false, true, true, false},
      {"word completion without automatic lists", L"pr", L'i', false, false, true, false, true, true, false},
      {"no trigger while off", L"os", L'.', false, false, false, false, false, true, true},
      {"nothing while a macro is recorded", L"os", L'.', false, true, true, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    auto styles = std::make_shared<TQvCustomMemoStyles>();
    styles->SetSymbols(L".:;()$");
    styles->SetAutoCompleteCharA(L'.');
    styles->SetAutoCompleteCharB(L'$');
    m.SetSyntaxStyles(styles);
    m.SetIsHtml(c.Html);
    // The colon is a trigger through this list alone; the syntax's own two are the dot and "$".
    m.GetLSPTriggerArray() = {L":"};
    m.SetWordCompleteActive(c.WordActive);
    m.GetAutoCompletion().WordComplete = true;
    m.GetAutoCompletion().UserMenu = true;
    m.GetAutoCompletion().Active = c.Active;
    m.SetRecordMacro(c.Macro);
    // The character is typed at the row's end, directly behind the word.
    m.SetCursor(static_cast<int>(std::wstring(c.Row).size()), 0, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), std::wstring(1, c.Typed));
    // Looks at whether the timer was started, not at what its handler would do.
    EXPECT_EQ(c.Armed, TQvMemoTestPeer::AutoCompleteTimer(m)->GetEnabled());
    EXPECT_EQ(c.WordComplete, m.GetAutoCompletion().WordComplete);
    EXPECT_EQ(c.UserMenu, m.GetAutoCompletion().UserMenu);
  }
}

// ---- The popup on a shown editor ----

TEST(QvMemoCompletionCollect, CtrlSpaceOpensTheFilteredListAndTypesNothing) {
  TPythonSyntax python;
  auto f = ShownPython(python, L"import os\nos.ge|");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  TFakeKeyboard kb;
  // The key press brings its blank along, as a real Ctrl+Space does. The text checked below must
  // not contain it.
  kb.Press(m.GetHandle(), VK_SPACE, ssCtrl, L' ');
  EXPECT_TRUE(PopupShown(m));
  // The collected list for "os." also has "path"; the popup drops it because of the "ge" already
  // typed.
  EXPECT_EQ((TTexts{L"getcwd", L"getenv"}), Shown(m));
  EXPECT_EQ(L"import os\r\nos.ge", m.GetMemoText());
  // The request flag is used up by opening the list, while the anchor behind the dot stays for as
  // long as the popup filters by what follows it.
  EXPECT_FALSE(m.GetSpaceComplete());
  EXPECT_TRUE(m.GetAutoCompleteDot());
  EXPECT_EQ(3, m.GetDotPoint().x);
  m.HideFormAutoCompletion();
}

TEST(QvMemoCompletionCollect, ADotTypedOpensTheKeysWhenTheTimerFires) {
  TPythonSyntax python;
  auto f = ShownPython(python, L"import os\nos|");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L".");
  ASSERT_TRUE(TQvMemoTestPeer::AutoCompleteTimer(m)->GetEnabled());
  // The key has just started the timer; its handler is called here instead of waiting for it.
  m.AutoCompleteTimerTimer(nullptr);
  EXPECT_TRUE(PopupShown(m));
  EXPECT_EQ((TTexts{L"path", L"getcwd", L"getenv"}), Shown(m));
  EXPECT_EQ(3, m.GetDotPoint().x);
  m.HideFormAutoCompletion();
  // A word nothing is known for opens nothing and leaves no anchor.
  Place(m, L"zz|");
  kb.Type(m.GetHandle(), L".");
  m.AutoCompleteTimerTimer(nullptr);
  EXPECT_FALSE(PopupShown(m));
  // Typing the dot had started a new request. If its anchor stayed, a later list would begin with
  // a place that belongs to no popup.
  EXPECT_FALSE(m.GetAutoCompleteDot());
}

TEST(QvMemoCompletionCollect, NothingOpensWhereCompletionMustNotRun) {
  TPythonSyntax python;
  struct TCase {
    const char* Name;
    // A plain function pointer is enough, since none of the cases captures anything.
    void (*Set)(TQvMemo&);
    bool Opens;
  } cases[] = {
      {"an ordinary editor", [](TQvMemo&) {}, true},
      {"recording a macro", [](TQvMemo& m) { m.SetRecordMacro(true); }, false},
      {"read-only", [](TQvMemo& m) { m.SetReadOnly(true); }, false},
      {"comparing", [](TQvMemo& m) { m.SetTextDiffMode(true); }, false},
      {"a snippet's tab stops pending", [](TQvMemo& m) { TQvMemoTestPeer::ClipTabs(m) = 2; }, false},
      {"automatic lists off", [](TQvMemo& m) { m.GetAutoCompletion().Active = false; }, false},
  };
  // The first case changes nothing and must open the list, which shows that the others fail
  // because of their one setting and not because of the text or key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = ShownPython(python, L"pr|");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    c.Set(m);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), VK_SPACE, ssCtrl, L' ');
    EXPECT_EQ(c.Opens, PopupShown(m));
    // A refused request must leave no flags behind that the next one would start from.
    if (!c.Opens) {
      EXPECT_FALSE(m.GetAutoCompleteDot());
      EXPECT_FALSE(m.GetAutoCompletion().UserMenu);
    }
    m.HideFormAutoCompletion();
  }
}

TEST(QvMemoCompletionCollect, CommandsOpenTheirLists) {
  TPythonSyntax python;
  auto f = ShownPython(python, L"");
  TQvMemo& m = *f.Memo;
  THost host;
  host.Answers = {{L"#emmet#", L"div dialog span"}};
  host.Attach(m);

  // The whole user menu, filtered by the word typed.
  Place(m, L"pr|");
  m.acnAutoComplete();
  // "len" is in the user menu as well but does not begin with "pr", so the popup leaves it out.
  EXPECT_EQ((TTexts{L"print"}), Shown(m));
  EXPECT_TRUE(m.GetAutoCompletion().UserMenu);
  EXPECT_FALSE(m.GetSpaceComplete());
  m.HideFormAutoCompletion();

  // Abbreviations, filtered by the letters left of the caret.
  Place(m, L"x = di|");
  m.acnAutoCompleteEmmet();
  // The host also offers "span", which the letters "di" filter out.
  EXPECT_EQ((TTexts{L"div", L"dialog"}), Shown(m));
  EXPECT_TRUE(m.GetAutoCompletion().Abbreviations);
  EXPECT_EQ(4, m.GetDotPoint().x);
  m.HideFormAutoCompletion();
  // The command leaves this mode on for the popup, as checked above. It is cleared so that the
  // next command does not start in it.
  m.GetAutoCompletion().Abbreviations = false;

  // The document's words; the word-completion switch is given back.
  Place(m, L"println printer\npri|");
  m.acnShowWordComplete();
  // The list may hold more than these two words, in an order that does not matter here, so each is
  // searched for.
  const TTexts shown = Shown(m);
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), L"println"));
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), L"printer"));
  EXPECT_FALSE(m.GetAutoCompletion().WordComplete);
  EXPECT_FALSE(m.GetWordComplete());
  m.HideFormAutoCompletion();

  // A list the host filled is shown as it is.
  Place(m, L"x|");
  m.GetAutoCompleteList().Clear();
  m.GetAutoCompleteList().Add(L"alpha");
  m.GetAutoCompleteList().Add(L"beta");
  // Neither entry begins with the "x" left of the caret, yet both are shown: a list filled
  // beforehand is neither collected again nor filtered.
  m.ShowCompletion(false);
  EXPECT_EQ((TTexts{L"alpha", L"beta"}), Shown(m));
  m.HideFormAutoCompletion();

  // Refused while read-only.
  m.SetReadOnly(true);
  Place(m, L"pr|");
  m.acnAutoComplete();
  EXPECT_FALSE(PopupShown(m));
}
