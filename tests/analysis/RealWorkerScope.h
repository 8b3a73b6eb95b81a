/*
 * Construction copies the shared thread settings and keeps the factory it replaces, and
 * destruction puts both back, so nested scopes must end in the reverse order of their creation.
 */
#pragma once
// Installs the real background worker, with short waits, for the editors made during the scope.
#include "analysis/BackgroundThread.h"
#include "memo/editor/QvMemo.h"

class TRealWorkerScope {
 public:
  TRealWorkerScope() {
    // Copied before the reference below changes the same object in place.
    FOldSettings = TBackgroundThread::Settings();
    TBackgroundThreadSettings& s = TBackgroundThread::Settings();
    s.StartDelayMs = 10;
    s.TickMs = 1;
    s.IdleMs = 5;
    s.InactiveMs = 20;
    FOld = TQvCustomMemo::SetDefaultWorkerFactory(TBackgroundThread::Factory());
  }
  ~TRealWorkerScope() {
    TQvCustomMemo::SetDefaultWorkerFactory(std::move(FOld));
    TBackgroundThread::Settings() = FOldSettings;
  }
  TRealWorkerScope(const TRealWorkerScope&) = delete;
  TRealWorkerScope& operator=(const TRealWorkerScope&) = delete;

 private:
  TMemoWorkerFactory FOld;
  TBackgroundThreadSettings FOldSettings;
};
