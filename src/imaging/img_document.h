// The image editor's document: everything the editor window edits, without widgets.
//
// The base picture (layer 0) is either the caller's own bitmap, edited in place and
// never freed, or one the document owns. Above it lie the layers, bottom first. The
// current bitmap (the base or one layer) receives all painting, filters, flips and
// deletions. The document also holds the reference copy taken when the picture was
// set (source of the "Originál" filter and brush), the lines, the selection and its
// cached mask, the floating picture, the filter values and the undo history.
//
// Coordinates are picture pixels; the window converts from its zoom.
#pragma once

#include "graphics/bitmap32.h"
#include "imaging/bitmap32_layer.h"
#include "imaging/drawings.h"
#include "imaging/image_filters.h"
#include "imaging/img_undo_history.h"
#include "imaging/selection.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The whole document as it was before a crop: what the crop undo step holds.
// The layers are the very objects the document had (lines and undo steps name
// them), moved in and out, never copied.
struct TImgWholeState {
  TBitmap32 Base;
  std::vector<std::unique_ptr<TBitmap32Layer>> Layers;
  int CurrentLayer = 0; // 0 the base, else the layer's number
  std::unique_ptr<TDrawings> Drawings;
  QList<QPointF> Selection;
  TKalenoSelectionType SelectionType = pstFree;
  TBitmap32 Original;
  TImgFilterValues Filters;
};

class TImgDocument {
public:
  // Layer window requests.
  static constexpr int lrAddLayer = 999;
  static constexpr int lrDeleteLayer = 666;
  static constexpr int lrToggleVisible = 777;
  static constexpr int lrAlphaBase = 1000;

  explicit TImgDocument(bool bCompressUndoInBackground = true);
  ~TImgDocument();
  TImgDocument(const TImgDocument&) = delete;
  TImgDocument& operator=(const TImgDocument&) = delete;

  // --- the picture -------------------------------------------------------
  // Edits aBitmap in place (null: no picture); resets layers, lines, undo,
  // selection and filters and takes the reference copy.
  void SetSource(TBitmap32* aBitmap);
  // Reads a picture file into an owned base picture. On failure nothing changes
  // and aError receives the reason in Czech.
  bool LoadFile(const QString& aFileName, QString* aError = nullptr);
  // A white opaque picture of the given size replaces the base ("Nový").
  void NewPicture(int aWidth, int aHeight);
  bool HasPicture() const { return fSource && !fSource->Empty(); }
  TBitmap32& Source() { return *fSource; }
  const TBitmap32& Source() const { return *fSource; }
  const TBitmap32& Original() const { return fOriginal; }
  // Replaces the reference copy (a copy of the document made elsewhere).
  void SetOriginal(TBitmap32&& aOriginal) { fOriginal = std::move(aOriginal); }
  int SourceWidth() const { return fSource ? fSource->Width() : 0; }
  int SourceHeight() const { return fSource ? fSource->Height() : 0; }

  // --- layers ------------------------------------------------------------
  int LayerCount() const { return int(fLayers.size()); }
  // 1 = the lowest layer.
  TBitmap32Layer& Layer(int aNumber) { return *fLayers[size_t(aNumber - 1)]; }
  const TBitmap32Layer& Layer(int aNumber) const { return *fLayers[size_t(aNumber - 1)]; }
  // 0 for the base, else the layer's number.
  int CurrentLayer() const;
  TBitmap32& Current() { return fCurrent ? *fCurrent : *fSource; }
  const TBitmap32& Current() const { return fCurrent ? *fCurrent : *fSource; }
  // Codes: 0 base, n layer n, lrAddLayer, lrDeleteLayer, lrToggleVisible,
  // lrAlphaBase + alpha. Returns whether anything changed.
  bool RequestLayer(int aCode, const QString& aCaption = {});

  // --- lines, selection, floating picture --------------------------------
  TDrawings& Drawings() { return fDrawings; }
  const TDrawings& Drawings() const { return fDrawings; }
  TImgSelection& Selection() { return fSelection; }
  const TImgSelection& Selection() const { return fSelection; }
  // The selection mask at the base picture's size; null without a selection.
  const TBitmap32* SelectionMask() const;
  // Selection mode: tools edit the outline instead of being clipped by it.
  bool SelectionMode = false;

  TBitmap32* Floating() { return fFloating.get(); }
  // Copies a picture as the floating one; bTransparentCorner makes the colour of
  // its top-left pixel transparent. Returns whether it succeeded.
  bool PasteFromBitmap(const TBitmap32& aBitmap, bool bTransparentCorner = false);
  // Scale so that a picture larger than the base by more than 10 pixels fits with
  // a 5 % margin; 1 otherwise.
  double FloatingFitScale() const;
  // Draws the floating picture into the current bitmap at aRect (blended into the
  // base, copied into a layer, clipped to the selection in selection mode).
  void PlaceFloating(const QRect& aRect);
  void DropFloating() { fFloating.reset(); }
  // The selection (or the non-transparent content) of the current bitmap with its
  // lines and filters becomes the floating picture and is deleted from the bitmap.
  // Returns the area it came from (null when there was nothing).
  QRect CutToFloating();
  // The current bitmap with lines and filters, cut to the selection's bounding
  // rectangle, outside the selection transparent white; null when no selection.
  std::unique_ptr<TBitmap32> CopySelection() const;

  // --- colour and tools --------------------------------------------------
  // RGB of the colour box and the brush alpha (1 ... 255).
  TColor32 ColorRGB = clWhite32;
  int BrushAlpha = 20;
  TColor32 Color() const;
  double Zoom = 1.0;

