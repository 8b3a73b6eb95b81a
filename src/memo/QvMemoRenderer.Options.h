#pragma once
// Settings that a source of the renderer may have beyond the view snapshot (the editor has
// them): the segmenter asks a source that offers this interface, and takes the defaults from
// any other (the fixture sources of the tests, the print preview's).
class IMemoRenderOptions {
 public:
  virtual ~IMemoRenderOptions() = default;
  // HTML documents: "<?" and "<%" inside a string open their language there, and PHP strings
  // in double quotes show their "$" variables in the colours of the syntax's "$" block.
  virtual bool AllowSyntaxInStrings() const = 0;
};
