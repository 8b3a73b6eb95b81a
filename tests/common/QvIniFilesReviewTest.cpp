// Whether a section of the editable in-memory INI file exists: like every INI class built on the
// base class, a section counts as existing when it holds a line; a header alone does not.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/QvIniFiles.h"
#include "platform/StringList.h"

namespace {

std::unique_ptr<TQvMemIniFile> MemIniOf(const std::vector<std::wstring>& lines) {
  auto ini = std::make_unique<TQvMemIniFile>(L"");
  TStringList list;
  for (const auto& l : lines) list.Add(l);
  ini->SetStrings(list);
  return ini;
}

}  // namespace

TEST(QvMemIniFileReview, SectionExistsWhenItHoldsALine) {
  struct Case {
    const char* name;
    std::vector<std::wstring> lines;
    bool exists;
  } cases[] = {
      {"entry", {L"[S]", L"k=1"}, true},
      {"bare line", {L"[S]", L"bare"}, true},
      {"empty value", {L"[S]", L"k="}, true},
      {"header alone", {L"[S]"}, false},
      {"header alone before another section", {L"[S]", L"[T]", L"k=1"}, false},
      {"the last of two sections is asked", {L"[S]", L"k=1", L"[S]"}, false},
      {"the last of two sections holds a line", {L"[S]", L"[S]", L"k=1"}, true},
      {"other letter case", {L"[s]", L"k=1"}, true},
      {"no sections", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemIniOf(c.lines)->SectionExists(L"S"), c.exists);
  }
}

TEST(QvMemIniFileReview, SectionExistsFollowsWritesAndDeletions) {
  auto ini = MemIniOf({});
  ini->WriteString(L"S", L"k", L"1");
  EXPECT_TRUE(ini->SectionExists(L"S"));
  ini->DeleteKey(L"S", L"k");  // the header stays, with no line under it
  EXPECT_EQ(ini->GetSectionCount(), 1);
  EXPECT_FALSE(ini->SectionExists(L"S"));
  // SectionExists now agrees with what the base class answers through ReadSection.
  TStringList names;
  ini->ReadSection(L"S", names);
  EXPECT_EQ(names.GetCount(), 0);
}
