// The image editor's undo history.
//
// Each entry holds the state before one change: a picture (of the base or of one
// layer, named by layer id, 0 = base), a copy of all lines, a selection outline,
// or the whole document (a crop: base, layers, lines, selection, reference copy
// and filter values, kept by the document that made it).
// Undo swaps the newest not yet undone entry with the present state of the same
// kind (the caller supplies and applies states), so Redo swaps it back and mixed
// kinds undo and redo in the right order. A new change drops the undone entries.
//
// Memory is bounded: at most 129 entries (the oldest goes first) and at most
// MaxBytes of pictures. Pictures are compressed to PNG on the background job
// queue, except the picture steps right before and after the present state, so
// the next Undo or Redo of a picture is a copy; a finished compression finds its
// entry by identity under the history's lock, so entries dropped meanwhile never
// receive another entry's picture.
#pragma once

#include "imaging/drawings.h"
#include "imaging/selection.h"

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TBitmap32;
struct TImgWholeState; // the document's own (img_document.h)

struct TImgUndoState {
  enum TKind { ukPicture, ukDrawings, ukSelection, ukWhole };
  TKind Kind = ukPicture;
  int LayerId = 0;                          // ukPicture: 0 base, else the layer's id
  std::shared_ptr<const TBitmap32> Picture; // ukPicture, until compressed
  QByteArray Png;                           // ukPicture, once compressed
  std::shared_ptr<const TDrawings> Drawings;
  QList<QPointF> Selection;
  TKalenoSelectionType SelectionType = pstFree;
  std::shared_ptr<TImgWholeState> Whole; // ukWhole
  qint64 WholeBytes = 0;                 // ukWhole: the memory it holds

  // The picture, decoding the PNG when it was compressed; empty when neither.
  std::shared_ptr<const TBitmap32> TakePicture() const;
  qint64 Bytes() const;
};

class TImgUndoHistory {
public:
  static constexpr int MaxEntries = 129;
  static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;

  // bCompressInBackground false compresses on the caller's thread (tests, CLI).
  explicit TImgUndoHistory(bool bCompressInBackground = true);
  ~TImgUndoHistory();
  TImgUndoHistory(const TImgUndoHistory&) = delete;
  TImgUndoHistory& operator=(const TImgUndoHistory&) = delete;

  void Store(TImgUndoState aState);
  void Clear();
  bool CanUndo() const;
  bool CanRedo() const;
  int Count() const;
  int UndoneSteps() const { return fUndone; }
  qint64 TotalBytes() const;
  void SetMaxBytes(qint64 aBytes) { fMaxBytes = aBytes; }

  // aSwap receives the entry to restore and returns the present state of the same
  // kind (and layer) that takes its place. False when there is nothing to do.
  using TSwap = std::function<TImgUndoState(const TImgUndoState&)>;
  bool Undo(const TSwap& aSwap);
  bool Redo(const TSwap& aSwap);
  // Waits until every queued compression has finished.
  void WaitForCompression();

private:
  struct TShared;
  void SwapAt(int aIndex, const TSwap& aSwap);
  void Trim();
  void Compress();

  std::shared_ptr<TShared> fShared;
  int fUndone = 0;
  qint64 fMaxBytes = DefaultMaxBytes;
  bool fBackground;
};
