// The style set's CSS and HTML completion data: the readers work on the data file beside the
// syntax file and reach the companion file's key lists and user menu through this set.
#include "memo/syntax/QvMemoStyles.h"

namespace {

TJsonDataSource SourceOf(TQvCustomMemoStyles& Styles) {
  TJsonDataSource source;
  source.SyntaxPathName = Styles.GetSyntaxPathName();
  source.CreateBitmap = [](wchar_t Kind) { return TQvCustomMemoStyles::CreateBitmap(Kind).release(); };
  // The companion file fills string lists only; another kind of list gets nothing from it.
  source.LoadKeyList = [&Styles](const std::wstring& Section, const std::wstring& Key, TStrings& Items) {
    if (auto* list = dynamic_cast<TStringList*>(&Items)) Styles.LoadKeyList(Section, Key, *list);
  };
  source.LoadUserMenu = [&Styles](TStrings& Items, bool bTagComplete, bool bStartTags, bool bStopTags) {
    if (auto* list = dynamic_cast<TStringList*>(&Items)) Styles.LoadUserMenu(*list, bTagComplete, bStartTags, bStopTags);
  };
  return source;
}

}  // namespace

void TQvCustomMemoStyles::LoadCSSHint(const std::wstring& ASection, const std::wstring& AKey, std::wstring& sHint,
                                      std::wstring& sSyntax) {
  JsonLoadCSSHint(SourceOf(*this), ASection, AKey, sHint, sSyntax);
}

void TQvCustomMemoStyles::LoadCSSUserMenu(TStringList& AItems, const std::wstring& key) {
  JsonLoadCSSUserMenu(SourceOf(*this), AItems, key);
}

void TQvCustomMemoStyles::LoadHTMLHint(const std::wstring& ATag, const std::wstring& Attribute, std::wstring& sHint,
                                       const std::wstring& /*sDefault*/) {
  JsonLoadHTMLHint(SourceOf(*this), ATag, Attribute, sHint);
}

void TQvCustomMemoStyles::LoadHTMLUserMenu(TStringList& AItems, const std::wstring& tag, const std::wstring& key,
                                           bool bTagComplete, bool bStartTags, bool bStopTags) {
  JsonLoadHTMLUserMenu(SourceOf(*this), AItems, tag, key, bTagComplete, bStartTags, bStopTags);
}

void TQvCustomMemoStyles::LoadTagList(TStrings& Items) { JsonLoadTagList(SourceOf(*this), FTagList, Items); }

void TQvCustomMemoStyles::LoadStopTagList(TStrings& Items) { JsonLoadStopTagList(SourceOf(*this), FEndTagList, Items); }
