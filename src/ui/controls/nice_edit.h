// TCustomNiceEdit / TNiceEdit: the labelled one-line field with a choice list,
// a check list, a spin behaviour for numbers, forgiving date and time entry,
// side buttons and the delayed change notification of TCustomNiceEditor.
//
// Text and lists:
//  - Items are the display texts of the choices, ItemsStored the values the
//    program stores, parallel to Items. A csDropDownList list reads (Text) as
//    the stored value of the shown choice and is written by stored value or by
//    display text; a value in neither list leaves it unchanged.
//  - Giving Items or ItemIndex to a plain field makes it a csDropDown list.
//  - A check list (ibsComboCheck) keeps the display texts of its checked items
//    in ItemsStored and shows "first (+n)" or, with DisplayAllCheckedItems,
//    every checked text joined by ", ".
//  - A spin field (ibsSpinEdit) or a NumbersOnly field with MinValue below
//    MaxValue announces no change while its value is out of range.
//  - A date (time) field, decided by its first bsDate/bsDateTime (bsTime) side
//    button, turns what was typed into a proper date (time) when it is left;
//    its values are written as dd.MM.yyyy and HH:mm.
// Dates and times in the As... accessors are day numbers (days since
// 30 December 1899, the fraction being the time of day), as everywhere in the
// program; 0 reads as "no date".
#pragma once

#include "ui/controls/custom_nice_editor.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

class QToolButton;
class TCustomNiceEdit;
class TNiceComboList;
class TNiceCalendarPopup;

// The box of a one-line field; it hands its keys, wheel, focus and double
// clicks to the field and draws the field's inner caption.
class TNiceLineBox : public QLineEdit {
  Q_OBJECT
public:
  explicit TNiceLineBox(TCustomNiceEdit* aOwner);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  friend class TCustomNiceEdit;
  TCustomNiceEdit* fOwner;
};

class TCustomNiceEdit : public TCustomNiceEditor {
  Q_OBJECT
public:
  explicit TCustomNiceEdit(QWidget* aParent = nullptr);
  ~TCustomNiceEdit() override;

  QString Text() const override;
  void SetText(const QString& aText) override;
  // What the box shows right now.
  QString DisplayText() const { return BoxText(); }
  TNiceLineBox* LineBox() const { return fLineBox; }

  TInnerButtonStyle InnerButtonStyle() const { return fInnerButtonStyle; }
  void SetInnerButtonStyle(TInnerButtonStyle aStyle);
  TComboStyle Style() const { return fStyle; }
  void SetStyle(TComboStyle aStyle);
  bool IsList() const { return fInnerButtonStyle == ibsComboList; }
  bool IsCheckList() const { return fInnerButtonStyle == ibsComboCheck; }
  bool IsSpin() const { return fInnerButtonStyle == ibsSpinEdit; }

  const QStringList& Items() const { return fItems; }
  void SetItems(const QStringList& aItems);
  const QStringList& ItemsStored() const { return fItemsStored; }
  void SetItemsStored(const QStringList& aStored);
  int ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int aIndex);
  // Clears the lists, makes the field a list and fills it from comma text;
  // name=value entries give display text = value and stored value = name
  // (bReversed: the other way round).
  void InitCombo(const QString& aCommaText, bool bReversed = false);

  int DropDownCount() const { return fDropDownCount; }
  void SetDropDownCount(int n) { fDropDownCount = std::max(1, n); }
  bool ItemsStoredPreview() const { return fItemsStoredPreview; }
  void SetItemsStoredPreview(bool b) { fItemsStoredPreview = b; }
  bool DisplayAllCheckedItems() const { return fDisplayAllCheckedItems; }
  void SetDisplayAllCheckedItems(bool b);
  bool AutoComplete() const { return fAutoComplete; }
  void SetAutoComplete(bool b) { fAutoComplete = b; }
  bool AutoDropDown() const { return fAutoDropDown; }
  void SetAutoDropDown(bool b) { fAutoDropDown = b; }
  bool KeyControlling() const { return fKeyControlling; }
  void SetKeyControlling(bool b) { fKeyControlling = b; }
  bool WheelDisabled() const { return fWheelDisabled; }
  void SetWheelDisabled(bool b) { fWheelDisabled = b; }
  TEditTypes CharCase() const { return fCharCase; }
  void SetCharCase(TEditTypes c) { fCharCase = c; }
  bool DatesOnly() const { return fDatesOnly; }
  void SetDatesOnly(bool b) { fDatesOnly = b; }

  // Numbers and the spin.
  bool NumbersOnly() const { return fNumbersOnly; }
  void SetNumbersOnly(bool b) { fNumbersOnly = b; }
  double MinValue() const { return fMinValue; }
  double MaxValue() const { return fMaxValue; }
  // Setting one beyond the other swaps them; SetRange sets both at once.
  void SetMinValue(double v);
  void SetMaxValue(double v);
  void SetRange(double aMin, double aMax);
  bool HasRange() const { return fMinValue < fMaxValue; }
  int Step() const { return fStep; }
  void SetStep(int n) { fStep = n; }
  double FloatStep() const { return fFloatStep; }
  void SetFloatStep(double v) { fFloatStep = v; }
  bool FloatingSpin() const { return fFloatingSpin; }
  void SetFloatingSpin(bool b) { fFloatingSpin = b; }
  bool AutoStepingValue() const { return fAutoStepingValue; }
  void SetAutoStepingValue(bool b) { fAutoStepingValue = b; }
  // One spin step up (+1) or down (-1); Ctrl x10, Shift 1/10, Alt 1/100.
  void SpinBy(int aDirection, Qt::KeyboardModifiers aModifiers = Qt::NoModifier);

  // Typed access. The Inner variants write without change events.
  QString AsString() const { return Text(); }
  void SetAsString(const QString& s) { SetText(s); }
  int AsInteger() const;
  void SetAsInteger(int n) { SetAsFloat(n); }
  double AsFloat() const;
  void SetAsFloat(double v);
  double AsDate() const;
  void SetAsDate(double d);
  double AsTime() const;
  void SetAsTime(double t);
  double AsDateTime() const;
  void SetAsDateTime(double d);
  int AsColor() const;
  // A platform colour number, written "#RRGGBB"; an unreadable text gives 0
  // (NiceColorValue tells such a text apart).
  void SetAsColor(int aColor) { SetText(NiceColorText(aColor)); }
  bool AsBoolean() const;
  void SetAsBoolean(bool b) { SetText(b ? QStringLiteral("1") : QStringLiteral("0")); }
  void SetAsInnerString(const QString& s) { SetInnerText(s); }
  void SetAsInnerInteger(int n);
  void SetAsInnerFloat(double v);
  void SetAsInnerDate(double d);
  void SetAsInnerTime(double t);
  void SetAsInnerColor(int aColor);

  // Check lists.
  bool Checked(int aIndex) const;
  void SetChecked(int aIndex, bool b);
  QString CheckedKeys() const;
  void SetCheckedKeys(const QString& aKeys);
  QStringList CheckedList() const;
  int CountCheckedItem() const { return int(CheckedList().size()); }
  QString CheckedListDelimeted(const QString& aDelimeter) const;

  // The drop-down list and the calendar; both are made on first use.
  void DropDown(bool bByMouse = false);
  void CloseUp();
  bool DroppedDown() const;
  TNiceComboList* ComboList() const { return fComboList; }
  TNiceCalendarPopup* CalendarPopup() const { return fCalendar; }
  // Rows the open list shows at once.
  int VisibleRowCount() const;
  // Text of list row i (with the stored value beside it under ItemsStoredPreview).
  QString RowText(int i) const;

  // Called by the list and the calendar.
  void ChooseFromList(int aIndex);
  void ToggleCheckFromList(int aIndex);
  void MoveSelection(int aDelta);
  void ListHidden();
  void WriteDateFromCalendar(QDate aDate);

