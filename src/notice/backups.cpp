/*
 * Makes backup copies of saved files and cleans the Temp folder. MakeBackupCopy copies a file to
 * the name BackupFileName builds. ClearTempFiles walks the folder with FilesBelow and deletes
 * through DeleteLogged, so a failed deletion is logged, the pass goes on, and only files actually
 * removed are reported. Modified gives every file a time for the age tests, so a file without one
 * counts as old rather than being skipped.
 */
#include "notice/backups.h"

#include "base/data_folders.h"
#include "base/debug_log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Turns backslashes into "/" and adds one trailing "/", so names can be appended directly; an
// empty folder stays empty, and callers treat that as no folder.
QString WithSlash(const QString& aFolder) {
  QString folder = QDir::fromNativeSeparators(aFolder);
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// Regular files below aFolder whose name matches aPattern (a wildcard), not
// descending into linked folders.
QFileInfoList FilesBelow(const QString& aFolder, const QString& aPattern) {
  QFileInfoList result;
  if (aFolder.isEmpty() || !QFileInfo(aFolder).isDir()) return result;
  QDirIterator it(aFolder, {aPattern}, QDir::Files | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    result.append(it.fileInfo());
  }
  return result;
}

bool DeleteLogged(const QFileInfo& aFile, QStringList& aDeleted) {
  QFile file(aFile.filePath());
  if (file.remove()) {
    aDeleted.append(aFile.filePath());
    return true;
  }
  DebugLogFmt(u"ClearTempFiles", QStringLiteral("EXCEPTION ClearTempFiles: %1 %2"),
              aFile.filePath(), file.errorString());
  return false;
}

QDateTime Modified(const QFileInfo& aFile) {
  const QDateTime time = aFile.lastModified();
  // A file without a valid modification time counts as a year old, so it is past the 31-day backup
  // limit and is not kept forever.
  return time.isValid() ? time : QDateTime::currentDateTime().addYears(-1);
}

} // namespace

QString BackupFileName(const QString& aTempFolder, const QString& aFileName,
                       const QDateTime& aNow) {
  return WithSlash(aTempFolder) + FileNamePart(aFileName) + u'-' +
         aNow.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".autosave");
}

bool IsBackupFileName(const QString& aName) {
  // Needs a non-empty stem, a "-", exactly 14 digits and ".autosave", in any case, so the clean-up
  // touches only those .autosave files that end in a dash and a 14-digit stamp.
  static const QRegularExpression pattern(QStringLiteral("^.+-\\d{14}\\.autosave$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(aName).hasMatch();
}

QString MakeBackupCopy(const QString& aFileName, const QString& aTempFolder,
                       const QDateTime& aNow) {
  if (!QFileInfo(aFileName).isFile()) return {};
  if (!ForceFolders(aTempFolder)) {
    DebugLogFmt(u"MakeBackupCopy", QStringLiteral("cannot create %1"), aTempFolder);
    return {};
  }
  const QString backup = BackupFileName(aTempFolder, aFileName, aNow);
  // Two saves within one second: the newer copy replaces the older one.
  if (QFileInfo::exists(backup)) QFile::remove(backup);
  if (!QFile::copy(aFileName, backup)) {
    DebugLogFmt(u"MakeBackupCopy", QStringLiteral("cannot copy %1 to %2"), aFileName, backup);
    return {};
  }
  return backup;
}

QStringList ClearTempFiles(const QString& aTempFolder, const QDateTime& aNow,
                           const QDateTime& aCacheCutoff) {
  QStringList deleted;
  const QString folder = WithSlash(aTempFolder);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return deleted;
  try {
    for (const QFileInfo& file : FilesBelow(folder, QStringLiteral("*.tmp")))
      DeleteLogged(file, deleted);

    QFileInfoList pictures;
    for (const QFileInfo& file : FilesBelow(folder, QStringLiteral("*.png"))) {
      // Print previews (a "print" prefix in any case) go whatever their age; other pictures go
      // when older than the cutoff, and the rest compete for the kMaxCachedPictures places.
      if (file.fileName().startsWith(u"print", Qt::CaseInsensitive))
        DeleteLogged(file, deleted);
      else if (Modified(file) < aCacheCutoff)
        DeleteLogged(file, deleted);
      else
        pictures.append(file);
    }
    if (pictures.size() > kMaxCachedPictures) {
      // Newest first, so that the tail beyond the limit holds the oldest.
      std::sort(pictures.begin(), pictures.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = Modified(a), tb = Modified(b);
        if (ta != tb) return ta > tb;
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseInsensitive) < 0;
      });
      // With 1030 pictures left, the six oldest, at indexes 1024 to 1029, are deleted.
      for (qsizetype i = kMaxCachedPictures; i < pictures.size(); ++i)
        DeleteLogged(pictures.at(i), deleted);
    }

    const QDateTime backupCutoff = aNow.addDays(-kBackupKeepDays);
    // Backups are looked for only directly in the folder, not below it, and must have the backup
    // name form, so other .autosave files stay.
    const QFileInfoList backups =
        QDir(folder).entryInfoList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : backups)
      if (IsBackupFileName(file.fileName()) && Modified(file) < backupCutoff)
        DeleteLogged(file, deleted);
  } catch (...) {
    // Whatever throws ends the pass, but the files deleted before it are still returned.
    DebugLogCurrentException(u"ClearTempFiles.EXCEPTION");
  }
  return deleted;
}

QStringList ClearTempFiles() {
  try {
    DebugLog(u"ParteForm", u"ClearTempFiles");
    // Pictures cached by earlier versions of the cache naming are all dropped.
    static const QDateTime cutoff(QDate(2025, 2, 19), QTime(0, 0));
    // The fixed cutoff is passed like any other, so pictures newer than it stay unless the count
    // limit removes them.
    return ClearTempFiles(TempFolder(), QDateTime::currentDateTime(), cutoff);
  } catch (...) {
    DebugLogCurrentException(u"ClearTempFiles.EXCEPTION");
    return {};
  }
}
