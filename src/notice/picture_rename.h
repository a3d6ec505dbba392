// Renaming a picture inside the saved documents that use it.
//
// The image browser renames a picture file and may carry the new name into
// every notice document (".kaleno") and catalogue (".katalog", whose pages
// are notice documents) below the given folders. A use is:
//  - the picture name of an item or the document's print-under picture,
//    unless it is a placeholder (contains "%");
//  - the stored value of a picture field (the notice's own pictures).
// A use matches when its file part equals the old file name, ignoring case;
// the file part is replaced and any folder written before it is kept.
//
// Two steps, so that a failure changes nothing:
// - PlanPictureRename reads every document and prepares the new content of
//   those that change; a document that cannot be read (or a picture value in
//   it that cannot be decoded) stops the plan, naming that document, and
//   nothing is prepared.
// - ApplyPictureRename writes the prepared documents: each is first copied
//   into the backup folder, then replaced atomically (written beside and
//   renamed over), so a document is either wholly old or wholly new. A
//   document whose backup or write fails is left as it was and listed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TCustomRuzozaDrawer;

struct TPictureRenameChange {
  QString FileName;
  QByteArray Content; // the document as it will be written
  int Uses = 0;       // names replaced
};

struct TPictureRenamePlan {
  QStringList Documents; // every document read
  std::vector<TPictureRenameChange> Changes;
  QString Unreadable; // the document that stopped the plan
  QString Reason;     // why it could not be read
  bool Ok() const { return Unreadable.isEmpty(); }
};

struct TPictureRenameResult {
  QStringList Changed; // documents rewritten
  QStringList Failed;  // documents left as they were
  QString BackupFolder;
};

// The uses of aOldFileName in a loaded document renamed to aNewFileName; the
// number replaced. False (nothing changed) when a picture value cannot be
// decoded.
bool RenamePictureInDrawer(TCustomRuzozaDrawer& aDrawer, const QString& aOldFileName,
                           const QString& aNewFileName, int& aUses);

TPictureRenamePlan PlanPictureRename(const QStringList& aFolders, const QString& aOldFileName,
                                     const QString& aNewFileName);

// Writes the plan's changes; backups go into aBackupFolder (made when missing).
TPictureRenameResult ApplyPictureRename(const TPictureRenamePlan& aPlan,
                                        const QString& aBackupFolder);
