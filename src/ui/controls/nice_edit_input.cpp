// Keyboard, wheel and focus handling of the one-line field.
#include "base/date_utils.h"
#include "ui/controls/nice_dates.h"
#include "ui/controls/nice_edit.h"
#include "ui/controls/nice_popups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QWheelEvent>

TNiceLineBox::TNiceLineBox(TCustomNiceEdit* aOwner) : QLineEdit(aOwner), fOwner(aOwner) {}

// The field sees each key first; only keys it leaves alone reach TypeKey, which lets QLineEdit do
// the editing and then announces the result.
void TNiceLineBox::keyPressEvent(QKeyEvent* e) {
  if (fOwner->BoxKeyPress(e)) return;
  fOwner->TypeKey(e);
}

// Turns the field does not take, such as horizontal ones or turns over a plain text field, keep
// QLineEdit's own wheel handling.
void TNiceLineBox::wheelEvent(QWheelEvent* e) {
  if (!fOwner->BoxWheel(e)) QLineEdit::wheelEvent(e);
}

void TNiceLineBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  fOwner->BoxFocusIn(e);
}

void TNiceLineBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  fOwner->BoxFocusOut(e);
}

// A double click the field does not claim keeps QLineEdit's word selection.
void TNiceLineBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!fOwner->HandleDoubleClick()) QLineEdit::mouseDoubleClickEvent(e);
}

// The inner caption is painted after the box's own painting, so it lies on top of it.
void TNiceLineBox::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter p(this);
  fOwner->PaintInnerCaption(p);
}

// The side buttons sit inside the box, so they are placed again on every resize.
void TNiceLineBox::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  fOwner->LayoutButtons();
}

// fDeferCount is raised only around the base handler, so its edit is announced once below; keys
// that leave the text unchanged, such as arrows or Home, announce nothing.
void TCustomNiceEdit::TypeKey(QKeyEvent* e) {
  const QString before = fLineBox->text();
  ++fDeferCount;
  fLineBox->QLineEdit::keyPressEvent(e);
  --fDeferCount;
  if (fLineBox->text() == before) return;
  // Completion runs only for a printable character typed at the end with nothing selected, so
  // deleting or editing in the middle never brings the suggestion back.
  const bool typedAtEnd = !e->text().isEmpty() && e->text()[0].isPrint() &&
                          fLineBox->cursorPosition() == fLineBox->text().size() &&
                          !fLineBox->hasSelectedText();
  if (IsList() && fStyle == csDropDown && fAutoComplete && typedAtEnd) TryAutoComplete();
  NotifyChange();
}

// The first item that is longer than the typed text and starts with it, ignoring case, wins. The
// user's casing is kept and the rest is appended and selected, so the next character replaces it.
// For example, "pr" with the item "Praha" gives "praha" with the last 3 characters selected. The
// inner scope keeps setText from announcing.
void TCustomNiceEdit::TryAutoComplete() {
  const QString typed = fLineBox->text();
  for (const QString& item : std::as_const(fItems)) {
    if (item.size() > typed.size() && item.startsWith(typed, Qt::CaseInsensitive)) {
      TNiceInnerScope inner(fInnerCount);
      fLineBox->setText(typed + item.mid(typed.size()));
      fLineBox->setSelection(int(typed.size()), int(item.size() - typed.size()));
      return;
    }
  }
}

