/*
 * Runs synchronisation passes against the storage area on a worker thread and reports what happens
 * to the user interface through Qt signals. TCloudLink keeps the settings, the current TCloudSync,
 * the open-file list and the last message under one mutex. Configure builds a new TCloudSync
 * whenever the settings change; Process starts RunPassThread on the link's own thread, and
 * RunPassThread checks the time in "last.cloud" before it calls RunPass. TLinkedCloudStatus caches
 * each file's status from the link and refreshes it when FilesChanged arrives. It runs deletions
 * and replacements on a worker while its own thread keeps handling events.
 */
#include "notice/cloud_link.h"

#include "base/debug_log.h"
#include "net/cloud_endpoints.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <chrono>

namespace {

// The newest line is in front, so cutting the history at this many characters drops the oldest
// text.
constexpr int kHistoryLimit = 8192;
// 180 seconds between the start of one pass and the next pass for the same data folder.
constexpr qint64 kPauseSecs = 3 * 60;
// The shortest gap between two progress messages that are logged and signalled.
constexpr qint64 kProgressEveryMs = 250;
// "last.cloud" is written with this format by CloudTimeText and parsed with it by
// CloudPausedUntil, so the two must keep the same format.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Set by Instance and cleared by the destructor; Existing reads it without creating a link.
TCloudLink* gLink = nullptr;

// Every path comparison puts both sides through this, so a relative path and an absolute path to
// the same file compare equal.
QString CleanPath(const QString& aFileName) {
  return QDir::cleanPath(QFileInfo(aFileName).absoluteFilePath());
}

} // namespace

// --- the pieces without state -----------------------------------------------------

bool TCloudTimerSchedule::Tick(quint64 aSignature) {
  // The first tick only records the signature and counts as unchanged. After a start, fTag is -60:
  // the next 60 ticks return false even when something changed, and a change seen then is absorbed
  // into fSignature. A change on the 61st tick (tag 1) starts a pass; with no change, the 90th
  // tick (tag 30) does. SetDue sets the tag to 30, so the next tick reaches 31 and starts a pass.
  const bool changed = fSeen && aSignature != fSignature;
  fSignature = aSignature;
  fSeen = true;
  ++fTag;
  if (fTag <= 0) return false; // waiting after the last start
  if (!changed && fTag < kQuietTicks) return false;
  fTag = -kWaitTicks;
  return true;
}

QString CloudStatusLine(const QString& aMessage, const QDateTime& aTime, const QDateTime& aNow) {
  // Empty when there is no message, the time is invalid, or the message is 60 or more seconds old.
  // A message from 10:00:00 shows until 10:00:59.
  if (aMessage.isEmpty() || !aTime.isValid() || aTime.secsTo(aNow) >= 60) return {};
  QString text = aMessage;
  // CRLF is replaced first, so a Windows line break becomes one ", " rather than two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
  text.replace(u'\n', QStringLiteral(", "));
  text.replace(u'\r', QStringLiteral(", "));
  return aTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + text;
}

QString PrependCloudHistory(const QString& aHistory, const QString& aLine) {
  QString history = aHistory.isEmpty() ? aLine : aLine + QStringLiteral("\r\n") + aHistory;
  // Keeps the first 8192 characters, which are the newest; trimming can then shorten the text
  // further, for example a line break left at the cut.
  if (history.size() > kHistoryLimit) history.truncate(kHistoryLimit);
  return history.trimmed();
}

QString CloudTimeText(const QDateTime& aTime) {
  return aTime.toString(kTimeFormat);
}

std::optional<QDateTime> CloudPausedUntil(const QString& aLastCloud, const QDateTime& aNow) {
  // An empty or unparsable text means no pause. A last pass at 10:00:00 gives 10:03:00: at
  // 10:02:59 that moment is returned, and from 10:03:00 on nothing is.
  const QDateTime last = QDateTime::fromString(aLastCloud.trimmed(), kTimeFormat);
  // A time in the future (a clock set back) would stop passes for long: ignored.
  if (!last.isValid() || last > aNow) return std::nullopt;
  const QDateTime until = last.addSecs(kPauseSecs);
  if (aNow >= until) return std::nullopt;
  return until;
}

