// The pictures of a notice without widgets: which items are the notice's
// pictures, what the controls of a picture panel do to its item (mirror,
// transparency, tint, size, position), which pictures cannot be found, and how
// a picture name stored in a document is found as a file across the picture
// folders.
//
// Binding. A picture field of the editor acts on one item only: the item bound
// to it by its Name (its "Určující název" on " Editace "). Each field has its
// slot name:
//   1 "Hlavní obrázek"  "symbol"     (the designs' main picture)
//   2..5 "Druhý" .. "Pátý obrázek"  "obrazek2" .. "obrazek5"
//   6 "Fotografie"      "foto"       (the photograph)
// Names are compared trimmed and without regard to case. The item must not lie
// on the background paper (layer 0) and its captions must be blank (an item
// showing text is no picture). Several items of one name: the one with the
// highest ZOrder, then the upper one. No other item is ever taken: a picture
// the user added by hand on " Editace " (no slot name), a frame's ornament, or
// a picture whose name is a placeholder stays untouched by every field.
// Fields with a value code (the catalogue pictures) reach their items only
// through the placeholder in the item's picture name ("%KATALOG.IMAGE01%"),
// which the drawer fills from the text variables. Documents saved earlier keep
// what they show: the binding reads only the items' names, and a picture
// without a slot name is drawn as stored; naming it on " Editace " binds it.
//
// TNoticePictureFiles resolves picture names. Names written on another system
// may separate folders with "\" or "/"; a name with a ".." part is refused (a
// document must not reach outside the picture folders). A name is tried as a
// path, then its file part is searched in the pictures folder, the root folder
// and the bundled pictures (subfolders included), with the exact letter case
// first and then without regard to case, also with the extension ".png" in
// place of a missing picture's own; then in the alternative folders. Results
// are cached; a name not found is searched again once the picture lists
// change. A file that failed to load is not loaded again until its size or
// time changes. All members may be called from any thread.
#pragma once

#include "graphics/color32.h"

#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class TBitmap32;
class TCustomRuzozaDrawer;
class TDrawObject;

// Picture numbers: 1 the main picture .. 5 the fifth, 6 the photograph.
inline constexpr int NoticePictureCount = 5;
inline constexpr int NoticePhotoNumber = 6;
inline constexpr int NoticePictureSlotCount = 6;

// ---- which items are the pictures ----------------------------------------------

// The Name binding an item to picture aNumber ("symbol", "obrazek2", .., "foto"); "" for others.
QString PictureSlotName(int aNumber);
// The picture number aItem's Name binds it to, 0 for none (also for an item
// that cannot serve as a picture: on the paper layer or showing text).
int PictureSlotOf(const TDrawObject& aItem);
// The item bound to picture aNumber (1..6), or null.
TDrawObject* FindImageObject(const TCustomRuzozaDrawer& aDrawer, int aNumber);

// A photograph slot for a design without one: an empty picture item named
// "foto" in layer 3, upright 4 : 5, its height 13.5 % of the sheet's height,
// placed where it covers no item of the layers above the frame: the first free
// place scanning from the top inside a margin of 8 % (middle, then left, then
// right), else the top left corner inside the margin. The item is added to the
// drawer (which owns it) and returned.
TDrawObject* AddPhotoSlot(TCustomRuzozaDrawer& aDrawer);

// ---- pictures that cannot be found -------------------------------------------------

class TNoticePictureFiles;

struct TMissingPicture {
  TDrawObject* Item = nullptr;
  QString Name;   // the picture name stored in the item
  int Number = 0; // the picture it is bound to (PictureSlotOf), 0 for none
};
// Every item whose picture name (set, not a placeholder) names neither a picture
// the document embeds nor a file that can be found, in draw-list order.
std::vector<TMissingPicture> MissingPictures(const TCustomRuzozaDrawer& aDrawer,
                                             TNoticePictureFiles& aFiles);

// ---- the controls of a picture panel ------------------------------------------------

bool IsPictureMirrored(const TDrawObject& aItem); // InSize > 0
void TogglePictureMirror(TDrawObject& aItem);     // InSize 1 <-> 0

// Transparency slider: the alpha byte of the item's colour.
int PictureAlpha(const TDrawObject& aItem);
void SetPictureAlpha(TDrawObject& aItem, int aAlpha); // clamped to 0..255

