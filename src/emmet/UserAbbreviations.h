#pragma once
// The user's own abbreviations per highlighter, kept in an XML file ("Abbreviations.XML" in the
// settings folder's Data\Clips). Only the nesting and two attributes matter: the document
// element holds a container; the container's children after its first are groups, one per
// highlighter, named by their "text" attribute; a group's children are the abbreviations, with
// the abbreviation in "text" and what it stands for in "valueA".
//
// The file is read at the first request and read again whenever its last-write time has
// changed, so edits take effect at the next lookup. The object only reads the file. A file that
// is not well-formed XML raises EXMLDocError with the parser's message; a missing file, group or
// entry gives an empty result. One thread uses an object.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/StringList.h"

namespace pugi {
class xml_document;
}

FENWIX_EXCEPTION(EXMLDocError, Exception)

class TUserAbbreviations {
 public:
  explicit TUserAbbreviations(std::wstring FileName);
  ~TUserAbbreviations();
  TUserAbbreviations(const TUserAbbreviations&) = delete;
  TUserAbbreviations& operator=(const TUserAbbreviations&) = delete;

  // The value of the first entry named Abbreviation in the first group named Syntax (both
  // compared exactly), its stored line-break and tab marks turned into CR LF and tabs.
  std::wstring Lookup(const std::wstring& Syntax, const std::wstring& Abbreviation);
  // The entries' names of the first group whose name equals Highlighter without regard to case,
  // added to List (emptied first unless Append).
  void GetNames(const std::wstring& Highlighter, TStrings& List, bool Append);

  const std::wstring& GetFileName() const { return FFileName; }

  // The stored form of a value: line breaks and tabs as the file keeps them, and back.
  static std::wstring DecodeValue(const std::wstring& Stored);

 private:
  // Whether the file's abbreviations can be searched; (re)loads it first when needed.
  bool Load();

  std::wstring FFileName;
  std::unique_ptr<pugi::xml_document> FAbbreviationXML;
  uint64_t FAbbreviationFileDate = 0;  // last-write time at the last successful read
};
