/*
 * Holds one edited picture: a base bitmap (the caller's or one it owns), layers drawn above it,
 * vector drawings owned by those bitmaps, a selection with a cached mask, a floating pasted
 * bitmap, repair marks, the filter sliders and an undo stack. Editing calls act on Current(), the
 * current layer or the base. Most of them store an undo state first and respect the selection
 * mask. Compose flattens base, drawings, visible layers and optionally the filter overlay, and
 * saving, cropping and merging build on it. Undo and redo go through SwapState, which restores a
 * stored state and returns the present one for the opposite stack.
 */
#include "imaging/img_document.h"

#include "base/parallel_for.h"
#include "graphics/gr32_fill.h"
#include "graphics/gr32_utils.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "graphics/png_io.h"
#include "imaging/face_crop.h"
#include "imaging/photo_opencv.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

TImgDocument::TImgDocument(bool bCompressUndoInBackground) : fUndo(bCompressUndoInBackground) {}

TImgDocument::~TImgDocument() {
  // Lets the undo stack's background compression finish before the document's members are
  // destroyed.
  fUndo.WaitForCompression();
}

// Clears everything tied to the previous picture. bKeepUndo lets CropToSelection keep its history,
// including the whole-state step it has just stored.
void TImgDocument::ResetForNewPicture(bool bKeepUndo) {
  fCurrent = nullptr;
  fDrawings.BeginUpdate();
  while (fDrawings.Count() > 0) fDrawings.Drop(fDrawings.Item(0));
  fDrawings.EndUpdate();
  fLayers.clear();
  if (!bKeepUndo) fUndo.Clear();
  fSelection.Clear();
  Filters.Reset();
  fFloating.reset();
  fRepairMarks.clear();
  fStrokeStored = false;
  // The rest snapshot starts from the emptied drawings, so the next StoreDrawingsAtRest compares
  // against an empty set.
  fDrawingsAtRest = fDrawings.CreateCopy();
  if (fSource) {
    // fOriginal is the reference copy read by StampOriginal and by the filters as
    // TImgFilterInput::Original; it is retaken from the base on every reset.
    fOriginal.Assign(*fSource);
    fOriginal.SetDrawMode(dmBlend);
    fOriginal.SetMasterAlpha(255);
  } else {
    fOriginal.Delete();
  }
}

void TImgDocument::SetSource(TBitmap32* aBitmap) {
  fSource = aBitmap;
  // The owned bitmap is released only when a different bitmap takes its place. Passing
  // fOwnSource.get() keeps it.
  if (fOwnSource.get() != aBitmap) fOwnSource.reset();
  ResetForNewPicture();
}

// Reads into a fresh bitmap first, so a missing or unreadable file leaves the document as it was.
bool TImgDocument::LoadFile(const QString& aFileName, QString* aError) {
  auto bitmap = std::make_unique<TBitmap32>();
  QString reason;
  if (!QFileInfo(aFileName).isFile()) {
    if (aError) *aError = QStringLiteral("Soubor „%1“ neexistuje.").arg(aFileName);
    return false;
  }
  if (!ReadPictureFile(aFileName, *bitmap, kMaxPicturePixels, &reason)) {
    if (aError) *aError = PictureReadProblemText(aFileName, aFileName);
    return false;
  }
  bitmap->SetOuterColor(clWhite32);
  // A caller-supplied base keeps its identity and gets the new pixels. Otherwise the document owns
  // the loaded bitmap, replacing any earlier owned one.
  if (fSource && !fOwnSource) {
    // The caller's bitmap is edited in place.
    fSource->Assign(*bitmap);
    SetSource(fSource);
  } else {
    fOwnSource = std::move(bitmap);
    SetSource(fOwnSource.get());
  }
  return true;
}

void TImgDocument::NewPicture(int aWidth, int aHeight) {
  // Each side is clamped to 1 ... 3200; a request for 5000 × 0 gives 3200 × 1.
  aWidth = std::clamp(aWidth, 1, 3200);
  aHeight = std::clamp(aHeight, 1, 3200);
  // Only without any base does the document create its own. A caller's base is resized in place.
  if (!fSource) {
    fOwnSource = std::make_unique<TBitmap32>();
    fSource = fOwnSource.get();
  }
  fSource->SetSize(aWidth, aHeight);
  fSource->Clear(clWhite32);
  fSource->ResetClipRect();
  SetSource(fSource);
}

// Returns the 1-based position of the current layer in fLayers, or 0 when the base is current.
int TImgDocument::CurrentLayer() const {
  for (size_t i = 0; i < fLayers.size(); ++i)
    if (fLayers[i].get() == fCurrent) return int(i) + 1;
  return 0;
}

