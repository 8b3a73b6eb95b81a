/*
 * Checks spelling, suggestions, stems and added words through TBEHunspell, and then the exported
 * functions of the library beneath it. A speller needs LoadFrom before Open, and Open before it
 * knows any word; the failure tests stop at each of these stages and check what state is left. The
 * tests use either the real en_US dictionary or tiny ones written byte by byte into a temporary
 * folder, where the encoding and line endings matter. Words added with Add are only checked within
 * the open dictionary, while those added with AddUserWord must also be found by a second speller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/Hunspell.h"
#include "platform/Win.h"

namespace {

// The test executable lives apart from the program's folder, so the library is loaded by path.
std::wstring LibraryPath() { return testsupport::WinePath(FENWIX_BIN_DIR) + L"\\" + TBEHunspell::DefaultLibraryName(); }
std::wstring DictPath(const std::wstring& file) { return testsupport::WinePath(FENWIX_DICT_DIR) + L"\\" + file; }

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Writes the bytes untouched, so a test controls encoding, byte-order mark and line endings
// exactly. A failed ASSERT here leaves only this helper: the calling test is marked as failed but
// runs on. The length is checked after CloseHandle so that a short write does not leak the handle.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  ASSERT_EQ(written, bytes.size());
}

// Asks for the length first and then converts into a string of that size. The source length is
// passed explicitly, so no terminating null is counted: "caf\x00E9" takes 4 bytes in code page
// 28591 and 5 in UTF-8. Empty text or a failed conversion gives an empty string.
std::string Encode(UINT cp, const std::wstring& text) {
  const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Gives each test its own speller with en_US open, so words added in one test are not known in the
// next. A failed ASSERT in SetUp keeps the test body from running.
class HunspellEnUs : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_THROW(FSpeller.LoadFrom(LibraryPath()));
    ASSERT_NO_THROW(FSpeller.Open(DictPath(L"en_US.aff"), DictPath(L"en_US.dic")));
  }
  TBEHunspell FSpeller;
};

}  // namespace

TEST_F(HunspellEnUs, AcceptsKnownWordsAndSuggestsForTypos) {
  EXPECT_TRUE(FSpeller.GetLoaded());
  EXPECT_TRUE(FSpeller.Spell(L"hello"));
  EXPECT_FALSE(FSpeller.Spell(L"helo"));
  // The speller remembers the word it was last asked about, here the misspelt one.
  EXPECT_EQ(FSpeller.GetCurrentWord(), L"helo");
  const std::vector<std::wstring> suggestions = FSpeller.Suggest(L"helo");
  EXPECT_TRUE(Contains(suggestions, L"hello"));
  EXPECT_TRUE(FSpeller.Spell(L"Hello"));
  EXPECT_TRUE(FSpeller.Spell(L"")) << "an empty word is never misspelt";
  // Words the dictionary cannot hold are rejected, not crashed on.
  EXPECT_FALSE(FSpeller.Spell(std::wstring(L"he\xD800llo")));
  EXPECT_FALSE(FSpeller.Spell(std::wstring(500, L'a')));
}

TEST_F(HunspellEnUs, AddedWordsAndTheirAffixes) {
  EXPECT_FALSE(FSpeller.Spell(L"fenwix"));
  EXPECT_TRUE(FSpeller.Add(L"fenwix"));
  EXPECT_TRUE(FSpeller.Spell(L"fenwix"));
  // Add takes the word exactly as given, without any endings.
  EXPECT_FALSE(FSpeller.Spell(L"fenwixes"));

  // A word added like "editor" takes its plural too.
  EXPECT_FALSE(FSpeller.Spell(L"blorptors"));
  EXPECT_TRUE(FSpeller.AddWithAffix(L"blorptor", L"editor"));
  EXPECT_TRUE(FSpeller.Spell(L"blorptors"));
  EXPECT_FALSE(FSpeller.AddWithAffix(L"zzq", L"notawordatall")) << "the example must be a dictionary word";

  EXPECT_TRUE(Contains(FSpeller.Stem(L"editors"), L"editor"));
}

TEST(Hunspell, AnalyzeAndGenerateWithMorphologicalData) {
  testsupport::TempDir dir;
  // The single suffix rule S strips nothing (0), appends "s" after any ending (.) and tags the
  // result is:plural. Words marked /S in the .dic file below take it.
  WriteBytes(dir.File(L"m.aff"), "SET UTF-8\nSFX S Y 1\nSFX S 0 s . is:plural\n");
  // The literal is split after \x00F1 because a hex escape swallows every hex digit that follows,
  // and the "a" of "ana" is one. The leading 2 is the word count that a .dic file starts with.
  WriteBytes(dir.File(L"m.dic"), "2\ndog/S po:noun\n" + Encode(CP_UTF8, L"ma\x00F1" L"ana") + "/S po:noun\n");
  TBEHunspell speller;
  speller.LoadFrom(LibraryPath());
  speller.Open(dir.File(L"m.aff"), dir.File(L"m.dic"));
  const std::vector<std::wstring> analysis = speller.Analyze(L"ma\x00F1" L"anas");
  ASSERT_EQ(analysis.size(), 1u);
  EXPECT_NE(analysis[0].find(L"st:ma\x00F1" L"ana"), std::wstring::npos);
  EXPECT_NE(analysis[0].find(L"is:plural"), std::wstring::npos);
  EXPECT_EQ(speller.Stem(L"ma\x00F1" L"anas"), std::vector<std::wstring>{L"ma\x00F1" L"ana"});
  // The second word is a model: "dogs" is a plural, so the first word comes back in its plural
  // form.
  EXPECT_EQ(speller.Generate(L"ma\x00F1" L"ana", L"dogs"), std::vector<std::wstring>{L"ma\x00F1" L"anas"});
}

TEST(Hunspell, MissingLibraryOrFunctionsFailCleanly) {
  testsupport::TempDir dir;
  TBEHunspell speller;
  try {
    speller.LoadFrom(dir.File(TBEHunspell::DefaultLibraryName()));
    FAIL() << "no exception";
  } catch (const EHunspellError& e) {
    // The message has to name the library, so that a user can tell which file is wanted.
    EXPECT_NE(e.Message().find(TBEHunspell::DefaultLibraryName()), std::wstring::npos) << e.what();
  }
  EXPECT_FALSE(speller.GetLibraryLoaded());

  // A library without the spelling functions.
  try {
    // This DLL loads without trouble but exports no HunspellInit, so the failure comes at the
    // lookup of functions. The speller must then not count the library as loaded.
    speller.LoadFrom(L"kernel32.dll");
    FAIL() << "no exception";
  } catch (const EHunspellError& e) {
    EXPECT_NE(e.Message().find(L"HunspellInit"), std::wstring::npos) << e.what();
  }
  EXPECT_FALSE(speller.GetLibraryLoaded());

  // Nothing loaded: words are answered without a crash.
  EXPECT_FALSE(speller.GetLoaded());
  EXPECT_FALSE(speller.Spell(L"hello"));
  EXPECT_TRUE(speller.Suggest(L"helo").empty());
  EXPECT_FALSE(speller.Add(L"x"));
}

TEST(Hunspell, MissingOrUnreadableDictionaryFailsCleanly) {
  testsupport::TempDir dir;
  TBEHunspell speller;
  speller.LoadFrom(LibraryPath());
  EXPECT_THROW(speller.Open(dir.File(L"none.aff"), dir.File(L"none.dic")), EHunspellError);
  // The path exists but is a folder, so a test for existence alone would not catch it.
  EXPECT_THROW(speller.Open(DictPath(L"en_US.aff"), dir.Path()), EHunspellError);  // a folder
  EXPECT_FALSE(speller.GetLoaded());
  EXPECT_TRUE(speller.Suggest(L"helo").empty());

  // A failed open after a good one leaves no dictionary, and a later open works again.
  speller.Open(DictPath(L"en_US.aff"), DictPath(L"en_US.dic"));
  EXPECT_THROW(speller.Open(dir.File(L"none.aff"), dir.File(L"none.dic")), EHunspellError);
  EXPECT_FALSE(speller.GetLoaded());
  speller.Open(DictPath(L"en_US.aff"), DictPath(L"en_US.dic"));
  EXPECT_TRUE(speller.Spell(L"hello"));
}

TEST(Hunspell, DictionaryInAFolderWithNonAsciiName) {
  testsupport::TempDir dir;
  // Latin, Greek and Chinese characters in the folder and a Cyrillic one in the file names: a path
  // narrowed to a code page for one script would lose some of them.
  const std::wstring folder = dir.File(L"W\x00F6rterbuch \x03A9 \x5B57\x5178");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring aff = folder + L"\\en_US \x0416.aff", dic = folder + L"\\en_US \x0416.dic";
  ASSERT_TRUE(CopyFileW(DictPath(L"en_US.aff").c_str(), aff.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(DictPath(L"en_US.dic").c_str(), dic.c_str(), FALSE));
  TBEHunspell speller;
  speller.LoadFrom(LibraryPath());
  ASSERT_NO_THROW(speller.Open(aff, dic));
  EXPECT_TRUE(speller.Spell(L"hello"));
  EXPECT_TRUE(Contains(speller.Suggest(L"helo"), L"hello"));
}

// Small dictionaries in the encodings Hunspell dictionaries use: words go in and come back as
// UTF-16, and a word the encoding cannot express is simply unknown.
TEST(Hunspell, WordsAreConvertedToTheDictionaryEncoding) {
  struct TCase {
    const char* SetName;
    UINT CodePage;
    // Typo is Word with one letter replaced or left out, near enough to be corrected. Foreign
    // cannot be written in the row's code page, except in the UTF-8 row, where it is merely absent
    // from the dictionary.
    std::wstring Word, Typo, Foreign;
  };
  const TCase cases[] = {
      {"UTF-8", CP_UTF8, L"stra\x00DF" L"e", L"strase", L"\x65E5\x672C"},
      {"ISO8859-1", 28591, L"caf\x00E9", L"cafe", L"caf\x0107"},
      {"ISO8859-7", 28597, L"\x03BA\x03B1\x03BB\x03B7\x03BC\x03AD\x03C1\x03B1", L"\x03BA\x03B1\x03BB\x03B7\x03BC\x03C1\x03B1", L"caf\x00E9"},
      {"KOI8-R", 20866, L"\x043F\x0440\x0438\x0432\x0435\x0442", L"\x043F\x0440\x0438\x0432\x0442", L"\x00E9t\x00E9"},
      {"microsoft-cp1251", 1251, L"\x043F\x0440\x0438\x0432\x0435\x0442", L"\x043F\x0440\x0438\x0432\x0442", L"\x03A9"},
  };
  // One speller serves all the rows, so each Open after the first also shows that nothing of the
  // previous encoding lingers.
  TBEHunspell speller;
  speller.LoadFrom(LibraryPath());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SetName);
    testsupport::TempDir dir;
    // TRY lists the letters suggestions may insert: those of the word itself.
    WriteBytes(dir.File(L"d.aff"), std::string("SET ") + c.SetName + "\nTRY " + Encode(c.CodePage, c.Word) + "\n");
    WriteBytes(dir.File(L"d.dic"), "2\n" + Encode(c.CodePage, c.Word) + "\nother\n");
    ASSERT_NO_THROW(speller.Open(dir.File(L"d.aff"), dir.File(L"d.dic")));
    EXPECT_TRUE(speller.Spell(c.Word));
    EXPECT_TRUE(speller.Spell(L"other"));
    EXPECT_FALSE(speller.Spell(c.Typo));
    EXPECT_TRUE(Contains(speller.Suggest(c.Typo), c.Word));
    EXPECT_FALSE(speller.Spell(c.Foreign));
    // Half a surrogate pair is not a character, so no encoding, UTF-8 included, can hold this
    // word.
    EXPECT_FALSE(speller.Spell(std::wstring(L"x\xDC00")));
    EXPECT_TRUE(speller.Add(L"fenwix"));
    EXPECT_TRUE(speller.Spell(L"fenwix"));
    speller.Close();
  }
}

// The library's own contract: bad handles and arguments are refused, never followed.
TEST(Hunspell, FlatFunctionsRefuseBadArguments) {
  HMODULE dll = LoadLibraryW(LibraryPath().c_str());
  ASSERT_NE(dll, nullptr);
  // GetProcAddress returns a generic function pointer; going through void* avoids compiler
  // warnings about casting between unlike function types.
  auto init = reinterpret_cast<THunspellInit>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellInit")));
  auto freeHandle = reinterpret_cast<THunspellFree>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellFree")));
  auto spell = reinterpret_cast<THunspellSpell>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellSpell")));
  auto suggest = reinterpret_cast<THunspellSuggest>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellSuggest")));
  auto generate = reinterpret_cast<THunspellGenerate>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellGenerate")));
  auto add = reinterpret_cast<THunspellAdd>(reinterpret_cast<void*>(GetProcAddress(dll, "HunspellAdd")));
  ASSERT_TRUE(init && freeHandle && spell && suggest && generate && add);

  EXPECT_EQ(init(nullptr, nullptr), nullptr);
  EXPECT_EQ(init(L"", L""), nullptr);
  int bogus = 0;
  // A refusal has its own value in each function: -1 from spell, a null pointer from suggest and
  // generate, 0 from add.
  EXPECT_EQ(spell(&bogus, L"hello"), -1);
  EXPECT_EQ(suggest(nullptr, L"hello"), nullptr);
  EXPECT_EQ(add(&bogus, L"hello"), 0);
  freeHandle(&bogus);
  freeHandle(nullptr);

  HunspellHandle h = init(DictPath(L"en_US.aff").c_str(), DictPath(L"en_US.dic").c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(spell(h, nullptr), -1);
  EXPECT_EQ(generate(h, L"x", nullptr), nullptr);
  const wchar_t* const* list = suggest(h, L"helo");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list[0], nullptr);
  // No suggestions is not an error: the list itself exists and its first entry is null, unlike the
  // null list returned for a bad handle.
  const wchar_t* const* none = suggest(h, L"");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], nullptr);
  freeHandle(h);
  EXPECT_EQ(spell(h, L"hello"), -1) << "a freed handle is refused";
  FreeLibrary(dll);
}

// Words the user adds outlive the dictionary: they are appended to the ".user" file beside it
// and read back when it opens again, whatever the file's first line ending or byte-order mark.
TEST(Hunspell, UserWordsAreKeptBesideTheDictionary) {
  // The dictionary is copied so that the ".user" file is created in the temporary folder and not
  // beside the shared en_US files.
  testsupport::TempDir dir;
  const std::wstring aff = dir.File(L"en_US.aff"), dic = dir.File(L"en_US.dic");
  ASSERT_TRUE(CopyFileW(DictPath(L"en_US.aff").c_str(), aff.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(DictPath(L"en_US.dic").c_str(), dic.c_str(), FALSE));
  // A file written by hand: a byte-order mark, LF and CRLF endings, a blank line.
  WriteBytes(dir.File(L"en_US.user"), "\xEF\xBB\xBF" "qworbly\n\r\n" + Encode(CP_UTF8, L"Z\x00FCrichwort") + "\r\n");
  {
    // The inner scope ends this speller before the next one opens, so the second can know the
    // words only from the file.
    TBEHunspell speller;
    speller.LoadFrom(LibraryPath());
    ASSERT_NO_THROW(speller.Open(aff, dic));
    EXPECT_EQ(speller.GetUserWordFile(), dir.File(L"en_US.user"));
    EXPECT_TRUE(speller.Spell(L"qworbly"));
    EXPECT_TRUE(speller.Spell(L"Z\x00FCrichwort"));
    EXPECT_FALSE(speller.Spell(L"fenwixish"));
    EXPECT_TRUE(speller.AddUserWord(L"fenwixish"));
    EXPECT_TRUE(speller.Spell(L"fenwixish"));
    EXPECT_FALSE(speller.AddUserWord(L"qzfirst\r\nqzsecond")) << "a word with a line break would split in the file";
    EXPECT_FALSE(speller.AddUserWord(L""));
  }
  TBEHunspell again;
  again.LoadFrom(LibraryPath());
  ASSERT_NO_THROW(again.Open(aff, dic));
  EXPECT_TRUE(again.Spell(L"fenwixish"));
  EXPECT_TRUE(again.Spell(L"qworbly"));
  // The refused text must not have left even its first line in the file.
  EXPECT_FALSE(again.Spell(L"qzfirst"));
  again.Close();
  EXPECT_TRUE(again.GetUserWordFile().empty());
  EXPECT_FALSE(again.AddUserWord(L"closed")) << "no dictionary, no word";
}
