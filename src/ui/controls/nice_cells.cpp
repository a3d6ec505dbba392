/*
 * Implements a scrolled grid of cells, one per data index, with lazy layout, a selection with a
 * fading frame, and painting through an offscreen image. Setters mark fLayoutDirty and repaint.
 * LayoutIfNeeded, called from painting, hit tests, scrolling and key handling, places cells row by
 * row with group headings and sets the scroll ranges. Selection goes through SetSelectedCell,
 * which starts the fade timer and scrolls the cell into view; keys and the wheel choose the target
 * with CellForKey. OnAllocCell, OnDeleteCell and the drawing events let the owner attach data to
 * cells and draw them.
 */
#include "ui/controls/nice_cells.h"

#include "base/debug_log.h"
#include "base/parallel_for.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TNiceCells::TNiceCells(QWidget* aParent) : QAbstractScrollArea(aParent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  horizontalScrollBar()->setSingleStep(32);
  verticalScrollBar()->setSingleStep(32);
  // The 15 ms timer drives FadeTick, which stops it once no frame is partway through a fade.
  fFadeTimer.setInterval(15);
  connect(&fFadeTimer, &QTimer::timeout, this, [this] { FadeTick(); });
}

TNiceCells::~TNiceCells() {
  FreeCells();
}

void TNiceCells::FreeCells() {
  // Selection and hover pointers are cleared first, so neither outlives its cell. OnDeleteCell
  // sees every cell while it still exists.
  fSelectedCell = nullptr;
  fMouseCell = nullptr;
  for (auto& c : fCells)
    if (OnDeleteCell) OnDeleteCell(this, c.get());
  fCells.clear();
  fLayoutDirty = true;
}

void TNiceCells::SetDataCount(int aCount) {
  FreeCells();
  aCount = std::max(0, aCount);
  fCells.reserve(size_t(aCount));
  // Cells get DataIndex 0..aCount-1 in order, and each is offered to OnAllocCell right after it
  // joins the list.
  for (int i = 0; i < aCount; ++i) {
    auto cell = std::make_unique<TNiceCell>();
    cell->DataIndex = i;
    fCells.push_back(std::move(cell));
    if (OnAllocCell) OnAllocCell(this, fCells.back().get());
  }
  if (!fCells.empty()) {
    // The first cell starts selected with a full frame, so it shows framed without waiting for the
    // fade.
    fSelectedCell = fCells.front().get();
    fSelectedCell->Selected = true;
    fSelectedCell->Frame = 1;
  }
  viewport()->update();
}

PNiceCell TNiceCells::GetCell(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? fCells[size_t(aIndex)].get() : nullptr;
}

void TNiceCells::SetCollumns(int aColumns) {
  fCollumns = std::max(1, aColumns);
  fLayoutDirty = true;
  viewport()->update();
}
void TNiceCells::SetDefaultColumnWidth(int aWidth) {
  fDefaultColumnWidth = std::max(0, aWidth);
  fLayoutDirty = true;
  viewport()->update();
}
void TNiceCells::SetDefaultRowHeight(int aHeight) {
  fDefaultRowHeight = std::max(0, aHeight);
  fLayoutDirty = true;
  viewport()->update();
}
void TNiceCells::SetAutoFit(bool b) {
  fAutoFit = b;
  fLayoutDirty = true;
  viewport()->update();
}
void TNiceCells::SetAutoResize(bool b) {
  fAutoResize = b;
  fLayoutDirty = true;
  viewport()->update();
}
void TNiceCells::SetColumnWidth(int aColumn, int aWidth) {
  // Columns and rows count from 1. The vectors grow with zeros, and a zero or negative entry falls
  // back to the default size during layout.
  if (aColumn < 1) return;
  if (int(fColumnWidths.size()) < aColumn) fColumnWidths.resize(size_t(aColumn), 0);
  fColumnWidths[size_t(aColumn - 1)] = aWidth;
  fLayoutDirty = true;
}
void TNiceCells::SetRowHeight(int aRow, int aHeight) {
  if (aRow < 1) return;
  if (int(fRowHeights.size()) < aRow) fRowHeights.resize(size_t(aRow), 0);
  fRowHeights[size_t(aRow - 1)] = aHeight;
  fLayoutDirty = true;
}

void TNiceCells::SetZoomLevel(double aZoom) {
  // The zoom is held to 0.5..2.0, and OnZoomChange is called with the clamped value even when it
  // equals the current zoom.
  double zoom = std::clamp(aZoom, 0.5, 2.0);
  if (OnZoomChange) OnZoomChange(this, zoom);
  if (zoom == fZoomLevel) return;
  fZoomLevel = zoom;
  fLayoutDirty = true;
  viewport()->update();
}

