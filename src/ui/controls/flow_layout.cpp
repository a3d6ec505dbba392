/*
 * A QLayout that places its items left to right at their size hints and starts a new row when the
 * next item would pass the right edge. DoLayout does both jobs: with bApply false it only measures
 * the height, which serves heightForWidth; from setGeometry it also places each item. The layout
 * owns its items and deletes them when it is destroyed. Empty items take no room.
 */
#include "ui/controls/flow_layout.h"

#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* aParent, int aSpacing) : QLayout(aParent) {
  setSpacing(aSpacing);
}

TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* aItem) {
  fItems.append(aItem);
}

int TFlowLayout::count() const {
  return int(fItems.size());
}

QLayoutItem* TFlowLayout::itemAt(int aIndex) const {
  return aIndex >= 0 && aIndex < fItems.size() ? fItems.at(aIndex) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int aIndex) {
  return aIndex >= 0 && aIndex < fItems.size() ? fItems.takeAt(aIndex) : nullptr;
}

Qt::Orientations TFlowLayout::expandingDirections() const {
  // No expanding directions, so the layout asks for no more room than its items need.
  return {};
}

bool TFlowLayout::hasHeightForWidth() const {
  // This lets the parent ask heightForWidth, so the height grows as the items wrap into more rows.
  return true;
}

int TFlowLayout::heightForWidth(int aWidth) const {
  return DoLayout(QRect(0, 0, aWidth, 0), false);
}

QSize TFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : fItems)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const {
  // One row of everything.
  int width = 0, height = 0;
  for (const QLayoutItem* item : fItems) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // For example, hints 40 and 60 wide with spacing 6 give 106.
    width += hint.width() + (width > 0 ? spacing() : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& aRect) {
  QLayout::setGeometry(aRect);
  DoLayout(aRect, true);
}

int TFlowLayout::DoLayout(const QRect& aRect, bool bApply) const {
  const QMargins m = contentsMargins();
  const QRect area = aRect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = area.x(), y = area.y(), rowHeight = 0;
  for (QLayoutItem* item : fItems) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // An item wraps only when it is not first in its row, so an item wider than the area gets a
    // row of its own. In an area spanning x 0..99 with spacing 6, items 60 and 50: the second
    // would start at 66 and end past 100, so it wraps.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + spacing();
      rowHeight = 0;
    }
    if (bApply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing();
    rowHeight = std::max(rowHeight, hint.height());
  }
  // The height runs from the rectangle's top to the last row's bottom, plus the bottom margin;
  // with no items it is just the top and bottom margins.
  return y + rowHeight - aRect.y() + m.bottom();
}
