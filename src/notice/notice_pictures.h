// The pictures of a notice without widgets: which items are the notice's five
// pictures, what the controls of a picture panel do to its item (mirror,
// transparency, tint, size, position), and how a picture name stored in a
// document is found as a file across the picture folders.
//
// Pictures are ordinary picture items of the design. The candidates are the
// items in a layer above 1 (not the paper, not the frame) whose picture name is
// set and is not a placeholder and whose captions are blank; when there is no
// such item, every picture item of those layers with such a name. They are
// ordered by ZOrder, highest first, then by the top of their drawn rectangle.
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

inline constexpr int NoticePictureCount = 5;

// ---- which items are the pictures ----------------------------------------------

std::vector<TDrawObject*> PictureCandidates(const TCustomRuzozaDrawer& aDrawer);
// The aNumber-th picture (1..5). With fewer candidates, bFallback gives the last
// one; the first picture is always the first candidate.
TDrawObject* FindImageObject(const TCustomRuzozaDrawer& aDrawer, int aNumber, bool bFallback);
TDrawObject* FindFirstImageObject(const TCustomRuzozaDrawer& aDrawer);
TDrawObject* FindSecondImageObject(const TCustomRuzozaDrawer& aDrawer, bool bFallback);
TDrawObject* FindThirdImageObject(const TCustomRuzozaDrawer& aDrawer, bool bFallback);
TDrawObject* FindFourthImageObject(const TCustomRuzozaDrawer& aDrawer, bool bFallback);
TDrawObject* FindFifthImageObject(const TCustomRuzozaDrawer& aDrawer, bool bFallback);

// ---- the controls of a picture panel ------------------------------------------------

bool IsPictureMirrored(const TDrawObject& aItem); // InSize > 0
void TogglePictureMirror(TDrawObject& aItem);     // InSize 1 <-> 0

// Transparency slider: the alpha byte of the item's colour.
int PictureAlpha(const TDrawObject& aItem);
void SetPictureAlpha(TDrawObject& aItem, int aAlpha); // clamped to 0..255

// Hue, saturation and lightness on a 0..255 scale.
struct THsl {
  int H = 0, S = 0, L = 0;
};
THsl ColorToHsl(TColor32 aColor);
TColor32 HslToColor(THsl aHsl, uint8_t aAlpha = 255);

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
  void SetBundledFolder(const QString& aFolder); // the bundled "Images" folder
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