// aCode 0 selects the base and 1 ... LayerCount() selects a layer. lrAddLayer inserts a new
// base-sized layer; the other codes act on the current layer and fail on the base. Unknown codes
// return false.
bool TImgDocument::RequestLayer(int aCode, const QString& aCaption) {
  if (!HasPicture()) return false;
  const int current = CurrentLayer();
  if (aCode == 0) {
    fCurrent = nullptr;
    return true;
  }
  if (aCode >= 1 && aCode <= LayerCount()) {
    fCurrent = fLayers[size_t(aCode - 1)].get();
    return true;
  }
  if (aCode == lrAddLayer) {
    auto layer = std::make_unique<TBitmap32Layer>(fSource->Width(), fSource->Height(), aCaption);
    fCurrent = layer.get();
    // Inserting at position `current` puts the new layer directly after the current one, which is
    // above it in Compose's drawing order. With the base current, it goes first.
    fLayers.insert(fLayers.begin() + current, std::move(layer));
    return true;
  }
  if (current == 0) return false;
  TBitmap32Layer& layer = *fLayers[size_t(current - 1)];
  if (aCode == lrDeleteLayer) {
    // The layer's lines go with it, without an undo step of their own.
    const bool atRest = fDrawingsAtRest && fDrawingsAtRest->SameAs(fDrawings);
    fDrawings.DropOwner(&layer);
    if (atRest) fDrawingsAtRest = fDrawings.CreateCopy();
    fLayers.erase(fLayers.begin() + (current - 1));
    // The layer that slides into the deleted slot becomes current, or the base if the last layer
    // went. With three layers, deleting 2 selects the former third; deleting 3 selects the base.
    fCurrent = current - 1 < LayerCount() ? fLayers[size_t(current - 1)].get() : nullptr;
    return true;
  }
  if (aCode == lrToggleVisible) {
    layer.FIsVisible = !layer.FIsVisible;
    return true;
  }
  if (aCode >= lrAlphaBase && aCode <= lrAlphaBase + 255) {
    // E.g. aCode lrAlphaBase + 128 sets the layer's alpha to 128.
    layer.SetAlphaValue(uint8_t(aCode - lrAlphaBase));
    return true;
  }
  return false;
}

// The mask is cached at the base's size and rebuilt only when the selection's revision or the base
// size has changed. The returned pointer stays valid until the next rebuild.
const TBitmap32* TImgDocument::SelectionMask() const {
  if (!fSelection.Exists() || !HasPicture()) return nullptr;
  if (fMaskRevision != fSelection.Revision() || fMaskSize != fSource->Size()) {
    fSelection.BuildMask(fSelMask, fSource->Size());
    fMaskRevision = fSelection.Revision();
    fMaskSize = fSource->Size();
  }
  return &fSelMask;
}

TColor32 TImgDocument::Color() const {
  // Alpha is clamped to 1 ... 255: BrushAlpha 0 gives alpha 1, and 300 gives 255.
  return SetAlpha(ColorRGB, uint8_t(std::clamp(BrushAlpha, 1, 255)));
}

// A brush of size s covers a (2s+1)-pixel square around the pixel holding the centre. For centre
// (10.7, 4.2) and size 3, that is QRect(7, 1, 7, 7), pixels 7 ... 13 by 1 ... 7. Sizes up to 1
// give one pixel.
QRect TImgDocument::BrushRect(QPointF aCentre, int aSize) {
  const int x = int(std::floor(aCentre.x())), y = int(std::floor(aCentre.y()));
  if (aSize <= 1) return QRect(x, y, 1, 1);
  return QRect(x - aSize, y - aSize, 2 * aSize + 1, 2 * aSize + 1);
}

// Gives a stroke a single undo step: only its first stamp stores, until fStrokeStored is cleared
// again.
void TImgDocument::StampFirst() {
  if (fStrokeStored) return;
  StorePictureUndo();
  fStrokeStored = true;
}

// Clips to the target. Outside SelectionMode with a selection, it also clips to the selection
// bounds and calls f with the mask alpha as weight (1 ... 255). A mask of another size than the
// target is ignored, but the bounds clip still applies.
template <typename F> void TImgDocument::Paint(const QRect& aRect, const F& f) {
  TBitmap32& target = Current();
  QRect rect = aRect.intersected(target.BoundsRect());
  const TBitmap32* mask = nullptr;
  if (!SelectionMode && fSelection.Exists()) {
    mask = SelectionMask();
    rect = rect.intersected(fSelection.BoundsRect());
    if (mask && mask->Size() != target.Size()) mask = nullptr;
  }
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    TColor32* row = target.ScanLine(y);
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const int weight = mask ? AlphaComponent(mask->Pixel(x, y)) : 255;
      if (weight <= 0) continue;
      // The stroke's undo step comes with its first painted pixel, so a stroke
      // wholly outside the selection (or the picture) leaves none.
      StampFirst();
      f(x, y, row[x], weight);
    }
  }
}

void TImgDocument::StampSquare(QPointF aCentre, int aSize) {
  if (!HasPicture()) return;
  const TColor32 color = Color();
  Paint(BrushRect(aCentre, aSize),
        [&](int, int, TColor32& p, int weight) { p = MergeRegEx(color, p, uint32_t(weight)); });
}