bool TCustomNiceEdit::BoxKeyPress(QKeyEvent* e) {
  const int key = e->key();
  // The keypad flag is dropped so that keypad Enter and keypad arrows compare equal to unmodified
  // keys.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (HandleKeyFirst(key, mods)) return true;
  const bool list = IsList() || IsCheckList();
  const TNiceValueKind kind = ValueKind();
  if (mods == Qt::NoModifier) {
    switch (key) {
    // F3 opens the list in list fields, presses the first available side button elsewhere, and
    // does nothing in spin fields, yet is consumed in every case.
    case Qt::Key_F3:
      if (list)
        DropDown(false);
      else if (!IsSpin())
        CisButtons().TriggerFirstAvailable();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // With range 1..10 and a value of 12, Enter only beeps, so EnterIsTab cannot carry focus
      // away from an out-of-range value.
      if (IsSpin() && HasRange() && (AsFloat() < fMinValue || AsFloat() > fMaxValue)) {
        QApplication::beep();
        return true;
      }
      // Without EnterIsTab, Enter goes on to TypeKey and QLineEdit; with it, a Tab press is sent
      // to the box so focus moves just as with Tab.
      if (!fEnterIsTab) return false;
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(fLineBox, &tab);
      return true;
    }
    default:
      break;
    }
    // List keys need KeyControlling, but date keys work in any editable date field.
    if (list && fKeyControlling && HandleListKey(key)) return true;
    if ((kind == TNiceValueKind::Date || kind == TNiceValueKind::DateTime) && !fReadOnly &&
        HandleDateKey(key))
      return true;
    // Backspace and Delete clear a colour field entirely and without a change event.
    if (kind == TNiceValueKind::Color && !fReadOnly &&
        (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
      TNiceInnerScope inner(fInnerCount);
      SetBoxText(QString());
      return true;
    }
  }
  // The modifiers pass through, so Ctrl+Up steps ten times the step.
  if (IsSpin() && fKeyControlling && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    SpinBy(key == Qt::Key_Up ? 1 : -1, mods);
    return true;
  }
  // Shift is allowed so that capitals reach HandleTypedChar; shortcuts with Ctrl, Alt or Meta are
  // left to the box.
  if (!e->text().isEmpty() && e->text()[0].isPrint() &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return HandleTypedChar(e);
  return false;
}

// PageUp and PageDown move one row less than DropDownCount, 15 with the default of 16. Home and
// End pass a delta larger than the list, and only drop-down-list styles take them; editable styles
// return false so the text cursor moves.
bool TCustomNiceEdit::HandleListKey(int aKey) {
  const int count = int(fItems.size());
  switch (aKey) {
  case Qt::Key_Up:
    MoveSelection(-1);
    return true;
  case Qt::Key_Down:
    MoveSelection(1);
    return true;
  case Qt::Key_PageUp:
    MoveSelection(-(fDropDownCount - 1));
    return true;
  case Qt::Key_PageDown:
    MoveSelection(fDropDownCount - 1);
    return true;
  case Qt::Key_Home:
    if (!IsDropDownList()) return false;
    MoveSelection(-count - 1);
    return true;
  case Qt::Key_End:
    if (!IsDropDownList()) return false;
    MoveSelection(count + 1);
    return true;
  default:
    return false;
  }
}

bool TCustomNiceEdit::HandleDateKey(int aKey) {
  switch (aKey) {
  case Qt::Key_Up:
    MoveDate(1, 0);
    return true;
  case Qt::Key_Down:
    MoveDate(-1, 0);
    return true;
  case Qt::Key_PageUp:
    MoveDate(0, 1);
    return true;
  case Qt::Key_PageDown:
    MoveDate(0, -1);
    return true;
  case Qt::Key_Home:
    SetAsDate(DateToDayNumber(QDate::currentDate()));
    return true;
  default:
    return false;
  }
}

// An empty date starts from today. Months are added before days, and QDate::addMonths clamps to
// the month's end, so 31 January plus one month gives the last day of February.
void TCustomNiceEdit::MoveDate(int aDays, int aMonths) {
  const double d = AsDate();
  const QDate from = d > 0 ? DayNumberToDate(d) : QDate::currentDate();
  SetAsDate(DateToDayNumber(from.addMonths(aMonths).addDays(aDays)));
}

// With 'ě' typed, kCzechRow yields "2"; characters not in the table and not a comma or point come
// back unchanged.
QString TCustomNiceEdit::MapNumberChar(QChar c) const {
  static const struct {
    char16_t From;
    char16_t To;
  } kCzechRow[] = {{u'+', u'1'}, {u'ě', u'2'}, {u'š', u'3'}, {u'č', u'4'}, {u'ř', u'5'},
                   {u'ž', u'6'}, {u'ý', u'7'}, {u'á', u'8'}, {u'í', u'9'}, {u'é', u'0'}};
  for (const auto& m : kCzechRow)
    if (c == QChar(m.From)) return QString(QChar(m.To));
  // Either separator key becomes '.' in date fields, to fit dd.MM.yyyy, and the locale's decimal
  // point elsewhere.
  if (c == u',' || c == u'.') {
    const TNiceValueKind kind = ValueKind();
    if (kind == TNiceValueKind::Date || kind == TNiceValueKind::DateTime)
      return QStringLiteral(".");
    return QLocale().decimalPoint();
  }
  return QString(c);
}

bool TCustomNiceEdit::HandleTypedChar(QKeyEvent* e) {
  if (fReadOnly) {
    QApplication::beep();
    return true;
  }
  const QString typed = e->text();
  // A drop-down-list field never takes typed text; characters search its items instead.
  if ((IsList() || IsCheckList()) && IsDropDownList()) {
    IncrementalSearch(typed);
    return true;
  }
  const TNiceValueKind kind = ValueKind();
  const bool dateKind = kind == TNiceValueKind::Date || kind == TNiceValueKind::DateTime;
  const bool mapDigits = fNumbersOnly || (dateKind && fDatesOnly) || fCharCase == ecDgn ||
                         fCharCase == ecNumber || fCharCase == ecKod;
  QString out;
  for (QChar c : typed) out += mapDigits ? MapNumberChar(c) : QString(c);
  const QString decimal = QLocale().decimalPoint();
  // NumbersOnly also accepts a space, while ecNumber does not; any other rejected character beeps
  // and is swallowed.
  auto numeric = [&](bool bBlank) {
    return std::all_of(out.begin(), out.end(), [&](QChar c) {
      return c.isDigit() || c == u'+' || c == u'-' || c == u',' || c == u'.' ||
             decimal.contains(c) || (bBlank && c == u' ');
    });
  };
  if ((fNumbersOnly && !numeric(true)) || (fCharCase == ecNumber && !numeric(false))) {
    QApplication::beep();
    return true;
  }
  switch (fCharCase) {
  case ecUpperCase:
    out = out.toUpper();
    break;
  case ecLowerCase:
    out = out.toLower();
    break;
  // Title case uppercases only at the start of the text or after whitespace.
  case ecTitle: {
    const int pos = fLineBox->cursorPosition();
    if (pos == 0 || fLineBox->text().at(pos - 1).isSpace()) out = out.toUpper();
    break;
  }
  default:
    break;
  }
  if (out == typed) return false; // the box types it itself
  // The mapped text is inserted here under fDeferCount and announced only if the box text really
  // changed.
  const QString before = fLineBox->text();
  ++fDeferCount;
  fLineBox->insert(out);
  --fDeferCount;
  if (fLineBox->text() != before) NotifyChange();
  return true;
}

// Characters typed within 200 ms of each other build one search text. The scan starts at the row
// after the current one, wraps, and checks the current row last. With 5 items and ItemIndex 3, the
// rows are checked as 4, 0, 1, 2, 3; a match at row 1 calls MoveSelection(-2). With no selection,
// the scan starts at row 0. With no items, it just beeps.
void TCustomNiceEdit::IncrementalSearch(const QString& aChar) {
  if (!fSearchClock.isValid() || fSearchClock.elapsed() > 200) fSearchText.clear();
  fSearchClock.restart();
  fSearchText += aChar;
  const int n = int(fItems.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((fItemIndex < 0 ? -1 : fItemIndex) + k + n) % n;
    if (fItems[i].startsWith(fSearchText, Qt::CaseInsensitive)) {
      if (i != fItemIndex) MoveSelection(i - (fItemIndex < 0 ? -1 : fItemIndex));
      return;
    }
  }
  QApplication::beep();
}

bool TCustomNiceEdit::BoxWheel(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) return false;
  // With the wheel disabled, the turn is ignored so that a parent can scroll with it.
  if (fWheelDisabled) {
    e->ignore();
    return true;
  }
  if (fReadOnly) return false;
  const TNiceValueKind kind = ValueKind();
  const bool takesWheel = IsList() || IsCheckList() || IsSpin() || kind == TNiceValueKind::Date ||
                          kind == TNiceValueKind::DateTime;
  if (!takesWheel) return false;
  // Without the focus the turn belongs to the panel the field lies in, which
  // scrolls; the value changes only in the field the user is working in.
  if (!fLineBox->hasFocus()) {
    e->ignore();
    return true;
  }
  // Turning the wheel up moves the list selection up, steps the spin up and moves a date forward;
  // with Ctrl held, a date moves 10 days.
  const int direction = dy > 0 ? 1 : -1;
  if (IsList() || IsCheckList()) {
    MoveSelection(-direction);
  } else if (IsSpin()) {
    SpinBy(direction, e->modifiers());
  } else if (kind == TNiceValueKind::Date || kind == TNiceValueKind::DateTime) {
    MoveDate(direction * (e->modifiers() & Qt::ControlModifier ? 10 : 1), 0);
  } else {
    return false;
  }
  e->accept();
  return true;
}