  void EndStroke() { fStrokeStored = false; }
  // One stamp of a brush at aCentre with half-width aSize; the first stamp of a
  // stroke that paints a pixel stores the undo snapshot (none when every stamp
  // falls outside the selection or the picture).
  void StampSquare(QPointF aCentre, int aSize);
  void StampCircle(QPointF aCentre, int aSize);
  void StampOriginal(QPointF aCentre, int aSize);
  // Flood fill of the current bitmap from aPoint with the current colour.
  int FloodFill(QPoint aPoint);
  // The square of half-width aSize around aCentre (one pixel for size 1).
  static QRect BrushRect(QPointF aCentre, int aSize);

  // --- commands ----------------------------------------------------------
  void FillDeleteSelection(bool bFill);
  void Mirror(bool bHorizontal);
  void Negative(bool bOnWhite);
  void SelectionToAlpha();
  // The selection of the full composition (lines, visible layers and filters
  // drawn in, outside the selection white) becomes the base picture, alone: no
  // layers, lines, selection or filters; it is also the new reference copy.
  // One undo step, which brings all of that back; earlier steps stay.
  bool CropToSelection();

  // --- scratches, spots and faces ------------------------------------------
  // A repair stroke marks round spots (half-width aSize, clipped by the
  // selection like a brush) on the current bitmap; the picture changes only
  // when RepairMarked fills them.
  void MarkRepair(QPointF aCentre, int aSize);
  bool HasRepairMarks() const { return !fRepairMarks.empty(); }
  // The marks as outlines for the display (picture pixels).
  QRect RepairMarksBounds() const;
  void ForEachRepairMark(const std::function<void(QPointF, int)>& aDraw) const;
  void DropRepairMarks() { fRepairMarks.clear(); }
  // Fill the marked pixels (RepairMarked, the marks go) or the selection
  // (RepairSelection) of the current bitmap from their surroundings: one undo
  // step. False, with a Czech reason in aError, when nothing is marked or
  // selected or the area is larger than kMaxRepairPixels.
  static constexpr qint64 kMaxRepairPixels = 2'000'000;
  bool RepairMarked(QString* aError = nullptr);
  bool RepairSelection(QString* aError = nullptr);
  // "Oříznout na obličej": the selection becomes the portrait cut round aFace
  // (PortraitCropRect with aAspect) and the picture is cropped to it at full
  // resolution, one undo step; its undo brings the picture back with the cut
  // selected, to be adjusted and cropped again.
  bool CropToFace(const QRect& aFace, double aAspect);

  // --- filters -----------------------------------------------------------
  TImgFilterValues Filters;
  TImgFilterInput FilterInput() const;
  void ComputeOverlay(TBitmap32& aOverlay) const;
  // "APLIKOVAT": stores undo, bakes into the current bitmap, resets the values.
  void ApplyFilters();

  // Base, its lines, the visible layers with their lines and (bFilters) the
  // filter overlay through the selection mask, at picture size.
  void Compose(TBitmap32& aTarget, bool bFilters) const;
  // Composes anew only aRect of aTarget, a composition without filters made
  // before (anything else is composed whole).
  void ComposeRect(TBitmap32& aTarget, const QRect& aRect) const;
  // Writes the full composition (filters baked first) as PNG.
  bool SaveComposition(const QString& aFileName, QString* aError = nullptr);
  // Whether the lines and the visible layers change anything of what the base
  // picture alone shows.
  bool CompositionDiffersFromBase() const;
  // The base picture takes the composition without filters (its lines and the
  // visible layers drawn in), as the editor hands it back; not an undo step.
  void MergeIntoBase();

  // --- undo ----------------------------------------------------------------
  TImgUndoHistory& UndoHistory() { return fUndo; }
  void StorePictureUndo();
  void StoreDrawingsUndo();
  // Changes of the lines become one undo step once they rest (the editor calls
  // this 50 ms after the last change): the step holds the lines as they were at
  // the previous rest. Nothing is stored when the lines are as they were then.
  void StoreDrawingsAtRest();
  void StoreSelectionUndo();
  bool Undo();
  bool Redo();

private:
  TBitmap32* BitmapOfLayerId(int aId);
  int LayerIdOf(const TBitmap32* aBitmap) const;
  TImgUndoState SwapState(const TImgUndoState& aState);
  // The whole state, the layers moved out of the document into it.
  TImgUndoState TakeWholeState();
  void RestoreWholeState(TImgWholeState& aState);
  // Drops layers, lines, selection, filters and the floating picture and takes
  // the reference copy; the undo history too unless bKeepUndo.
  void ResetForNewPicture(bool bKeepUndo = false);
  void StampFirst();
  // Runs f(x, y, pixel&, weight) for the rectangle's pixels, weight 0..255 from
  // the selection clip (painting outside selection mode).
  template <typename F> void Paint(const QRect& aRect, const F& f);
  QRect ContentOrSelection() const;

  TBitmap32* fSource = nullptr;
  std::unique_ptr<TBitmap32> fOwnSource;
  TBitmap32 fOriginal;
  std::vector<std::unique_ptr<TBitmap32Layer>> fLayers;
  TBitmap32* fCurrent = nullptr;
  TDrawings fDrawings;
  TImgSelection fSelection;
  mutable TBitmap32 fSelMask;
  mutable quint64 fMaskRevision = ~quint64(0);
  mutable QSize fMaskSize;
  std::unique_ptr<TBitmap32> fFloating;
  TImgUndoHistory fUndo;
  bool fStrokeStored = false;
  struct TRepairMark {
    QPointF Centre;
    int Size;
  };
  std::vector<TRepairMark> fRepairMarks;
  bool Repair(const TBitmap32& aMask, QPoint aMaskAt, qint64 aMarked, QString* aError);
  // The lines at the last rest (after the last stored step, undo or reset).
  std::shared_ptr<const TDrawings> fDrawingsAtRest;
};
