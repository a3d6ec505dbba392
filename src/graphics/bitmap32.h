// TBitmap32: the program's 32-bit ARGB bitmap, used for every picture, buffer
// and off-screen render.
//
// Pixels are TColor32 words 0xAARRGGBB with straight (not premultiplied) alpha,
// stored row-major with a stride of exactly Width() words: Bits()[y * Width() + x].
// The store is a QImage of Format_ARGB32, whose words have this very layout, so
// Bits() points straight into it and Image() can be handed to Qt (codecs,
// QPainter; painting on that format is correct, only slower than premultiplied).
// All blending is done here in plain loops with the arithmetic of color32.h, so
// results are exact and identical on every machine.
//
// Source properties: when this bitmap is drawn onto another one (Draw,
// StretchDraw, Transform), its own DrawMode, MasterAlpha, CombineMode,
// OnPixelCombine, OuterColor and Resampler decide how its pixels land:
//   dmOpaque       pixels replace the target's (alpha included)
//   dmBlend        F over B by CombineMode (cmBlend: BlendRegEx, cmMerge:
//                  MergeRegEx) with F's alpha times MasterAlpha
//   dmCustom       OnPixelCombine(F, B, MasterAlpha) per pixel (nothing is
//                  drawn while no handler is set)
//   dmTransparent  pixels equal to OuterColor are skipped, others replace
// Target properties: every drawing operation (including text, lines and
// polygons) writes only inside the target's ClipRect, which always lies within
// the bitmap. Reads through the safe accessors (PixelS) return OuterColor outside
// the clip rectangle. Text, lines and polygons blend their colour by the target's
// CombineMode.
//
// Rectangles are QRect (left, top, width, height); fractional geometry uses
// doubles in pixel units where (0,0) is the top-left corner of the first pixel.
//
// Drawing scale: a bitmap may be drawn on in units other than its pixels (a
// reduced picture of a large sheet). With DrawScale s, every drawing operation
// that takes coordinates (rectangle fills and lines, lines, polygons, paths,
// text, ClipRect/SetClipRect, pictures drawn onto this bitmap and Transform
// into it) takes them in drawing units and lands at s times them in pixels;
// font sizes and line widths shrink with it. Pixel access (Pixel, SetPixel*,
// PixelS, Bits, PixelClipRect), Clear, sizes and BoundsRect stay in pixels.
// The scale is 1 unless set, and then everything is plain pixels.
// Fonts are QFont measured at 96 pixels per inch (a point size s draws an em of
// s * 96 / 72 pixels); pixel-sized fonts are taken as they are.
//
// A bitmap is not shared between threads while it is written; separate bitmaps
// may be used on separate threads.
//
// Kept stretch: a bitmap drawn again and again at one size (a notice's picture on
// every repaint, every print) may keep its last resampled copy (SetKeepStretched);
// drawing it at the same size, source rectangle and resampler then only combines
// the kept pixels. The copy is keyed by the pixels' content key, which changes
// whenever Bits() hands out a writable pointer, so a changed picture is resampled
// again. Results are identical to resampling each time.
#pragma once

#include "graphics/color32.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomResampler;
class TAffineTransformation;

enum TDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum TCombineMode { cmBlend, cmMerge };
enum TPolyFillMode { pfAlternate, pfWinding };

// Custom combine: F is the source pixel, B the target pixel (changed in place),
// M the source bitmap's master alpha.
using TPixelCombineEvent = std::function<void(TColor32 F, TColor32& B, uint32_t M)>;

// Largest accepted side; keeps Width*Height*4 well inside addressable memory.
inline constexpr int MaxBitmap32Side = 32768;

class TBitmap32 {
public:
  TBitmap32();
  TBitmap32(int aWidth, int aHeight);
  TBitmap32(const TBitmap32& aOther);
  TBitmap32& operator=(const TBitmap32& aOther);
  TBitmap32(TBitmap32&& aOther) noexcept;
  TBitmap32& operator=(TBitmap32&& aOther) noexcept;
  ~TBitmap32();

