#include "search/SearchEngine.h"

#include "memo/QvMemo.h"
#include "platform/RegEx.h"

TSearchEngine::TSearchEngine() : FPerlRegEx(std::make_unique<TPerlRegEx>()) {
  FPerlRegEx->SetOptions({preCaseLess, preMultiLine});
}

TSearchEngine::~TSearchEngine() = default;

TQvCustomMemo* TSearchEngine::CurrentMemo() const { return FOnCurrentMemo ? FOnCurrentMemo() : nullptr; }

TSearchSettings TSearchEngine::Settings() const { return FOnReadSettings ? FOnReadSettings() : TSearchSettings{}; }

bool TSearchEngine::FindNext(bool bUp, const std::wstring& AFindText) { return false; }
int TSearchEngine::FindNextInMemo(bool bUp, bool bMessage, bool bSetOptionsIfNew, bool bHaltAtEOF) { return 0; }
void TSearchEngine::SetFindText(const std::wstring& AFindText) {}
void TSearchEngine::SetFindAndReplaceText(const std::wstring& AText) {}
void TSearchEngine::SetSearchOptions(bool bUp) {}
void TSearchEngine::SetAdvSearchOptions() {}
int TSearchEngine::ReplaceInMemo(bool bText) { return 0; }
bool TSearchEngine::ReplaceNext(bool bUp, const std::wstring& AFindText) { return false; }
void TSearchEngine::FindAll(bool bFromCursor, bool bSelection, bool bCount) {}
void TSearchEngine::FindInFiles(bool bOpenFiles, bool bSubFolders) {}
void TSearchEngine::ReplaceAll(bool bFromCursor, const std::wstring& AFindText, const std::wstring& AReplaceText) {}
std::wstring TSearchEngine::BoxToEngine(const std::wstring& Box) { return Box; }
std::wstring TSearchEngine::EngineToBox(const std::wstring& Engine) { return Engine; }
std::wstring TSearchEngine::BoxToEscape(const std::wstring& Box) { return Box; }
std::wstring TSearchEngine::EscapeToBox(const std::wstring& Escape) { return Escape; }
void TSearchEngine::ProcessEscapes(std::wstring& S) {}
bool TSearchEngine::HexDecode(const std::wstring& Text, int GroupWidth, std::wstring& Out) { return false; }
