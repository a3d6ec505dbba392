// TPictureSearch: the image browser's search of the whole computer for
// pictures (".jpg", ".jpeg", ".png", ".bmp") whose names contain a text.
//
// What it promises:
// - The folders searched are, in this order, the start folders (the picture
//   folder, the known picture folders) and then the mounted file systems
//   (ComputerRoots: real file systems only). Each folder is read once, even
//   when it is reached again through another root or a mount seen twice.
// - Symbolic links are never followed (neither to folders nor to files), so a
//   link loop cannot trap the search; pseudo file systems and /proc, /sys,
//   /dev and /run are never entered; hidden folders (".name") and the
//   program's own thumbnail and temporary folders are skipped.
// - A folder that cannot be read is skipped and counted; nothing throws.
// - The search runs in slices (Step) on the caller's thread, so the window
//   stays live; Cancel ends it at once. Subfolders are searched right after
//   their folder, so the neighbourhood of the start folders comes first.
// - Names match in their search form (lower case, no Czech diacritics).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>

class TPictureSearch {
public:
  TPictureSearch(const QString& aText, const QStringList& aStartFolders,
                 const QStringList& aRoots = ComputerRoots());

  // The root folders of the mounted real file systems, sorted.
  static QStringList ComputerRoots();
  // Whether a folder lies in a pseudo file system area (/proc, /sys, /dev, /run).
  static bool IsPseudoPath(const QString& aFolder);
  // Whether a file name is a picture the search looks for.
  static bool IsPictureName(const QString& aFileName);

  // Searches for about aMilliseconds; true while folders remain.
  bool Step(int aMilliseconds);
  void Cancel();
  bool Running() const { return !fCancelled && !fQueue.empty(); }
  bool Cancelled() const { return fCancelled; }

  // Every picture found so far (full paths), in the order found.
  const QStringList& Found() const { return fFound; }
  // The pictures found since the last call.
  QStringList TakeNew();
  // Folders in which matching pictures were found.
  const QStringList& PictureFolders() const { return fPictureFolders; }
  // Progress: the folder being read, the folders still queued, the folders
  // read and those that could not be read.
  const QString& CurrentFolder() const { return fCurrent; }
  int FoldersLeft() const { return int(fQueue.size()); }
  int FoldersRead() const { return fRead; }
  int FoldersUnreadable() const { return fUnreadable; }

private:
  void Enqueue(const QString& aFolder, bool bFront);
  void ReadFolder(const QString& aFolder);

  QString fText;
  std::deque<QString> fQueue;
  QSet<QString> fVisited; // device:inode of folders read or queued
  QStringList fSkipped;   // folders never entered
  QStringList fFound, fPictureFolders;
  qsizetype fNewFrom = 0;
  QString fCurrent;
  int fRead = 0;
  int fUnreadable = 0;
  bool fCancelled = false;
};

// The known picture folders of the data folder ("imgsPaths.txt", one folder
// a line, UTF-8); written atomically.
QStringList LoadKnownPictureFolders(const QString& aFileName);
bool SaveKnownPictureFolders(const QString& aFileName, const QStringList& aFolders);
