// The drop-down windows of a one-line field: TNiceComboList, the list of
// choices (with check marks for a check list), and TNiceCalendarPopup, the
// month calendar of a date field. Both belong to their field, are made on its
// first drop-down and reused; they only report back to the field, which keeps
// the value.
#pragma once

#include <QFrame>

class QCalendarWidget;
class QListWidget;
class TCustomNiceEdit;

// Gives a drop-down window of the controls its thin box frame and fills it
// with aContent.
void FramePopup(QFrame* aPopup, QWidget* aContent);

class TNiceComboList : public QFrame {
  Q_OBJECT
public:
  explicit TNiceComboList(TCustomNiceEdit* aOwner);

  // Fills the rows from the field and opens under it.
  void Open();
  // Puts the highlight on row i (the field's selection) without reporting.
  void FollowSelection(int aIndex);
  // Refreshes the check marks from the field.
  void UpdateChecks();
  QListWidget* List() const { return fList; }

protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;
  void hideEvent(QHideEvent* e) override;

private:
  TCustomNiceEdit* fOwner;
  QListWidget* fList;
  bool fFilling = false;
};

class TNiceCalendarPopup : public QFrame {
  Q_OBJECT
public:
  explicit TNiceCalendarPopup(TCustomNiceEdit* aOwner);

  // Opens under the field showing aDate.
  void Open(QDate aDate);
  QCalendarWidget* Calendar() const { return fCalendar; }

protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

private:
  void Choose(QDate aDate);

  TCustomNiceEdit* fOwner;
  QCalendarWidget* fCalendar;
};
