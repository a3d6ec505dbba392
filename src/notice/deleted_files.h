// Files the file manager deleted, and bringing them back.
//
// A deleted file moves with its companions (NoticeCompanionFiles) into a
// backup folder (MoveToBackup), and a record beside them
// ("odstraneno-<time>.json" in that backup folder) notes where each one came
// from, so the file manager can list what was deleted and restore it.
//
// What it promises:
// - Nothing is destroyed: a file that cannot be moved stays where it was
//   (and is named in Failed); the document itself moves first, and when it
//   cannot, nothing else moves and no record is written.
// - Restoring moves every file back to its folder (created when missing).
//   Nothing is overwritten: when the document's name or a companion's is
//   taken meanwhile, all of them come back under one new name
//   ("<name>_1.kaleno", "<name>_1.adresy.csv"), so they still belong
//   together. The record goes once everything is back; what could not be
//   moved stays recorded.
// - Records are read with bounds; a record that cannot be read, or whose
//   document is no longer in the backup, is not listed.
#pragma once

#include "notice/working_folders.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct TDeletedFile {
  QString Record; // the record file
  QDateTime Time; // when it was deleted
  QString Deceased;
  QStringList Originals; // where the files were; the first is the document
  QStringList Stored;    // where they are now, in the same order
};

struct TDeletion {
  TDeletedFile Entry; // Stored empty: the document did not move
  QStringList Failed; // files left where they were
  bool Deleted() const { return !Entry.Stored.isEmpty(); }
};

// Moves aFile and its companions into aBackupFolder and records them.
// aDeceased is kept in the record for the list.
TDeletion DeleteIntoBackup(const QString& aFile, const std::vector<TWorkingFolder>& aFolders,
                           const QString& aBackupFolder, const QString& aDeceased,
                           const QDateTime& aNow);

// The deleted files recorded in the backup folders ("Backup_*") of aAppData,
// the latest first.
std::vector<TDeletedFile> ListDeletedFiles(const QString& aAppData);

// "horni tisk.kaleno (Jan Novák) a 2 další soubory, odstraněno 14.12.2026
// 06:30 ze složky /data/Parte" - one line of the list the user picks from.
QString DeletedFileCaption(const TDeletedFile& aEntry);

struct TRestoreResult {
  QString Document;     // where the document is now; empty when it could not come back
  QStringList Failed;   // files that stayed in the backup
  bool Renamed = false; // brought back under a new name
};
TRestoreResult RestoreDeletedFile(const TDeletedFile& aEntry);