// Antialiased disc. Coverage is radius + 0.5 minus the distance from the centre pixel, clamped to
// 0 ... 1, then scaled by the mask weight. For size 3, a pixel at distance 2.5 or less is fully
// painted, at 3.2 gets 30 %, and at 3.5 or more is untouched.
void TImgDocument::StampCircle(QPointF aCentre, int aSize) {
  if (!HasPicture()) return;
  const TColor32 color = Color();
  const double radius = std::max(0.5, double(aSize));
  const double cx = std::floor(aCentre.x()) + 0.5, cy = std::floor(aCentre.y()) + 0.5;
  Paint(BrushRect(aCentre, aSize), [&](int x, int y, TColor32& p, int weight) {
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
    if (cover > 0) p = MergeRegEx(color, p, uint32_t(std::lround(cover * weight)));
  });
}

void TImgDocument::StampOriginal(QPointF aCentre, int aSize) {
  // Needs fOriginal at the current bitmap's size, so it does nothing on a layer of another size.
  if (!HasPicture() || fOriginal.Size() != Current().Size()) return;
  // Half the brush alpha is used. At BrushAlpha 255 and an opaque original pixel with weight 255,
  // w = 127 · 255 / 256 · 255 / 255 = 126, so the pixel moves about halfway towards the original.
  const int master = std::clamp(BrushAlpha, 1, 255) / 2;
  Paint(BrushRect(aCentre, aSize), [&](int x, int y, TColor32& p, int weight) {
    const TColor32 f = fOriginal.Pixel(x, y);
    const int w = master * AlphaComponent(f) / 256 * weight / 255;
    p = w > 254 ? f : Lerp(p, f, w);
  });
}

int TImgDocument::FloodFill(QPoint aPoint) {
  if (!HasPicture() || !Current().BoundsRect().contains(aPoint)) return 0;
  StampFirst();
  TFloodFillParams params;
  params.Seed = aPoint;
  params.NewColor = WinColorFromColor32(ColorRGB);
  // Tolerance comes from the magnitude of BrushAlpha, clamped to 0 ... 255.
  params.Tolerance = std::clamp(std::abs(BrushAlpha), 0, 255);
  params.TimeLimitMs = 999999;
  const TBitmap32* mask = nullptr;
  // A selection limits the fill to its bounds and mask. A seed outside those bounds fills nothing
  // and returns 0.
  if (!SelectionMode && fSelection.Exists()) {
    params.Rect = fSelection.BoundsRect().intersected(Current().BoundsRect());
    if (!params.Rect.contains(aPoint)) return 0;
    mask = SelectionMask();
  }
  return FillCanvasFromPoint(Current(), params, mask);
}

// Gives the selection bounds within the current bitmap, or else the bounds of its content; this is
// null when ContentBounds finds none.
QRect TImgDocument::ContentOrSelection() const {
  if (fSelection.Exists()) return fSelection.BoundsRect().intersected(Current().BoundsRect());
  const QRect content = ContentBounds(Current());
  return content.isNull() ? QRect() : content;
}

// bFill paints the colour box's RGB and !bFill deletes. An undo step is stored first.
void TImgDocument::FillDeleteSelection(bool bFill) {
  if (!HasPicture()) return;
  StorePictureUndo();
  TBitmap32& target = Current();
  const bool onLayer = fCurrent != nullptr;
  const TColor32 rgb = (bFill ? ColorRGB : clWhite32) & 0x00FFFFFFu;
  if (fSelection.Exists()) {
    const TBitmap32* mask = SelectionMask();
    const QRect area = ContentOrSelection();
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        // The mask exists here because a selection and a picture both exist; partial mask alpha
        // blends towards the new value.
        const int m = AlphaComponent(mask->Pixel(x, y));
        if (m == 0) continue;
        TColor32& p = *target.PixelPtr(x, y);
        // Deleting on a layer leaves transparency, elsewhere the colour.
        const TColor32 to = !bFill && onLayer ? clTransparentWhite32 : (rgb | 0xFF000000u);
        p = m >= 255 ? to : Lerp(p, to, m);
      }
    return;
  }
  const QRect area = ContentOrSelection();
  if (area.isNull()) return;
  // Without a selection on a layer, FillRect replaces the pixels: filling gives opaque colour,
  // deleting gives white with alpha 0. On the base, FillRectT blends the colour at brush alpha, or
  // opaque white when deleting.
  if (onLayer)
    target.FillRect(area, bFill ? rgb | 0xFF000000u : rgb);
  else
    target.FillRectT(area, SetAlpha(rgb, uint8_t(bFill ? std::clamp(BrushAlpha, 1, 255) : 255)));
}

