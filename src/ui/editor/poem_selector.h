// TPoemSelector: the search of the notice's poem panel on screen. It puts the
// search field above the poem list, gives it its inner hint and clear button,
// and opens the list on Enter or the down arrow in the search field.
//
// The list itself, the search and the choice of a poem are the notice model's
// (TNoticeValues::RefreshPoemList); the list's caption tells how many poems a
// search found. The list is not opened while the user types: an open list
// takes the keyboard, and the rest of the word would be lost.
#pragma once

#include <QObject>

class QLineEdit;
class TValueFieldWidget;

class TPoemSelector : public QObject {
  Q_OBJECT
public:
  // aFilter: the field eBasenFilter; aList: the field eBasenSel.
  TPoemSelector(TValueFieldWidget* aFilter, TValueFieldWidget* aList, QObject* aParent);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  TValueFieldWidget* fFilter;
  TValueFieldWidget* fList;
  QLineEdit* fFilterEdit = nullptr;
};