int TNiceCells::GroupHeadingHeight() const {
  // The height is the sample text height plus 2, scaled by zoom: 14 pixels at zoom 1.25 gives 20.
  return int(
      std::lround((fontMetrics().boundingRect(QStringLiteral("X")).height() + 2) * fZoomLevel));
}

void TNiceCells::Relayout() {
  fLayoutDirty = true;
  LayoutIfNeeded();
}

void TNiceCells::LayoutIfNeeded() const {
  if (!fLayoutDirty) return;
  // The flag is cleared first; the fields written here must be mutable, since const queries such
  // as CellAt lay out on demand.
  fLayoutDirty = false;
  fGroupHeadings.clear();
  const int inner = std::max(1, viewport()->width() - Padding.left() - Padding.right());
  int columns = fCollumns;
  std::vector<int> widths;
  if (fAutoFit) {
    // With AutoFit, a positive DefaultColumnWidth is scaled by zoom; otherwise the inner width is
    // split over Collumns.
    const int width = fDefaultColumnWidth > 0 ? int(std::lround(fDefaultColumnWidth * fZoomLevel))
                                              : inner / columns;
    if (fAutoResize) {
      // AutoResize sets the column count to inner over width, rounded and kept between 1 and the
      // cell count, then splits inner evenly. Inner 503 at width 120 gives 4 columns of 126, 126,
      // 126 and 125.
      columns = std::clamp(int(std::lround(double(inner) / std::max(1, width))), 1,
                           std::max(1, DataCount()));
      widths.assign(size_t(columns), inner / columns);
      for (int i = 0; i < inner - inner / columns * columns; ++i) ++widths[size_t(i)];
    } else {
      // With a fixed count, each column gets the width and leftover pixels are dealt round robin.
      // Inner 500 at width 120 over 4 columns leaves 20, so each becomes 125; a negative leftover
      // changes nothing.
      widths.assign(size_t(columns), std::max(1, width));
      int left = inner - width * columns;
      for (int i = 0; left > 0; i = (i + 1) % columns, --left) ++widths[size_t(i)];
    }
  } else {
    // Without AutoFit, each column uses its own width, else DefaultColumnWidth, else 64.
    for (int i = 0; i < columns; ++i) {
      const int own = i < int(fColumnWidths.size()) ? fColumnWidths[size_t(i)] : 0;
      widths.push_back(own > 0 ? own : (fDefaultColumnWidth > 0 ? fDefaultColumnWidth : 64));
    }
  }
  auto rowHeight = [this](int aRow) {
    // Row heights come from SetRowHeight, else DefaultRowHeight, else 25, and are scaled by zoom:
    // 25 at 1.2 gives 30.
    int h = aRow - 1 < int(fRowHeights.size()) ? fRowHeights[size_t(aRow - 1)] : 0;
    if (h <= 0) h = fDefaultRowHeight > 0 ? fDefaultRowHeight : 25;
    return fZoomLevel != 1.0 ? int(std::lround(h * fZoomLevel)) : h;
  };
  int row = 1, column = 0, y = Padding.top(), x = Padding.left(), widest = 0;
  int height = rowHeight(row);
  int group = fCells.empty() ? 0 : fCells.front()->GroupIndex;
  bool firstCell = true;
  for (const auto& owned : fCells) {
    TNiceCell& c = *owned;
    const bool newGroup = !firstCell && c.GroupIndex != group;
    // A row ends when it is full, or when a new group starts with cells already in the row. A
    // group starting at column 0 keeps the row number, so every counted row holds cells.
    if (column >= columns || (newGroup && column > 0)) {
      y += height;
      ++row;
      height = rowHeight(row);
      column = 0;
      x = Padding.left();
    }
    // A heading goes above each group change, and above the first cell when its group is not 0. It
    // moves y down but does not add a row.
    if (newGroup || (firstCell && c.GroupIndex != 0)) {
      fGroupHeadings.push_back(
          {QRect(Padding.left(), y, inner, GroupHeadingHeight()), c.GroupIndex});
      y += GroupHeadingHeight();
    }
    firstCell = false;
    group = c.GroupIndex;
    c.Column = column + 1;
    c.Row = row;
    c.Width = widths[size_t(std::min(column, int(widths.size()) - 1))];
    c.Height = height;
    c.Position = QRect(x, y, c.Width, c.Height);
    x += c.Width;
    widest = std::max(widest, x);
    ++column;
  }
  // With no cells there are no rows, and the content is only the padding.
  fRows = fCells.empty() ? 0 : row;
  const int bottom = fCells.empty() ? Padding.top() : y + height;
  fContentSize = QSize(widest + Padding.right(), bottom + Padding.bottom());
  // The scroll bars lie outside the cached layout, so this const method reaches them through a
  // cast.
  auto* self = const_cast<TNiceCells*>(this);
  self->verticalScrollBar()->setRange(0, std::max(0, fContentSize.height() - viewport()->height()));
  self->verticalScrollBar()->setPageStep(viewport()->height());
  self->horizontalScrollBar()->setRange(0, std::max(0, fContentSize.width() - viewport()->width()));
}

