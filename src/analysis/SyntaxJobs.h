#pragma once
// The worker's jobs that walk rows with the line tokenizer: restyling the whole document
// (CheckSyntax), the spelling of the visible rows (CheckSpelling) and the task list
// (CheckTodoItems). Each runs on the worker thread inside the link's job (BeginJob / EndJob),
// reads rows through the line store's FromThread readers and its lock, and never keeps a result
// for rows the editor changed meanwhile: the store's change count is read with the rows and
// compared under the lock before anything is stored.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/JobSnapshot.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/Object.h"
#include "platform/StringList.h"

// Asked between rows: true when the job must stop (halted, closing, the worker ending).
using TJobCancel = std::function<bool()>;

// A seam for tests: called on the worker after a batch of rows was read and tokenized and
// before it is stored (first row of the batch, rows in it).
using TSyntaxPassPause = std::function<void(int FirstRow, int Rows)>;

struct TSyntaxPassResult {
  bool Completed = false;  // every row was stored
  int Restarts = 0;        // batches dropped because the rows changed under them
};

// Restyles every row: the tokenizer runs over each row with the running state (fold detection
// off, thread mode) and the state is stored as cached. A batch read before an edit is dropped
// and the pass goes on from the first row the edit changed. At the end (completed) the editor's
// syntax and folding requests are cleared. Plain text has nothing to restyle.
TSyntaxPassResult CheckSyntax(TMemoWorkerLink& Link, const TJobSnapshot& Snapshot, const TJobCancel& Cancelled,
                              const TSyntaxPassPause& Pause = nullptr);

// The 0-based column spans of row Row (text Text) that spelling checks: the comments and strings
// of a syntax; the whole row for plain text. Runs the tokenizer over the row from the stored
// state of the row above; call it inside a job.
std::vector<std::pair<int, int>> SpellSpans(TMemoWorkerLink& Link, int Row, const std::wstring& Text);

// Checks the visible flagged rows again, and with bAll the visible rows never checked since
// the last full pass. Returns whether a row was checked.
bool CheckSpelling(TMemoWorkerLink& Link, const std::function<bool(int Row)>& AlsoUnflagged);

// One entry of the task list: the row's task marker, its kind and texts.
enum class TTodoKind { Note, Todo };
class TTodoEntry : public TObject {
 public:
  TTodoKind Kind = TTodoKind::Todo;
  std::wstring Short;  // "12. TODO ..." as listed
  std::wstring Long;   // the whole row
  int Id = 0;          // the row's TodoId
  int Row = 0;
};

// The display text of a task on a row, or nothing (empty) when the row holds no task: the row
// number (from 1), ". " and the text from the marker on. Marker "NOTE" wins over "TODO"; at least
// one character must follow the marker. InComment / InLineComment: the state at the marker;
// CommentEnd: where a line comment's text ends (the syntax's comment end marker), if any.
std::wstring TodoText(int Row, const std::wstring& Text, bool InComment, bool InLineComment,
                      const std::wstring& CommentEndA, const std::wstring& CommentEndB, TTodoKind& Kind);

// Builds a new task list from the rows the tokenizer flagged as holding a marker (the list owns
// its entries). Null when the job was cancelled.
std::unique_ptr<TStringList> CheckTodoItems(TMemoWorkerLink& Link, const TJobCancel& Cancelled);
