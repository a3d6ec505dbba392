// Automatic saves of the open notice and their recovery after a crash.
//
// An automatic save file lies in the folder of the setting "Složka pro
// průběžné ukládání" and is named "yyyy-MM-dd-hh-mm_AutoSave_<document file
// name with the extension .autosave>" ("last.autosave" for a document without
// a file; a file other than a notice keeps its extension before ".autosave",
// so a catalogue and a notice of one name never share an automatic save). It
// is a whole document - a notice including the encoded field values, or a
// whole catalogue - written atomically, and ends with a comment that records
// the file the document belongs to, so the document recovered from it keeps
// its own file. Automatic saves written before that record have none; they
// are recovered as documents without a file.
//
// A session writes one automatic save per document: later saves of the same
// document replace its file (the name keeps the moment of the first), so a
// day's work is one file, not one per minute.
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
#include <QHash>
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
// The file of the document that the automatic save aAutoSaveFile holds, as
// recorded in it (an absolute path); empty for a document without a file, for
// an automatic save from before the record, and for a file that cannot be read.
QString AutoSaveDocumentFile(const QString& aAutoSaveFile);
// Whether two automatic saves hold states of one document: the same document
// name after the time stamp and the same recorded file.
bool SameAutoSaveDocument(const QString& aAutoSaveFile, const QString& aOther);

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

  // Writes aDocument to the automatic save file of aDocumentFileName at aNow,
  // with the record of aDocumentFileName (none when it is blank), and lists it
  // in the session. The file's path, or empty when the folder cannot be
  // created or the file cannot be written (logged; the previous file of that
  // name stays whole).
  QString Write(const QByteArray& aDocument, const QString& aDocumentFileName,
                const QDateTime& aNow);
  // The open document was replaced: a document without a file gets a file of
  // its own at its next automatic save.
  void NextDocument() { fBlankFile.clear(); }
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
  QHash<QString, QString> fByDocument; // document file -> its automatic save
  QString fBlankFile;                  // that of the document without a file
  int fFd = -1;
};
