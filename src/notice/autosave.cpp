#include "notice/autosave.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/unique_names.h"
#include "notice/backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString WithSlash(const QString& aFolder) {
  QString folder = QDir::fromNativeSeparators(aFolder);
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QDateTime Modified(const QFileInfo& aFile) {
  const QDateTime time = aFile.lastModified();
  return time.isValid() ? time : QDateTime::currentDateTime().addYears(-1);
}

// Day number of a time, truncated (the unit the menu's age rule counts in).
qint64 DayOf(const QDateTime& aTime) {
  return aTime.date().toJulianDay();
}

const QString kSessionPrefix = QStringLiteral("kaleno-");
const QString kSessionSuffix = QStringLiteral(".session");
constexpr qint64 kMaxManifestSize = 1 << 20;

bool IsInside(const QString& aFolder, const QString& aRoot) {
  const QString folder = QDir(aFolder).canonicalPath();
  const QString root = QDir(aRoot).canonicalPath();
  if (folder.isEmpty() || root.isEmpty()) return false;
  return folder == root || folder.startsWith(root + u'/');
}

QByteArray ReadAll(int aFd) {
  QByteArray data;
  char chunk[4096];
  if (::lseek(aFd, 0, SEEK_SET) < 0) return data;
  for (;;) {
    const ssize_t n = ::read(aFd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(chunk, n);
    if (data.size() > kMaxManifestSize) return {};
  }
  return data;
}

// The record of the document's file at the end of an automatic save: an XML
// comment after the document, which every reader of the document skips. The
// path is percent-encoded, so it is plain ASCII in any encoding of the
// document and holds no "--".
const QByteArray kRecordStart = "<!-- Kaleno.Soubor: ";
const QByteArray kRecordEnd = " -->";
constexpr qint64 kRecordTail = 64 * 1024;

QByteArray DocumentRecord(const QString& aDocumentFileName) {
  const QString file = aDocumentFileName.trimmed();
  if (file.isEmpty()) return {};
  const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
  return '\n' + kRecordStart + QUrl::toPercentEncoding(path, "/", "-") + kRecordEnd + '\n';
}

// The document name an automatic save carries after its time stamp.
QString DocumentNamePart(const QString& aAutoSaveFile) {
  const QString name = QFileInfo(aAutoSaveFile).fileName();
  const qsizetype at = name.indexOf(QStringLiteral("_AutoSave_"), 0, Qt::CaseInsensitive);
  return at < 0 ? name : name.mid(at);
}

void DeleteIf(const QFileInfo& aFile, bool aCondition, QStringList& aDeleted) {
  if (!aCondition) return;
  if (QFile::remove(aFile.filePath())) aDeleted.append(aFile.filePath());
}

} // namespace

QString AutoSaveFileName(const QString& aFolder, const QDateTime& aNow,
                         const QString& aDocumentFileName) {
  QString name = FileNamePart(aDocumentFileName.trimmed());
  if (name.isEmpty()) name = QStringLiteral("last.kaleno");
  if (name.endsWith(QStringLiteral(".kaleno"), Qt::CaseInsensitive) && name.size() > 7)
    name.chop(7);
  return WithSlash(aFolder) + aNow.toString(QStringLiteral("yyyy-MM-dd-hh-mm")) +
         QStringLiteral("_AutoSave_") + name + QStringLiteral(".autosave");
}

bool IsAutoSaveFileName(const QString& aName) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}_AutoSave_.*\\.autosave$"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(aName).hasMatch();
}