  // --- size and pixels -------------------------------------------------------
  // Resizes; a changed size gives all-zero pixels and resets the clip rectangle
  // to the whole bitmap. Negative sizes count as 0; sides above MaxBitmap32Side
  // throw std::invalid_argument; allocation failure throws std::runtime_error.
  void SetSize(int aWidth, int aHeight);
  void SetSize(QSize aSize) { SetSize(aSize.width(), aSize.height()); }
  void Delete() { SetSize(0, 0); }
  int Width() const { return fImage.width(); }
  int Height() const { return fImage.height(); }
  QSize Size() const { return fImage.size(); }
  QRect BoundsRect() const { return QRect(0, 0, Width(), Height()); }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // Pixel words; nullptr for an empty bitmap. Take the pointer again after
  // SetSize/Assign or after copying Image() somewhere else (Qt's implicit sharing
  // makes the next write detach).
  TColor32* Bits();
  const TColor32* Bits() const;
  TColor32* ScanLine(int aY) { return Bits() + qsizetype(aY) * Width(); }
  const TColor32* ScanLine(int aY) const { return Bits() + qsizetype(aY) * Width(); }
  TColor32* PixelPtr(int aX, int aY) { return ScanLine(aY) + aX; }
  const TColor32* PixelPtr(int aX, int aY) const { return ScanLine(aY) + aX; }

  // Unchecked access; the caller guarantees 0 <= x < Width, 0 <= y < Height.
  TColor32 Pixel(int aX, int aY) const { return *PixelPtr(aX, aY); }
  void SetPixel(int aX, int aY, TColor32 aColor) { *PixelPtr(aX, aY) = aColor; }
  // Checked access against the clip rectangle: reads outside give OuterColor,
  // writes outside are ignored. SetPixelTS blends by CombineMode.
  TColor32 PixelS(int aX, int aY) const;
  void SetPixelS(int aX, int aY, TColor32 aColor);
  void SetPixelTS(int aX, int aY, TColor32 aColor);

  // Whole bitmap (ignores the clip rectangle).
  void Clear(TColor32 aColor = clBlack32);
  void ResetAlpha(uint8_t aAlpha = 0xFF);
  // Replaces the pixels of the rectangle (clipped) with the colour.
  void FillRect(const QRect& aRect, TColor32 aColor);
  // Blends the colour over the rectangle (clipped) by CombineMode.
  void FillRectT(const QRect& aRect, TColor32 aColor);
  // One-pixel outline of the rectangle, blended, clipped.
  void FrameRectS(const QRect& aRect, TColor32 aColor);
  // Horizontal and vertical runs from the first to the second coordinate
  // (both included), blended, clipped.
  void HorzLineS(int aX1, int aY, int aX2, TColor32 aColor);
  void VertLineS(int aX, int aY1, int aY2, TColor32 aColor);

  // Deep copy of pixels and all properties (draw mode, alpha, resampler, font…).
  void Assign(const TBitmap32& aSource);
  // Takes the picture of a QImage of any format (converted to straight ARGB);
  // properties stay as they are, the clip rectangle covers the new size.
  void AssignImage(const QImage& aImage);

  // The pixel store itself (Format_ARGB32). Writing through it is allowed; its
  // size must not be changed from outside.
  QImage& Image() { return fImage; }
  const QImage& Image() const { return fImage; }

  // --- properties ----------------------------------------------------------
  // In drawing units: the smallest rectangle that holds the pixel clip.
  QRect ClipRect() const { return fDrawScale == 1.0 ? fClipRect : ToDrawing(fClipRect); }
  // In drawing units; the rectangle is intersected with the bitmap (may become
  // empty). Under a drawing scale it covers every pixel the rectangle touches.
  void SetClipRect(const QRect& aRect);
  void ResetClipRect() { fClipRect = BoundsRect(); }
  // The clip rectangle in pixels.
  QRect PixelClipRect() const { return fClipRect; }

