// Stand-ins for services whose subsystems are not built yet. Every body here is empty (or gives
// the neutral answer through its output argument), and each says which work replaces it. The
// real versions define these same member functions in their own files, so a stand-in left
// behind fails the link: remove each one as its subsystem lands. Members that do real work live
// in their concern files, not here.
#include "memo/editor/QvMemo.h"

// ---- Completion: replaced by the snippet expansion --------------------------------------------------

void TQvCustomMemo::InsertSnippet(const std::wstring& /*Snippet*/) {}
void TQvCustomMemo::InsertExpandedAbbreviation(const std::wstring& /*Value*/, bool /*bMultiCursorTabs*/) {}