bool TCloudLinkConfig::operator==(const TCloudLinkConfig& aOther) const {
  const TCloudFolders &f = Folders, &g = aOther.Folders;
  // Compares every field, and the five folder entries one by one.
  return Code == aOther.Code && Server == aOther.Server && CaFile == aOther.CaFile &&
         DataFolder == aOther.DataFolder && f.Images == g.Images && f.Vzory == g.Vzory &&
         f.Templates == g.Templates && f.Katalogy == g.Katalogy && f.Parte == g.Parte;
}

// --- the link ---------------------------------------------------------------------

TCloudLink& TCloudLink::Instance() {
  // Never destroyed: a pass that outlives the program's wait at its end still
  // finds its object.
  if (!gLink) gLink = new TCloudLink;
  return *gLink;
}

TCloudLink* TCloudLink::Existing() {
  return gLink;
}

TCloudLink::TCloudLink() = default;

// The flag comes first so the requests of a running pass see the cancel and end, and the join can
// return.
TCloudLink::~TCloudLink() {
  Terminate();
  if (fThread.joinable()) fThread.join();
  if (gLink == this) gLink = nullptr;
}

// The values are trimmed and the server gets a trailing slash before the comparison, so an address
// written with or without the slash, or with extra spaces, does not count as a change.
bool TCloudLink::Configure(const TCloudLinkConfig& aConfig) {
  TCloudLinkConfig config = aConfig;
  config.Code = config.Code.trimmed();
  config.Server = config.Server.trimmed();
  if (!config.Server.isEmpty() && !config.Server.endsWith(u'/')) config.Server += u'/';
  config.CaFile = config.CaFile.trimmed();
  std::lock_guard lock(fLock);
  // Unchanged settings keep the current sync and its file lists.
  if (config == fConfig) return false;
  fConfig = config;
  // A pass already running holds its own shared_ptr copy and finishes with the old sync.
  fSync.reset();
  // Without a valid code and a server address fSync stays null, so Active is false and Process
  // starts nothing.
  if (ValidCloudCode(config.Code) && !config.Server.isEmpty()) {
    TCloudSync::TOptions options;
    options.Base = config.Server;
    options.Code = config.Code;
    options.Folders = config.Folders;
    options.KnownFilesFolder = config.DataFolder;
    options.Http.CaFile = config.CaFile;
    options.Http.Cancelled = [this] { return fTerminated.load(); };
    // Called from the pass thread, so it takes fLock. Paths are cleaned on each call because
    // SetOpenFiles stores them as given.
    options.IsFileOpen = [this](const QString& aFile) {
      std::lock_guard lock(fLock);
      const QString file = CleanPath(aFile);
      for (const QString& open : fOpenFiles)
        if (CleanPath(open) == file) return true;
      return false;
    };
    options.Progress = [this](const QString& aText) {
      // Messages with this prefix count as progress and are throttled by Emit.
      Emit(aText, aText.startsWith(QStringLiteral("Synchronizace změny")));
    };
    fSync = std::make_shared<TCloudSync>(options);
  }
  // New settings are tried at once, not three minutes after a pass with the old ones.
  if (!config.DataFolder.isEmpty())
    QFile::remove(config.DataFolder + QStringLiteral("/last.cloud"));
  // Only the masked code reaches the log.
  DebugLog(u"VeverAdaze",
           QStringLiteral("Reset %1 %2").arg(MaskedCode(config.Code), config.Server));
  return true;
}

TCloudLinkConfig TCloudLink::Config() const {
  std::lock_guard lock(fLock);
  return fConfig;
}

bool TCloudLink::Active() const {
  return Sync() != nullptr;
}

// Returns a copy of the pointer, so the caller keeps that sync alive even if Configure replaces it
// meanwhile.
std::shared_ptr<TCloudSync> TCloudLink::Sync() const {
  std::lock_guard lock(fLock);
  return fSync;
}

void TCloudLink::SetOpenFiles(const QStringList& aFiles) {
  std::lock_guard lock(fLock);
  fOpenFiles = aFiles;
}

QString TCloudLink::LastMessage(QDateTime* aTime) const {
  std::lock_guard lock(fLock);
  if (aTime) *aTime = fLastMessageTime;
  return fLastMessage;
}

