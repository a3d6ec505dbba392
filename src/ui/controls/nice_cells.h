// TNiceCells: a scrollable grid of equal cells, each standing for one data
// item by index; the owner draws every cell into the grid's 32-bit back
// buffer (OnDrawCell). Design and page previews are shown in it.
//
// What it promises:
// - Setting DataCount (negative counts as 0) makes that many cells, DataIndex
//   0 upwards, each passed to OnAllocCell; the first is selected.
// - Layout: with AutoFit the columns share the inner width (DefaultColumnWidth
//   x ZoomLevel when set; AutoResize fits as many such columns as the width
//   takes); rows are DefaultRowHeight (else 25) x ZoomLevel; a new GroupIndex
//   ends the row and starts under a heading.
// - Selection: a click or SetSelectedCell selects (Shift adds the range by
//   DataIndex, Ctrl keeps the others, both only with AllowMultiSelect) and
//   scrolls the cell into view. Keys move the selection (see the .cpp), the
//   wheel too, Ctrl+wheel zooms by 0.05 within [0.5, 2.0].
// - Painting calls OnStartPaint, OnDrawCell for each cell in the repainted
//   area (an exception in one cell is swallowed), OnEndPaint. The selection
//   highlight (Frame) fades from 1 to 0 in a quarter of a second.
// - ThreadPrepareCells calls OnDrawCell for every cell on the parallel loop
//   with a scratch 8 x 8 picture; the handler then touches only its cell.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

struct TNiceCell {
  int DataIndex = 0;
  std::shared_ptr<void> Data; // owned by the cell (a preview, ...)
  int Column = 0;             // from 1
  int Row = 0;                // from 1
  int Width = 0;
  int Height = 0;
  QRect Position; // content coordinates
  int GroupIndex = 0;
  bool Visible = true;
  bool Enabled = true;
  double Frame = 0; // selection highlight, 1 while selected, fading to 0
  QWidget* Control = nullptr;
  bool Selected = false;
};
using PNiceCell = TNiceCell*;

class TNiceCells : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TNiceCells(QWidget* aParent = nullptr);
  ~TNiceCells() override;

  int DataCount() const { return int(fCells.size()); }
  void SetDataCount(int aCount);
  int Count() const { return DataCount(); }
  PNiceCell GetCell(int aIndex) const;
  int Collumns() const { return fCollumns; }
  void SetCollumns(int aColumns);
  int Rows() const { return fRows; }
  int DefaultColumnWidth() const { return fDefaultColumnWidth; }
  void SetDefaultColumnWidth(int aWidth);
  int DefaultRowHeight() const { return fDefaultRowHeight; }
  void SetDefaultRowHeight(int aHeight);
  bool AutoFit() const { return fAutoFit; }
  void SetAutoFit(bool b);
  bool AutoResize() const { return fAutoResize; }
  void SetAutoResize(bool b);
  // Column widths without AutoFit, and row heights (0: the default).
  void SetColumnWidth(int aColumn, int aWidth);
  void SetRowHeight(int aRow, int aHeight);
  double ZoomLevel() const { return fZoomLevel; }
  void SetZoomLevel(double aZoom);
  bool AllowMultiSelect = true;
  bool ThreadPainting = false;
  // While locked, selections never add up.
  bool Locked = false;
  QMargins Padding = QMargins(4, 4, 4, 4);

  PNiceCell SelectedCell() const { return fSelectedCell; }
  void SetSelectedCell(PNiceCell aCell, Qt::KeyboardModifiers aModifiers = Qt::NoModifier);
  PNiceCell MouseCell() const { return fMouseCell; }
  std::vector<PNiceCell> SelectedCells() const;
  // The cell at a content position; null outside every cell.
  PNiceCell CellAt(const QPoint& aContentPoint) const;
  // The cell a key would select from the selected one (the same cell when
  // there is nowhere to go).
  PNiceCell CellForKey(int aKey, Qt::KeyboardModifiers aModifiers) const;

  void ThreadClearCells();
  void ThreadPrepareCells();
  // Runs the layout now (otherwise it runs before the next painting).
  void Relayout();
  QSize ContentSize() const { return fContentSize; }
  int GroupHeadingHeight() const;
  void InvalidateCell(PNiceCell aCell);

  std::function<void(QObject*, PNiceCell)> OnAllocCell, OnDeleteCell;
  std::function<void(QObject*, QImage& aWhere, const QRect& aRect, PNiceCell)> OnDrawCell;
  std::function<void(QObject*, QImage& aWhere, const QRect& aRect, int aGroupIndex)> OnDrawGroup;
  std::function<void(QObject*, double& aZoom)> OnZoomChange;
  std::function<void(QObject*)> OnStartPaint, OnEndPaint, OnClick, OnDblClick;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  void FreeCells();
  void LayoutIfNeeded() const;
  PNiceCell At(int aRow, int aColumn) const;
  PNiceCell LastOfRow(int aRow) const;
  void ScrollIntoView(PNiceCell aCell);
  void FadeTick();
  QPoint Offset() const;

  std::vector<std::unique_ptr<TNiceCell>> fCells;
  int fCollumns = 1;
  mutable int fRows = 0;
  int fDefaultColumnWidth = 0;
  int fDefaultRowHeight = 0;
  bool fAutoFit = true;
  bool fAutoResize = false;
  std::vector<int> fColumnWidths;
  std::vector<int> fRowHeights;
  double fZoomLevel = 1.0;
  PNiceCell fSelectedCell = nullptr;
  PNiceCell fMouseCell = nullptr;
  mutable bool fLayoutDirty = true;
  mutable QSize fContentSize;
  mutable std::vector<std::pair<QRect, int>> fGroupHeadings;
  QImage fBuffer;
  QTimer fFadeTimer;
  QElapsedTimer fFadeClock;
};
