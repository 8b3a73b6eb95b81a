/*
 * Serves a user's abbreviations from an XML file that stays parsed between requests. Both requests
 * first go through Load, which compares last-write times to decide whether to parse again, then
 * let FindGroup pick a group and walk that group's elements. Lookup matches the group name
 * exactly, GetNames without regard to case. A parse error leaves Load as an exception, so either
 * request can throw.
 */
#include "emmet/UserAbbreviations.h"

#include <cstring>

#include <pugixml.hpp>

#include "emmet/Emmet.Internal.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

using namespace emmet_detail;

namespace {

// How the file stores a line break and a tab.
constexpr wchar_t kStoredLineBreak[] = {0x00C2, 0x00A0, 0x00C2, 0x00BB, 0x00C2, 0x00A0, 0};
constexpr wchar_t kStoredTab[] = {0x00C2, 0x00A6, 0};

pugi::xml_node FirstElement(pugi::xml_node node) {
  // Comments and text between tags are nodes too, so they are stepped over. A null node gives a
  // null result, which lets callers chain these helpers unchecked.
  pugi::xml_node c = node.first_child();
  while (c && c.type() != pugi::node_element) c = c.next_sibling();
  return c;
}

pugi::xml_node NextElement(pugi::xml_node node) {
  pugi::xml_node c = node.next_sibling();
  while (c && c.type() != pugi::node_element) c = c.next_sibling();
  return c;
}

// The groups: the container's element children after its first.
template <typename Match>
pugi::xml_node FindGroup(const pugi::xml_document& doc, Match&& match) {
  const pugi::xml_node container = FirstElement(doc.document_element());
  if (!container) return pugi::xml_node();
  pugi::xml_node group = FirstElement(container);
  if (!group) return pugi::xml_node();
  // The search starts at the second element: with elements A, B and C in the container, B and C
  // are tested and A is passed over.
  for (group = NextElement(group); group; group = NextElement(group))
    if (match(std::wstring(group.attribute(L"text").value()))) return group;
  return pugi::xml_node();
}

}  // namespace

TUserAbbreviations::TUserAbbreviations(std::wstring FileName) : FFileName(std::move(FileName)) {}

TUserAbbreviations::~TUserAbbreviations() = default;

std::wstring TUserAbbreviations::DecodeValue(const std::wstring& Stored) {
  return ReplaceAll(ReplaceAll(Stored, kStoredLineBreak, kCRLF), kStoredTab, L"\t");
}

bool TUserAbbreviations::Load() {
  if (!FileExists(FFileName)) return false;
  uint64_t stamp = 0;
  FILETIME written{};
  if (FileAge(FFileName, written))
    stamp = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  if (!FAbbreviationXML || stamp != FAbbreviationFileDate) {
    if (!FAbbreviationXML) FAbbreviationXML = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed = FAbbreviationXML->load_file(FFileName.c_str());
    if (!parsed) {
      // pugixml keeps the part it parsed before the error; the reset drops it, so no later search
      // runs on half a file.
      FAbbreviationXML->reset();
      const char* d = parsed.description();
      throw EXMLDocError(L"\"" + FFileName + L"\" is not a valid XML file: " + std::wstring(d, d + std::strlen(d)) +
                         Format(L" (at byte {})", static_cast<long long>(parsed.offset)));
    }
  }
  if (!FirstElement(FAbbreviationXML->document_element())) return false;
  // The stamp is stored after the container was found, so a file without one is parsed again at
  // the next request.
  FAbbreviationFileDate = stamp;
  return true;
}

std::wstring TUserAbbreviations::Lookup(const std::wstring& Syntax, const std::wstring& Abbreviation) {
  if (!Load()) return std::wstring();
  const pugi::xml_node group = FindGroup(*FAbbreviationXML, [&](const std::wstring& name) { return name == Syntax; });
  // With no matching group the node is null, FirstElement returns null, and the loop body does not
  // run.
  for (pugi::xml_node entry = FirstElement(group); entry; entry = NextElement(entry))
    if (Abbreviation == entry.attribute(L"text").value()) return DecodeValue(entry.attribute(L"valueA").value());
  return std::wstring();
}

void TUserAbbreviations::GetNames(const std::wstring& Highlighter, TStrings& List, bool Append) {
  // Emptied before Load, so a missing or malformed file does not leave the names of an earlier
  // request behind.
  if (!Append) List.Clear();
  if (!Load()) return;
  const pugi::xml_node group =
      FindGroup(*FAbbreviationXML, [&](const std::wstring& name) { return AnsiSameText(name, Highlighter); });
  for (pugi::xml_node entry = FirstElement(group); entry; entry = NextElement(entry))
    List.Add(entry.attribute(L"text").value());
}