Q_SIGNALS:
  void OnDropDown(TCustomNiceEditor* Sender);
  void OnSelect(TCustomNiceEditor* Sender);

protected:
  bool ChangeSuppressed() const override;
  void SyncSelectionWithText() override;
  void AfterChange() override;
  void SetBoxText(const QString& aText) override;
  QString BoxText() const override;
  void ApplyReadOnly() override;
  void LayoutButtons() override;
  void RunDefaultFunction(TCisButton* aButton) override;

private:
  friend class TNiceLineBox;
  // A colour field's colour button shows the colour of the text.
  void UpdateColorSwatch();
  // Box events; true when the field handled them.
  bool BoxKeyPress(QKeyEvent* e);
  bool BoxWheel(QWheelEvent* e);
  void BoxFocusIn(QFocusEvent* e);
  void BoxFocusOut(QFocusEvent* e);
  // Runs a key through the box and announces the change once afterwards.
  void TypeKey(QKeyEvent* e);
  void PaintInnerCaption(QPainter& p);

  bool HandleListKey(int aKey);
  bool HandleDateKey(int aKey);
  bool HandleTypedChar(QKeyEvent* e);
  void IncrementalSearch(const QString& aChar);
  // After a character typed at the end: the first choice that begins with
  // the text completes it, the completion selected.
  void TryAutoComplete();
  QString MapNumberChar(QChar c) const;
  void ShowCheckText(bool bEvents);
  void UpdateInnerButtons();
  int InnerButtonsWidth() const;
  QString FormatNumber(double v) const;
  void MoveDate(int aDays, int aMonths);
  void NormalizeOnExit();
  bool IsDropDownList() const { return fStyle != csDropDown && fStyle != csSimple; }
  int IndexOfText(const QStringList& aList, const QString& aText) const;

  TNiceLineBox* fLineBox = nullptr;
  QToolButton* fListButton = nullptr;
  QToolButton* fSpinUp = nullptr;
  QToolButton* fSpinDown = nullptr;
  QTimer fSpinHold;
  int fSpinHoldDirection = 0;
  TNiceComboList* fComboList = nullptr;
  TNiceCalendarPopup* fCalendar = nullptr;

  TInnerButtonStyle fInnerButtonStyle = ibsNone;
  TComboStyle fStyle = csDropDownList;
  QStringList fItems;
  QStringList fItemsStored;
  int fItemIndex = -1;
  int fDropDownCount = 16;
  bool fItemsStoredPreview = false;
  bool fDisplayAllCheckedItems = false;
  bool fAutoComplete = true;
  bool fAutoDropDown = false;
  bool fKeyControlling = false;
  bool fWheelDisabled = false;
  TEditTypes fCharCase = ecNormal;
  bool fDatesOnly = false;
  bool fNumbersOnly = false;
  double fMinValue = 0;
  double fMaxValue = 0;
  int fStep = 1;
  double fFloatStep = 1.0;
  bool fFloatingSpin = false;
  bool fAutoStepingValue = false;

  QString fSearchText;
  QElapsedTimer fSearchClock;
  QElapsedTimer fListHiddenClock;
};

// The published one-line field.
class TNiceEdit : public TCustomNiceEdit {
  Q_OBJECT
public:
  explicit TNiceEdit(QWidget* aParent = nullptr) : TCustomNiceEdit(aParent) {}
};