void TCloudLink::Emit(const QString& aText, bool bProgress) {
  const QDateTime now = QDateTime::currentDateTime();
  {
    std::lock_guard lock(fLock);
    // Text and time are stored before the throttle, so LastMessage also reports progress messages
    // that were not signalled.
    fLastMessage = aText;
    fLastMessageTime = now;
    // Counting messages come by the thousand: the user sees a few of them.
    if (bProgress) {
      const qint64 ms = now.toMSecsSinceEpoch();
      // For example, progress at 1000 ms is signalled, at 1200 ms it is only stored, and at 1250
      // ms it is signalled again.
      if (ms - fLastProgressEmit < kProgressEveryMs) return;
      fLastProgressEmit = ms;
    }
  }
  // Logging and the signal happen outside the lock, so slots that call LastMessage or Config do
  // not block on fLock.
  DebugLog(u"VeverAdaze", aText);
  Q_EMIT Message(aText, now);
}

bool TCloudLink::Process() {
  if (fTerminated) return false;
  const std::shared_ptr<TCloudSync> sync = Sync();
  // The sync check comes first, so a link that is off never marks itself running. exchange returns
  // the old value, so when two callers race only one starts a pass.
  if (!sync || fRunning.exchange(true)) return false;
  // fRunning was false, so the previous lambda has ended or is about to. The old thread must be
  // joined before fThread is assigned, because assigning over a joinable std::thread terminates
  // the program.
  if (fThread.joinable()) fThread.join(); // the previous pass has ended
  const bool first = fFirstPass;
  fFirstPass = false;
  DebugLog(u"ProcessVeverAdaze", u"Started");
  // The settings are copied now, so a Configure during the pass does not affect it. The sync is
  // captured by value and stays alive until the pass ends.
  fThread = std::thread([this, sync, config = Config(), first] {
    RunPassThread(sync, config, first);
    // Cleared on every way out of RunPassThread, because it catches its own exceptions.
    fRunning = false;
  });
  return true;
}

void TCloudLink::RunPassThread(std::shared_ptr<TCloudSync> aSync, TCloudLinkConfig aConfig,
                               bool bFirst) {
  try {
    // Sleeps in steps of 100 ms, so Terminate cuts the first-pass wait short within about 100 ms;
    // 5000 ms is 50 steps.
    for (int waited = 0; bFirst && waited < fFirstDelayMs && !fTerminated; waited += 100)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fTerminated) return;
    const QString lastFile = aConfig.DataFolder + QStringLiteral("/last.cloud");
    QString lastText;
    // At most 64 bytes are read. A missing file gives empty text, which means no pause.
    if (QFile file(lastFile); file.open(QIODevice::ReadOnly))
      lastText = QString::fromUtf8(file.read(64));
    const QDateTime now = QDateTime::currentDateTime();
    if (const auto until = CloudPausedUntil(lastText, now)) {
      Emit(QStringLiteral("Synchronizace dokončena: pozastavena do %1")
               .arg(until->toString(QStringLiteral("HH:mm"))));
      return;
    }
    // The time is written before the pass, so a pass that fails or is cut off still holds the next
    // one back three minutes. QSaveFile replaces the file only on commit.
    QSaveFile last(lastFile);
    if (last.open(QIODevice::WriteOnly)) {
      last.write(CloudTimeText(now).toUtf8());
      last.commit();
    }
    Emit(QStringLiteral("Synchronizace: %1").arg(MaskedCode(aConfig.Code)));
    const TCloudSyncReport report = aSync->RunPass();
    Emit(QStringLiteral("Synchronizace dokončena: %1").arg(report.Summary));
    Q_EMIT FilesChanged();
  } catch (...) {
    DebugLogCurrentException(u"VeverAdaze.threadProcessSynchronizace.EXCEPTION");
  }
}

void TCloudLink::Terminate() {
  // Only sets the flag. Requests see it through the Cancelled callback, and the first-pass wait
  // sees it through its loop.
  fTerminated = true;
}

bool TCloudLink::WaitForPass(int aMs) {
  // Polls in 8 ms steps; aMs = 100 allows at most 13 sleeps (waited 0 to 96). When the pass is
  // still running the thread is not joined.
  for (int waited = 0; fRunning && waited < aMs; waited += 8)
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  if (fRunning) return false;
  if (fThread.joinable()) fThread.join();
  return true;
}

QList<TCloudFile> TCloudLink::Files() const {
  const std::shared_ptr<TCloudSync> sync = Sync();
  return sync ? sync->Files() : QList<TCloudFile>();
}

