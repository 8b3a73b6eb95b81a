#pragma once
// What a syntax load sets in an editor, and nothing more: the style sets it hands over (the
// editor's own, the worker's copy, the sets of the languages an HTML page embeds) and the few
// editor switches a syntax file decides. The editor control implements it (QvMemo.Hosts.cpp);
// the loader (QvSyntax.h) reaches the editor only through it, so it builds without the editor
// and what a load may change is written down here.
#include <memory>
#include <string>

#include "memo/store/QvMemoTypes.h"

class TQvCustomMemoStyles;

class ISyntaxTarget {
 public:
  // ---- The style sets ----
  // The editor's set (null without a syntax).
  virtual TQvCustomMemoStyles* SyntaxSet() const = 0;
  // Takes the editor's set away from it, leaving it without one.
  virtual std::shared_ptr<TQvCustomMemoStyles> TakeSyntaxSet() = 0;
  // The editor's set; null lets it go. The worker's copy (PutWorkerSyntaxSet) is let go first
  // and published last, so the worker never holds a set the editor has let go of.
  virtual void PutSyntaxSet(std::shared_ptr<TQvCustomMemoStyles> Styles) = 0;
  virtual void PutWorkerSyntaxSet(std::shared_ptr<TQvCustomMemoStyles> Styles) = 0;
  // An HTML page's own set (scHtml) or the set of a language it embeds (scASP .. scHyperscript).
  virtual void PutEmbeddedSyntaxSet(TScriptType Slot, std::shared_ptr<TQvCustomMemoStyles> Styles) = 0;
  // The file name of the ASP language of an HTML load.
  virtual void SetEmbeddedAspName(const std::wstring& Name) = 0;
  // Whether the editor highlights the languages an HTML page embeds (off while they load).
  virtual bool GetEmbeddedSyntaxes() const = 0;
  virtual void SetEmbeddedSyntaxes(bool Value) = 0;

  // ---- Editor switches a syntax file sets ----
  virtual void SetSyntaxCaseSensitive(bool Value) = 0;
  virtual void SetSyntaxTagsCaseSensitive(bool Value) = 0;
  virtual void SetSyntaxUrlAware(bool Value) = 0;
  virtual void SetSyntaxXml(bool Value) = 0;
  // The file has tag groups: the editor treats the text as HTML and completion shows images.
  virtual void MarkSyntaxHtml() = 0;
  virtual bool IsSyntaxHtml() const = 0;

 protected:
  ~ISyntaxTarget() = default;
};