void TImgDocument::Mirror(bool bHorizontal) {
  // A floating bitmap takes precedence and is mirrored whole. The selection applies only to
  // Current().
  TBitmap32* target = fFloating ? fFloating.get() : &Current();
  if (target->Empty()) return;
  const bool selected = !fFloating && fSelection.Exists();
  const QRect area =
      selected ? fSelection.BoundsRect().intersected(target->BoundsRect()) : target->BoundsRect();
  const TBitmap32* mask = selected ? SelectionMask() : nullptr;
  // Reads come from a copy, so pixels already swapped are not read again.
  TBitmap32 copy(*target);
  const TColor32* src = copy.Bits();
  TColor32* dst = target->Bits();
  const int stride = target->Width();
  thWorkingFor(area.height(), [&](int row) {
    const int y = area.top() + row;
    for (int x = area.left(); x <= area.right(); ++x) {
      if (mask && AlphaComponent(mask->Pixel(x, y)) == 0) continue;
      // Mirrors within the area: for columns 10 ... 19, x = 12 takes column 17. Horizontal flips
      // left and right; otherwise top and bottom flip.
      const int sx = bHorizontal ? area.left() + area.right() - x : x;
      const int sy = bHorizontal ? y : area.top() + area.bottom() - y;
      dst[size_t(y) * stride + x] = src[size_t(sy) * stride + sx];
    }
  });
}

void TImgDocument::Negative(bool bOnWhite) {
  if (!HasPicture()) return;
  StorePictureUndo();
  ProcessPixels(Current(), [bOnWhite](int, int, TColor32& p) {
    const TColor32 inverted = InvertColor32(p);
    // With bOnWhite, the inverted colour is blended from white by the pixel's own alpha, and that
    // alpha is kept.
    p = bOnWhite ? SetAlpha(Lerp(clWhite32, inverted, AlphaComponent(p)), AlphaComponent(p))
                 : inverted;
  });
}

void TImgDocument::SelectionToAlpha() {
  const TBitmap32* mask = SelectionMask();
  if (!mask) return;
  StorePictureUndo();
  TBitmap32& target = Current();
  if (mask->Size() != target.Size()) return;
  ProcessPixels(target, [mask](int x, int y, TColor32& p) {
    // Every pixel of the current bitmap gets the mask's alpha, so pixels outside the selection
    // become fully transparent.
    p = SetAlpha(p, AlphaComponent(mask->Pixel(x, y)));
  });
}

// Copies what the current bitmap shows: its pixels, its drawings rasterised in, and the active
// filters baked. It is cut to the selection bounds. Any mask alpha above 0 copies the pixel whole,
// and unselected pixels become transparent white.
std::unique_ptr<TBitmap32> TImgDocument::CopySelection() const {
  const TBitmap32* mask = SelectionMask();
  if (!mask) return nullptr;
  const QRect area = fSelection.BoundsRect().intersected(Current().BoundsRect());
  if (area.isEmpty()) return nullptr;
  TBitmap32 whole(Current());
  whole.SetDrawMode(dmOpaque);
  fDrawings.RasterizeTo(&Current(), whole);
  if (Filters.Any()) {
    TImgFilterInput input = FilterInput();
    input.Current = &whole;
    BakeFilters(whole, Filters, input);
  }
  auto result = std::make_unique<TBitmap32>(area.width(), area.height());
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const int sx = area.left() + x, sy = area.top() + y;
      const int m = AlphaComponent(mask->Pixel(sx, sy));
      result->SetPixel(x, y, m ? whole.Pixel(sx, sy) : clTransparentWhite32);
    }
  result->SetDrawMode(dmBlend);
  result->SetCombineMode(cmMerge);
  return result;
}

bool TImgDocument::PasteFromBitmap(const TBitmap32& aBitmap, bool bTransparentCorner) {
  if (aBitmap.Empty()) return false;
  auto copy = std::make_unique<TBitmap32>(aBitmap);
  copy->SetDrawMode(dmBlend);
  copy->SetCombineMode(cmMerge);
  copy->SetMasterAlpha(255);
  // Every pixel matching the top-left pixel's colour is made transparent.
  if (bTransparentCorner) MakeColorTransparent(*copy, copy->Pixel(0, 0), true);
  copy->SetResamplerClassName(u"TLinearResampler");
  // Replaces any earlier floating bitmap.
  fFloating = std::move(copy);
  return true;
}

// Shrinks only when the pasted bitmap exceeds the picture by more than 10 pixels in some
// direction, leaving a 5 % margin. Pasting 2000 × 1000 into 1000 × 800 gives min(1000 / 2100, 800
// / 1050) ≈ 0.476.
double TImgDocument::FloatingFitScale() const {
  if (!fFloating || !HasPicture()) return 1.0;
  const double w = fFloating->Width(), h = fFloating->Height();
  const double W = fSource->Width(), H = fSource->Height();
  if (w > W + 10 || h > H + 10) return std::min(W / (w * 1.05), H / (h * 1.05));
  return 1.0;
}

void TImgDocument::PlaceFloating(const QRect& aRect) {
  if (!fFloating || !HasPicture()) return;
  StorePictureUndo();
  // Stretching into a transparent picture-sized bitmap lets aRect reach past the picture. Only the
  // part inside is then merged.
  TBitmap32 placed(Current().Width(), Current().Height());
  placed.Clear(clTransparentWhite32);
  fFloating->SetDrawMode(dmOpaque);
  placed.StretchDraw(aRect, *fFloating);
  // Here the mask applies only in SelectionMode, unlike Paint and FloodFill.
  const TBitmap32* mask = SelectionMode ? SelectionMask() : nullptr;
  const bool onLayer = fCurrent != nullptr;
  TBitmap32& target = Current();
  const QRect area = aRect.intersected(target.BoundsRect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const int m = mask ? AlphaComponent(mask->Pixel(x, y)) : 255;
      if (m == 0) continue;
      const TColor32 f = placed.Pixel(x, y);
      TColor32& p = *target.PixelPtr(x, y);
      // On a layer, a fully selected pixel is replaced, so the pasted transparency stays.
      // Elsewhere the pasted pixel is merged, weighted by the mask.
      p = onLayer && m == 255 ? f : MergeRegEx(f, p, uint32_t(m));
    }
  fFloating.reset();
}

