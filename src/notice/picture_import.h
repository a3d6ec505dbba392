// Pictures that come inside a loaded document, written to disk so that the
// picture folders hold them like any other picture.
//
// Where: a name beginning with "EDIT" or "CLIP" (pictures made by the image
// editor or pasted) goes to the data folder, any other into the subfolder
// "Import" of the pictures folder. Only the file part of the stored name is
// used, and characters that no file name may hold are replaced, so a document
// cannot write outside those folders. An existing file is never overwritten.
// What: ".png" is written as PNG, ".jpg"/".jpeg" as JPEG (quality 90, at most
// 512 KiB and 2100 x 2970 pixels), ".bmp" as a bitmap; other names are not saved.
// A name stands for one picture: when a picture of that name in the picture
// folders (subfolders included) shows something else, the picture is written
// as "<name>_2.<ext>", "<name>_3.<ext>", ... (the first name no other picture
// holds, as TakeChosenPicture names a chosen file), and the document must use
// that name from then on.
#pragma once

#include "graphics/raw_picture.h"

#include <QString>
#include <QStringList>

class TBitmap32;

// The folders where pictures are looked up by name (TNoticePictureFiles).
struct TPictureFolders {
  QString Images;  // the pictures folder (made when missing)
  QString Bundled; // the bundled pictures; may be empty
  QString Root;    // the root folder; may be empty
};

// The file a document's picture goes to under its own name, or an empty string
// when the name cannot be used (no file part, only dots, an extension not written).
QString ImportedPictureTarget(const QString& aImageName, const QString& aDataFolder,
                              const QString& aImagesFolder);

enum class TPictureImport { Saved, Exists, Refused, Failed };

// Writes the picture where ImportedPictureTarget says (creating the "Import"
// folder inside an existing pictures folder), under the first name that no
// picture of aFolders (and aDataFolder) holds with other content and that is
// none of aTakenNames (the document's other pictures). Exists when a picture
// of that name already shows the same (nothing is written), Refused for a
// name that cannot be used or a missing folder, Failed when writing failed.
// aTarget (optional) receives the file that holds the picture now; its file
// name is the name the document is to use (RenameEmbeddedPicture).
TPictureImport SaveImportedPicture(const QString& aImageName, const TBitmap32& aBitmap,
                                   const QString& aDataFolder, const TPictureFolders& aFolders,
                                   QString* aTarget = nullptr, const QStringList& aTakenNames = {});

// ---- a picture file the user chose ---------------------------------------------------

// A picture the user chose from a file becomes part of the pictures folder, so
// that a notice or a template never depends on a file the user may move or
// delete:
//  - a file inside the pictures folder or the bundled pictures whose file name
//    no other picture has is used where it is, named by its file name;
//  - any other file (the root folder's too: the user keeps documents there,
//    not pictures) is copied into the pictures folder under its own file name
//    (characters no file name may hold replaced by "_"). When a picture of that
//    name exists in the pictures folder, the bundled pictures or the root
//    folder (subfolders included), the same content is used as it is; a
//    different one is never overwritten nor hidden: the copy is named
//    "<name>_2.<ext>", "<name>_3.<ext>", ... (the first name no picture holds).
// Only ".png", ".jpg", ".jpeg" and ".bmp" files that can be read as pictures
// are taken, and none with more pixels than the program takes (TooLarge, with
// the reason in Error). The copy is written to a temporary name and renamed.
struct TChosenPicture {
  QString Name; // the picture name to store; empty when the file was not taken
  QString File; // the file the name stands for
  bool Copied = false;
  QString Error;         // why the file was not taken, in Czech
  bool TooLarge = false; // refused for its size; TakeReducedPicture can take it
};
TChosenPicture TakeChosenPicture(const QString& aFile, const TPictureFolders& aFolders,
                                 int64_t aMaxPixels = kMaxPicturePixels);
// A picture too large to take, reduced to the largest size the program takes
// (ReducePictureFile) and taken as TakeChosenPicture takes a file of its name
// and format; the file itself stays as it was.
TChosenPicture TakeReducedPicture(const QString& aFile, const TPictureFolders& aFolders,
                                  int64_t aMaxPixels = kMaxPicturePixels);