void TCustomNiceEdit::BoxFocusIn(QFocusEvent* e) {
  // Opening is deferred to the event loop and checks focus again, so the list appears after the
  // focus change completes. Focus that returns from the popup does not reopen it.
  if (fAutoDropDown && (IsList() || IsCheckList()) && e->reason() != Qt::PopupFocusReason)
    QTimer::singleShot(0, this, [this] {
      if (fLineBox->hasFocus()) DropDown(false);
    });
}

void TCustomNiceEdit::BoxFocusOut(QFocusEvent* e) {
  if (e->reason() == Qt::PopupFocusReason) return; // our own list or calendar
  // The text is normalized before OnExit, so handlers see the proper date or time.
  NormalizeOnExit();
  Guarded([this] { Q_EMIT OnExit(this); });
}

// Read-only fields and kinds other than date, date-time and time are left untouched. SetText runs
// only when the normalized text differs, so an exit that changes nothing announces nothing.
void TCustomNiceEdit::NormalizeOnExit() {
  if (fReadOnly) return;
  const QDateTime now = QDateTime::currentDateTime();
  QString normal;
  switch (ValueKind()) {
  case TNiceValueKind::Date:
    normal = NormalizeNiceDate(BoxText(), now);
    break;
  case TNiceValueKind::DateTime:
    normal = NormalizeNiceDateTime(BoxText(), now);
    break;
  case TNiceValueKind::Time:
    normal = NormalizeNiceTime(BoxText(), now);
    break;
  default:
    return;
  }
  if (normal != BoxText()) SetText(normal);
}