// With a selection, the cut carries drawings and filters (CopySelection). Without one, the content
// bounds carry the drawings but no filters. The source area is then deleted with an undo step, and
// the cut floats. The returned area lets the caller place it where it was.
QRect TImgDocument::CutToFloating() {
  if (!HasPicture()) return {};
  std::unique_ptr<TBitmap32> cut;
  QRect area;
  if (fSelection.Exists()) {
    cut = CopySelection();
    area = fSelection.BoundsRect().intersected(Current().BoundsRect());
  } else {
    area = ContentBounds(Current());
    if (area.isNull()) return {};
    cut = std::make_unique<TBitmap32>(area.width(), area.height());
    TBitmap32 whole(Current());
    whole.SetDrawMode(dmOpaque);
    fDrawings.RasterizeTo(&Current(), whole);
    whole.DrawTo(*cut, 0, 0, area);
  }
  if (!cut) return {};
  FillDeleteSelection(false);
  PasteFromBitmap(*cut);
  return area;
}

bool TImgDocument::CropToSelection() {
  if (!fSelection.Exists() || !HasPicture()) return false;
  // A rectangle on whole pixels takes every pixel of its bounds: no mask needed.
  const bool wholePixels =
      fSelection.Type() == pstRectangle &&
      std::all_of(fSelection.Points().begin(), fSelection.Points().end(), [](QPointF p) {
        return p.x() == std::floor(p.x()) && p.y() == std::floor(p.y());
      });
  const TBitmap32* mask = wholePixels ? nullptr : SelectionMask();
  if (!wholePixels && !mask) return false;
  const QRect area = fSelection.BoundsRect().intersected(fSource->BoundsRect());
  if (area.isEmpty()) return false;
  TBitmap32 whole;
  // Flattening has to come before TakeWholeState, which moves the layers out of the document.
  Compose(whole, true);
  TBitmap32 cropped(area.width(), area.height());
  for (int y = 0; y < area.height(); ++y) {
    const int sy = area.top() + y;
    if (!mask) {
      std::copy_n(whole.PixelPtr(area.left(), sy), area.width(), cropped.ScanLine(y));
      continue;
    }
    for (int x = 0; x < area.width(); ++x) {
      const int sx = area.left() + x;
      cropped.SetPixel(x, y, AlphaComponent(mask->Pixel(sx, sy)) ? whole.Pixel(sx, sy) : clWhite32);
    }
  }
  // The whole state is stored before the base shrinks, so one undo brings back layers, drawings,
  // selection, filters and the original.
  fUndo.Store(TakeWholeState());
  fSource->SetSize(area.width(), area.height());
  cropped.SetDrawMode(dmOpaque);
  cropped.DrawTo(*fSource, 0, 0);
  // The base now holds the flattened crop. The reset empties layers and drawings, retakes
  // fOriginal from the crop and keeps the undo history.
  ResetForNewPicture(true);
  return true;
}

void TImgDocument::MarkRepair(QPointF aCentre, int aSize) {
  if (!HasPicture()) return;
  // Sizes below 1 become 1.
  fRepairMarks.push_back({aCentre, std::max(1, aSize)});
}

QRect TImgDocument::RepairMarksBounds() const {
  QRect bounds;
  // The marks' square brush bounds; uniting with the null start gives the first mark's rectangle.
  for (const TRepairMark& m : fRepairMarks) bounds = bounds.united(BrushRect(m.Centre, m.Size));
  return bounds;
}

void TImgDocument::ForEachRepairMark(const std::function<void(QPointF, int)>& aDraw) const {
  for (const TRepairMark& m : fRepairMarks) aDraw(m.Centre, m.Size);
}

// aMarked is the number of selected mask pixels. Zero marked or more than kMaxRepairPixels fails
// with a message. Otherwise an undo step is stored, then the masked pixels of the current bitmap
// are inpainted.
bool TImgDocument::Repair(const TBitmap32& aMask, QPoint aMaskAt, qint64 aMarked, QString* aError) {
  if (aMarked <= 0) {
    if (aError) *aError = QStringLiteral("Není označeno nic k opravě.");
    return false;
  }
  if (aMarked > kMaxRepairPixels) {
    if (aError)
      *aError = QStringLiteral("Z okolí lze vyplnit jen menší místo (škrábance, skvrny), "
                               "nejvýše %1 bodů; označeno je %2. Opravte jej po částech.")
                    .arg(kMaxRepairPixels)
                    .arg(aMarked);
    return false;
  }
  StorePictureUndo();
  InpaintMasked(Current(), aMask, aMaskAt, 5);
  return true;
}

