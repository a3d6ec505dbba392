/*
 * Provides the drop-down windows of TCustomNiceEdit: a row list for combo and check-list boxes and
 * a month calendar for dates. Both are Qt::Popup frames placed just below the owner's box, so a
 * click outside closes them. They filter their own child widgets' keys and report choices back
 * through owner methods such as ChooseFromList, ToggleCheckFromList and WriteDateFromCalendar. Row
 * movement is left to the owner's MoveSelection. Whenever the list hides, however it was closed,
 * the owner is told through ListHidden.
 */
#include "ui/controls/nice_popups.h"

#include "ui/controls/nice_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Under the box, 2 pixels to the left and overlapping its lower edge by 2.
QPoint PopupPosition(QWidget* aBox) {
  // For a box 20 pixels high, the popup's top left lies at (-2, 18) in box coordinates.
  return aBox->mapToGlobal(QPoint(-2, aBox->height() - 2));
}

} // namespace

void FramePopup(QFrame* aPopup, QWidget* aContent) {
  aPopup->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(aPopup);
  // A 1-pixel margin keeps the content inside the box frame.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(aContent);
}

TNiceComboList::TNiceComboList(TCustomNiceEdit* aOwner)
    : QFrame(aOwner, Qt::Popup), fOwner(aOwner), fList(new QListWidget(this)) {
  FramePopup(this, fList);
  fList->setFrameShape(QFrame::NoFrame);
  fList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fList->setUniformItemSizes(true);
  // The list is sized to its rows, below what a scroll area asks by default.
  fList->setMinimumSize(1, 1);
  // Keys go to the list and double clicks to its viewport, so the filter is on both.
  fList->installEventFilter(this);
  fList->viewport()->installEventFilter(this);
  connect(fList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = fList->row(item);
    if (fOwner->IsCheckList()) {
      // A check list stays open after a click so several rows can be toggled.
      fOwner->ToggleCheckFromList(row);
    } else {
      // Hiding first means ListHidden has run before the owner handles the choice.
      hide();
      fOwner->ChooseFromList(row);
    }
  });
}

void TNiceComboList::Open() {
  fFilling = true;
  fList->clear();
  const int count = int(fOwner->Items().size());
  for (int i = 0; i < count; ++i) {
    auto* item = new QListWidgetItem(fOwner->RowText(i), fList);
    if (fOwner->IsCheckList()) {
      // Only the row click toggles; the check box itself is no second switch.
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  fFilling = false;
  UpdateChecks();
  FollowSelection(fOwner->ItemIndex());

  QWidget* box = fOwner->Box();
  const int hint = fList->sizeHintForRow(0);
  // An empty list has no first row, so the font's line height is used.
  const int rowHeight = hint > 0 ? hint : fontMetrics().height();
  const int rows = fOwner->VisibleRowCount();
  const bool scrolling = rows < count;
  int width = fList->sizeHintForColumn(0) + 2 * frameWidth() + 8;
  if (scrolling) width += fList->verticalScrollBar()->sizeHint().width();
  // The popup is at least 4 pixels wider than the box, covering it from 2 pixels left to 2 pixels
  // right.
  width = std::max(width, box->width() + 4);
  fList->setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // For 8 rows of 18 pixels and a frame of 1, the height is 144+2+2 = 148.
  resize(width, rows * rowHeight + 2 * frameWidth() + 2);
  QPoint pos = PopupPosition(box);
  if (const QScreen* screen = box->screen()) {
    const QRect area = screen->availableGeometry();
    // When the bottom would go past the screen, the list opens above the box, overlapping its top
    // by 2, but only if the screen is taller than the list.
    if (pos.y() + height() > area.bottom() && area.height() > height())
      pos.setY(box->mapToGlobal(QPoint(0, 0)).y() - height() + 2);
    // The list is kept within the screen horizontally, with its left edge never left of the
    // screen.
    pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width)));
  }
  move(pos);
  show();
  fList->setFocus(Qt::PopupFocusReason);
}

