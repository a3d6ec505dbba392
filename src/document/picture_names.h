// How a picture name of a document finds its picture, and how a picture the
// document embeds takes another name.
//
// A name is read as a file directly only when it is an absolute path of an
// existing file; a bare name ("foto.png") is looked up by the drawer's picture
// handler in the picture folders, never in the folder the program happens to
// run in. The document's own (embedded) copy of a picture comes before any
// file of that name.
//
// RenameEmbeddedPicture serves a FOnLoadImage handler that had to keep a
// picture under another name, because a different picture of that name was
// already there: the embedded picture and every item (and the print-under
// picture) showing it take the new name, so the document goes on showing its
// own picture and, written again, names the file that holds it.
#pragma once

#include <QString>

class TCustomRuzozaDrawer;

// Whether a picture name is read as a file directly (see above).
bool IsPictureFilePath(const QString& aName);

// Renames the embedded picture aName (as the store finds it) to aNewName, with
// every item showing it. False, with nothing changed, when there is no such
// picture or another embedded picture already has the new name.
bool RenameEmbeddedPicture(TCustomRuzozaDrawer& aDrawer, const QString& aName,
                           const QString& aNewName);