bool TImgDocument::RepairMarked(QString* aError) {
  const QRect bounds = RepairMarksBounds().intersected(Current().BoundsRect());
  // With nothing to repair, the marks are dropped and Repair is called with 0 only to produce its
  // message.
  if (!HasPicture() || bounds.isEmpty()) {
    fRepairMarks.clear();
    return Repair(TBitmap32(), {}, 0, aError);
  }
  const TBitmap32* selection = !SelectionMode && fSelection.Exists() ? SelectionMask() : nullptr;
  if (selection && selection->Size() != Current().Size()) selection = nullptr;
  TBitmap32 mask(bounds.width(), bounds.height());
  mask.Clear(clTransparentWhite32);
  for (const TRepairMark& m : fRepairMarks) {
    // The pixels a round brush of that size covers at all.
    const double radius = std::max(0.5, double(m.Size));
    const double cx = std::floor(m.Centre.x()) + 0.5, cy = std::floor(m.Centre.y()) + 0.5;
    const QRect r = BrushRect(m.Centre, m.Size).intersected(bounds);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius + 0.5)
          mask.SetPixel(x - bounds.left(), y - bounds.top(), clWhite32);
  }
  fRepairMarks.clear();
  qint64 marked = 0;
  for (int y = 0; y < mask.Height(); ++y) {
    TColor32* row = mask.ScanLine(y);
    for (int x = 0; x < mask.Width(); ++x) {
      if (!AlphaComponent(row[x])) continue;
      // Outside SelectionMode, the selection weights the marked pixels. Unselected ones get alpha
      // 0 and are not counted.
      if (selection) {
        const TColor32 s = selection->Pixel(x + bounds.left(), y + bounds.top());
        row[x] = SetAlpha(row[x], uint8_t(AlphaComponent(s)));
        if (!AlphaComponent(s)) continue;
      }
      ++marked;
    }
  }
  return Repair(mask, bounds.topLeft(), marked, aError);
}

bool TImgDocument::RepairSelection(QString* aError) {
  const TBitmap32* mask = SelectionMask();
  if (!mask || mask->Size() != Current().Size()) {
    if (aError) *aError = QStringLiteral("Vyberte místo, které se má vyplnit z okolí.");
    return false;
  }
  const QRect area = fSelection.BoundsRect().intersected(Current().BoundsRect());
  qint64 marked = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      marked += AlphaComponent(mask->Pixel(x, y)) > 0;
  // The mask is at the picture's size, so it sits at (0, 0).
  return Repair(*mask, {}, marked, aError);
}

bool TImgDocument::CropToFace(const QRect& aFace, double aAspect) {
  if (!HasPicture()) return false;
  const QRect cut = PortraitCropRect(aFace, fSource->Size(), aAspect);
  if (cut.isEmpty()) return false;
  // The corner one past bottomRight makes the selection cover QRect's inclusive cut exactly. With
  // whole-number corners, cropping takes the row-copy path.
  fSelection.SetRectangle(cut.topLeft(), cut.bottomRight() + QPointF(1, 1), false);
  return CropToSelection();
}

TImgFilterInput TImgDocument::FilterInput() const {
  TImgFilterInput input;
  if (!HasPicture()) return input;
  input.Current = &Current();
  input.Original = &fOriginal;
  input.Mask = SelectionMask();
  // A mask whose size differs from the current bitmap is not passed. Scale stays 1 for full-size
  // work.
  if (input.Mask && input.Mask->Size() != Current().Size()) input.Mask = nullptr;
  if (fSelection.Exists()) {
    input.Selection = fSelection.BoundsRect();
    input.SelectionType = fSelection.Type();
    input.Outline = fSelection.SubOutlines();
  }
  input.Color = Color();
  input.Zoom = Zoom;
  return input;
}

void TImgDocument::ComputeOverlay(TBitmap32& aOverlay) const {
  ComputeFilterOverlay(aOverlay, Filters, FilterInput());
}

// Bakes the sliders into the current bitmap as one undo step, then zeroes them.
void TImgDocument::ApplyFilters() {
  if (!HasPicture() || !Filters.Any()) return;
  StorePictureUndo();
  BakeFilters(Current(), Filters, FilterInput());
  Filters.Reset();
}

// Draw order is base, the base's drawings, then each visible layer in fLayers order followed by
// its own drawings. The filter overlay goes on last, through the selection mask.
void TImgDocument::Compose(TBitmap32& aTarget, bool bFilters) const {
  if (!HasPicture()) {
    aTarget.Delete();
    return;
  }
  aTarget.SetSize(fSource->Size());
  aTarget.ResetClipRect();
  aTarget.SetCombineMode(cmMerge);
  {
    TBitmap32 base(*fSource);
    base.SetDrawMode(dmOpaque);
    base.DrawTo(aTarget, 0, 0);
  }
  fDrawings.RasterizeTo(fSource, aTarget);
  for (const auto& layer : fLayers) {
    if (!layer->FIsVisible) continue;
    layer->DrawTo(aTarget, 0, 0);
    fDrawings.RasterizeTo(layer.get(), aTarget);
  }
  if (bFilters && Filters.Any()) {
    TBitmap32 overlay;
    ComputeOverlay(overlay);
    BlendFilterOverlay(aTarget, overlay, SelectionMask());
  }
}

