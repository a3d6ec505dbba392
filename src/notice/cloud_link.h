// The program's link to its storage area: one TCloudLink per program run
// (TCloudLink::Instance), configured from the editor's settings, running
// synchronisation passes on a worker thread of its own and telling the user
// interface what happens through queued signals.
//
// What it promises:
// - No network request ever runs on the calling thread except DeleteFile,
//   which callers run on a worker (see TLinkedCloudStatus).
// - One pass at a time; passes of one data folder are at least three minutes
//   apart (the time of the last one is kept in "last.cloud"), and the first
//   pass of a run waits five seconds so that start-up is not slowed.
// - The code appears in messages and logs only masked ("abcd...").
// - Terminate() cancels running requests; WaitForPass() bounds the wait.
//
// Beside it, the pieces the editor's timer and status line use, kept free of
// widgets so they are tested without a window: the timer's schedule, the
// status line's text and history, and the pause rule of "last.cloud".
#pragma once

#include "net/cloud_sync.h"
#include "notice/working_folders.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// When the editor's cloud timer (one tick a second) starts a pass: when the
// folders' content changed, or after 30 quiet ticks; after a start it waits
// 60 ticks before it looks again.
class TCloudTimerSchedule {
public:
  // aSignature: anything that changes when the watched folders change.
  bool Tick(quint64 aSignature);
  // The next tick starts a pass (after a notice was opened or saved).
  void SetDue() { fTag = kQuietTicks; }
  int Tag() const { return fTag; }

  static constexpr int kQuietTicks = 30;
  static constexpr int kWaitTicks = 60;

private:
  int fTag = 0;
  quint64 fSignature = 0;
  bool fSeen = false;
};

// The status line's text for the last cloud message: "hh:mm:ss: message"
// (line breaks as ", ") while it is under a minute old, else empty.
QString CloudStatusLine(const QString& aMessage, const QDateTime& aTime, const QDateTime& aNow);
// The history shown on clicking the status line: aLine in front, at most
// 8192 characters kept.
QString PrependCloudHistory(const QString& aHistory, const QString& aLine);
// With the text of "last.cloud" (the time of the last pass): the moment
// before which no pass runs, or nothing when one may run now.
std::optional<QDateTime> CloudPausedUntil(const QString& aLastCloud, const QDateTime& aNow);
QString CloudTimeText(const QDateTime& aTime); // the form "last.cloud" holds

struct TCloudLinkConfig {
  QString Code;   // empty or invalid: the link is off
  QString Server; // the cloud address, e.g. "https://server:8443/cloud/"
  QString CaFile; // empty: the system's certificate authorities
  TCloudFolders Folders;
  QString DataFolder; // "last.cloud" and the known-files list
  bool operator==(const TCloudLinkConfig& aOther) const;
};

class TCloudLink : public QObject {
  Q_OBJECT
public:
  static TCloudLink& Instance();
  // Whether a link object exists (the file manager asks without creating one).
  static TCloudLink* Existing();

  TCloudLink();
  ~TCloudLink() override;

  // Takes the settings; true when anything changed (the lists start afresh).
  bool Configure(const TCloudLinkConfig& aConfig);
  TCloudLinkConfig Config() const;
  // A valid code and a server address.
  bool Active() const;

  // Starts a pass on the worker unless one runs, the link is off, or the
  // program is ending. True when a pass started.
  bool Process();
  bool Running() const { return fRunning.load(); }
  // Cancels requests and refuses new passes (program end).
  void Terminate();
  // Waits up to aMs for a running pass; true when none runs any more.
  bool WaitForPass(int aMs);
  // Tests skip the first pass's wait.
  void SetFirstPassDelayMs(int aMs) { fFirstDelayMs = aMs; }

  // The local files of the last pass, with their status.
  QList<TCloudFile> Files() const;
  // Blocking (network): marks aFileName deleted in the area and has aMoveAway
  // take the local file. Run it on a worker thread.
  bool DeleteFile(const QString& aFileName, const std::function<bool(const QString&)>& aMoveAway,
                  QString* aError = nullptr);
  // Blocking (network): marks the old content of aFileName deleted in the
  // area, then has aReplace write the new content. Run it on a worker thread.
  bool ReplaceFile(const QString& aFileName, const std::function<bool(const QString&)>& aReplace);
  // Files written there are never replaced by a download (the open notice, the library).
  void SetOpenFiles(const QStringList& aFiles);

  QString LastMessage(QDateTime* aTime = nullptr) const;

Q_SIGNALS:
  // Every message for the user, on the thread of the link's owner.
  void Message(const QString& aText, const QDateTime& aTime);
  // A file's cloud status changed (a pass or a deletion ended).
  void FilesChanged();

private:
  void Emit(const QString& aText, bool bProgress = false);
  void RunPassThread(std::shared_ptr<TCloudSync> aSync, TCloudLinkConfig aConfig, bool bFirst);
  std::shared_ptr<TCloudSync> Sync() const;

  mutable std::mutex fLock; // fConfig, fSync, fOpenFiles, fLastMessage
  TCloudLinkConfig fConfig;
  std::shared_ptr<TCloudSync> fSync;
  QStringList fOpenFiles;
  QString fLastMessage;
  QDateTime fLastMessageTime;
  qint64 fLastProgressEmit = 0;
  std::atomic<bool> fRunning{false}, fTerminated{false};
  bool fFirstPass = true;
  int fFirstDelayMs = 5000;
  std::thread fThread;
};

// The file manager's view of the link: each file's status as the cloud keeps
// it ("?", "LF", "OK", "UP", "DEL"), and deletion through the storage area for
// files it holds.
class TLinkedCloudStatus : public TCloudStatus {
public:
  explicit TLinkedCloudStatus(TCloudLink& aLink);
  ~TLinkedCloudStatus() override;
  QString FileStatus(const QString& aFileName) const override;
  std::optional<bool> DeleteFile(const QString& aFileName,
                                 const std::function<bool(const QString&)>& aMoveAway) override;
  std::optional<bool> ReplaceFile(const QString& aFileName,
                                  const std::function<bool(const QString&)>& aReplace) override;

private:
  void Refresh();
  // For a file the area holds: runs aWork on a worker while this thread keeps
  // its events (not the user's) going. Nothing for any other file.
  std::optional<bool> InArea(const QString& aFileName, const std::function<bool()>& aWork);

  TCloudLink& fLink;
  QObject fContext;
  QHash<QString, QString> fStatus; // clean absolute path -> status
};

// The status the file manager shows now: linked when the program's link is on.
std::unique_ptr<TCloudStatus> CurrentCloudStatus();
