// Renaming a picture inside the saved documents that use it.
//
// The image browser renames a picture file and may carry the new name into
// every notice document (".kaleno") and catalogue (".katalog", whose pages
// are notice documents) below the given folders. A use is:
//  - the picture name of an item or the document's print-under picture,
//    unless it is a placeholder (contains "%");
//  - the stored value of a picture field (the notice's own pictures).
// A use is renamed only when it stands for that very file: the name, looked
// up for its document as the program looks pictures up (TPictureLookup),
// leads to the renamed file (the same path once links are resolved), and,
// when the document embeds a copy under that name, the copy has the file's
// pixels. Another file of the same name elsewhere, or a copy that differs,
// leaves the use as it is. The file part of a renamed use is replaced and any
// folder written before it is kept; a copy the document embeds is carried
// over to the new name, so the document still shows the picture where the
// file cannot be found.
//
// Two steps, so that a failure changes nothing:
// - PlanPictureRename reads every document and prepares the new content of
//   those that change; a document that cannot be read (or a picture value in
//   it that cannot be decoded) stops the plan, naming that document, and
//   nothing is prepared.
// - ApplyPictureRename writes the prepared documents: each is first copied
//   into the backup folder, then replaced atomically (written beside and
//   renamed over). When one cannot be backed up or written, those written
//   before it are put back from their backups: either every document names
//   the new file or none does.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include <functional>

class TCustomRuzozaDrawer;

// Where the picture names of a document are looked for: an absolute name that
// exists as it stands; the document's own folder (the name as a path below
// it, then its file part there); then the pictures folder, the root folder
// and the bundled pictures, subfolders included (TNoticePictureFiles).
struct TPictureLookup {
  QString Images;  // the pictures folder
  QString Root;    // the root folder; may be empty
  QString Bundled; // the bundled pictures; may be empty
};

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
  QStringList Changed; // documents that name the new file
  QStringList Failed;  // documents that could not be backed up or written
  QString BackupFolder;
};

// Whether a picture name stored in the document stands for the renamed file.
using TPictureUseMatch = std::function<bool(const QString& aName)>;

// The uses of a loaded document that aIsThePicture accepts get the file name
// aNewFileName (their folder part kept; an embedded copy goes along); the
// number replaced. False (nothing changed) when a picture value cannot be
// decoded.
bool RenamePictureInDrawer(TCustomRuzozaDrawer& aDrawer, const QString& aNewFileName,
                           const TPictureUseMatch& aIsThePicture, int& aUses);

// The plan of renaming the file aPictureFile to aNewFileName (in its folder)
// in the documents below aFolders.
TPictureRenamePlan PlanPictureRename(const QStringList& aFolders, const QString& aPictureFile,
                                     const QString& aNewFileName, const TPictureLookup& aLookup);

// Writes the plan's changes; backups go into aBackupFolder (made when missing).
TPictureRenameResult ApplyPictureRename(const TPictureRenamePlan& aPlan,
                                        const QString& aBackupFolder);
