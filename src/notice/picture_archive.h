// Archiving the pictures no notice uses: they are moved out of the pictures
// folder into a new folder "ARCHIV<yyyyMMddhhmm>" of the data folder, from
// where the user can take them back.
//
// What counts as used, read from every notice document ("*.kaleno", subfolders
// included) of the root folder and of the catalogue folder:
//  - the picture name of every item, and the document's print-under picture;
//  - the stored values of the picture fields (the notice's own pictures).
// Each name is taken twice: as written and as its file name without folder and
// extension; both in their search form (lower case, no Czech diacritics). A
// picture of the pictures folder (".png", ".bmp", ".jpeg", ".jpg", subfolders
// included) is unused when neither its file name nor that without extension is
// among the used names.
//
// Nothing is moved unless every document was read: a document that cannot be
// read (or a picture value in it that cannot be decoded) might name any
// picture, so PlanPictureArchive lists it in Unreadable and leaves Unused
// empty.
//
// ArchivePictures moves the files: a name already taken in the archive folder
// gets "_1", "_2", ... before its extension; files that vanished meanwhile are
// skipped; files that cannot be moved stay where they are and are listed.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TPictureArchiveFolders {
  QString RootFolder;    // notice documents
  QString KatalogFolder; // catalogue pages (notice documents too); may be empty
  QString ImagesFolder;  // the pictures examined
};

struct TPictureArchivePlan {
  QStringList Documents;  // documents read (absolute paths)
  QStringList Unreadable; // documents that could not be read, with the reason
  QStringList UsedNames;  // search forms of the used names, sorted, unique
  QStringList Pictures;   // every picture of the pictures folder
  QStringList Unused;     // the pictures to archive (none when a document is unreadable)
  // The count the user is told: two names are taken per use.
  int UsedCount() const { return int(UsedNames.size() / 2); }
};

struct TPictureArchiveResult {
  QString Folder;     // the archive folder
  QStringList Moved;  // new paths of the moved files
  QStringList Failed; // pictures that could not be moved
};

// The file part of a stored name, whichever separator it was written with.
QString FilePartOfName(const QString& aName);
// Names of the value fields that hold a picture file name.
QStringList PictureFieldNames();

// The search form of a used name and of its file name without folder and
// extension ("C:\Obrázky\Růže.JPG" -> "c:\obrazky\ruze.jpg", "ruze").
QStringList PictureUseForms(const QString& aName);

TPictureArchivePlan PlanPictureArchive(const TPictureArchiveFolders& aFolders);

// "<data folder>ARCHIV<yyyyMMddhhmm>".
QString PictureArchiveFolder(const QString& aDataFolder, const QDateTime& aTime);

// Moves aPictures into aFolder (created when missing). Throws
// std::runtime_error "Failed to create <folder> directory!" when the folder
// cannot be made; nothing is moved then.
TPictureArchiveResult ArchivePictures(const QStringList& aPictures, const QString& aFolder);
