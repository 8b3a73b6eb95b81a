#pragma once
// The colour values of a row that a swatch is drawn behind (QvMemoRenderer.Swatches.cpp).
#include <functional>
#include <string>
#include <vector>

#include "memo/render/QvMemoRenderer.h"

// The values of Row in scan Mode (TMemoRenderer::ColourScanMode); Name answers a colour name
// with its "#RRGGBB" (empty: unknown), StateAt gives the syntax state in force at a 0-based
// column of the row (none given: outside every tag and block). A style-sheet row without a
// colon has values only inside a block, where "#" forms count anywhere; on a page only what
// lies inside tags and blocks is looked at.
std::vector<TColourValue> FindRowColourValues(const std::wstring& Row, int Mode,
                                              const std::function<std::wstring(const std::wstring&)>& Name,
                                              const std::function<TLineStyle(int Col)>& StateAt);