// Recomposes only aRect into a target that already holds a full composition. A target of another
// size gets a full Compose without filters. The clip rectangle keeps drawings and layers inside
// aRect and is reset afterwards.
void TImgDocument::ComposeRect(TBitmap32& aTarget, const QRect& aRect) const {
  if (!HasPicture() || aTarget.Size() != fSource->Size()) {
    Compose(aTarget, false);
    return;
  }
  const QRect r = aRect.intersected(fSource->BoundsRect());
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::copy_n(fSource->PixelPtr(r.left(), y), r.width(), aTarget.PixelPtr(r.left(), y));
  aTarget.SetClipRect(r);
  aTarget.SetCombineMode(cmMerge);
  fDrawings.RasterizeTo(fSource, aTarget);
  for (const auto& layer : fLayers) {
    if (!layer->FIsVisible) continue;
    layer->DrawTo(aTarget, r.left(), r.top(), r);
    fDrawings.RasterizeTo(layer.get(), aTarget);
  }
  aTarget.ResetClipRect();
}

bool TImgDocument::SaveComposition(const QString& aFileName, QString* aError) {
  if (!HasPicture()) return false;
  // Filters are baked first, becoming an undo step with the sliders reset, and the flattened
  // picture is saved as PNG.
  ApplyFilters();
  TBitmap32 whole;
  Compose(whole, false);
  if (!SavePNG(aFileName, whole, true)) {
    if (aError) *aError = QStringLiteral("Obrázek nelze uložit do souboru „%1“.").arg(aFileName);
    return false;
  }
  return true;
}

bool TImgDocument::CompositionDiffersFromBase() const {
  if (!HasPicture()) return false;
  const bool anyLayer = std::any_of(fLayers.begin(), fLayers.end(),
                                    [](const auto& aLayer) { return aLayer->FIsVisible; });
  // Without a visible layer or any drawing, the composition equals the base, so the pixel
  // comparison is skipped.
  if (!anyLayer && fDrawings.Count() == 0) return false;
  TBitmap32 whole;
  Compose(whole, false);
  for (int y = 0; y < whole.Height(); ++y)
    if (!std::equal(whole.ScanLine(y), whole.ScanLine(y) + whole.Width(), fSource->ScanLine(y)))
      return true;
  return false;
}

// Writes the flattened picture into the base's pixels; layers and drawings stay as they are.
void TImgDocument::MergeIntoBase() {
  if (!HasPicture()) return;
  TBitmap32 whole;
  Compose(whole, false);
  for (int y = 0; y < whole.Height(); ++y)
    std::copy_n(whole.ScanLine(y), whole.Width(), fSource->ScanLine(y));
}

// Id 0 is the base. Layer ids survive reordering and deletion, unlike positions, and a deleted
// layer gives null.
TBitmap32* TImgDocument::BitmapOfLayerId(int aId) {
  if (aId == 0) return fSource;
  for (auto& layer : fLayers)
    if (layer->Id() == aId) return layer.get();
  return nullptr;
}

int TImgDocument::LayerIdOf(const TBitmap32* aBitmap) const {
  for (const auto& layer : fLayers)
    if (layer.get() == aBitmap) return layer->Id();
  return 0;
}

void TImgDocument::StorePictureUndo() {
  if (!HasPicture()) return;
  TImgUndoState state;
  state.Kind = TImgUndoState::ukPicture;
  state.LayerId = LayerIdOf(fCurrent);
  state.Picture = std::make_shared<const TBitmap32>(Current());
  fUndo.Store(std::move(state));
}

void TImgDocument::StoreDrawingsUndo() {
  TImgUndoState state;
  state.Kind = TImgUndoState::ukDrawings;
  state.Drawings = fDrawings.CreateCopy();
  fUndo.Store(std::move(state));
}

// Records the previous rest snapshot as an undo step only when the drawings have changed since it
// was taken. The first call just takes the snapshot.
void TImgDocument::StoreDrawingsAtRest() {
  if (fDrawingsAtRest && fDrawingsAtRest->SameAs(fDrawings)) return;
  if (fDrawingsAtRest) {
    TImgUndoState state;
    state.Kind = TImgUndoState::ukDrawings;
    state.Drawings = fDrawingsAtRest;
    fUndo.Store(std::move(state));
  }
  fDrawingsAtRest = fDrawings.CreateCopy();
}

void TImgDocument::StoreSelectionUndo() {
  TImgUndoState state;
  state.Kind = TImgUndoState::ukSelection;
  state.Selection = fSelection.Points();
  state.SelectionType = fSelection.Type();
  fUndo.Store(std::move(state));
}

