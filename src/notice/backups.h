// Backup copies made at saving, and the clean-up of the program's Temp
// folder (the "Temp" subfolder of the data folder), where those copies live.
//
// A backup is "<file name with extension>-yyyyMMddhhmmss.autosave" in the
// Temp folder. It is a copy: the saved file itself is only ever replaced by
// an atomic rename, so a save that fails leaves both the previous file and
// its backup.
//
// The clean-ups delete only files this program writes, recognised by their
// names, inside the Temp folder (symbolic links are not followed out of it);
// when the picture cache must shrink, the oldest pictures go first. Every
// failure is logged and the work goes on; nothing here throws. The folder is
// passed in, so a clean-up may run on a background job.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

inline constexpr int kMaxCachedPictures = 1024;
inline constexpr int kBackupKeepDays = 31;

// aTempFolder + "<name>-yyyyMMddhhmmss.autosave".
QString BackupFileName(const QString& aTempFolder, const QString& aFileName, const QDateTime& aNow);
// Whether a file name (no folder) has the form of a backup copy.
bool IsBackupFileName(const QString& aName);
// Copies an existing aFileName to its backup name in aTempFolder; the backup's
// path, or empty when there was nothing to copy or the copy failed.
QString MakeBackupCopy(const QString& aFileName, const QString& aTempFolder, const QDateTime& aNow);

// The Temp folder clean-up run when the editor starts and closes:
// - "*.tmp" files (temporary names of the program) in the folder and below;
// - "print*.png" print previews in the folder and below;
// - the other "*.png" pictures (reduced copies, previews): all of them that
//   are older than aCacheCutoff; and when more than kMaxCachedPictures remain,
//   the oldest beyond that number;
// - backup copies older than kBackupKeepDays days.
// Returns the deleted files.
QStringList ClearTempFiles(const QString& aTempFolder, const QDateTime& aNow,
                           const QDateTime& aCacheCutoff);
// The same on the program's Temp folder, with the program's cache cutoff.
QStringList ClearTempFiles();