void TNiceCells::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A resize only marks the layout; the next paint or query rebuilds it.
  fLayoutDirty = true;
}

QPoint TNiceCells::Offset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

PNiceCell TNiceCells::CellAt(const QPoint& aContentPoint) const {
  // Takes content coordinates; callers add Offset() to a viewport point. Hidden cells never match.
  LayoutIfNeeded();
  for (const auto& c : fCells)
    if (c->Visible && c->Position.contains(aContentPoint)) return c.get();
  return nullptr;
}

std::vector<PNiceCell> TNiceCells::SelectedCells() const {
  std::vector<PNiceCell> result;
  for (const auto& c : fCells)
    if (c->Selected) result.push_back(c.get());
  return result;
}

void TNiceCells::InvalidateCell(PNiceCell aCell) {
  // The cell's content rectangle is moved to viewport coordinates and widened by 2 pixels on each
  // side before repainting.
  if (aCell) viewport()->update(aCell->Position.translated(-Offset()).adjusted(-2, -2, 2, 2));
}

void TNiceCells::SetSelectedCell(PNiceCell aCell, Qt::KeyboardModifiers aModifiers) {
  if (!aCell) return;
  // Shift and Ctrl count only when AllowMultiSelect is set and Locked is not; otherwise each
  // selection replaces the old one.
  const bool multi = AllowMultiSelect && !Locked;
  const bool shift = multi && (aModifiers & Qt::ShiftModifier);
  const bool ctrl = multi && (aModifiers & Qt::ControlModifier);
  if (!shift && !ctrl)
    for (auto& c : fCells)
      if (c->Selected && c.get() != aCell) {
        c->Selected = false;
        InvalidateCell(c.get());
      }
  // Shift adds the whole DataIndex range between the previous and the new cell, so 3 and 7 select
  // 3 through 7. Ctrl adds the new cell and keeps the others.
  if (shift && fSelectedCell) {
    const int a = std::min(fSelectedCell->DataIndex, aCell->DataIndex);
    const int b = std::max(fSelectedCell->DataIndex, aCell->DataIndex);
    for (auto& c : fCells)
      if (c->DataIndex >= a && c->DataIndex <= b) {
        c->Selected = true;
        InvalidateCell(c.get());
      }
  }
  fSelectedCell = aCell;
  aCell->Selected = true;
  InvalidateCell(aCell);
  // The clock restarts only when the timer is idle, so a fade already under way keeps its timing.
  if (!fFadeTimer.isActive()) {
    fFadeClock.start();
    fFadeTimer.start();
  }
  ScrollIntoView(aCell);
}

void TNiceCells::ScrollIntoView(PNiceCell aCell) {
  LayoutIfNeeded();
  // The cell is kept one heading height away from the top and bottom edges; only vertical
  // scrolling changes.
  const int margin = GroupHeadingHeight();
  QScrollBar* v = verticalScrollBar();
  if (aCell->Position.top() - margin < v->value())
    v->setValue(aCell->Position.top() - margin);
  else if (aCell->Position.bottom() + margin > v->value() + viewport()->height())
    v->setValue(aCell->Position.bottom() + margin - viewport()->height());
}

void TNiceCells::FadeTick() {
  // Unselected frames drop by 4 per second of elapsed time, so a full frame fades in 0.25 s, while
  // selected cells jump to 1. The timer stops once no frame lies strictly between 0 and 1.
  const double elapsed = fFadeClock.restart() / 1000.0;
  bool running = false;
  for (auto& c : fCells) {
    const double before = c->Frame;
    c->Frame = c->Selected ? 1.0 : std::max(0.0, c->Frame - 4 * elapsed);
    if (c->Frame != before) InvalidateCell(c.get());
    if (c->Frame > 0 && c->Frame < 1) running = true;
  }
  if (!running) fFadeTimer.stop();
}