// Applies aState and returns the state it replaced, of the same kind, for the opposite stack. A
// picture state whose layer is gone, or a whole state without drawings, comes back unchanged.
TImgUndoState TImgDocument::SwapState(const TImgUndoState& aState) {
  TImgUndoState present;
  present.Kind = aState.Kind;
  switch (aState.Kind) {
  case TImgUndoState::ukPicture: {
    present.LayerId = aState.LayerId;
    TBitmap32* target = BitmapOfLayerId(aState.LayerId);
    if (!target) return aState; // the layer is gone; nothing to restore into
    present.Picture = std::make_shared<const TBitmap32>(*target);
    // A picture of the same size is copied over the pixels. Another size resizes the target,
    // keeping its master alpha and draw mode.
    if (auto picture = aState.TakePicture(); picture && picture->Size() == target->Size()) {
      std::copy_n(picture->Bits(), qsizetype(picture->Width()) * picture->Height(), target->Bits());
    } else if (picture) {
      const uint8_t master = target->MasterAlpha();
      const TDrawMode mode = target->DrawMode();
      target->SetSize(picture->Size());
      TBitmap32 copy(*picture);
      copy.SetDrawMode(dmOpaque);
      copy.DrawTo(*target, 0, 0);
      target->SetMasterAlpha(master);
      target->SetDrawMode(mode);
    }
    break;
  }
  case TImgUndoState::ukDrawings: {
    present.Drawings = fDrawings.CreateCopy();
    if (aState.Drawings) {
      auto kept = aState.Drawings->CreateCopy();
      // Drawings whose owner is neither the base nor an existing layer are dropped before
      // restoring.
      for (int i = kept->Count() - 1; i >= 0; --i)
        if (kept->Item(i)->Owner() != fSource && LayerIdOf(kept->Item(i)->Owner()) == 0)
          kept->Drop(kept->Item(i));
      fDrawings.UndoFrom(*kept);
    }
    break;
  }
  case TImgUndoState::ukSelection:
    present.Selection = fSelection.Points();
    present.SelectionType = fSelection.Type();
    fSelection.SetPoints(aState.Selection, aState.SelectionType);
    break;
  case TImgUndoState::ukWhole:
    if (!aState.Whole || !aState.Whole->Drawings) return aState;
    // Restoring moves the layers out of aState, so the present whole state is taken fresh first.
    present = TakeWholeState();
    RestoreWholeState(*aState.Whole);
    break;
  }
  return present;
}

// Moves the layers into the state, leaving the document without layers and with the base current.
// WholeBytes estimates 4 bytes per pixel of base, original and layers.
TImgUndoState TImgDocument::TakeWholeState() {
  TImgUndoState state;
  state.Kind = TImgUndoState::ukWhole;
  auto whole = std::make_shared<TImgWholeState>();
  whole->CurrentLayer = CurrentLayer();
  whole->Drawings = fDrawings.CreateCopy();
  whole->Selection = fSelection.Points();
  whole->SelectionType = fSelection.Type();
  whole->Filters = Filters;
  if (fSource) whole->Base.Assign(*fSource);
  whole->Original.Assign(fOriginal);
  qint64 bytes = (qint64(whole->Base.Width()) * whole->Base.Height() +
                  qint64(whole->Original.Width()) * whole->Original.Height()) *
                 4;
  for (const auto& layer : fLayers) bytes += qint64(layer->Width()) * layer->Height() * 4;
  whole->Layers = std::move(fLayers);
  fLayers.clear();
  fCurrent = nullptr;
  state.Whole = std::move(whole);
  state.WholeBytes = bytes;
  return state;
}

void TImgDocument::RestoreWholeState(TImgWholeState& aState) {
  if (fSource) {
    const uint8_t master = fSource->MasterAlpha();
    const TDrawMode mode = fSource->DrawMode();
    fSource->SetSize(aState.Base.Size());
    TBitmap32 copy(aState.Base);
    copy.SetDrawMode(dmOpaque);
    copy.DrawTo(*fSource, 0, 0);
    fSource->SetMasterAlpha(master);
    fSource->SetDrawMode(mode);
  }
  fLayers = std::move(aState.Layers);
  aState.Layers.clear();
  // The current layer is restored by position; a position out of range selects the base.
  fCurrent = aState.CurrentLayer >= 1 && aState.CurrentLayer <= LayerCount()
                 ? fLayers[size_t(aState.CurrentLayer - 1)].get()
                 : nullptr;
  fDrawings.UndoFrom(*aState.Drawings);
  fSelection.SetPoints(aState.Selection, aState.SelectionType);
  fOriginal.Assign(aState.Original);
  Filters = aState.Filters;
  fFloating.reset();
  fStrokeStored = false;
}

bool TImgDocument::Undo() {
  // Undo ends any stroke and renews the rest snapshot, so the restored drawings are not recorded
  // as a new change.
  fStrokeStored = false;
  const bool done = fUndo.Undo([this](const TImgUndoState& s) { return SwapState(s); });
  fDrawingsAtRest = fDrawings.CreateCopy();
  return done;
}

bool TImgDocument::Redo() {
  fStrokeStored = false;
  const bool done = fUndo.Redo([this](const TImgUndoState& s) { return SwapState(s); });
  fDrawingsAtRest = fDrawings.CreateCopy();
  return done;
}
