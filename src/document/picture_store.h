// TPictureStore: the pictures a loaded document carries inside itself.
//
// A notice document may embed pictures ("Images" / "Image" / "Data": a PNG file,
// zlib-compressed, Base64 text). The store keeps each accepted entry exactly as it
// was read, so a document written again carries the same bytes, and decodes a
// picture only when someone asks for its pixels, at most once.
//
// Promises:
// - Add checks an entry cheaply before keeping it: the Data must begin with a PNG
//   whose header size equals the entry's Width x Height, within
//   kMaxEmbeddedPicturePixels. Nothing is allocated for the pixels at that point, so a
//   forged header (100,000 x 100,000 pixels) costs nothing.
// - Decoding bounds the decompressed size by what a PNG of that size can need
//   (a zlib bomb behind a small header is refused) and checks the decoded size
//   again. A picture that fails to decode is remembered as failed.
// - Names are compared trimmed and without regard to case; a name also finds the
//   entry stored under the same name with the extension ".png", since documents
//   embed "foto.jpg" as "foto.png".
// - One thread at a time, like the canvas that owns it.
#pragma once

#include "graphics/bitmap32.h"

#include <cstdint>

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// Pictures inside a notice document are refused above this many pixels: a
// printed notice needs no more than about 40 megapixels, and each such picture
// costs four bytes a pixel once decoded.
inline constexpr int64_t kMaxEmbeddedPicturePixels = 40'000'000;

struct TEmbeddedPicture {
  QString Name; // as written in the document, e.g. "kvetina.png"
  int Width = 0;
  int Height = 0;
  QString DateTime; // the "DateTime" attribute as read
  QString Data;     // the compressed text as read
};

class TPictureStore {
public:
  TPictureStore();
  ~TPictureStore();
  TPictureStore(const TPictureStore&) = delete;
  TPictureStore& operator=(const TPictureStore&) = delete;

  void Clear();
  int Count() const { return int(fEntries.size()); }
  const TEmbeddedPicture& At(int aIndex) const { return fEntries[size_t(aIndex)]->Picture; }

  // Keeps the entry when its PNG header checks out (see above); a later entry of
  // the same name replaces an earlier one. False, with the reason in aError, when
  // the entry is refused; the store is then unchanged.
  bool Add(TEmbeddedPicture aPicture, QString* aError = nullptr);
  // Keeps a picture given as pixels (encoded now); aDateTime as it is to be written.
  void AddBitmap(const QString& aName, const TBitmap32& aBitmap, const QString& aDateTime);

  // Index of the entry for a name (see above), or -1.
  int IndexOf(QStringView aName) const;
  // The decoded picture, or null when it cannot be decoded. Decoded on the first
  // call and kept.
  const TBitmap32* Bitmap(int aIndex) const;
  // Whether Bitmap would give the picture, found out by decoding it row by row
  // without keeping its pixels (listing a document's pictures costs no memory).
  bool CanShow(int aIndex) const;

private:
  struct TEntry {
    TEmbeddedPicture Picture;
    mutable std::unique_ptr<TBitmap32> Decoded;
    mutable bool Tried = false;
    mutable std::optional<bool> Verified;
  };
  std::vector<std::unique_ptr<TEntry>> fEntries;
};

// The name with its extension replaced by ".png" ("foto.jpg" -> "foto.png").
QString PictureNameAsPng(const QString& aName);

// Reads the size from the PNG header at the start of a picture's compressed text
// without decoding the rest. False when the text does not begin with a PNG.
bool PeekEmbeddedPictureSize(QStringView aData, int& aWidth, int& aHeight);
// Decodes a picture's compressed text into a bitmap; throws std::runtime_error with
// an English message when the data is damaged, too large or not aWidth x aHeight.
// With bVerifyOnly every row is decoded and none kept; aBitmap stays untouched.
void DecodeEmbeddedPicture(QStringView aData, int aWidth, int aHeight, TBitmap32& aBitmap,
                           bool bVerifyOnly = false);
// The compressed text of a bitmap as a 32-bit PNG with alpha, in lines of 76.
QString EncodeEmbeddedPicture(const TBitmap32& aBitmap);
