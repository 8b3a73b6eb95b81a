#pragma once
// TQvSyntax: turns a syntax definition file (".syx") into an editor's style set. The main window
// keeps one for as long as it runs; without an editor a load only fills StandardFileExtensions
// and the names of the keyword groups, tag groups and blocks (the highlighter dialogs use that).
//
// A syntax file is a list of lines: a "[Header]" line (compared whole and with case) opens a
// section; in the entry sections every line up to the next empty one is "key=value". Errors that
// make a file unusable (a bad Boolean in [Block], an entry before its block's or fold's first
// "Name" or "Id", a "[StandardExtensions]" header without its line) raise an exception; the
// editor is then left without styles and the caller reports "Could not open the syntax
// definition file!".
//
// For "html.syx" and "aspx.syx" the loader also loads the syntaxes embedded in such documents,
// named by "HtmlMulti.ini" and "ASPXMulti.ini" beside them, into the editor's sub-syntax slots.
#include <string>

#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntaxTarget.h"
#include "platform/Component.h"
#include "platform/StringList.h"

class TQvMemIniFile;

class TQvSyntax : public TComponent {
 public:
  explicit TQvSyntax(TComponent* AOwner = nullptr);
  ~TQvSyntax() override;

  // Empties KeyWords, Tags and Blocks.
  void Clear();
  // The [StandardExtensions] value of the last file read ("|"-separated extensions).
  const std::wstring& GetStandardFileExtensions() const { return FStandardFileExtensions; }

  // Loads FileName (a full path) into Memo, or only into the lists when Memo is null. SyntaxName
  // is stored in the style set. sASP, when not empty, is the file to use for the ASP slot of an
  // HTML load. ASPLang is not read. Errors propagate as exceptions.
  void LoadStyleFromFile(ISyntaxTarget* Memo, const std::wstring& FileName, const std::wstring& SyntaxName,
                         int ASPLang, const std::wstring& sASP);
  // Loads FileName into Memo without sub-syntaxes and fills InfoList and SampleList from the
  // "Comment" and "Sample" sections ("1", "2", ... up to the first missing number) of its
  // companion file. Nothing happens when the file does not exist.
  void LoadStyleFromFile(ISyntaxTarget& Memo, const std::wstring& FileName, const std::wstring& SyntaxName,
                         TStringList& SampleList, TStringList& InfoList);

  // Turns a syntax file of the older single-file format into the sections of a ".syx" file (syx)
  // and of its companion INI file (Ini); the caller saves both.
  void ConvertToNew(const std::wstring& FileName, TQvMemIniFile& syx, TQvMemIniFile& Ini);
  // Gives the editor the built-in definition of the automation script language.
  void SetScriptSyntax(ISyntaxTarget& Memo, int nLanguage, const std::wstring& Filename);
  // Gives the editor the built-in definition for editing syntax files of the older format.
  void SetSynFileSyntax(ISyntaxTarget& Memo, const std::wstring& Filename);

  // Names of the keyword groups, tag groups and blocks of the last file read, in file order
  // (after an HTML load: those of the HTML file itself, which is read last).
  TStringList KeyWords, Tags, Blocks;

 private:
  void LoadHtmlSubSyntaxes(ISyntaxTarget& Memo, TQvCustomMemoStyles& Styles, const std::wstring& FileName,
                           const std::wstring& sASP);
  void LoadAspxSubSyntaxes(ISyntaxTarget& Memo, const std::wstring& FileName);
  void ReadLines(ISyntaxTarget* Memo, TQvCustomMemoStyles& Styles, const TStringList& Lines);

  bool FHtmlMultiLoading = false;  // sub-syntaxes are being loaded: a nested load takes none
  std::wstring FStandardFileExtensions;
};
