/*
 * Puts a row's tokenizer state back to nothing known, at creation and on later clears.
 */
#include "memo/store/QvMemoTypes.h"

void TStyle::Clear(bool bFolding) {
  FBooleanArray = 0;
  NodeSection = -1;
  Properties.FBooleanArray = 0;
  Properties.ScriptType = scNone;
  Properties.ScriptTypeOld = scNone;
  Properties.BracketId = -1;
  Properties.Index = -1;
  Properties.CommentStyle = 0;
  Properties.ScriptStringId = -1;
  Block.Id = -1;
  Block.Force = false;
  Block.IsLine = false;
  Block.Cache.clear();
  LineStyleList.clear();
  if (bFolding) {
    NodeStyles.clear();
    RegionStyles.clear();
  }
}

// Needed because the member defaults leave Block.Id and NodeSection at 0, not -1.
TTextAttribute::TTextAttribute() { ClearStyle(true); }