QString AutoSaveDocumentFile(const QString& aAutoSaveFile) {
  QFile file(aAutoSaveFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (size > kRecordTail && !file.seek(size - kRecordTail)) return {};
  const QByteArray tail = file.read(kRecordTail);
  const qsizetype start = tail.lastIndexOf(kRecordStart);
  if (start < 0) return {};
  const qsizetype from = start + kRecordStart.size();
  const qsizetype end = tail.indexOf(kRecordEnd, from);
  if (end < 0) return {};
  const QString path = QUrl::fromPercentEncoding(tail.mid(from, end - from));
  // Only a whole path counts: anything else is no record of ours.
  return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

bool SameAutoSaveDocument(const QString& aAutoSaveFile, const QString& aOther) {
  return DocumentNamePart(aAutoSaveFile).compare(DocumentNamePart(aOther), Qt::CaseInsensitive) ==
             0 &&
         AutoSaveDocumentFile(aAutoSaveFile) == AutoSaveDocumentFile(aOther);
}

QStringList ReadAutoFiles(const QString& aFolder) {
  QStringList result;
  if (aFolder.trimmed().isEmpty()) return result;
  QFileInfoList files =
      QDir(aFolder).entryInfoList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden);
  if (files.size() > 1) {
    qint64 newest = LLONG_MIN;
    for (const QFileInfo& f : files) newest = std::max(newest, DayOf(Modified(f)));
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo& f) {
                                 return DayOf(Modified(f)) < newest - kAutoFilesMaxAgeDays;
                               }),
                files.end());
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
      const QDateTime ta = Modified(a), tb = Modified(b);
      if (ta != tb) return ta > tb;
      return QString::compare(a.fileName(), b.fileName(), Qt::CaseInsensitive) < 0;
    });
    if (files.size() > kAutoFilesMaxCount) files.resize(kAutoFilesMaxCount);
  }
  for (const QFileInfo& f : files) result.append(f.filePath());
  return result;
}

QStringList ClearAutoSaveFolder(const QString& aFolder, const QDateTime& aNow) {
  QStringList deleted;
  try {
    if (aFolder.trimmed().isEmpty() || !QFileInfo(aFolder).isDir()) return deleted;
    DebugLogFmt(u"thProcBack", QStringLiteral("Clearing of temp files in \"%1\" started"), aFolder);
    const QDir dir(aFolder);
    if (IsInside(aFolder, DataFolder())) {
      static const QRegularExpression iconCache(QStringLiteral("_\\d+_\\d+\\.png$"),
                                                QRegularExpression::CaseInsensitiveOption);
      const QDateTime today(aNow.date(), QTime(0, 0));
      const QDateTime weekAgo = aNow.addDays(-7);
      DebugLog(u"thProcBack", u"Clearing *_*_*.png files");
      DebugLog(u"thProcBack", u"Clearing old (> 7 days) temp .png files");
      for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
        const bool cache = iconCache.match(f.fileName()).hasMatch();
        DeleteIf(f, Modified(f) < (cache ? today : weekAgo), deleted);
      }
    }
    DebugLog(u"thProcBack", u"Clearing old (> 31 days) temp .autosave files");
    const QDateTime cutoff = aNow.addDays(-kAutoSaveKeepDays);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.autosave")}, QDir::Files)) {
      const bool ours = IsAutoSaveFileName(f.fileName()) || IsBackupFileName(f.fileName());
      DeleteIf(f, ours && Modified(f) < cutoff, deleted);
    }
    DebugLog(u"thProcBack", u"Clearing of temp files done");
  } catch (...) {
    DebugLogCurrentException(u"ClearingTemp.EXCEPTION");
  }
  return deleted;
}

// -- TAutoSaveSession --

TAutoSaveSession::TAutoSaveSession(const QString& aFolder) : fFolder(aFolder) {}

TAutoSaveSession::~TAutoSaveSession() {
  Unlock();
}

void TAutoSaveSession::SetFolder(const QString& aFolder) {
  fFolder = aFolder;
}

bool TAutoSaveSession::Lock() {
  if (fFd >= 0) return true;
  if (!ForceFolders(fFolder)) return false;
  const QString manifest = WithSlash(fFolder) + kSessionPrefix + UniqueName() + kSessionSuffix;
  const QByteArray path = QFile::encodeName(manifest);
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ::unlink(path.constData());
    return false;
  }
  fFd = fd;
  fManifest = manifest;
  return true;
}

