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
#pragma once

#include <QString>

class TBitmap32;

// The file a document's picture goes to, or an empty string when the name
// cannot be used (no file part, only dots, an extension not written).
QString ImportedPictureTarget(const QString& aImageName, const QString& aDataFolder,
                              const QString& aImagesFolder);

enum class TPictureImport { Saved, Exists, Refused, Failed };

// Writes the picture to ImportedPictureTarget (creating the "Import" folder).
// Exists when the target is already there (left untouched), Refused for a name
// that cannot be used or a missing folder, Failed when writing failed.
// aTarget (optional) receives the target.
TPictureImport SaveImportedPicture(const QString& aImageName, const TBitmap32& aBitmap,
                                   const QString& aDataFolder, const QString& aImagesFolder,
                                   QString* aTarget = nullptr);
