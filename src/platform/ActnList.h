#pragma once
// Actions and action lists. An action is a named component (owned by a window, so that the
// shortcut file finds it by name among the window's components) with a tag, a category, a
// primary shortcut and secondary shortcuts, an enabled and a checked state, and the handlers
// that run it and update that state. Menu entries and keys that stand for a command go through
// its action, so they all show and obey one state. The action list keeps its actions in order
// and matches keys against their shortcuts.
//
// Shortcuts are the platform's 16-bit values: the virtual-key code in the low byte and the
// modifiers Shift, Ctrl and Alt as the flags below in the high byte. Their text is the platform's
// form: "Shift+", "Ctrl+", "Alt+" (in that order) and the key's name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
// "No shortcut" is 0. (The name scNone is the editor's first script type, so it is not used here.)

constexpr TShortCut ShortCut(uint8_t Key, TShortCut Modifiers) { return static_cast<TShortCut>(Key | Modifiers); }

// The platform's text: modifiers, then the key's name (letters, digits, "F1".."F24" and the
// navigation and editing keys have fixed names; other keys take the keyboard layout's name).
// Empty for 0 and for a key without a name.
std::wstring ShortCutToText(TShortCut Value);
// The shortcut of such a text, modifiers and key names compared without case; 0 when the text
// names no key.
TShortCut TextToShortCut(const std::wstring& Text);
// The name of one key as ShortCutToText writes it.
std::wstring KeyName(uint8_t Key);

class TAction : public TComponent {
 public:
  using TComponent::TComponent;

  intptr_t GetTag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  // The group the action belongs to ("Edit", "File", ...), for lists of commands.
  const std::wstring& GetCategory() const { return FCategory; }
  void SetCategory(const std::wstring& Value) { FCategory = Value; }
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  // Secondary shortcuts as texts, each with the shortcut it means.
  struct TSecondary {
    std::wstring Text;
    TShortCut ShortCut;
  };
  const std::vector<TSecondary>& GetSecondaryShortCuts() const { return FSecondary; }
  std::vector<TSecondary>& SecondaryShortCuts() { return FSecondary; }
  // The primary or a secondary shortcut is Key.
  bool HasShortCut(TShortCut Key) const;

  // State that menu entries over the action show; OnUpdate sets it before they are shown and
  // before a shortcut runs the action.
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool GetChecked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  void SetOnExecute(TNotifyEvent Value) { FOnExecute = std::move(Value); }
  void SetOnUpdate(TNotifyEvent Value) { FOnUpdate = std::move(Value); }
  bool HasOnExecute() const { return static_cast<bool>(FOnExecute); }
  // Runs OnUpdate when assigned; an action without an execute handler is disabled, since nothing
  // could run it.
  void Update();
  // Runs OnExecute when the action is enabled; false when it did not run.
  bool Execute();

 private:
  intptr_t FTag = 0;
  std::wstring FCategory;
  TShortCut FShortCut = 0;
  std::vector<TSecondary> FSecondary;
  bool FEnabled = true;
  bool FChecked = false;
  TNotifyEvent FOnExecute;
  TNotifyEvent FOnUpdate;
};

// An ordered list of actions that it does not own (their owner, the window, frees them; an action
// freed earlier leaves the list).
class TActionList : public TComponent {
 public:
  using TComponent::TComponent;

  int GetActionCount() const { return static_cast<int>(FActions.size()); }
  TAction* GetAction(int Index) const { return FActions.at(static_cast<size_t>(Index)); }
  void AddAction(TAction* Action);
  // The first action (in list order) of the key, or nullptr.
  TAction* FindShortCut(TShortCut Key) const;
  // The key's action, updated and then run when it is enabled. True when it ran; a disabled
  // action leaves the key to the control it is for.
  bool ExecuteShortCut(TShortCut Key);
  // Every action's OnUpdate, in list order.
  void UpdateActions();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TAction*> FActions;
};