PNiceCell TNiceCells::At(int aRow, int aColumn) const {
  // Row and column are 1-based, as LayoutIfNeeded stores them, and the scan is linear.
  for (const auto& c : fCells)
    if (c->Row == aRow && c->Column == aColumn) return c.get();
  return nullptr;
}

PNiceCell TNiceCells::LastOfRow(int aRow) const {
  PNiceCell last = nullptr;
  for (const auto& c : fCells)
    if (c->Row == aRow && (!last || c->Column > last->Column)) last = c.get();
  return last;
}

// Keys: Left/Right one column (wrapping to the previous or next row), Up/Down
// one row (in the first row Up goes one column left, in the last row Down one
// column right), Page Up/Down as many rows as fit, Home/End the ends of the
// row or, with Ctrl, the first and last cell. A place past the end of a row
// gives that row's last cell. With Shift nothing moves.
PNiceCell TNiceCells::CellForKey(int aKey, Qt::KeyboardModifiers aModifiers) const {
  LayoutIfNeeded();
  if (fCells.empty()) return nullptr;
  PNiceCell cur = fSelectedCell ? fSelectedCell : fCells.front().get();
  if (aModifiers & Qt::ShiftModifier) return cur;
  const int row = cur->Row, col = cur->Column;
  // place returns nothing for a row outside 1..fRows; a column past the end of a row gives that
  // row's last cell.
  auto place = [this](int aRow, int aCol) -> PNiceCell {
    if (aRow < 1 || aRow > fRows) return nullptr;
    if (PNiceCell c = At(aRow, aCol)) return c;
    PNiceCell last = LastOfRow(aRow);
    return last && aCol > last->Column ? last : nullptr;
  };
  // groups is true when any cell has a GroupIndex other than the first cell's, which enables the
  // further fallbacks in vertical.
  const bool groups = std::any_of(fCells.begin(), fCells.end(), [this](const auto& c) {
    return c->GroupIndex != fCells.front()->GroupIndex;
  });
  // vertical tries the next row first. With groups it then tries the row after that, then the
  // start or end of the current row, and lastly the neighbour by DataIndex.
  auto vertical = [&](int aDelta) -> PNiceCell {
    PNiceCell found = place(row + aDelta, col);
    if (found && found != cur) return found;
    if (!groups) return nullptr;
    found = place(row + 2 * aDelta, col);
    if (found && found != cur) return found;
    found = aDelta < 0 ? At(row, 1) : LastOfRow(row);
    if (found && found != cur) return found;
    const int index = cur->DataIndex + (aDelta < 0 ? -1 : 1);
    return index >= 0 && index < DataCount() ? fCells[size_t(index)].get() : nullptr;
  };
  PNiceCell next = nullptr;
  // A page is as many rows of the current cell's height as fit the viewport: 400 over 25 moves 16
  // rows.
  const int pageRows = std::max(1, viewport()->height() / std::max(1, cur->Height));
  switch (aKey) {
  case Qt::Key_Right:
    next = At(row, col + 1);
    if (!next) next = At(row + 1, 1);
    break;
  case Qt::Key_Left:
    next = col > 1 ? At(row, col - 1) : LastOfRow(row - 1);
    break;
  case Qt::Key_Up:
    next = row > 1 ? vertical(-1) : At(row, col - 1);
    break;
  case Qt::Key_Down:
    next = row < fRows ? vertical(1) : place(row, col + 1);
    break;
  case Qt::Key_PageUp:
    next = place(std::max(1, row - pageRows), col);
    break;
  case Qt::Key_PageDown:
    next = place(std::min(fRows, row + pageRows), col);
    break;
  case Qt::Key_Home:
    next = (aModifiers & Qt::ControlModifier) ? fCells.front().get() : At(row, 1);
    break;
  case Qt::Key_End:
    next = (aModifiers & Qt::ControlModifier) ? fCells.back().get() : LastOfRow(row);
    break;
  default:
    break;
  }
  return next ? next : cur;
}

void TNiceCells::keyPressEvent(QKeyEvent* e) {
  static const int keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                             Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
  // Keys other than navigation keys go to the base class.
  if (std::find(std::begin(keys), std::end(keys), e->key()) == std::end(keys)) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (fCells.empty()) return;
  if (!fSelectedCell) SetSelectedCell(fCells.front().get());
  PNiceCell next = CellForKey(e->key(), e->modifiers());
  // OnClick fires only when the selection moves. SetSelectedCell gets no modifiers here, so keys
  // always replace the selection.
  if (next && next != fSelectedCell) {
    SetSelectedCell(next);
    if (OnClick) OnClick(this);
  }
}