  // Pixels per drawing unit (see the header comment); finite and above 0.
  double DrawScale() const { return fDrawScale; }
  void SetDrawScale(double aScale);
  // Drawing units <-> pixels: a rectangle to the pixels it touches, and back to
  // the smallest drawing rectangle that holds them.
  QRect ToPixels(const QRect& aRect) const;
  QRect ToDrawing(const QRect& aPixels) const;

  TColor32 OuterColor() const { return fOuterColor; }
  void SetOuterColor(TColor32 aColor) { fOuterColor = aColor; }
  TDrawMode DrawMode() const { return fDrawMode; }
  void SetDrawMode(TDrawMode aMode) { fDrawMode = aMode; }
  uint8_t MasterAlpha() const { return fMasterAlpha; }
  void SetMasterAlpha(uint8_t aAlpha) { fMasterAlpha = aAlpha; }
  TCombineMode CombineMode() const { return fCombineMode; }
  void SetCombineMode(TCombineMode aMode) { fCombineMode = aMode; }
  const TPixelCombineEvent& OnPixelCombine() const { return fOnPixelCombine; }
  void SetOnPixelCombine(TPixelCombineEvent aEvent) { fOnPixelCombine = std::move(aEvent); }

  // Never null; TNearestResampler by default.
  const TCustomResampler& Resampler() const { return *fResampler; }
  void SetResampler(std::unique_ptr<TCustomResampler> aResampler);
  // "TNearestResampler", "TDraftResampler", "TLinearResampler" (case and
  // surrounding blanks ignored); another name throws std::invalid_argument.
  void SetResamplerClassName(QStringView aClassName);
  QString ResamplerClassName() const;

  QFont& Font() { return fFont; }
  const QFont& Font() const { return fFont; }
  void SetFont(const QFont& aFont) { fFont = aFont; }