void TAutoSaveSession::WriteManifest() {
  if (fFd < 0) return;
  const QByteArray text = fFiles.join(u'\n').toUtf8() + '\n';
  if (::ftruncate(fFd, 0) != 0 ||
      ::pwrite(fFd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size()))
    DebugLogFmt(u"AutoSave", QStringLiteral("cannot write %1"), fManifest);
}

void TAutoSaveSession::Unlock() {
  if (fFd < 0) return;
  ::close(fFd); // drops the lock
  fFd = -1;
}

QString TAutoSaveSession::Write(const QByteArray& aDocument, const QString& aDocumentFileName,
                                const QDateTime& aNow) {
  try {
    if (fFolder.trimmed().isEmpty() || !ForceFolders(fFolder)) {
      DebugLogFmt(u"AutoSave", QStringLiteral("folder %1 cannot be created"), fFolder);
      return {};
    }
    const QString document = aDocumentFileName.trimmed().isEmpty()
                                 ? QString()
                                 : QDir::cleanPath(QFileInfo(aDocumentFileName).absoluteFilePath());
    QString name = document.isEmpty() ? fBlankFile : fByDocument.value(document);
    if (!name.startsWith(WithSlash(fFolder)))
      name = AutoSaveFileName(fFolder, aNow, aDocumentFileName);
    // The session is recorded before the file exists, so a kill between the
    // two still finds the session.
    if (!Lock()) {
      DebugLogFmt(u"AutoSave", QStringLiteral("cannot lock a session file in %1"), fFolder);
      return {};
    }
    if (!fFiles.contains(name)) {
      fFiles.append(name);
      WriteManifest();
    }
    const QByteArray record = DocumentRecord(aDocumentFileName);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(aDocument) != aDocument.size() ||
        file.write(record) != record.size() || !file.commit()) {
      DebugLogFmt(u"AutoSave", QStringLiteral("cannot write %1: %2"), name, file.errorString());
      return {};
    }
    if (document.isEmpty())
      fBlankFile = name;
    else
      fByDocument.insert(document, name);
    return name;
  } catch (...) {
    DebugLogCurrentException(u"AutoSave.EXCEPTION");
    return {};
  }
}

void TAutoSaveSession::CloseSession() {
  fFiles.clear();
  fByDocument.clear();
  fBlankFile.clear();
  if (!fManifest.isEmpty()) QFile::remove(fManifest);
  Unlock();
  fManifest.clear();
}

QStringList TAutoSaveSession::TakeOrphanedAutoSaves(const QString& aFolder) {
  QFileInfoList found;
  try {
    if (aFolder.trimmed().isEmpty()) return {};
    const QFileInfoList sessions = QDir(aFolder).entryInfoList(
        {kSessionPrefix + u'*' + kSessionSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& session : sessions) {
      const QByteArray path = QFile::encodeName(session.filePath());
      const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      // A session whose lock is held belongs to a running program.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        continue;
      }
      const QStringList lines = QString::fromUtf8(ReadAll(fd)).split(u'\n', Qt::SkipEmptyParts);
      for (const QString& line : lines) {
        const QFileInfo file(line);
        if (IsAutoSaveFileName(file.fileName()) && file.isFile()) found.append(file);
      }
      ::unlink(path.constData());
      ::close(fd);
    }
  } catch (...) {
    DebugLogCurrentException(u"AutoSave.EXCEPTION");
  }
  std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime ta = Modified(a), tb = Modified(b);
    if (ta != tb) return ta > tb;
    return a.fileName() > b.fileName();
  });
  QStringList result;
  for (const QFileInfo& f : found)
    if (!result.contains(f.filePath())) result.append(f.filePath());
  return result;
}
