// The image hint: the picture a quoted path under the resting pointer names, above its row.
#include "memo/editor/QvMemo.h"

bool TQvCustomMemo::ShowImageHint(int /*column*/, int /*row*/) { return false; }

void TQvCustomMemo::HideImageHint() {}