  // --- drawing this bitmap onto another -------------------------------------
  // Unscaled: the part aSrcRect of this bitmap goes to (aDstX, aDstY) of aDst.
  void DrawTo(TBitmap32& aDst, int aDstX, int aDstY) const;
  void DrawTo(TBitmap32& aDst, int aDstX, int aDstY, const QRect& aSrcRect) const;
  // Stretched: aSrcRect of this bitmap is resampled onto aDstRect of aDst.
  void DrawTo(TBitmap32& aDst, const QRect& aDstRect) const;
  void DrawTo(TBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const;

  // The same seen from the target (aSrc's properties apply).
  void Draw(int aDstX, int aDstY, const TBitmap32& aSrc) { aSrc.DrawTo(*this, aDstX, aDstY); }
  void Draw(int aDstX, int aDstY, const QRect& aSrcRect, const TBitmap32& aSrc) {
    aSrc.DrawTo(*this, aDstX, aDstY, aSrcRect);
  }
  void Draw(const QRect& aDstRect, const QRect& aSrcRect, const TBitmap32& aSrc) {
    aSrc.DrawTo(*this, aDstRect, aSrcRect);
  }
  void StretchDraw(const QRect& aDstRect, const TBitmap32& aSrc) { aSrc.DrawTo(*this, aDstRect); }

  // Keeps the last resampled copy of this bitmap (see the header comment); off by
  // default, and switching it off frees the copy.
  void SetKeepStretched(bool bKeep);
  bool KeepStretched() const { return fStretchMemo != nullptr; }

  // --- lines, polygons ------------------------------------------------------
  // Aliased line (Bresenham), blended; the last point is drawn when bL is set.
  void LineS(int aX1, int aY1, int aX2, int aY2, TColor32 aColor, bool bL = false);
  // Antialiased line of the given width with flat ends.
  void LineFS(double aX1, double aY1, double aX2, double aY2, TColor32 aColor, double aWidth = 1.0);
  // Antialiased open or closed line through the points (joins are mitred).
  void PolylineFS(const QList<QPointF>& aPoints, TColor32 aColor, bool bClosed,
                  double aWidth = 1.0);
  // Filled polygon(s); antialiased unless bAntialias is false.
  void PolygonFS(const QList<QPointF>& aPoints, TColor32 aColor,
                 TPolyFillMode aFillMode = pfAlternate, bool bAntialias = true);
  void PolyPolygonFS(const QList<QList<QPointF>>& aPolygons, TColor32 aColor,
                     TPolyFillMode aFillMode = pfAlternate, bool bAntialias = true);
  // Any path: filled (its own fill rule) or stroked with the given width.
  void FillPath(const QPainterPath& aPath, TColor32 aColor, bool bAntialias = true);
  void StrokePath(const QPainterPath& aPath, TColor32 aColor, double aWidth = 1.0);

  // --- text -----------------------------------------------------------------
  // Draws one line of text in Font with its top-left corner (the top of the
  // font's ascent) at (aX, aY). aAALevel 0 draws aliased glyphs, 1 or more
  // antialiased ones. Line breaks are not interpreted.
  void RenderText(double aX, double aY, const QString& aText, int aAALevel, TColor32 aColor);
  void TextOut(int aX, int aY, const QString& aText, TColor32 aColor) {
    RenderText(aX, aY, aText, 0, aColor);
  }
  // Measures in Font: advance width (rounded up) and the font's line height.
  // Text drawing and measuring need a QGuiApplication (std::runtime_error
  // otherwise); the offscreen platform plugin is enough.
  int TextWidth(const QString& aText) const;
  int TextHeight(const QString& aText) const;
  QSize TextExtent(const QString& aText) const;
  double TextWidthF(const QString& aText) const;

  // Combines aCount source colours into the target words aDst by this
  // bitmap's draw mode, master alpha and combine settings (as Draw does).
  void CombinePixels(TColor32* aDst, const TColor32* aSrc, int aCount) const;

  // Blends the colour over the pixel rectangle [aX0, aX1) x [aY0, aY1)
  // (fractional pixels, clipped), each pixel weighted by how much of it is
  // covered; the way rectangles are drawn under a drawing scale.
  void FillCoverageRect(double aX0, double aY0, double aX1, double aY1, TColor32 aColor);
  // Blends the colour once over the band between aOuter and aHole (fractional
  // pixels, aHole inside aOuter), each pixel weighted by the part of it inside
  // aOuter and outside aHole: a thick outline made of one coverage, without the
  // seams that overlapping or touching rectangles blended one by one leave.
  void FillCoverageBand(const QRectF& aOuter, const QRectF& aHole, TColor32 aColor);

private:
  // Pixel-unit forms of the drawing operations.
  void DrawToPixels(TBitmap32& aDst, int aDstX, int aDstY, const QRect& aSrcRect) const;
  void DrawToPixels(TBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const;
  void FillRectPixels(const QRect& aRect, TColor32 aColor);
  void BlendColorSpan(TColor32* aDst, const uint8_t* aCoverage, int aCount, TColor32 aColor) const;
  // Blends aColor over the pixels of a coverage mask placed at aOrigin.
  void BlendMask(const QImage& aMask, QPoint aOrigin, TColor32 aColor);
  void FillMaskedPath(const QPainterPath& aPath, TColor32 aColor, bool bAntialias);

  QImage fImage;
  QRect fClipRect;
  TColor32 fOuterColor = 0;
  TDrawMode fDrawMode = dmOpaque;
  TCombineMode fCombineMode = cmBlend;
  uint8_t fMasterAlpha = 0xFF;
  double fDrawScale = 1.0;
  TPixelCombineEvent fOnPixelCombine;
  std::unique_ptr<TCustomResampler> fResampler;
  QFont fFont;
  struct TStretchMemo;
  std::unique_ptr<TStretchMemo> fStretchMemo;
};

// Draws aSrc (its properties apply, aSrcRect defaults to the whole bitmap)
// onto aDst through the affine transformation, which maps source pixel
// coordinates to target pixel coordinates. Target pixels whose centre maps
// outside the source rectangle are left alone.
void Transform(TBitmap32& aDst, const TBitmap32& aSrc,
               const TAffineTransformation& aTransformation);
void Transform(TBitmap32& aDst, const TBitmap32& aSrc, const TAffineTransformation& aTransformation,
               const QRect& aSrcRect);