void TNiceComboList::FollowSelection(int aIndex) {
  if (aIndex < 0 || aIndex >= fList->count()) {
    fList->setCurrentRow(-1);
    return;
  }
  fList->setCurrentRow(aIndex);
  fList->scrollToItem(fList->item(aIndex));
}

void TNiceComboList::UpdateChecks() {
  if (!fOwner->IsCheckList()) return;
  for (int i = 0; i < fList->count(); ++i)
    fList->item(i)->setCheckState(fOwner->Checked(i) ? Qt::Checked : Qt::Unchecked);
}

bool TNiceComboList::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aObject == fList && aEvent->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(aEvent);
    // Keys with any modifier besides keypad go unhandled to the list.
    if (e->modifiers() & ~Qt::KeypadModifier) return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Escape:
      hide();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      hide();
      if (!fOwner->IsCheckList() && fList->currentRow() >= 0)
        fOwner->ChooseFromList(fList->currentRow());
      return true;
    case Qt::Key_Space:
      if (fOwner->IsCheckList() && fList->currentRow() >= 0) {
        fOwner->ToggleCheckFromList(fList->currentRow());
        return true;
      }
      return false;
    case Qt::Key_Up:
      fOwner->MoveSelection(-1);
      return true;
    case Qt::Key_Down:
      fOwner->MoveSelection(1);
      return true;
    case Qt::Key_PageUp:
      fOwner->MoveSelection(-(fOwner->DropDownCount() - 1));
      return true;
    case Qt::Key_PageDown:
      fOwner->MoveSelection(fOwner->DropDownCount() - 1);
      return true;
    case Qt::Key_Home:
      // The step is larger than the distance to row 0: ItemIndex 5 in 10 rows gives -16.
      fOwner->MoveSelection(-fOwner->ItemIndex() - 1 - int(fOwner->Items().size()));
      return true;
    case Qt::Key_End:
      fOwner->MoveSelection(int(fOwner->Items().size()));
      return true;
    default:
      return false;
    }
  }
  // A double click would toggle a row twice.
  if (aObject == fList->viewport() && fOwner->IsCheckList() &&
      aEvent->type() == QEvent::MouseButtonDblClick)
    return true;
  return QFrame::eventFilter(aObject, aEvent);
}

// Runs on every way of closing, including Escape, Tab and an outside click.
void TNiceComboList::hideEvent(QHideEvent* e) {
  QFrame::hideEvent(e);
  fOwner->ListHidden();
}

TNiceCalendarPopup::TNiceCalendarPopup(TCustomNiceEdit* aOwner)
    : QFrame(aOwner, Qt::Popup), fOwner(aOwner), fCalendar(new QCalendarWidget(this)) {
  FramePopup(this, fCalendar);
  // Dates are shown in the Czech locale, with weeks starting on Monday and no week-number column.
  fCalendar->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  fCalendar->setFirstDayOfWeek(Qt::Monday);
  fCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  fCalendar->installEventFilter(this);
  // Keys reach the calendar's inner child widgets, so each of them is filtered too.
  for (QWidget* w : fCalendar->findChildren<QWidget*>()) w->installEventFilter(this);
  connect(fCalendar, &QCalendarWidget::clicked, this, &TNiceCalendarPopup::Choose);
  connect(fCalendar, &QCalendarWidget::activated, this, &TNiceCalendarPopup::Choose);
}

void TNiceCalendarPopup::Open(QDate aDate) {
  fCalendar->setSelectedDate(aDate);
  adjustSize();
  move(PopupPosition(fOwner->Box()));
  show();
  fCalendar->setFocus(Qt::PopupFocusReason);
}

bool TNiceCalendarPopup::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(aEvent);
    if (e->key() == Qt::Key_Escape) {
      hide();
      return true;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      Choose(fCalendar->selectedDate());
      return true;
    }
  }
  return QFrame::eventFilter(aObject, aEvent);
}

void TNiceCalendarPopup::Choose(QDate aDate) {
  // A click can emit both clicked and activated. Only the first, while still visible, writes the
  // date.
  if (!isVisible()) return;
  hide();
  // The popup is hidden before the owner writes the chosen date.
  fOwner->WriteDateFromCalendar(aDate);
}
