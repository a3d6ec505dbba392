// Automatic saves of the open notice and their recovery after a crash.
//
// An automatic save file lies in the folder of the setting "Složka pro
// průběžné ukládání" and is named "yyyy-MM-dd-hh-mm_AutoSave_<document file
// name with the extension .autosave>" ("last.autosave" for a document without
// a file). It is a whole notice document including the encoded field values,
// written atomically.
//
// TAutoSaveSession is the record of one running editor: the automatic saves
// it wrote are listed in a small session file "kaleno-<id>.session" in the
// same folder, which the running program holds locked (an advisory lock the
// system drops when the process ends, however it ends). So:
// - a clean close (CloseSession) removes the session file but keeps the
//   automatic saves: after a mistaken "Ne" at closing the work is still in
//   "Načíst automatickou zálohu" (for the days ReadAutoFiles lists them);
// - after a crash or a kill, the session file stays unlocked and
//   TakeOrphanedAutoSaves at the next start returns its automatic saves for
//   the editor to offer; a running second instance's files are never taken.
// The clean-up of the folder (ClearAutoSaveFolder) deletes only files with
// the program's own names, and pictures only when the folder lies inside the
// program's data folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

inline constexpr int kAutoFilesMaxCount = 24;
inline constexpr int kAutoFilesMaxAgeDays = 14;
inline constexpr int kAutoSaveKeepDays = 31;

// aFolder (a separator added) + "yyyy-MM-dd-hh-mm" + "_AutoSave_" + the file
// name of aDocumentFileName ("last.kaleno" when blank) with ".autosave".
QString AutoSaveFileName(const QString& aFolder, const QDateTime& aNow,
                         const QString& aDocumentFileName);
// Whether a file name (no folder) has the form AutoSaveFileName gives.
bool IsAutoSaveFileName(const QString& aName);

// The automatic save files offered in the menu: every "*.autosave" file of
// aFolder (not below it); when there are several, those more than 14 days
// older than the newest are dropped, the rest sorted newest first (equal
// times by name, ignoring case) and cut to 24. Full paths.
QStringList ReadAutoFiles(const QString& aFolder);

// The background clean-up of the automatic-save folder, logged under
// "thProcBack": automatic saves and backup copies older than 31 days; when
// the folder lies inside the data folder also the program's picture caches
// ("*_W_H.png" from before today, other "*.png" older than 7 days). Never
// throws. Returns the deleted files.
QStringList ClearAutoSaveFolder(const QString& aFolder, const QDateTime& aNow);

class TAutoSaveSession {
public:
  explicit TAutoSaveSession(const QString& aFolder);
  // Releases the lock but keeps the files: an end without CloseSession counts as
  // a crash, and the next start offers them.
  ~TAutoSaveSession();
  TAutoSaveSession(const TAutoSaveSession&) = delete;
  TAutoSaveSession& operator=(const TAutoSaveSession&) = delete;

  const QString& Folder() const { return fFolder; }
  // Changes the folder for later saves (the setting changed); files already
  // written stay recorded where they are.
  void SetFolder(const QString& aFolder);

  // Writes aDocument to the automatic save file of aDocumentFileName at aNow
  // and records it. The file's path, or empty when the folder cannot be
  // created or the file cannot be written (logged; the previous file of that
  // name stays whole).
  QString Write(const QByteArray& aDocument, const QString& aDocumentFileName,
                const QDateTime& aNow);
  // The automatic saves this session wrote, oldest first.
  const QStringList& Files() const { return fFiles; }
  // Clean close: the session file goes, so nothing is offered as a crash at
  // the next start; the automatic saves stay for the menu and the clean-up.
  void CloseSession();

  // The automatic saves of sessions that ended without a clean close, newest
  // first (existing files only). Their session files are removed, so each is
  // offered once; the files themselves stay for the menu and the clean-up.
  static QStringList TakeOrphanedAutoSaves(const QString& aFolder);

private:
  bool Lock();
  void WriteManifest();
  void Unlock();

  QString fFolder;
  QString fManifest; // the session file, once created
  QStringList fFiles;
  int fFd = -1;
};
