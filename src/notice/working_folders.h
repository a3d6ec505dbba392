// The file manager's work without widgets: the working folders of the
// program (templates, pictures, samples, catalogues and the saved notices),
// the files listed in them, search and sorting, deleting a file,
// archiving the folders' content into a backup folder, and the cloud status
// of a file.
//
// What it promises:
// - Listing never follows symbolic links out of a folder; a folder that does
//   not exist lists nothing.
// - A file is listed when it lies in the folder (subfolders included), its
//   extension is one the program works with and, with search words, its name
//   in search form, or the deceased's name a notice keeps, contains at least
//   one of them.
// - Deleting and archiving move files into a backup folder (keeping their
//   path below the working folder), never destroy them; a file that cannot
//   be moved stays where it is and is listed. A working folder that is not
//   set is never archived (an empty path would mean the current folder), nor
//   the saved notices: archiving clears the working folders, not the user's
//   notices.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Every file under aFolder (subfolders included), sorted; links are skipped.
QStringList ListFolderFiles(const QString& aFolder);

struct TWorkingFolder {
  QString Caption;        // "Šablony"
  QString Folder;         // with a trailing '/', empty when not set
  QString Backup;         // the subfolder in a backup: "Templates", "Images", ...
  QStringList Extensions; // archived extensions (lower case, no dot); empty: every file
  bool Archived = true;   // emptied by "Smazat (archivovat)"
};

// The rows of the file manager: templates, pictures, samples, catalogues and,
// when aParte is set, the saved notices ("Parte").
std::vector<TWorkingFolder> WorkingFolders(const QString& aTemplates, const QString& aImages,
                                           const QString& aVzory, const QString& aKatalogy,
                                           const QString& aParte = {});

// The deceased's name of a notice document ("" for other files).
using TDeceasedNameOf = std::function<QString(const QString& aFile)>;

// The search words of a search text: trimmed, in search form, split at blanks.
QStringList FileSearchWords(const QString& aText);
bool FileMatches(const QString& aFile, const QString& aFolder, const QStringList& aWords,
                 const TDeceasedNameOf& aDeceasedOf = {});

struct TFileRow {
  QString Path;     // full path
  QString Relative; // below the folder
  qint64 Size = 0;
  QDateTime Time;
};

enum class TFileSort { Name = 1, Size = 2, Date = 3 };

// The matching files of aFiles as rows, sorted (fewer than two are not sorted).
// Names of the deceased are asked only while there are search words.
std::vector<TFileRow> BuildFileRows(const QStringList& aFiles, const QString& aFolder,
                                    const QStringList& aWords, TFileSort aSort, bool bReversed,
                                    const TDeceasedNameOf& aDeceasedOf = {});
// "1 234 567"
QString FormatByteCount(qint64 aBytes);
// The folder label's count line ("složka obsahuje 3 soubory" ...).
QString FolderCountLine(const std::vector<TFileRow>& aRows, const QString& aSearchText);

// "<aAppData>Backup_<yyyyMMdd_HHmm>/"
QString WorkingBackupFolder(const QString& aAppData, const QDateTime& aTime);

struct TMoveResult {
  QStringList Moved;  // new paths
  QStringList Failed; // files left where they were
};

// The files an archive of aFolders moves (pictures folder: every file; the
// others: their extensions), each once.
QStringList FilesToArchive(const std::vector<TWorkingFolder>& aFolders);
// The question before archiving aFiles: "Opravdu chcete vymazat 89 souborů ve
// čtyřech složkách?", the folders counted by where the files lie.
QString ArchiveQuestion(const QStringList& aFiles, const std::vector<TWorkingFolder>& aFolders);
// "Program archivoval 1 soubor do složky ..."
QString ArchivedMessage(qsizetype aCount, const QString& aBackupFolder);
// Moves aFiles into aBackupFolder + the working folder's backup subfolder +
// the path below the working folder (the first working folder that holds
// the file, in the order pictures, samples, templates, catalogues, notices).
// A file in none of them is moved to the backup folder's top.
TMoveResult MoveToBackup(const QStringList& aFiles, const std::vector<TWorkingFolder>& aFolders,
                         const QString& aBackupFolder);

// The cloud status of a file as the file manager's "Int" column shows it.
class TCloudStatus {
public:
  virtual ~TCloudStatus() = default;
  virtual QString FileStatus(const QString& aFileName) const = 0;
  // Deletes a file the storage area holds: the area marks it deleted, then
  // aMoveAway takes the local file. Nothing when the file is no business of
  // the cloud (the caller deletes it alone); else whether it succeeded.
  virtual std::optional<bool> DeleteFile(const QString& aFileName,
                                         const std::function<bool(const QString&)>& aMoveAway) {
    (void)aFileName;
    (void)aMoveAway;
    return std::nullopt;
  }
  // Overwrites a file the storage area holds by other content: the area marks
  // the old content deleted, then aReplace writes the new one. Nothing when the
  // file is no business of the cloud (the caller replaces it alone); else
  // whether aReplace succeeded.
  virtual std::optional<bool> ReplaceFile(const QString& aFileName,
                                          const std::function<bool(const QString&)>& aReplace) {
    (void)aFileName;
    (void)aReplace;
    return std::nullopt;
  }
  // Set by the file manager; called on its thread when statuses changed.
  std::function<void()> FOnChange;
};

// The status while the program is linked to no cloud store.
class TUnlinkedCloud : public TCloudStatus {
public:
  QString FileStatus(const QString& aFileName) const override;
};
