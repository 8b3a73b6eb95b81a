#pragma once
// The files of a folder run, read ahead of its search. Opening and reading a file costs the
// system far more time than searching it (under Wine each open, read and close is a round trip
// to its server), so one thread walks the folders, a few others open and read the listed files,
// and the search takes them one by one in the walk's order: rows come in the same order as from
// a walk that reads each file itself. The files read but not yet taken are kept within a few
// megabytes.
//
// Made and used by one thread (the search worker); its own threads touch no window.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win.h"

class TThread;

namespace advsearch {

class TFolderReadAhead {
 public:
  struct TFile {
    std::wstring Path;
    std::string Bytes;
    bool Read = false;  // false: it could not be opened or read (Bytes empty)
  };

  // Starts walking Folders (each ending in "\") with the mask rules of WalkFolder, and Readers
  // threads reading. The files read ahead hold at most MaxBytesAhead bytes, except that the next
  // file to hand out is always read, however large.
  TFolderReadAhead(std::vector<std::wstring> Folders, std::wstring FileTypes, bool bSubFolders, int Readers = 2,
                   int64_t MaxBytesAhead = int64_t(32) << 20);
  // Stops the walk and the reading and waits for its threads.
  ~TFolderReadAhead();
  TFolderReadAhead(const TFolderReadAhead&) = delete;
  TFolderReadAhead& operator=(const TFolderReadAhead&) = delete;

  // The next file in walk order, waiting until it has been read; false when every file was
  // handed out. File's byte buffer goes back to the readers for later files.
  bool Next(TFile& File);

 private:
  struct TSlot {
    std::wstring Path;
    int64_t Size = -1;
    std::string Bytes;
    bool Claimed = false, Done = false, Read = false;
  };
  void WalkAll();
  void ReadAll();

  std::vector<std::wstring> FFolders;
  std::wstring FFileTypes;
  bool FSubFolders;
  int64_t FMaxBytesAhead;

  // A slim lock and its condition: under Wine these wait in the process, without the round trip
  // to its server that an event costs.
  SRWLOCK FLock = SRWLOCK_INIT;
  CONDITION_VARIABLE FChanged = CONDITION_VARIABLE_INIT;
  std::deque<TSlot> FSlots;     // files listed and not yet handed out; the first is the next
  size_t FFirstUnclaimed = 0;   // index in FSlots of the first file no reader took yet
  int64_t FAheadBytes = 0;      // listed sizes of the files taken by readers and not handed out
  bool FListed = false;         // the walk is over
  bool FStopping = false;
  std::vector<std::string> FSpare;  // byte buffers handed back, for the readers to reuse
  std::vector<std::unique_ptr<TThread>> FThreads;
};

}  // namespace advsearch