bool TCloudLink::DeleteFile(const QString& aFileName,
                            const std::function<bool(const QString&)>& aMoveAway, QString* aError) {
  const std::shared_ptr<TCloudSync> sync = Sync();
  // With the link off, aMoveAway is never called and no message is sent.
  if (!sync) return false;
  // The message and FilesChanged follow on success and on failure alike.
  const bool ok = sync->DeleteFile(aFileName, aError, aMoveAway);
  Emit(ok ? QStringLiteral("Soubor %1 byl odstraněn i z internetového úložiště.")
                .arg(QFileInfo(aFileName).fileName())
          : QStringLiteral("Soubor %1 se nepodařilo odstranit z internetového úložiště.")
                .arg(QFileInfo(aFileName).fileName()));
  Q_EMIT FilesChanged();
  return ok;
}

bool TCloudLink::ReplaceFile(const QString& aFileName,
                             const std::function<bool(const QString&)>& aReplace) {
  const std::shared_ptr<TCloudSync> sync = Sync();
  // With the link off, replacing is only aReplace writing the file.
  if (!sync) return aReplace(aFileName);
  bool marked = false;
  const bool ok = sync->ReplaceFile(aFileName, aReplace, &marked);
  const QString name = QFileInfo(aFileName).fileName();
  // No message is sent when ok is false; FilesChanged is still emitted.
  if (ok && !marked)
    Emit(
        QStringLiteral("Původní obsah souboru %1 se nepodařilo odstranit z internetového úložiště.")
            .arg(name));
  else if (ok)
    Emit(QStringLiteral("Soubor %1 byl nahrazen, původní obsah byl odstraněn i z internetového "
                        "úložiště.")
             .arg(name));
  Q_EMIT FilesChanged();
  return ok;
}

// --- the file manager's view ------------------------------------------------------

TLinkedCloudStatus::TLinkedCloudStatus(TCloudLink& aLink) : fLink(aLink) {
  // Filled at once, so statuses are available before the first FilesChanged.
  Refresh();
  // Queued to this thread: the link speaks from its worker.
  QObject::connect(&fLink, &TCloudLink::FilesChanged, &fContext, [this] {
    Refresh();
    if (FOnChange) FOnChange();
  });
}

TLinkedCloudStatus::~TLinkedCloudStatus() = default;

void TLinkedCloudStatus::Refresh() {
  fStatus.clear();
  for (const TCloudFile& file : fLink.Files())
    fStatus.insert(CleanPath(file.FileName), file.Status);
}

QString TLinkedCloudStatus::FileStatus(const QString& aFileName) const {
  // "?" for any file not in the last list.
  return fStatus.value(CleanPath(aFileName), QStringLiteral("?"));
}

std::optional<bool> TLinkedCloudStatus::InArea(const QString& aFileName,
                                               const std::function<bool()>& aWork) {
  const QString status = FileStatus(aFileName);
  // Only what the area holds is changed there; other files are the caller's.
  if (status != u"OK" && status != u"UP") return std::nullopt;
  bool ok = false;
  // The quit is posted as a queued call, so it is handled even if the worker finishes before exec
  // starts.
  QEventLoop loop;
  std::thread worker([&] {
    ok = aWork();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // User input is held back so no other action starts during the work, while signals and repaints
  // go on.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The worker writes ok by reference, so it is joined before ok is read.
  worker.join();
  // Refreshed so the changed status shows at once, without waiting for FilesChanged.
  Refresh();
  return ok;
}

std::optional<bool>
TLinkedCloudStatus::DeleteFile(const QString& aFileName,
                               const std::function<bool(const QString&)>& aMoveAway) {
  return InArea(aFileName, [&] { return fLink.DeleteFile(aFileName, aMoveAway); });
}

std::optional<bool>
TLinkedCloudStatus::ReplaceFile(const QString& aFileName,
                                const std::function<bool(const QString&)>& aReplace) {
  return InArea(aFileName, [&] { return fLink.ReplaceFile(aFileName, aReplace); });
}

std::unique_ptr<TCloudStatus> CurrentCloudStatus() {
  // Existing is used so that asking for a status never creates a link; a missing or inactive link
  // gives the unlinked status.
  TCloudLink* link = TCloudLink::Existing();
  if (link && link->Active()) return std::make_unique<TLinkedCloudStatus>(*link);
  return std::make_unique<TUnlinkedCloud>();
}
