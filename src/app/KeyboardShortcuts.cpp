#include "app/KeyboardShortcuts.h"

#include <memory>

#include "app/SettingsFolder.h"
#include "common/MemIni.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

constexpr wchar_t kSection[] = L"DEFAULT";

// Keypad keys and their extended names.
const wchar_t* KeypadName(uint8_t Key) {
  static const wchar_t* const kDigits[] = {L"Num 0", L"Num 1", L"Num 2", L"Num 3", L"Num 4",
                                           L"Num 5", L"Num 6", L"Num 7", L"Num 8", L"Num 9"};
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return kDigits[Key - VK_NUMPAD0];
  switch (Key) {
    case VK_MULTIPLY: return L"Num *";
    case VK_ADD: return L"Num +";
    case VK_SUBTRACT: return L"Num -";
    case VK_DECIMAL: return L"Num ,";
    case VK_DIVIDE: return L"Num /";
    default: return nullptr;
  }
}

// The keypad key a text's last character names after "Num"; 0 when it names none.
uint8_t KeypadKeyOf(wchar_t Last) {
  if (Last >= L'0' && Last <= L'9') return static_cast<uint8_t>(VK_NUMPAD0 + (Last - L'0'));
  switch (Last) {
    case L'-': return VK_SUBTRACT;
    case L'+': return VK_ADD;
    case L'/': return VK_DIVIDE;
    case L'*': return VK_MULTIPLY;
    case L',': return VK_DECIMAL;
    default: return 0;
  }
}

// The modifiers written before a key: parsed as the platform parses them with "A" as the key.
TShortCut ModifiersOf(const std::wstring& Prefix) {
  return static_cast<TShortCut>(TextToShortCut(Prefix + L"a") & 0xFF00);
}

TShortCut WithKey(TShortCut Modifiers, uint8_t Key) { return static_cast<TShortCut>((Modifiers & 0xFF00) | Key); }

std::wstring Stored(std::wstring Text) {
  for (wchar_t& c : Text)
    if (c == L' ') c = L'_';
  return Text;
}

std::wstring Unstored(std::wstring Text) {
  for (wchar_t& c : Text)
    if (c == L'_') c = L' ';
  return Text;
}

std::wstring StoredValue(const TAction& Action) {
  std::wstring value = Stored(ShortCutToTextEx(Action.GetShortCut()));
  const auto& secondary = Action.GetSecondaryShortCuts();
  if (!secondary.empty() && !secondary.front().Text.empty()) {
    if (!value.empty()) value += L' ';
    value += Stored(secondary.front().Text);
  }
  return value;
}

// Splits a stored value into its primary and secondary text. A blank followed by a keypad
// character belongs to a hand-written "Num 1" and does not separate the two.
void SplitValue(const std::wstring& Value, std::wstring& Primary, std::wstring& Secondary) {
  size_t blank = Value.find(L' ');
  if (blank != std::wstring::npos && blank + 1 < Value.size()) {
    const wchar_t next = Value[blank + 1];
    if (next == L'*' || next == L'+' || next == L'-' || next == L'/' || (next >= L'0' && next <= L'9'))
      blank = Value.find(L' ', blank + 1);
  }
  if (blank == std::wstring::npos) {
    Primary = Value;
    Secondary.clear();
  } else {
    Primary = Value.substr(0, blank);
    Secondary = Value.substr(blank + 1);
  }
}

}  // namespace

void ShortCutToTextEx(TShortCut Value, std::wstring& Text) {
  const auto key = static_cast<uint8_t>(Value & 0xFF);
  if (const wchar_t* name = KeypadName(key)) {
    std::wstring modifiers = ShortCutToText(WithKey(Value, 'A'));
    modifiers.pop_back();
    Text = modifiers + name;
  } else {
    Text = ShortCutToText(Value);
  }
}

std::wstring ShortCutToTextEx(TShortCut Value) {
  std::wstring text;
  ShortCutToTextEx(Value, text);
  return text;
}

TShortCut TextToShortCutEx(const std::wstring& Text) {
  if (Text.empty()) return 0;
  const size_t num = LowerCase(Text).find(L"num");
  const wchar_t last = Text.back();
  if (num == std::wstring::npos) {
    // The main keyboard's minus and slash: the layout may name them otherwise or not at all.
    if (last == L'-') return WithKey(ModifiersOf(Text.substr(0, Text.size() - 1)), VK_OEM_MINUS);
    if (last == L'/') return WithKey(ModifiersOf(Text.substr(0, Text.size() - 1)), VK_OEM_2);
    return TextToShortCut(Text);
  }
  if (const uint8_t key = KeypadKeyOf(last)) return WithKey(ModifiersOf(Text.substr(0, num)), key);
  return TextToShortCut(Text);
}

void SaveShortcuts(const std::wstring& FileName, TActionList& ActionList) {
  EnsureSettingsFolderFor(FileName);
  // A fresh INI under the file's name: the old file is read by nobody and replaced as a whole
  // only once the new one is written.
  TMemIniFile ini(std::wstring(), TEncoding::UTF8());
  ini.Rename(FileName, false);
  for (int i = 0; i < ActionList.GetActionCount(); ++i) {
    const TAction* action = ActionList.GetAction(i);
    if (action->GetTag() < 0) continue;
    ini.WriteString(kSection, action->GetName(), StoredValue(*action));
  }
  ini.UpdateFile();
}

void LoadShortcuts(const std::wstring& FileName, TActionList& ActionList) {
  std::unique_ptr<TMemIniFile> ini;
  try {
    ini = std::make_unique<TMemIniFile>(FileName, TEncoding::UTF8());
  } catch (const Exception&) {
    return;
  }
  TStringList lines;
  ini->ReadSectionValues(kSection, lines);
  TComponent* owner = ActionList.GetOwner();
  if (!owner) return;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::wstring line = lines.Get(i);
    const size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) continue;
    auto* action = dynamic_cast<TAction*>(owner->FindComponent(Trim(line.substr(0, eq))));
    if (!action || action->GetTag() < 0) continue;
    std::wstring primary, secondary;
    SplitValue(Trim(line.substr(eq + 1)), primary, secondary);
    primary = Unstored(primary);
    secondary = Unstored(secondary);
    // Older files kept the column-selection keys on the arrows.
    if (primary == L"Shift+Alt+Up") primary = L"Shift+Alt+F3";
    else if (primary == L"Shift+Alt+Down") primary = L"Alt+F3";
    action->SetShortCut(TextToShortCutEx(primary));
    auto& list = action->SecondaryShortCuts();
    list.clear();
    if (!secondary.empty())
      if (const TShortCut sc = TextToShortCutEx(secondary)) list.push_back({secondary, sc});
  }
  if (auto* zoom = dynamic_cast<TAction*>(owner->FindComponent(L"ZoomResetAction")))
    if (zoom->GetShortCut() == 0) zoom->SetShortCut(TextToShortCutEx(L"Ctrl+NUM *"));
}
