#pragma once
// The editor as the EditorConfig reader sees it: opening and Save as read a document's
// properties through it.
#include <string>

#include "common/EditCfg.h"
#include "memo/editor/QvMemo.h"

// The editor as the EditorConfig reader sees it.
class TMemoEditorConfigTarget : public TEditorConfigTarget {
 public:
  explicit TMemoEditorConfigTarget(TQvMemo& Memo) : FMemo(Memo) {}
  std::wstring GetFilePath() const override { return FMemo.GetFilePath(); }
  void ClearEditorConfigProperties() override { FMemo.ClearEditorConfigProperties(); }
  void SetEdCfg_IndentStyle(const std::wstring& Value) override { FMemo.SetEdCfg_IndentStyle(Value); }
  void SetEdCfg_IndentSize(int Value) override { FMemo.SetEdCfg_IndentSize(Value); }
  void SetEdCfg_TabWidth(int Value) override { FMemo.SetEdCfg_TabWidth(Value); }
  void SetEdCfg_EndOfLine(const std::wstring& Value) override { FMemo.SetEdCfg_EndOfLine(Value); }
  void SetEdCfg_Charset(const std::wstring& Value) override { FMemo.SetEdCfg_Charset(Value); }
  void SetEdCfg_TrimTrailingWhitespace(const std::wstring& Value) override {
    FMemo.SetEdCfg_TrimTrailingWhitespace(Value);
  }
  void SetEdCfg_InsertFinalNewline(const std::wstring& Value) override { FMemo.SetEdCfg_InsertFinalNewline(Value); }

 private:
  TQvMemo& FMemo;
};
