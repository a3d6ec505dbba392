/*
 * Filters the key presses of the poem search field, so that Enter, Return or the down arrow commit
 * the search and open the poem list. The constructor also moves the search field above the list in
 * the layout they share.
 */
#include "ui/editor/poem_selector.h"

#include "notice/notice_values.h"
#include "ui/editor/value_field_widget.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

TPoemSelector::TPoemSelector(TValueFieldWidget* aFilter, TValueFieldWidget* aList, QObject* aParent)
    : QObject(aParent), fFilter(aFilter), fList(aList) {
  fFilterEdit = qobject_cast<QLineEdit*>(fFilter->Editor());
  // When the editor is not a line edit, or the list field is not a list, the selector does nothing
  // and installs no filter.
  if (!fFilterEdit || !fList->Field().IsList()) return;
  fFilterEdit->setPlaceholderText(QStringLiteral("slova i číslo"));
  fFilterEdit->setClearButtonEnabled(true);
  fFilterEdit->setToolTip(
      QStringLiteral("Hledá básně podle slov z textu nebo podle čísla; Enter otevře seznam"));
  fFilterEdit->installEventFilter(this);
  // The search belongs above what it searches.
  if (auto* layout = qobject_cast<QBoxLayout*>(fList->parentWidget()->layout());
      layout && layout->indexOf(fFilter) > layout->indexOf(fList)) {
    layout->removeWidget(fFilter);
    // Inserting the field at the list's current index puts it directly above the list.
    layout->insertWidget(layout->indexOf(fList), fFilter);
  }
}

bool TPoemSelector::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fFilterEdit && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      fFilter->CommitNow(); // the list follows the search typed so far
      // The list opens only when it has more than one entry; the key is consumed either way.
      if (fList->ListCount() > 1) fList->OpenList();
      return true;
    }
  }
  return QObject::eventFilter(aWatched, aEvent);
}