// Hue, saturation and lightness on a 0..255 scale.
struct THsl255 {
  int H = 0, S = 0, L = 0;
};
THsl255 ColorToHsl(TColor32 aColor);
TColor32 HslToColor(THsl255 aHsl, uint8_t aAlpha = 255);

inline constexpr int TintNone = -1;
inline constexpr int TintBlackWhite = 0;
// The tint slider for a colour: TintNone for no tint (red + green + blue = 0
// modulo 256, or all three 192), TintBlackWhite for (0, 0, 1), else the hue.
int TintSliderValue(TColor32 aColor);
// The colour for a slider value, keeping aCurrent's alpha: black (no tint),
// (0, 0, 1) (black and white) or the hue at saturation 200 and lightness 100.
TColor32 TintColorForSlider(int aValue, TColor32 aCurrent);

// Ten screen pixels in paper units: round(paper height / drawer height in pixels * 10).
int PictureStep(double aPaperHeight, double aDrawerPixelHeight);
// Larger (aDirection > 0) or smaller about the centre: width by 10, height by aStep.
void ResizePicture(TDrawObject& aItem, int aDirection, int aStep);
// Moves by aStep: tag 8 up, 2 down, 4 left, 6 right (the keypad's arrows).
void MoveItemByTag(TDrawObject& aItem, int aTag, int aStep);

// ---- picture names to files ------------------------------------------------------------

class TNoticePictureFiles {
public:
  // Folders may be given with or without a trailing separator; empty ones are skipped.
  void SetImageSourcePath(const QString& aFolder);
  QString GetImageSourcePath() const;
  void SetRootFolder(const QString& aFolder);
  QString GetRootFolder() const;
  void SetBundledFolder(const QString& aFolder); // the bundled "Images" folder
  QString GetBundledFolder() const;
  void SetAlterFilePaths(const QStringList& aFolders);

  // Rescans the folders. The list of pictures offered: the bundled ones first,
  // then those of the pictures folder not already listed by file name. True
  // when the list differs from the previous one (names not found are then
  // searched again).
  bool UpdateImageCache();
  QStringList Images() const;

  // The existing file a picture name stands for, or an empty string.
  QString GetImageFileName(const QString& aFileName);

  // Loads the picture a name stands for (sized when aSize is valid). A file that
  // failed to load is not tried again until it changes.
  bool LoadPicture(const QString& aImageName, QSize aSize, bool bGray, TBitmap32& aBitmap);

  // Splits a stored name at "\" and "/"; empty parts and "." are dropped. An
  // empty list for a name with a ".." part or no file part.
  static QStringList NameParts(const QString& aFileName);

private:
  struct TFolderIndex {
    bool Scanned = false;
    QHash<QString, QStringList> ByName;      // exact file name -> paths
    QHash<QString, QStringList> ByLowerName; // lower-case file name -> paths
  };
  struct TFileStamp {
    qint64 Size = -1;
    QDateTime Modified;
    bool operator==(const TFileStamp&) const = default;
  };

  QString Resolve(const QStringList& aParts);
  QString FindInFolder(const QString& aFolder, const QStringList& aParts, bool bRecursive);
  TFolderIndex& Index(const QString& aFolder, bool bRecursive);
  static TFileStamp StampOf(const QString& aFile);

  mutable std::mutex fLock;
  QString fImageSourcePath, fRootFolder, fBundledFolder;
  QStringList fAlterFilePaths;
  QStringList fImages;
  QHash<QString, QString> fImageFiles;     // name -> path ("" = not found)
  QHash<QString, QString> fAlterFileNames; // name -> path found in an alternative folder
  QHash<QString, TFolderIndex> fIndexes;   // folder (+ "|r" when recursive) -> index
  QHash<QString, TFileStamp> fFailedLoads; // path -> stamp of the version that failed
};

// ---- pictures a document handed on carries ---------------------------------------------

// Whether a document handed on whole (a catalogue page) carries picture
// aImageName inside itself: a picture it brought along always, so it keeps
// every picture it had; any other unless the file the name stands for is
// bundled content (IsBundledContentFile), which every installation holds
// byte for byte.
bool DocumentCarriesPicture(const TCustomRuzozaDrawer& aDrawer, TNoticePictureFiles& aFiles,
                            const QString& aImageName);