void TNiceCells::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  // Ctrl+wheel changes the zoom by 0.05 per event, whatever the delta's size. A plain wheel moves
  // the selection like Down or Up instead of scrolling.
  if (e->modifiers() & Qt::ControlModifier) {
    SetZoomLevel(fZoomLevel + (delta > 0 ? 0.05 : -0.05));
  } else if (!fCells.empty()) {
    if (!fSelectedCell) SetSelectedCell(fCells.front().get());
    PNiceCell next = CellForKey(delta < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    if (next && next != fSelectedCell) {
      SetSelectedCell(next);
      if (OnClick) OnClick(this);
    }
  }
  // Accepting stops the event from reaching a parent widget.
  e->accept();
}

void TNiceCells::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  // The position plus the scroll offset gives content coordinates; a click on empty space changes
  // nothing.
  if (PNiceCell c = CellAt(e->position().toPoint() + Offset())) {
    SetSelectedCell(c, e->modifiers());
    if (OnClick) OnClick(this);
  }
}

void TNiceCells::mouseDoubleClickEvent(QMouseEvent* e) {
  if (CellAt(e->position().toPoint() + Offset()) && OnDblClick) OnDblClick(this);
}

void TNiceCells::mouseMoveEvent(QMouseEvent* e) {
  PNiceCell now = CellAt(e->position().toPoint() + Offset());
  // Only a change of hovered cell repaints, both the old cell and the new one.
  if (now == fMouseCell) return;
  InvalidateCell(fMouseCell);
  fMouseCell = now;
  InvalidateCell(fMouseCell);
}

void TNiceCells::ThreadClearCells() {
  fSelectedCell = nullptr;
  fMouseCell = nullptr;
  // With ThreadPainting, OnDeleteCell runs for every index through thFor before the list is
  // cleared; otherwise FreeCells does it in order.
  if (ThreadPainting && OnDeleteCell) {
    thFor(DataCount(), [this](int i) { OnDeleteCell(this, fCells[size_t(i)].get()); });
    fCells.clear();
  } else {
    FreeCells();
  }
  fLayoutDirty = true;
  viewport()->update();
}

void TNiceCells::ThreadPrepareCells() {
  if (!OnDrawCell) return;
  // Each cell is drawn once by OnDrawCell on its own 8 by 8 transparent scratch image, which is
  // then discarded. Only what the handler changes outside the image remains.
  thFor(DataCount(), [this](int i) {
    QImage scratch(8, 8, QImage::Format_ARGB32);
    scratch.fill(0);
    OnDrawCell(this, scratch, scratch.rect(), fCells[size_t(i)].get());
  });
}

void TNiceCells::paintEvent(QPaintEvent* e) {
  LayoutIfNeeded();
  // The buffer is reallocated only when the viewport size changes, and it is cleared to the Base
  // colour on every paint.
  if (fBuffer.size() != viewport()->size())
    fBuffer = QImage(viewport()->size(), QImage::Format_ARGB32);
  fBuffer.fill(palette().color(QPalette::Base));
  if (OnStartPaint) OnStartPaint(this);
  const QPoint offset = Offset();
  const QRect area = e->rect();
  for (const auto& [rect, group] : fGroupHeadings) {
    const QRect r = rect.translated(-offset);
    if (!r.intersects(area)) continue;
    // Without OnDrawGroup, a heading is a Mid-coloured line along its bottom edge.
    if (OnDrawGroup) {
      OnDrawGroup(this, fBuffer, r, group);
    } else {
      QPainter p(&fBuffer);
      p.setPen(palette().color(QPalette::Mid));
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
  }
  for (const auto& c : fCells) {
    if (!c->Visible) continue;
    const QRect r = c->Position.translated(-offset);
    if (!r.intersects(area)) continue;
    try {
      if (OnDrawCell) {
        OnDrawCell(this, fBuffer, r, c.get());
      } else {
        QPainter p(&fBuffer);
        QColor frame = palette().color(QPalette::Highlight);
        // The default frame's alpha follows the fade, so Frame 0.5 gives 0.625; at 0 the pen is
        // Mid instead.
        frame.setAlphaF(0.25 + 0.75 * c->Frame);
        p.setPen(c->Frame > 0 ? frame : palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, QString::number(c->DataIndex + 1));
      }
    } catch (...) {
      // An exception from one cell's drawing is logged, and the loop goes on with the next cell.
      DebugLogCurrentException(u"NiceCells.DrawCell.EXCEPTION");
    }
  }
  if (OnEndPaint) OnEndPaint(this);
  // Only the exposed area is copied from the buffer to the viewport.
  QPainter(viewport()).drawImage(area.topLeft(), fBuffer, area);
}
