#pragma once
// Settings that a source of the renderer may have beyond the view snapshot (the editor has
// them): the segmenter asks a source that offers this interface, and takes the defaults from
// any other (the fixture sources of the tests, the print preview's).
#include <vector>

#include "memo/store/QvMemoTypes.h"

class IMemoRenderOptions {
 public:
  virtual ~IMemoRenderOptions() = default;
  // HTML documents: "<?" and "<%" inside a string open their language there, and PHP strings
  // in double quotes show their "$" variables in the colours of the syntax's "$" block.
  virtual bool AllowSyntaxInStrings() const = 0;
  // The syntax states the tokenizer recorded along row Line, each in force from its column cx
  // (0-based) on; none when nothing is known of the row (the swatches ask whether a position
  // lies in a tag or a block).
  virtual void RowSyntaxStates(int /*Line*/, std::vector<TLineStyle>& States) const { States.clear(); }
};
