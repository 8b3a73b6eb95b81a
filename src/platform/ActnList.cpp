/*
 * Turns shortcut values into text and back, and runs the action a key stands for. Both directions
 * of the conversion read one table of modifiers and one table of key names, filled on first use. A
 * key reaches its handler through the list: the first action holding the shortcut is updated, so
 * that its enabled state is current, and then executed if enabled. The list holds plain pointers
 * and relies on free notifications to drop destroyed actions.
 */
#include "platform/ActnList.h"

#include <algorithm>
#include <array>

#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

struct TModifier {
  TShortCut Flag;
  const wchar_t* Text;
};
constexpr TModifier kModifiers[] = {{scShift, L"Shift+"}, {scCtrl, L"Ctrl+"}, {scAlt, L"Alt+"}};

const wchar_t* FixedKeyName(uint8_t Key) {
  switch (Key) {
    case VK_BACK: return L"BkSp";
    case VK_TAB: return L"Tab";
    case VK_ESCAPE: return L"Esc";
    case VK_RETURN: return L"Enter";
    case VK_SPACE: return L"Space";
    case VK_PRIOR: return L"PgUp";
    case VK_NEXT: return L"PgDn";
    case VK_END: return L"End";
    case VK_HOME: return L"Home";
    case VK_LEFT: return L"Left";
    case VK_UP: return L"Up";
    case VK_RIGHT: return L"Right";
    case VK_DOWN: return L"Down";
    case VK_INSERT: return L"Ins";
    case VK_DELETE: return L"Del";
    default: return nullptr;
  }
}

std::wstring LayoutKeyName(uint8_t Key) {
  UINT scan = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
  if (scan == 0) return std::wstring();
  wchar_t buf[64] = {};
  // GetKeyNameTextW expects the scan code from bit 16 up, as in a key message's lParam.
  const int got = GetKeyNameTextW(static_cast<LONG>(scan << 16), buf, 64);
  return got > 0 ? std::wstring(buf, static_cast<size_t>(got)) : std::wstring();
}

// Key names by code, made once: parsing a shortcut file compares every text against them.
const std::array<std::wstring, 256>& KeyNames() {
  static const std::array<std::wstring, 256> names = [] {
    std::array<std::wstring, 256> out;
    for (int key = 8; key < 256; ++key) {
      const auto k = static_cast<uint8_t>(key);
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        out[k] = std::wstring(1, static_cast<wchar_t>(key));
      } else if (key >= VK_F1 && key <= VK_F24) {
        out[k] = L"F" + IntToStr(key - VK_F1 + 1);
      } else if (const wchar_t* fixed = FixedKeyName(k)) {
        out[k] = fixed;
      } else if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
        // VK_SHIFT, VK_CONTROL and VK_MENU stay nameless, so a modifier pressed alone gives no
        // shortcut text.
        out[k] = LayoutKeyName(k);
      }
    }
    return out;
  }();
  return names;
}

}  // namespace

std::wstring KeyName(uint8_t Key) { return KeyNames()[Key]; }

std::wstring ShortCutToText(TShortCut Value) {
  const std::wstring name = KeyName(static_cast<uint8_t>(Value & 0xFF));
  if (name.empty()) return std::wstring();
  std::wstring out;
  for (const TModifier& m : kModifiers)
    if (Value & m.Flag) out += m.Text;
  return out + name;
}

// Modifiers are accepted in any order, since passes repeat until one strips nothing.
// "Ctrl+Shift+A" loses "Ctrl+" in the first pass and "Shift+" in the second, leaving "A": 0x4000 |
// 0x2000 | 0x41 = 0x6041. When two keys share a name, the lower code wins.
TShortCut TextToShortCut(const std::wstring& Text) {
  std::wstring rest = Text;
  TShortCut modifiers = 0;
  for (bool found = true; found;) {
    found = false;
    for (const TModifier& m : kModifiers) {
      const size_t len = wcslen(m.Text);
      // A lone "+" after the modifiers is the plus key, not another modifier.
      if (rest.size() > len && SameText(rest.substr(0, len), m.Text)) {
        modifiers |= m.Flag;
        rest.erase(0, len);
        found = true;
      }
    }
  }
  if (rest.empty()) return 0;
  const auto& names = KeyNames();
  for (int key = 8; key < 256; ++key) {
    if (!names[static_cast<size_t>(key)].empty() && SameText(names[static_cast<size_t>(key)], rest))
      return ShortCut(static_cast<uint8_t>(key), modifiers);
  }
  return 0;
}

bool TAction::HasShortCut(TShortCut Key) const {
  // 0 is also the value of an unset primary shortcut, so without this test every action lacking
  // one would match.
  if (Key == 0) return false;
  if (FShortCut == Key) return true;
  return std::any_of(FSecondary.begin(), FSecondary.end(), [Key](const TSecondary& S) { return S.ShortCut == Key; });
}

void TAction::Update() {
  if (FOnUpdate) FOnUpdate(this);
  else if (!FOnExecute) FEnabled = false;
}

bool TAction::Execute() {
  if (!FEnabled || !FOnExecute) return false;
  FOnExecute(this);
  return true;
}

void TActionList::AddAction(TAction* Action) {
  if (!Action || std::find(FActions.begin(), FActions.end(), Action) != FActions.end()) return;
  FActions.push_back(Action);
  // Makes the action's destruction reach Notification, which takes the pointer out of the list.
  Action->FreeNotification(this);
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove)
    FActions.erase(std::remove(FActions.begin(), FActions.end(), AComponent), FActions.end());
}

TAction* TActionList::FindShortCut(TShortCut Key) const {
  for (TAction* action : FActions)
    if (action->HasShortCut(Key)) return action;
  return nullptr;
}

bool TActionList::ExecuteShortCut(TShortCut Key) {
  // A disabled action still claims its key: later actions with the same shortcut are not tried.
  TAction* action = FindShortCut(Key);
  if (!action) return false;
  action->Update();
  return action->Execute();
}

void TActionList::UpdateActions() {
  // A copy: an update handler may free an action, which leaves the list.
  const std::vector<TAction*> actions = FActions;
  // The copy may hold pointers to freed actions, so each is looked up by address in the live list
  // before it is used.
  for (TAction* action : actions)
    if (std::find(FActions.begin(), FActions.end(), action) != FActions.end()) action->Update();
}
